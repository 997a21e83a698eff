/*
 * Paints the column titles from the same geometry the row delegate uses, so the two cannot drift
 * apart. rowsRect() finds where the rows lie across the header, and paintEvent() turns that into
 * columns and fits each title to its own.
 */
#include "HearingsHeader.h"

#include "CasePainting.h"
#include "CaseRowDelegate.h"
#include "L10n.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

namespace {

QFont headerFont()
{
    return CasePainting::font(CasePainting::Style::caption, QFont::DemiBold);
}

} // namespace

HearingsHeader::HearingsHeader(QAbstractItemView *rows, QWidget *parent) : QWidget(parent), m_rows(rows)
{
    setObjectName(u"hearingsHeader"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QStringList HearingsHeader::titles() const
{
    const QLocale locale = Langs::locale(Langs::current());
    QStringList out;
    // This order is the one paintEvent() pairs with its columns.
    for (const char16_t *key : {u"col.date", u"col.number", u"col.title", u"col.judge", u"col.parties"})
        out.append(locale.toUpper(L(QString::fromUtf16(key))));
    return out;
}

QSize HearingsHeader::sizeHint() const
{
    return {600, int(std::ceil(QFontMetricsF(headerFont()).height())) + 8};
}

QRect HearingsHeader::rowsRect() const
{
    if (!m_rows)
        return QRect(0, 0, width(), 0);
    // The rows' own geometry over their viewport, so the titles sit over their columns. A list that is not
    // shown (no case yet) has a stale size: its viewport will be this width less the scroll bar it always
    // has.
    if (m_rows->isVisible()) {
        // Goes through screen coordinates, which hold wherever the two widgets sit in the page.
        const QPoint at = mapFromGlobal(m_rows->viewport()->mapToGlobal(QPoint(0, 0)));
        return QRect(at.x(), 0, m_rows->viewport()->width(), 0);
    }
    const int bar = m_rows->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_rows);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With a width of 800 and a bar of 14 the rows take 786, starting at 0, or at 14 right to
    // left, where the bar is on the left.
    return QRect(rtl ? bar : 0, 0, qMax(0, width() - bar), 0);
}

void HearingsHeader::paintEvent(QPaintEvent *)
{
    // rowsRect() has no height, so the geometry is given some to work with; only the left edges
    // and widths of its columns are used below.
    const CaseRowDelegate::Geometry g =
        CaseRowDelegate::Geometry::of(rowsRect().adjusted(0, 0, 0, height() + 100), layoutDirection());
    const QFont f = headerFont();
    const QFontMetricsF metrics(f);
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    p.setFont(f);
    p.setPen(ViewPalette::color(ThemeColors::current().secondaryInk));
    QStringList texts = titles();
    const int count = g.stacked ? 3 : 5;
    // Stacked rows have three columns, so the last three titles share the third.
    if (g.stacked)
        texts[2] = QStringList{texts.at(2), texts.at(3), texts.at(4)}.join(u" · "_s);
    const QRectF columns[] = {g.date, g.number, g.subject, g.judge, g.parties};
    for (int i = 0; i < count; ++i) {
        const QRectF r(columns[i].left(), 0, columns[i].width(), metrics.height());
        // AlignLeft means the leading side here: the painter's layout direction turns it to the
        // right in a right-to-left language.
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(texts.at(i), Qt::ElideRight, r.width()));
    }
}
