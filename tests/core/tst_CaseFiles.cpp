/*
 * Checks how CaseFiles gathers hearings from several case files and how it reads the stored
 * settings "caseFiles" and "dbMode". Lists are written with CaseStore::write, damaged content with
 * TestHome::put, and odd setting values go straight into Settings::group(), past the setters.
 * CaseFiles is then asked through static calls that take no home or settings object, so the tests
 * depend on init clearing the home first.
 */
#include "StoreCases.h"
#include "TestHome.h"
#include "TestMain.h"

#include "CaseFiles.h"
#include "CaseStore.h"
#include "Clock.h"
#include "FileStore.h"
#include "Settings.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace StoreCases;

class tst_CaseFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void allUpcomingAcrossFiles();
    void allFilesSetting_data();
    void allFilesSetting();
    void legacyMode_data();
    void legacyMode();

private:
    TestHome m_home;
};

// When this fails, Qt Test runs none of the tests, so none of them works without a valid home.
void tst_CaseFiles::initTestCase()
{
    FileStore::setOwner(true); // the application, as far as these files go
    QVERIFY(m_home.isValid());
}

// Qt Test calls this before each data row as well as before each test, so an "absent" row doesn't
// start from the row before it.
void tst_CaseFiles::init()
{
    TestHome::clear();
    Clock::setTimeZone(QTimeZone("Europe/Moscow"));
    Clock::setNow(at("2025-03-10T12:00:00Z")); // 15:00 in Moscow
}

void tst_CaseFiles::allUpcomingAcrossFiles()
{
    // Copied below together with its ids, so both files hold the same hearings under different
    // case numbers. The later hearing is stored first, so the sorted result can't come from the
    // stored order.
    const CourtCase shared =
        makeCase(u"S"_s, {hearing("2025-03-15T07:00:00Z"), hearing("2025-03-11T07:00:00Z")});
    CourtCase sharedLater = shared;
    sharedLater.number = u"S (profile copy)"_s;
    const CourtCase local = makeCase(u"L"_s, {hearing("2025-03-13T07:00:00Z")});
    const CourtCase profile =
        makeCase(u"P"_s, {hearing("2025-03-12T07:00:00Z"), hearing("2025-03-20T07:00:00Z")});
    QVERIFY(CaseStore::write({local, shared}, u"cases.json"_s));
    QVERIFY(CaseStore::write({sharedLater, profile}, u"cases_profile.json"_s));
    // Valid JSON and a list, but its entry is a number instead of a case.
    QVERIFY(TestHome::put(u"cases_broken.json"_s, "[1]"));

    // Without "caseFiles" only the local file counts.
    QCOMPARE(CaseFiles::allUpcoming(10).size(), 3);

    CaseFiles::setAllFiles(
        {u"cases.json"_s, u"cases_broken.json"_s, u"cases_missing.json"_s, u"cases_profile.json"_s});
    const QList<UpcomingHearing> four = CaseFiles::allUpcoming(4);
    QStringList seen;
    for (const UpcomingHearing &u : four)
        seen.append(u.c.number + u' ' + QString::number(Clock::localDate(u.hearing.date).day()));
    // The five distinct hearings fall on 11, 12, 13, 15 and 20 March, so a limit of four leaves
    // out P's on the 20th.
    QCOMPARE(seen, (QStringList{u"S 11"_s, u"P 12"_s, u"L 13"_s, u"S 15"_s}));
    QCOMPARE(CaseFiles::allUpcoming(10).size(), 5); // each hearing once; the first file's copy wins

    // An empty list means no files at all, while an absent setting means cases.json.
    CaseFiles::setAllFiles({});
    QVERIFY(CaseFiles::allUpcoming(10).isEmpty());
    QVERIFY(!QFile::exists(TestHome::path(u"cases_missing.json"_s)));
    QCOMPARE(TestHome::bytes(u"cases_broken.json"_s), QByteArray("[1]"));
}

void tst_CaseFiles::allFilesSetting_data()
{
    QTest::addColumn<QJsonValue>("stored"); // undefined: absent
    QTest::addColumn<QStringList>("files");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList{u"cases.json"_s};
    QTest::newRow("empty list") << QJsonValue(QJsonArray()) << QStringList();
    QTest::newRow("list") << QJsonValue(QJsonArray{u"cases.json"_s, u"cases_x.json"_s})
                          << QStringList{u"cases.json"_s, u"cases_x.json"_s};
    QTest::newRow("not a list") << QJsonValue(u"cases.json"_s) << QStringList{u"cases.json"_s};
    // One entry that isn't a text discards the whole list: a.json is not kept, and the default
    // comes back.
    QTest::newRow("not all texts") << QJsonValue(QJsonArray{u"a.json"_s, 3}) << QStringList{u"cases.json"_s};
}

void tst_CaseFiles::allFilesSetting()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QStringList, files);
    if (!stored.isUndefined())
        Settings::group().setValue(u"caseFiles"_s, stored);
    QCOMPARE(CaseFiles::allFiles(), files);
}

void tst_CaseFiles::legacyMode_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("online");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    QTest::newRow("online") << QJsonValue(u"online"_s) << true;
    QTest::newRow("local") << QJsonValue(u"local"_s) << false;
    // The match is exact, capitals included; any other stored value here counts as not online.
    QTest::newRow("other case") << QJsonValue(u"Online"_s) << false;
    QTest::newRow("not a text") << QJsonValue(1) << false;
}

void tst_CaseFiles::legacyMode()
{
    QFETCH(QJsonValue, stored);
    QFETCH(bool, online);
    if (!stored.isUndefined())
        Settings::group().setValue(u"dbMode"_s, stored);
    QCOMPARE(CaseFiles::legacyMode() == DBMode::online, online);
}

PELLANOR_TEST_MAIN(tst_CaseFiles, .sessionBus = true)
#include "tst_CaseFiles.moc"
