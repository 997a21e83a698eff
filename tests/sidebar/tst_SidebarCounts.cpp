#include "Clock.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseIndex.h"
#include "CaseStore.h"
#include "SidebarCounts.h"

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(HFilter)
Q_DECLARE_METATYPE(Filter)

namespace {
const QTimeZone kZone("Europe/Moscow");

// Wednesday 2025-03-05, noon in Moscow.
QDateTime local(int dayOffset, int hour)
{
    return QDateTime(QDate(2025, 3, 5).addDays(dayOffset), QTime(hour, 0), kZone).toUTC();
}

CourtCase caseWith(std::initializer_list<std::pair<int, bool>> hearings, bool archived = false)
{
    CourtCase c = CourtCase::blank();
    for (const auto &[day, postponed] : hearings) {
        Hearing h = Hearing::create(local(day, 15));
        h.postponed = postponed;
        c.hearings.append(h);
    }
    c.archived = archived;
    return c;
}

QList<CourtCase> cases()
{
    return {caseWith({{0, false}}),              // today
            caseWith({{3, false}}),              // this week
            caseWith({{10, false}}),             // later
            caseWith({{-4, false}}),             // past
            caseWith({}),                        // no hearings
            caseWith({{2, false}}, true),        // archived with a hearing ahead
            caseWith({{-9, false}, {5, true}})}; // only a postponed one ahead: past
}

MatrixTask task(Quadrant q, std::optional<QDateTime> due, bool done = false)
{
    MatrixTask t = MatrixTask::create(u"t"_s, q, due);
    t.done = done;
    return t;
}

// The hearings rows count from the case index of the window's store.
QList<qint64> hearingCounts(const QList<CourtCase> &list)
{
    CaseStore store(u"cases_counts.json"_s);
    store.setCases(list);
    CaseIndex &index = CaseIndex::of(store);
    index.checkDay();
    QList<qint64> counts;
    for (HFilter f : HFilters::all())
        counts.append(index.count(f));
    return counts;
}

QList<MatrixTask> tasks()
{
    return {task(Quadrant::doNow, local(0, 10), true), // done, due today
            task(Quadrant::plan, std::nullopt),
            task(Quadrant::delegate, local(1, 9)), // Thursday: this week whichever day it starts on
            task(Quadrant::drop, local(7, 9)),     // next Wednesday
            task(Quadrant::doNow, std::nullopt, true)};
}
} // namespace

// The sidebar's filter counts over a whole list, from a fixed day: every hearings filter over the same cases,
// every task filter over the same tasks, done tasks included.
class tst_SidebarCounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        TestHome::clear();
        Clock::setTimeZone(kZone);
        Clock::setNow(local(0, 12));
    }

    void hearings_data()
    {
        QTest::addColumn<HFilter>("filter");
        QTest::addColumn<qint64>("count");
        QTest::newRow("all: every case not archived") << HFilter::all << qint64(6);
        QTest::newRow("today") << HFilter::today << qint64(1);
        QTest::newRow("week") << HFilter::week << qint64(2);
        QTest::newRow("upcoming") << HFilter::upcoming << qint64(3);
        QTest::newRow("past") << HFilter::past << qint64(2);
        QTest::newRow("archive: archived only") << HFilter::archive << qint64(1);
    }
    void hearings()
    {
        QFETCH(HFilter, filter);
        QFETCH(qint64, count);
        const QList<qint64> counts = hearingCounts(cases());
        QCOMPARE(counts.size(), HFilters::all().size());
        QCOMPARE(counts.at(HFilters::all().indexOf(filter)), count);
    }

    void tasks_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<qint64>("count");
        QTest::newRow("all") << Filter::all << qint64(5);
        QTest::newRow("today counts a done task") << Filter::today << qint64(1);
        QTest::newRow("week") << Filter::week << qint64(2);
        QTest::newRow("important: do now and plan, done or not") << Filter::important << qint64(3);
        QTest::newRow("no date") << Filter::noDate << qint64(2);
    }
    void tasks()
    {
        QFETCH(Filter, filter);
        QFETCH(qint64, count);
        const QList<qint64> counts = SidebarCounts::tasks(::tasks());
        QCOMPARE(counts.size(), Filters::all().size());
        QCOMPARE(counts.at(Filters::all().indexOf(filter)), count);
    }

    void emptyLists()
    {
        QCOMPARE(hearingCounts({}), QList<qint64>(6, 0));
        QCOMPARE(SidebarCounts::tasks({}), QList<qint64>(5, 0));
    }

    void theDayMovesOn()
    {
        // Just after midnight yesterday's hearing leaves "today" and the task due yesterday leaves "today".
        Clock::setNow(local(1, 0).addSecs(1));
        QCOMPARE(hearingCounts(cases()).at(HFilters::all().indexOf(HFilter::today)), 0);
        QCOMPARE(SidebarCounts::tasks(::tasks()).at(Filters::all().indexOf(Filter::today)),
                 1); // the delegate one
    }
};

PELLANOR_TEST_MAIN(tst_SidebarCounts, .home = true)
#include "tst_SidebarCounts.moc"
