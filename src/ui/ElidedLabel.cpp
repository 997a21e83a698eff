/*
 * Holds the whole text in m_full and gives QLabel only as much of it as fits. A resize or a font
 * change leads to fit(), and so does a new text once the label is visible; fit() measures the
 * room, swaps the shown text and then the tool tip. The size hints measure m_full, so a label that
 * was cut short still asks for its full width.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent, Qt::TextElideMode mode)
    : QLabel(parent), m_mode(mode)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_full = text;
    setText(text);
    updateGeometry();
    // Before its first layout the label's width means nothing yet.
    if (isVisible())
        fit();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(m_full) + 2 * margin() + m.left() + m.right() + 1,
            QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // Three letters and the ellipsis; qMin keeps the minimum of a shorter text from exceeding its
    // own hint.
    const int few = fontMetrics().horizontalAdvance(m_full.left(3) + QChar(0x2026));
    return {qMin(sizeHint().width(), few + 2 * margin() + m.left() + m.right()), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void ElidedLabel::fit()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(m_full, m_mode, qMax(0, room));
    if (shown != text())
        setText(shown);
    const QString tip = shown == m_full ? QString() : m_full;
    // Both start out empty; once someone else sets a tip they differ, and that tip is left alone.
    if (toolTip() == m_ownTip) {
        setToolTip(tip);
        m_ownTip = tip;
    }
}
