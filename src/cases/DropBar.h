#pragma once

#include "FrameTimer.h"

#include <QWidget>

class PillButton;

// The bar above the hearings table where court acts are dropped: a status icon (a spinner while acts are
// being read), the title and a hint of as many lines as it needs at the bar's width (up to four, then cut
// with its whole text as tool tip), and the buttons (beside the text, or under it where the bar is narrow)
// for a link, pasted text, a file and manual entry. It lights up in the accent colour while a drag with files
// or links is over the page. Under the text the buttons take a second line where one does not hold them.
class DropBar : public QWidget
{
    Q_OBJECT
public:
    explicit DropBar(QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setDropOn(bool on);
    bool dropOn() const { return m_dropOn; }

    QString title() const;
    QString hint() const;
    // "act.link", "act.text", "act.file", "act.manual"
    PillButton *button(const QString &key) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    static constexpr int maxHintLines = 4;
    // At most this many lines of hint (0 to maxHintLines); cut short or not shown, the whole hint is the tool
    // tip.
    void setHintLines(int lines);
    // The lines the hint takes in a bar `width` wide, and whether even the most lines cut it short.
    int hintLines(int width) const;
    bool isHintCut() const;
    // Whether a bar `width` wide has its buttons on a line of their own under the text.
    bool isStacked(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF statusRect() const;
    QRectF textRect() const;
    int buttonsWidth() const;
    void placeButtons();
    qreal textBlockHeight(int hintLines) const;
    qreal textWidth(int barWidth) const;
    qreal topHeight(int barWidth) const;
    int buttonHeight() const;
    // The buttons line by line: one line beside the text, or as many as the width needs under it.
    QList<QList<PillButton *>> buttonRows(int barWidth) const;
    int buttonsHeight(int barWidth) const;

    QList<PillButton *> m_buttons;
    int m_hintLines = maxHintLines;
    bool m_busy = false;
    bool m_dropOn = false;
    int m_spin = 0; // the spinner's angle, in steps of 30°
    FrameTimer m_spinner{80};
};
