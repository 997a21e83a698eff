#pragma once

#include "PostponeState.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class CourtController;
class ElidedLabel;
class PostponeDropZone;
class QLineEdit;
class QPushButton;

// The panel a case row's plus button opens: every way of bringing a further court act (or the next hearing)
// into that one case. It lies inside the window over the page rather than in a pop-up of its own, so it stays
// open while the user starts a drag in the file manager and drops on it. A press elsewhere in the application
// or Escape dismisses it; each of its actions closes it first and then hands the case to the controller.
class PostponePopover : public QWidget
{
    Q_OBJECT
public:
    // The popover of `caseId` in the window of `page`, beside `anchor` (global coordinates) and clear of the
    // case's `row` (global; none: the anchor alone), its arrow on the anchor, `caseName` under its title,
    // hiding as little as it can of the `others` rows in sight (global). A popover already open in that
    // window closes first. It goes with `page`.
    static PostponePopover *open(const QUuid &caseId, const QRect &anchor, CourtController *court,
                                 QWidget *page, const QRect &row = {}, const QString &caseName = {},
                                 const QList<QRect> &others = {});
    // The one open in the window of `widget`, if any.
    static PostponePopover *shown(const QWidget *widget);

    PostponePopover(const QUuid &caseId, CourtController *court, QWidget *parent);
    ~PostponePopover() override;

    const PostponeState &state() const { return m_state; }
    bool isClosed() const { return m_closed; }

    PostponeDropZone *dropZone() const { return m_zone; }
    QLineEdit *linkField() const { return m_link; }
    // "link.load", "act.file", "act.text", "act.manualHearing".
    QPushButton *button(const QString &key) const;

    // The link action: the field's text as typed.
    void load();
    // Hides the popover (dismissing does nothing else); it is deleted afterwards. Safe to call twice.
    void dismiss();

    // Where the popover goes in a host of `hostSize` (all in host coordinates): with its trailing edge at the
    // anchor's, below or above `row`, on the side where it fits and hides less of the `others` rows (below
    // when both hide as much), on the roomier side when it fits on neither; kept inside the host.
    static QPoint placement(const QSize &size, const QRect &anchor, const QRect &row, const QSize &hostSize,
                            bool rightToLeft, const QList<QRect> &others = {});
    // The height of the arrow's band at the top and at the bottom; the panel lies between the two.
    static constexpr int arrowHeight = 9;
    enum class Arrow
    {
        none,
        up,
        down
    };
    Arrow arrow() const { return m_arrow; }
    // The arrow's tip, in the popover's coordinates.
    QPoint arrowTip() const;
    QString caseName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    PostponeState m_state;
    QPointer<CourtController> m_court;
    bool m_closed = false;
    PostponeDropZone *m_zone;
    QLineEdit *m_link;
    QPushButton *m_load;
    ElidedLabel *m_caseName;
    Arrow m_arrow = Arrow::none;
    int m_arrowX = 0;
};
