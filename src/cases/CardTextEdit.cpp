/*
 * A plain-text field that sets its own height from the number of lines its text takes up. Text
 * changes and resizes both lead to fit(), which counts the lines, clamps the count and fixes the
 * height; the size hints go through the same heightFor(). The box is drawn in event(), behind the
 * text, and Return is handled before the base class sees it.
 */
#include "CardTextEdit.h"

#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QtMath>

namespace {

constexpr int padX = 8;
constexpr int padY = 6;
constexpr qreal radius = 7;

} // namespace

// A maxLines below minLines is raised to minLines, which keeps the range passed to qBound valid.
CardTextEdit::CardTextEdit(int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent), m_minLines(minLines), m_maxLines(qMax(minLines, maxLines))
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The box is painted behind a see-through text area.
    viewport()->setAutoFillBackground(false);
    setViewportMargins(padX, padY, padX, padY);
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, &CardTextEdit::fit);
    fit();
}

// Adds up the wrapped lines of each paragraph; one not laid out yet counts as 1. Three paragraphs,
// the second wrapped onto two lines, give 4.
int CardTextEdit::shownLines() const
{
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    return qMax(1, lines);
}

int CardTextEdit::heightFor(int lines) const
{
    // Rounded up so that no line is cut: a spacing of 16.4 becomes 17, and three lines need 3 * 17
    // + 12 + 2 = 65.
    const int line = qCeil(QFontMetricsF(font()).lineSpacing());
    return lines * line + 2 * padY + 2;
}

QSize CardTextEdit::sizeHint() const
{
    return {200, heightFor(qBound(m_minLines, shownLines(), m_maxLines))};
}

QSize CardTextEdit::minimumSizeHint() const
{
    return {80, heightFor(m_minLines)};
}

void CardTextEdit::fit()
{
    const int h = heightFor(qBound(m_minLines, shownLines(), m_maxLines));
    // Setting the height triggers resizeEvent(), which calls fit() again; this test ends that loop
    // once the height matches.
    if (height() != h)
        setFixedHeight(h);
}

void CardTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text anew.
    fit();
}

bool CardTextEdit::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        const ThemeColors &t = ThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.fillPath(box, ViewPalette::glass());
        p.setPen(QPen(hasFocus() ? ViewPalette::color(t.accent) : ViewPalette::color(t.line), 1));
        p.drawPath(box);
        return true;
    }
    // The outline colour depends on focus, so gaining or losing it must repaint the box.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QPlainTextEdit::event(event);
}

void CardTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
            insertPlainText(QStringLiteral("\n"));
            event->accept();
        } else {
            event->ignore(); // the dialog's default button
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
