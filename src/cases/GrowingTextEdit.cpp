#include "GrowingTextEdit.h"

#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

namespace {
constexpr qreal margin = 2; // the document's own inset; the box around the field adds the rest
// The inset of a field that paints its own box.
constexpr int ownPadX = 8;
constexpr int ownPadY = 6;
constexpr qreal ownRadius = 7;
} // namespace

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget *parent)
    : GrowingTextEdit(minLines, maxLines, Frame::outside, parent)
{
}

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, Frame frame, QWidget *parent)
    : QPlainTextEdit(parent), m_frame(frame), m_min(qMax(1, minLines)), m_max(qMax(minLines, maxLines)),
      m_shown(m_min)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_frame == Frame::own) {
        // The box is painted behind a see-through text area.
        setViewportMargins(ownPadX, ownPadY, ownPadX, ownPadY);
        document()->setDocumentMargin(0);
    } else {
        document()->setDocumentMargin(margin);
        // The box behind the field shows through.
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        setPalette(pal);
    }
    viewport()->setAutoFillBackground(false);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::refit);
    refit();
}

int GrowingTextEdit::lineCount() const
{
    // Counted in the field's own layout: lines measured apart from it can wrap differently, leaving a line
    // hidden behind a scroll bar.
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        layout->blockBoundingRect(b); // lays the block out
        lines += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    }
    return qMax(1, lines);
}

int GrowingTextEdit::heightFor(int lines) const
{
    // The laid-out lines' own heights: a line in a fallback font (Cyrillic or Armenian letters) can be taller
    // than the field's font; lines not there yet take the font's spacing.
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    qreal h = 0;
    int counted = 0;
    for (QTextBlock b = document()->begin(); b.isValid() && counted < lines; b = b.next()) {
        layout->blockBoundingRect(b);
        const QTextLayout *text = b.layout();
        for (int i = 0; text && i < text->lineCount() && counted < lines; ++i, ++counted)
            h += text->lineAt(i).height();
    }
    h += (lines - counted) * QFontMetricsF(font()).lineSpacing();
    const int padY = m_frame == Frame::own ? ownPadY : 0;
    return qCeil(h + 2 * document()->documentMargin()) + 2 * padY + 2;
}

QSize GrowingTextEdit::sizeHint() const
{
    return {m_frame == Frame::own ? 200 : QPlainTextEdit::sizeHint().width(), heightFor(m_shown)};
}

QSize GrowingTextEdit::minimumSizeHint() const
{
    return {m_frame == Frame::own ? 80 : 60, heightFor(m_shown)};
}

void GrowingTextEdit::refit()
{
    const int lines = lineCount();
    // Up to its most lines the field grows instead: a scroll bar would narrow the text under it.
    setVerticalScrollBarPolicy(lines > m_max ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int shown = qBound(m_min, lines, m_max);
    if (shown == m_shown && height() == heightFor(shown))
        return;
    m_shown = shown;
    setFixedHeight(heightFor(shown));
    updateGeometry();
}

bool GrowingTextEdit::event(QEvent *event)
{
    if (m_frame == Frame::own && event->type() == QEvent::Paint) {
        const ThemeColors &t = ThemeColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ownRadius, ownRadius);
        p.fillPath(box, ViewPalette::glass());
        p.setPen(QPen(hasFocus() ? ViewPalette::color(t.accent) : ViewPalette::color(t.line), 1));
        p.drawPath(box);
        return true;
    }
    if (m_frame == Frame::own && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QPlainTextEdit::event(event);
}

void GrowingTextEdit::keyPressEvent(QKeyEvent *event)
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

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    refit();
}

void GrowingTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}
