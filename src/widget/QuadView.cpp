/*
 * Paints a quadrant's header by hand and lays out its tasks below as child buttons. The
 * constructor fixes the card's content, theme and title, builds one row per task and wires each
 * row to an intent; painting then only reads those members. Layout and painting both take the
 * header's height from headerHeight(), so the rows start below the painted header.
 */
#include "QuadView.h"

#include "Contrast.h"
#include "L10n.h"
#include "Numerals.h"
#include "TaskRowButton.h"
#include "ThemeColors.h"
#include "ToggleTaskIntent.h"
#include "ViewPalette.h"
#include "WidgetLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int padding = 8;
constexpr int badge = 20;
constexpr int headerGap = 6;
} // namespace

QuadView::QuadView(Quadrant q, const QList<MatrixTask> &tasks, int limit, IntentRunner &runner,
                   QWidget *parent)
    : QWidget(parent), m_card(MatrixLayout::card(q, tasks, limit)), m_theme(AppThemes::current()),
      m_title(L(Quadrants::titleKey(q)))
{
    const ThemeColors &colors = ThemeColors::of(m_theme);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(4);
    column->addSpacing(headerHeight()); // the header is painted
    for (const MatrixTask &task : m_card.rows) {
        auto *row = new TaskRowButton(task, ViewPalette::color(colors.primaryInk), this);
        const WidgetIntent intent = ToggleTaskIntent(task.id).widgetIntent();
        // The intent is copied into the handler, but the runner is held by reference and has to
        // outlive this card.
        connect(row, &QAbstractButton::clicked, this, [&runner, intent] { runner.run(intent); });
        column->addWidget(row);
    }
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

int QuadView::headerHeight() const
{
    // The badge is 20 high, so a font 17 high gives 20 and a font 26 high gives 26.
    return qMax(badge, QFontMetrics(WidgetLook::caption(font(), QFont::Bold)).height());
}

QStringList QuadView::texts() const
{
    QStringList out{Numerals::number(Quadrants::number(m_card.q)), m_title,
                    Numerals::number(m_card.openCount)};
    for (const MatrixTask &t : m_card.rows)
        out.append(t.title);
    return out;
}

void QuadView::paintEvent(QPaintEvent *)
{
    const ThemeColors &colors = ThemeColors::of(m_theme);
    const QColor tint = ViewPalette::color(colors.tint(m_card.q));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(card, ViewPalette::color(colors.tint(m_card.q), 0.1));

    const int h = headerHeight();
    const QRect header(padding, padding, width() - 2 * padding, h);
    // The rectangles below are worked out left to right; this mirrors them inside the card when
    // the layout runs right to left.
    auto place = [&](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };

    const QRect circle = place(QRect(header.left(), header.top() + (h - badge) / 2, badge, badge));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawEllipse(circle);
    p.setFont(WidgetLook::caption(font(), QFont::Bold));
    p.setPen(ViewPalette::color(Contrast::inkOn(colors.tint(m_card.q))));
    p.drawText(circle, Qt::AlignCenter, Numerals::number(Quadrants::number(m_card.q)));

    const QFont countFont = WidgetLook::caption2(font(), QFont::Bold);
    const QString count = Numerals::number(m_card.openCount);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    const QRect countRect = place(QRect(header.right() + 1 - countWidth, header.top(), countWidth, h));
    p.setFont(countFont);
    p.setPen(tint);
    p.drawText(countRect, Qt::AlignVCenter | Qt::AlignLeading, count);

    const QFont titleFont = WidgetLook::caption(font(), QFont::Bold);
    const int titleLeft = header.left() + badge + headerGap;
    // At width 200 with a count 10 wide, the header ends at 192, the count starts at 182 and the
    // title gets 192 - 10 - 6 - 34 = 142. A card that is too narrow gives 0 rather than a negative
    // width.
    const int titleWidth = qMax(0, header.right() + 1 - countWidth - headerGap - titleLeft);
    const QRect titleRect = place(QRect(titleLeft, header.top(), titleWidth, h));
    p.setFont(titleFont);
    p.setPen(ViewPalette::color(colors.primaryInk));
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
               QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, titleWidth));
}
