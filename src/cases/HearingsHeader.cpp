#include "HearingsHeader.h"

#include "CasePainting.h"
#include "CaseRowDelegate.h"
#include "L10n.h"
#include "ThemeColors.h"
#include "ViewPalette.h"

#include <QAbstractItemView>
#include <QPainter>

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
    for (const char16_t *key : {u"col.date", u"col.number", u"col.title", u"col.judge", u"col.parties"})
        out.append(locale.toUpper(L(QString::fromUtf16(key))));
    return out;
}

QSize HearingsHeader::sizeHint() const
{
    return {600, int(std::ceil(QFontMetricsF(headerFont()).height())) + 8};
}

void HearingsHeader::paintEvent(QPaintEvent *)
{
    // The rows' own geometry at the rows' width, so the titles sit over their columns.
    const int width = m_rows ? m_rows->viewport()->width() : this->width();
    const CaseRowDelegate::Geometry g =
        CaseRowDelegate::Geometry::of(QRect(0, 0, width, height() + 100), layoutDirection());
    const QFont f = headerFont();
    const QFontMetricsF metrics(f);
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    p.setFont(f);
    p.setPen(ViewPalette::color(ThemeColors::current().secondaryInk));
    const QStringList texts = titles();
    const QRectF columns[] = {g.date, g.number, g.subject, g.judge, g.parties};
    for (int i = 0; i < 5; ++i) {
        const QRectF r(columns[i].left(), 0, columns[i].width(), metrics.height());
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(texts.at(i), Qt::ElideRight, r.width()));
    }
}
