/*
 * Decides whether a task passes a sidebar filter, and turns filters into stored names, labels and
 * back. The names in kRaw are found by the enum's numeric value, so the table and the enum must
 * keep the same order. Day and week tests compare local dates taken through Clock.
 */
#include "Filter.h"

#include "Clock.h"
#include "L10n.h"

#include <QLocale>

namespace {
constexpr const char16_t *kRaw[] = {u"all", u"today", u"week", u"important", u"noDate"};

QDate weekStart(const QDate &d, Qt::DayOfWeek firstDay)
{
    // Days back to the week's first day; adding 7 keeps the remainder from going negative. A
    // Wednesday (3) goes back 2 days when weeks start on Monday (1), and 3 when they start on
    // Sunday (7).
    const int back = (d.dayOfWeek() - static_cast<int>(firstDay) + 7) % 7;
    return d.addDays(-back);
}
} // namespace

namespace Filters {

const QList<Filter> &all()
{
    static const QList<Filter> list{Filter::all, Filter::today, Filter::week, Filter::important,
                                    Filter::noDate};
    return list;
}

QString raw(Filter f)
{
    return QString::fromUtf16(kRaw[static_cast<int>(f)]);
}

std::optional<Filter> fromRaw(const QString &raw)
{
    for (int i = 0; i < 5; ++i)
        if (raw == QStringView(kRaw[i]))
            return static_cast<Filter>(i);
    return std::nullopt;
}

QString label(Filter f)
{
    return L(QStringLiteral("f.") + raw(f));
}

bool sameWeek(const QDate &a, const QDate &b, Qt::DayOfWeek firstDay)
{
    return weekStart(a, firstDay) == weekStart(b, firstDay);
}

bool includes(Filter f, const MatrixTask &task)
{
    switch (f) {
    case Filter::all:
        return true;
    case Filter::today:
        return task.due && Clock::localDate(*task.due) == Clock::today();
    case Filter::week:
        return task.due &&
               sameWeek(Clock::localDate(*task.due), Clock::today(), QLocale::system().firstDayOfWeek());
    case Filter::important:
        return task.quadrant == Quadrant::doNow || task.quadrant == Quadrant::plan;
    case Filter::noDate:
        return !task.due;
    }
    return false;
}

} // namespace Filters
