/*
 * Lays out a heading row, icon beside title, above an empty column that callers fill through
 * content(), and paints a rounded panel behind both. The heading takes its colour once, at
 * construction, while the panel looks its colour up at each paint.
 */
#include "CardSection.h"

#include "TextStyles.h"
#include "ThemeColors.h"
#include "TintedIcon.h"
#include "ViewPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

CardSection::CardSection(const QString &symbol, const QString &title, QWidget *parent)
    : QWidget(parent), m_content(new QVBoxLayout)
{
    const ThemeColors &t = ThemeColors::current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    const QFont headline = TextStyles::font(TextStyles::Style::headline, font());
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto *icon = new QLabel(this);
    // The icon is sized from the headline font's height, so it follows the text style rather than
    // a fixed number.
    const int size = QFontMetrics(headline).height();
    icon->setPixmap(TintedIcon::pixmap(symbol, ViewPalette::color(t.primaryInk), size, devicePixelRatioF()));
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("sectionTitle"));
    label->setFont(headline);
    label->setTextFormat(Qt::PlainText);
    heading->addWidget(icon);
    heading->addWidget(label);
    heading->addStretch(1);
    column->addLayout(heading);

    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(8);
    // Created without a parent, the content layout gets its owner here; its own margins are zero
    // because the outer column already insets it by 14.
    column->addLayout(m_content);
}

void CardSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(panel, ViewPalette::color(ThemeColors::current().field));
}
