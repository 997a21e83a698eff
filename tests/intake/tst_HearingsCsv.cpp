/*
 * Writes court cases with HearingsCsv::write and checks the file twice, first as raw bytes and
 * then as rows parsed back by CsvReadBack. init() sets the zone to Moscow and the clock to noon
 * there on 10 March 2025 before each test, and the expected dates and row order depend on both.
 * The last test makes a write fail and checks that the earlier file survives it.
 */
#include "CsvReadBack.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WriteFailure.h"

#include "Clock.h"
#include "HearingsCsv.h"
#include "IsoDate.h"
#include "L10n.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// iso has to parse: the parser's optional is dereferenced directly.
QDateTime at(const char *iso)
{
    return *IsoDate::parse(QString::fromLatin1(iso));
}

const QByteArray bom("\xEF\xBB\xBF");

// Texts 0 to 2 hold what CSV must quote: quotation marks, the separator and a line break. Texts 3
// to 6 start with =, +, - and @, which a spreadsheet may take for a formula, and are expected back
// with an apostrophe in front. The index wraps at 8, so n must not be negative.
QString tricky(int n)
{
    const QString texts[] = {u"ООО «Ромашка» \"Лидер\""_s,
                             u"Иванов; Петров"_s,
                             u"первая строка\nвторая строка"_s,
                             u"=HYPERLINK(\"http://x.example\")"_s,
                             u"+7 900 000-00-00"_s,
                             u"-"_s,
                             u"@суд"_s,
                             u"Հայաստանի Հանրապետություն"_s};
    return texts[n % 8];
}

} // namespace

class tst_HearingsCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void emptyHearingsTable();
    void hearingsTableReadBack();
    void failedExportKeepsOldFile();

private:
    TestHome m_home;
};

void tst_HearingsCsv::initTestCase()
{
    QVERIFY(m_home.isValid());
}

void tst_HearingsCsv::init()
{
    TestHome::clear();
    Clock::setTimeZone(QTimeZone("Europe/Moscow"));
    Clock::setNow(at("2025-03-10T09:00:00Z"));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
}

void tst_HearingsCsv::emptyHearingsTable()
{
    const QString path = TestHome::path(u"hearings.csv"_s);
    QString error;
    QVERIFY2(HearingsCsv::write({}, path, &error), qPrintable(error));
    // No cases still gives a file: the byte order mark, the header line unquoted and one line
    // feed.
    QCOMPARE(TestHome::bytes(u"hearings.csv"_s), QByteArray(bom + L(u"csv.cases"_s).toUtf8() + '\n'));
}

void tst_HearingsCsv::hearingsTableReadBack()
{
    auto makeCase = [](const QString &number, const QList<Hearing> &hearings) {
        CourtCase c = CourtCase::blank();
        c.number = number;
        c.hearings = hearings;
        return c;
    };
    CourtCase none = makeCase(u"C-none"_s, {});
    CourtCase coming = makeCase(u"A-coming"_s, {Hearing::create(at("2025-03-12T07:30:00Z")),
                                                Hearing::create(at("2025-03-01T07:30:00Z"))});
    coming.title = tricky(0);
    coming.judge = tricky(2);
    coming.plaintiff = tricky(3);
    coming.defendant = tricky(4);
    coming.others = tricky(5);
    coming.court = tricky(6);
    CourtCase past = makeCase(u"B-past"_s, {Hearing::create(at("2025-02-03T06:00:00Z")),
                                            Hearing::create(at("2025-01-20T06:00:00Z"))});
    past.title = tricky(1);
    past.court = tricky(7);
    // Archived cases are listed too; a date without a known time still prints its hours.
    CourtCase archived = makeCase(u"D;archived"_s, {Hearing::create(at("2025-03-10T21:00:00Z"), false)});
    archived.archived = true;
    CourtCase postponedOnly = makeCase(u"E-postponed"_s, {Hearing::create(at("2025-03-11T06:00:00Z"))});
    postponedOnly.hearings.first().postponed = true;

    const QString path = TestHome::path(u"hearings.csv"_s);
    QVERIFY(HearingsCsv::write({none, coming, past, archived, postponedOnly}, path));
    const QByteArray bytes = TestHome::bytes(u"hearings.csv"_s);
    QVERIFY(bytes.startsWith(bom));
    // The last row ends in an empty court, so this quote shows that empty fields are quoted too.
    QVERIFY(bytes.endsWith("\"\n"));
    QVERIFY(!bytes.contains('\r'));

    bool ok = false;
    const QList<QStringList> rows = CsvReadBack::rows(path, &ok);
    if (!ok)
        QSKIP("python3 with its csv module is not available");
    // Cases with a hearing ahead come first, by date, then the one without hearings, then those
    // left with past or postponed ones. A-coming shows 12 March, not the past 1 March; B-past
    // shows its later hearing. Times are Moscow's, so 21:00 UTC on 10 March prints as 00:00 on 11
    // March.
    const QList<QStringList> expected{
        L(u"csv.cases"_s).split(u';'),
        {u"11.03.2025 00:00"_s, u"D;archived"_s, {}, {}, {}, {}, {}, {}},
        {u"12.03.2025 10:30"_s, u"A-coming"_s, tricky(0), tricky(2), u"'"_s + tricky(3), u"'"_s + tricky(4),
         u"'"_s + tricky(5), u"'"_s + tricky(6)},
        {{}, u"C-none"_s, {}, {}, {}, {}, {}, {}},
        {u"03.02.2025 09:00"_s, u"B-past"_s, tricky(1), {}, {}, {}, {}, tricky(7)},
        {u"11.03.2025 09:00"_s, u"E-postponed"_s, {}, {}, {}, {}, {}, {}},
    };
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i), expected.at(i));
}

void tst_HearingsCsv::failedExportKeepsOldFile()
{
    QList<CourtCase> many;
    for (int i = 0; i < 300; ++i) {
        CourtCase c = CourtCase::blank();
        c.number = u"N-"_s + QString::number(i);
        c.title = tricky(i);
        many.append(c);
    }
    QVERIFY(TestHome::put(u"old.csv"_s, "previous export"));
    QString error;
    {
        // The inner block ends this object before the file is read back.
        WriteFailure failure(4096);
        QVERIFY(!HearingsCsv::write(many, TestHome::path(u"old.csv"_s), &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(TestHome::bytes(u"old.csv"_s), QByteArray("previous export"));
}

PELLANOR_TEST_MAIN(tst_HearingsCsv)
#include "tst_HearingsCsv.moc"
