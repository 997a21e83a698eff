#include "GrowingTextEdit.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

namespace {
constexpr qreal margin = 2; // the document's own inset; the box around the field adds the rest
}

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget *parent)
    : QPlainTextEdit(parent), m_min(qMax(1, minLines)), m_max(qMax(minLines, maxLines)), m_shown(m_min)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(margin);
    // The box behind the field shows through.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    viewport()->setAutoFillBackground(false);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::refit);
    refit();
}

int GrowingTextEdit::lineCount() const
{
    const qreal width = viewport()->width() - 2 * margin;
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
    return qCeil(lines * fm.lineSpacing() + 2 * margin) + 2;
}

QSize GrowingTextEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), heightFor(m_shown)};
}

QSize GrowingTextEdit::minimumSizeHint() const
{
    return {60, heightFor(m_shown)};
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
