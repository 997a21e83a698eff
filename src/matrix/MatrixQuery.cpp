/*
 * Works out what the matrix page shows from plain task lists: which tasks a card lists, how many
 * are open, the strip's totals, and each row's due tag and time. Due moments are turned into local
 * days through Clock before they are compared with today. Nothing is kept between calls, so
 * results that depend on the day must be asked for again after midnight.
 */
#include "MatrixQuery.h"

#include "Clock.h"
#include "DateText.h"
#include "L10n.h"
#include "ThemeColors.h"

#include <QLocale>

namespace MatrixQuery {

bool titleMatches(const MatrixTask &task, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QLocale locale = QLocale::system();
    // Both sides are composed (NFC) first, so a letter typed with a separate accent matches the
    // same letter stored as one character. Lower-casing follows the system locale.
    return locale.toLower(task.title.normalized(QString::NormalizationForm_C))
        .contains(locale.toLower(search.normalized(QString::NormalizationForm_C)));
}

QList<MatrixTask> cardList(const QList<MatrixTask> &items, Filter filter, const QString &search)
{
    QList<MatrixTask> out;
    for (const MatrixTask &t : items)
        if (titleMatches(t, search) && Filters::includes(filter, t))
            out.append(t);
    return out;
}

int openCount(const QList<MatrixTask> &cardList)
{
    int n = 0;
    for (const MatrixTask &t : cardList)
        n += t.done ? 0 : 1;
    return n;
}

MatrixStats stats(const QList<MatrixTask> &tasks)
{
    MatrixStats s;
    int done = 0;
    for (const MatrixTask &t : tasks) {
        ++s.total;
        done += t.done ? 1 : 0;
        s.today += Filters::includes(Filter::today, t) ? 1 : 0;
        s.week += Filters::includes(Filter::week, t) ? 1 : 0;
        s.important += Filters::includes(Filter::important, t) ? 1 : 0;
    }
    // The test avoids dividing by zero. With 3 of 4 tasks done the ratio is 0.75; the cast keeps
    // it from being cut to 0.
    s.doneRatio = s.total ? double(done) / s.total : 0.0;
    return s;
}

DueTag tag(const MatrixTask &task)
{
    const ThemeColors &colors = ThemeColors::current();
    const uint32_t own = colors.tint(task.quadrant);
    if (!task.due)
        return {L(QStringLiteral("t%1").arg(Quadrants::number(task.quadrant))), own};
    const QDate day = Clock::localDate(*task.due), today = Clock::today();
    if (day == today)
        return {L(QStringLiteral("t.today")), own};
    if (day == today.addDays(1))
        return {L(QStringLiteral("t.tomorrow")), own};
    // Tasks due today have returned above, even when their hour has passed, so only earlier days
    // count. An open task from yesterday takes the do-now tint; a done one keeps its own.
    const bool overdue = !task.done && *task.due < Clock::startOfToday();
    return {DateText::format(*task.due, QStringLiteral("dMMM")),
            overdue ? colors.tint(Quadrant::doNow) : own};
}

QString time(const MatrixTask &task)
{
    if (!task.due)
        return {};
    const QTime t = task.due->toTimeZone(Clock::timeZone()).time();
    // The sum is zero only when both parts are, since neither can be negative. Midnight is judged
    // in Clock's time zone, not in the one the due date is stored in.
    if (t.hour() + t.minute() == 0)
        return {};
    return DateText::time(*task.due);
}

} // namespace MatrixQuery
