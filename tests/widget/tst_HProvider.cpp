/*
 * Checks which hearings the widget shows, in what order, and how often the case files are read for
 * it. A test writes files into the test home, through a real store or as raw bytes, sets which
 * files are listed, and asks a new HProvider for its entries, which numbers() reduces to case
 * numbers. What has been read is remembered outside the provider objects, so the tests of
 * rereading compare a running count. The clock stands still at noon UTC, and the hearings are
 * placed by hours from that moment.
 */
#include "TestHome.h"
#include "TestMain.h"

#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "HProvider.h"
#include "NextHearings.h"
#include "RecordCoder.h"
#include "Settings.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The hearings widget's timelines over the case files of every profile, written by real case stores.
class tst_HProvider : public QObject
{
    Q_OBJECT

    TestHome m_home;
    // Noon leaves room on both sides of the day: 11 hours back is 01:00 today, 13 hours back is
    // 23:00 yesterday.
    const QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

    static CourtCase makeCase(const QString &number, const QList<Hearing> &hearings)
    {
        CourtCase c = CourtCase::blank();
        c.number = number;
        c.hearings = hearings;
        return c;
    }

    // Hours may be negative, for a hearing that has already begun.
    Hearing at(qint64 hoursFromNow) const { return Hearing::create(m_now.addSecs(hoursFromNow * 3600)); }

    // The store lives for this call only, and the tests read the file right after it returns.
    static void writeFile(const QString &file, const QList<CourtCase> &cases)
    {
        CaseStore store(file);
        store.setCases(cases);
    }

    // Gives one number per hearing, not per case, so a case with two hearings appears twice. The
    // entry has to be an HEntry, as the cast isn't checked.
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
        // The zone is set along with the clock because the start of today depends on both; with
        // UTC it is midnight UTC wherever the test runs. Setting the clock anew also undoes the
        // two days that readsOnlyWhatChanged() moves it on.
        TestHome::clear();
        Clock::setTimeZone(QTimeZone::utc());
        Clock::setNow(m_now);
    }

    void cleanupTestCase() { TestHome::clear(); }

    void filesRead_data()
    {
        QTest::addColumn<QJsonValue>("caseFiles");
        QTest::addColumn<QByteArray>("profileFile"); // empty: written by a store
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no key: the local file only") << QJsonValue() << QByteArray() << QStringList{u"A"_s};
        QTest::newRow("both listed") << QJsonValue(
                                            QJsonArray::fromStringList({u"cases.json"_s, u"p1.json"_s}))
                                     << QByteArray() << QStringList{u"A"_s, u"B"_s};
        // The missing file is passed over and those listed after it are still read.
        QTest::newRow("a listed file is missing")
            << QJsonValue(QJsonArray::fromStringList({u"gone.json"_s, u"cases.json"_s, u"p1.json"_s}))
            << QByteArray() << QStringList{u"A"_s, u"B"_s};
        // Damage in one file costs only that file's hearings: A, from the sound file, still shows.
        QTest::newRow("an undecodable file")
            << QJsonValue(QJsonArray::fromStringList({u"cases.json"_s, u"p1.json"_s})) << "[{\"id\": 12"_ba
            << QStringList{u"A"_s};
        // The entry with a folder in it brings nothing, so A doesn't show although cases.json
        // exists, and the plain name after it is read as usual.
        QTest::newRow("a path instead of a name")
            << QJsonValue(QJsonArray::fromStringList({u"../cases.json"_s, u"p1.json"_s})) << QByteArray()
            << QStringList{u"B"_s};
    }

    void filesRead()
    {
        QFETCH(QJsonValue, caseFiles);
        QFETCH(QByteArray, profileFile);
        QFETCH(QStringList, expected);
        // A is due 24 hours from now and B 48, so A comes first by date wherever both are shown.
        writeFile(u"cases.json"_s, {makeCase(u"A"_s, {at(24)})});
        if (profileFile.isEmpty())
            writeFile(u"p1.json"_s, {makeCase(u"B"_s, {at(48)})});
        else
            QVERIFY(TestHome::put(u"p1.json"_s, profileFile));
        if (!caseFiles.isUndefined())
            Settings::group().setValue(u"caseFiles"_s, caseFiles);
        // Taken after the setup's own writes, so a difference at the end could come only from the
        // provider.
        const QStringList before = TestHome::rootEntries();

        QCOMPARE(numbers(HProvider().timeline().entries.first()), expected);
        QCOMPARE(numbers(HProvider().snapshot()), expected);
        QCOMPARE(TestHome::rootEntries(), before); // writes nothing
    }

    void sameHearingInTwoFilesShowsOnce()
    {
        // One value copied into both files, which makes it the same hearing twice and not two
        // hearings at the same time.
        const Hearing shared = at(5);
        writeFile(u"cases.json"_s, {makeCase(u"local"_s, {shared})});
        writeFile(u"p1.json"_s, {makeCase(u"profile"_s, {shared, at(1)})});
        CaseFiles::setAllFiles({u"p1.json"_s, u"cases.json"_s});
        // The file listed first keeps the shared hearing. Here that is the profile's, so both
        // hearings, at 1 and 5 hours, carry its number.
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"profile"_s, u"profile"_s}));
        CaseFiles::setAllFiles({u"cases.json"_s, u"p1.json"_s});
        // With the local file first the shared hearing is the local case's, yet it stands second:
        // the order shown goes by date, not by file.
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
        // The limit is the start of the day, not the present moment, so the hearing at 01:00 today
        // still counts at noon while the one at 23:00 yesterday doesn't. Postponed hearings and
        // those of archived cases are left out although they lie ahead.
        QCOMPARE(numbers(HProvider().timeline().entries.first()),
                 (QStringList{u"earlier today"_s, u"next week"_s}));
    }

    void atMostEightByDate()
    {
        QList<CourtCase> local, profile;
        // Twelve hearings whose times interleave: the local ones at 1, 11, 21 hours and so on, the
        // profile's at 5, 15, 25. The eight earliest end at 35 hours with P3, so the limit has to
        // apply to the merged list and not to one file after the other.
        for (int i = 0; i < 6; ++i) {
            local.append(makeCase(u"L%1"_s.arg(i), {at(10 * i + 1)}));
            profile.append(makeCase(u"P%1"_s.arg(i), {at(10 * i + 5)}));
        }
        writeFile(u"cases.json"_s, local);
        writeFile(u"p1.json"_s, profile);
        CaseFiles::setAllFiles({u"cases.json"_s, u"p1.json"_s});
        QCOMPARE(numbers(HProvider().timeline().entries.first()),
                 (QStringList{u"L0"_s, u"P0"_s, u"L1"_s, u"P1"_s, u"L2"_s, u"P2"_s, u"L3"_s, u"P3"_s}));
    }

    // The quick reader against the case coder: the same hearings, in the same order, from the same bytes.
    void sameAsTheCoder_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("shown");
        // The start of a file, broken off inside the first case's list of hearings. Each row that
        // uses it adds the hearings and closes the brackets, or leaves them open on purpose.
        const QByteArray c =
            R"([{"id": "0D3C0E8C-0E23-4F7A-9D1F-6B1E2A6C1F01", "number": "N1", "hearings": [)"_ba;
        // Two are shown: tomorrow's, and the one at midnight today. That one shows that the start
        // of the day itself counts and that a null flag means not postponed.
        QTest::newRow("future, past, postponed")
            << c + R"({"id": "8F4B1C52-4E0D-4C77-8B3E-0D4A1B2C3D01", "date": "2026-03-11T09:00:00Z"},
                       {"id": "8F4B1C52-4E0D-4C77-8B3E-0D4A1B2C3D02", "date": "2026-03-09T09:00:00Z"},
                       {"id": "8F4B1C52-4E0D-4C77-8B3E-0D4A1B2C3D03", "date": "2026-03-12T09:00:00Z",
                        "postponed": true},
                       {"id": "8F4B1C52-4E0D-4C77-8B3E-0D4A1B2C3D05", "date": "2026-03-10T00:00:00Z",
                        "postponed": null}]}])"_ba
            << 2;
        // The flag comes after the hearings, so a reader going through the file in order has to
        // drop what it already collected.
        QTest::newRow("archived after its hearings")
            << c + R"({"date": "2026-03-11T09:00:00Z"}], "archived": true}])"_ba << 0;
        // The third hearing is due today at 19:00 and comes first. The other two share one time
        // and stay as stored, N1 before N2.
        QTest::newRow("equal dates keep stored order")
            << c + R"({"id": "8F4B1C52-4E0D-4C77-8B3E-0D4A1B2C3D11", "date": "2026-03-11T09:00:00Z"}]},
                   {"id": "0D3C0E8C-0E23-4F7A-9D1F-6B1E2A6C1F02", "number": "N2", "hearings": [
                       {"id": "8F4B1C52-4E0D-4C77-8B3E-0D4A1B2C3D12", "date": "2026-03-11T09:00:00Z"},
                       {"id": "8F4B1C52-4E0D-4C77-8B3E-0D4A1B2C3D13", "date": "2026-03-10T19:00:00Z"}]}])"_ba
            << 3;
        QTest::newRow("a hearing without a date") << c + R"({"kind": "x"}]}])"_ba << 0;
        QTest::newRow("a null date") << c + R"({"date": null}]}])"_ba << 0;
        // The moment is valid but written with an offset instead of Z, and neither reader takes
        // it.
        QTest::newRow("a date in another form") << c + R"({"date": "2026-03-11T09:00:00+01:00"}]}])"_ba << 0;
        // Text in place of true or false isn't read as false: the hearing is not shown.
        QTest::newRow("a flag that is text")
            << c + R"({"date": "2026-03-11T09:00:00Z", "postponed": "no"}]}])"_ba << 0;
        // Chopping the last character removes the opening bracket of the list, so an object stands
        // in its place.
        QTest::newRow("hearings that are not a list") << c.chopped(1) + R"({}}])"_ba << 0;
        QTest::newRow("a case with no id") << R"([{"hearings": [{"date": "2026-03-11T09:00:00Z"}]}])"_ba << 0;
        // The hearing is complete but the list, the case and the file are never closed, and so it
        // mustn't show.
        QTest::newRow("cut short") << c + R"({"date": "2026-03-11T09:00:00Z"})"_ba << 0;
        QTest::newRow("an object") << R"({"cases": []})"_ba << 0;
    }

    void sameAsTheCoder()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, shown);
        QVERIFY(TestHome::put(u"cases.json"_s, file));
        const QList<UpcomingHearing> quick =
            NextHearings::ofFile(TestHome::path(u"cases.json"_s), Clock::startOfToday(), HProvider::limit);
        const QList<UpcomingHearing> full = CaseStore::upcomingOf(CaseStore::loadFile(u"cases.json"_s), 8);
        // Both sides are held to the expected count, so two readers that fail alike can't pass by
        // agreeing on an empty list.
        QCOMPARE(quick.size(), shown);
        QCOMPARE(full.size(), shown);
        for (qsizetype i = 0; i < quick.size(); ++i) {
            // The whole case is compared, not just its number, so the quick reader has to fill in
            // the case exactly as the coder does.
            QCOMPARE(quick.at(i).c, full.at(i).c);
            QCOMPARE(quick.at(i).hearing, full.at(i).hearing);
        }
    }

    // A file is read again only when it changed, or when a new day began; one no longer listed is dropped.
    void readsOnlyWhatChanged()
    {
        writeFile(u"cases.json"_s, {makeCase(u"A"_s, {at(24)})});
        writeFile(u"p1.json"_s, {makeCase(u"B"_s, {at(48)})});
        CaseFiles::setAllFiles({u"cases.json"_s, u"p1.json"_s});
        // The count runs on from earlier tests, so only differences from here mean anything.
        const int start = NextHearings::reads();
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"A"_s, u"B"_s}));
        QCOMPARE(NextHearings::reads(), start + 2);
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"A"_s, u"B"_s}));
        // A second provider object causes no read, as neither file changed and the day is the
        // same.
        QCOMPARE(NextHearings::reads(), start + 2);

        // Only this file changed, so one read is added. C, at 30 hours, falls between A at 24 and
        // B at 48.
        writeFile(u"p1.json"_s, {makeCase(u"B"_s, {at(48)}), makeCase(u"C"_s, {at(30)})});
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
        QCOMPARE(NextHearings::reads(), start + 3);

        // The day now begins 36 hours after the old noon, so A at 24 and C at 30 are past. The new
        // day makes both files be read again, which takes the count from 3 to 5.
        Clock::advance(2 * 86400); // only B's hearing is today's or later now
        QCOMPARE(numbers(HProvider().timeline().entries.first()), QStringList{u"B"_s});
        QCOMPARE(NextHearings::reads(), start + 5);

        // Taking a file off the list needs no read: the one that stays is unchanged and still
        // remembered.
        CaseFiles::setAllFiles({u"p1.json"_s});
        QCOMPARE(numbers(HProvider().timeline().entries.first()), QStringList{u"B"_s});
        QCOMPARE(NextHearings::reads(), start + 5);
    }

    // The file changed where it lies, not replaced as a store replaces it: what the widget shows follows it,
    // and a file cut short or damaged shows nothing until it is whole again.
    void followsTheFileChangedInPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rewritten") << u"rewritten"_s << QStringList{u"B"_s};
        QTest::newRow("cut short") << u"cut short"_s << QStringList();
        QTest::newRow("emptied") << u"emptied"_s << QStringList();
        QTest::newRow("damaged") << u"damaged"_s << QStringList();
    }
    void followsTheFileChangedInPlace()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        writeFile(u"cases.json"_s, {makeCase(u"A"_s, {at(24)}), makeCase(u"Z"_s, {at(30)})});
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"A"_s, u"Z"_s}));
        const QByteArray whole = TestHome::bytes(u"cases.json"_s);

        QFile file(TestHome::path(u"cases.json"_s));
        // ReadWrite opens the file without emptying it, so resize() below works on the bytes the
        // store wrote.
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (change == u"cut short") {
            // Half the bytes leave the JSON array unclosed. Nothing at all is shown then, not even
            // a case that lies whole in the first half.
            QVERIFY(file.resize(whole.size() / 2));
        } else {
            // From zero length the new bytes start at the beginning. The emptied row stops here
            // and writes nothing more.
            QVERIFY(file.resize(0));
            if (change == u"rewritten")
                file.write(RecordCoder::encodeCases({makeCase(u"B"_s, {at(5)})}));
            else if (change == u"damaged")
                file.write("[{\"id\": \"x\", \"hearings\": [{\"date\": 7}]}]");
        }
        // Writes are buffered, so the file has to be closed before the provider reads it.
        file.close();
        QCOMPARE(numbers(HProvider().timeline().entries.first()), expected);

        // Whole again, in place.
        QVERIFY(TestHome::put(u"cases.json"_s, whole));
        // The original bytes show their hearings again, so the empty result of a failed read isn't
        // held on to.
        QCOMPARE(numbers(HProvider().timeline().entries.first()), (QStringList{u"A"_s, u"Z"_s}));
    }

    void placeholderAndPolicy()
    {
        // A hearing an hour away is on file, so the empty placeholder below shows that it takes
        // nothing from the case files.
        writeFile(u"cases.json"_s, {makeCase(u"A"_s, {at(1)})});
        const auto placeholder = std::dynamic_pointer_cast<const HEntry>(HProvider().placeholder());
        QVERIFY(placeholder->items.isEmpty());
        QCOMPARE(placeholder->date, m_now);

        // The timeline is a single entry dated now, and the widget is asked to come back for a new
        // one after 3600 seconds.
        const WidgetTimeline t = HProvider().timeline();
        QCOMPARE(t.entries.size(), 1);
        QCOMPARE(t.entries.first()->date, m_now);
        QCOMPARE(t.policy.kind, WidgetReloadPolicy::Kind::after);
        QCOMPARE(t.policy.date, m_now.addSecs(3600));
    }
};

PELLANOR_TEST_MAIN(tst_HProvider)
#include "tst_HProvider.moc"
