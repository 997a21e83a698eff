/*
 * Lays out an icon beside wrapping text and paints a rounded tint behind both. The constructor and
 * later changes go through set(), which keeps the colour for paintEvent and passes icon and text
 * to the labels; text() reads the label back, so there is no second copy to keep in step.
 */
#include "Banner.h"

#include "TintedIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

Banner::Banner(const QString &icon, const QColor &color, const QString &text, QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_text(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    m_text->setWordWrap(true);
    // A message with angle brackets is shown as written, not read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    set(icon, color, text);
}

void Banner::set(const QString &icon, const QColor &color, const QString &text)
{
    m_color = color;
    // The icon in the message's colour: a warning is the banner's orange triangle on every theme.
    m_icon->setPixmap(TintedIcon::pixmap(icon, color, 18, devicePixelRatioF()));
    m_text->setText(text);
    setAccessibleName(text);
    // The labels repaint themselves; this call is for the panel behind them.
    update();
}

QString Banner::text() const
{
    return m_text->text();
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.1f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, fill);
}
