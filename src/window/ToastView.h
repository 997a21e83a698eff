#pragma once

#include "ToastStyle.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class Toasts;

// The application-wide toast as one main window shows it: laid over the window's content at its top centre
// (below the header's controls),
// following the given channel (Toasts::shared() in the application), so that every
// window shows the same message at once. It slides in from the top edge and fades; it takes no room in the
// layout beneath it.
class ToastView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int topOffset = 46;
    static constexpr int clearGap = 8;
    static constexpr int motionMs = 350;

    ToastView(Toasts &source, QWidget *overlayParent);

    // The message shown, or empty while nothing is (also while the toast leaves).
    QString message() const { return m_message; }
    ToastStyle::Kind kind() const { return m_kind; }
    QPushButton *backupsLink() const { return m_link; }
    // The toast rests below these (the header's tabs and search field), never over them.
    void keepClearOf(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    void present(const QString &message);
    void leave();
    void place(bool animated);
    QPoint restingPos() const;
    QPoint hiddenPos() const;

    QPointer<Toasts> m_source;
    QString m_message;
    ToastStyle::Kind m_kind = ToastStyle::Kind::success;
    QLabel *m_icon;
    QLabel *m_text;
    QPushButton *m_link;
    QGraphicsOpacityEffect *m_opacity;
    QParallelAnimationGroup *m_motion = nullptr;
    QList<QPointer<QWidget>> m_clearOf;
};
