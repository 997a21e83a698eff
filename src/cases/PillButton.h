#pragma once

#include <QAbstractButton>

// A capsule button with an icon and a title: filled with the accent colour and white, or on the chip colour
// in primary ink.
class PillButton : public QAbstractButton
{
    Q_OBJECT
public:
    PillButton(const QString &icon, const QString &title, bool filled, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    bool isFilled() const { return m_filled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_icon;
    bool m_filled;
    // The title's width for the text and font it was measured in: layouts ask for the size hint many times.
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_textWidth = -1;
    bool m_focusRing = false; // only for focus that came from the keyboard
};
