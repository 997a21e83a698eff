#include "../core/StoreTestHome.h"

#include "CaseStore.h"
#include "Clock.h"
#include "HProvider.h"
#include "Settings.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The hearings widget's timelines over the case files of every profile, written by real case stores.
class tst_HProvider : public QObject
{
    Q_OBJECT

    StoreTestHome m_home;
    const QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

    static CourtCase makeCase(const QString &number, const QList<Hearing> &hearings)
    {
        CourtCase c = CourtCase::blank();
        c.number = number;
        c.hearings = hearings;
        return c;
    }

    Hearing at(qint64 hoursFromNow) const { return Hearing::create(m_now.addSecs(hoursFromNow * 3600)); }

    static void writeFile(const QString &file, const QList<CourtCase> &cases)
    {
        CaseStore store(file);
        store.setCases(cases);
    }

    static QStringList numbers(const WidgetEntryPtr &e)
    {
        QStringList out;
        for (const UpcomingHearing &u : std::dynamic_pointer_cast<const HEntry>(e)->items)
            out.append(u.c.number);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void init()
    {
        StoreTestHome::clear();
        Clock::setTimeZone(QTimeZone::utc());
        Clock::setNow(m_now);
    }

    void cleanupTestCase() { StoreTestHome::clear(); }

    void filesRead_data()
    {
        QTest::addColumn<QJsonValue>("caseFiles");
        QTest::addColumn<QByteArray>("profileFile"); // empty: written by a store
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no key: the local file only") << QJsonValue() << QByteArray() << QStringList{u"A"_s};
        QTest::newRow("both listed") << QJsonValue(
                                            QJsonArray::fromStringList({u"cases.json"_s, u"p1.json"_s}))
                                     << QByteArray() << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("a listed file is missing")
            << QJsonValue(QJsonArray::fromStringList({u"gone.json"_s, u"cases.json"_s, u"p1.json"_s}))
            << QByteArray() << QStringList{u"A"_s, u"B"_s};
        QTest::newRow("an undecodable file")
            << QJsonValue(QJsonArray::fromStringList({u"cases.json"_s, u"p1.json"_s})) << "[{\"id\": 12"_ba
            << QStringList{u"A"_s};
        QTest::newRow("a path instead of a name")
            << QJsonValue(QJsonArray::fromStringList({u"../cases.json"_s, u"p1.json"_s})) << QByteArray()
            << QStringList{u"B"_s};
    }

    void filesRead()
    {
        QFETCH(QJsonValue, caseFiles);
        QFETCH(QByteArray, profileFile);
        QFETCH(QStringList, expected);
        writeFile(u"cases.json"_s, {makeCase(u"A"_s, {at(24)})});
        if (profileFile.isEmpty())
            writeFile(u"p1.json"_s, {makeCase(u"B"_s, {at(48)})});
        else
            QVERIFY(StoreTestHome::put(u"p1.json"_s, profileFile));
        if (!caseFiles.isUndefined())
            Settings::group().setValue(u"caseFiles"_s, caseFiles);
        const QStringList before = StoreTestHome::rootEntries();

        QCOMPARE(numbers(HProvider().timeline().entries.first()), expected);
        QCOMPARE(numbers(HProvider().snapshot()), expected);
        QCOMPARE(StoreTestHome::rootEntries(), before); // writes nothing
    }

    void sameHearingInTwoFilesShowsOnce()
    {
        const Hearing shared = at(5);
        writeFile(u"cases.json"_s, {makeCase(u"local"_s, {shared})});
        writeFile(u"p1.json"_s, {makeCase(u"profile"_s, {shared, at(1)})});
        CaseStore::setAllFiles({u"p1.json"_s, u"cases.json"_s});
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"profile"_s, u"profile"_s}));
        CaseStore::setAllFiles({u"cases.json"_s, u"p1.json"_s});
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"profile"_s, u"local"_s}));
    }

    void whichHearingsCount()
    {
        Hearing postponed = at(2);
        postponed.postponed = true;
        CourtCase archived = makeCase(u"archived"_s, {at(3)});
        archived.archived = true;
        writeFile(u"cases.json"_s,
                  {makeCase(u"earlier today"_s, {at(-11)}), makeCase(u"postponed"_s, {postponed}), archived,
                   makeCase(u"yesterday"_s, {at(-13)}), makeCase(u"next week"_s, {at(24 * 7)})});
        QCOMPARE(numbers(HProvider().timeline().entries.first()),
                 (QStringList{u"earlier today"_s, u"next week"_s}));
    }

    void atMostEightByDate()
    {
        QList<CourtCase> local, profile;
        for (int i = 0; i < 6; ++i) {
            local.append(makeCase(u"L%1"_s.arg(i), {at(10 * i + 1)}));
            profile.append(makeCase(u"P%1"_s.arg(i), {at(10 * i + 5)}));
        }
        writeFile(u"cases.json"_s, local);
        writeFile(u"p1.json"_s, profile);
        CaseStore::setAllFiles({u"cases.json"_s, u"p1.json"_s});
        QCOMPARE(numbers(HProvider().timeline().entries.first()),
                 (QStringList{u"L0"_s, u"P0"_s, u"L1"_s, u"P1"_s, u"L2"_s, u"P2"_s, u"L3"_s, u"P3"_s}));
    }

    void placeholderAndPolicy()
    {
        writeFile(u"cases.json"_s, {makeCase(u"A"_s, {at(1)})});
        const auto placeholder = std::dynamic_pointer_cast<const HEntry>(HProvider().placeholder());
        QVERIFY(placeholder->items.isEmpty());
        QCOMPARE(placeholder->date, m_now);

        const WidgetTimeline t = HProvider().timeline();
        QCOMPARE(t.entries.size(), 1);
        QCOMPARE(t.entries.first()->date, m_now);
        QCOMPARE(t.policy.kind, WidgetReloadPolicy::Kind::after);
        QCOMPARE(t.policy.date, m_now.addSecs(3600));
    }
};

QTEST_GUILESS_MAIN(tst_HProvider)
#include "tst_HProvider.moc"
