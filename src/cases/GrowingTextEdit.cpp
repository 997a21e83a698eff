#include "GrowingTextEdit.h"

#include "ThemeColors.h"
#include "ViewPalette.h"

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
}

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
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (width <= 0 || b.text().isEmpty()) {
            ++lines;
            continue;
        }
        QTextLayout layout(b.text(), font());
        QTextOption option;
        option.setWrapMode(wordWrapMode());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        lines += qMax(1, layout.lineCount());
    }
    return qMax(1, lines);
}

int GrowingTextEdit::heightFor(int lines) const
{
    const QFontMetricsF fm(font());
    const int padY = m_frame == Frame::own ? ownPadY : 0;
    return qCeil(lines * fm.lineSpacing() + 2 * document()->documentMargin()) + 2 * padY + 2;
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
    const int shown = qBound(m_min, lineCount(), m_max);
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
