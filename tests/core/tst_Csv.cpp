/*
 * Checks the CSV output at two levels: single cells under both quoting modes, then a whole task
 * table exported to disk and parsed again by Python's csv module. The cell cases are a data table
 * that feeds one comparison, while the export tests work on files in the temporary test home. That
 * home and the fixed clock are set up afresh before each test and each data row.
 */
#include "CsvReadBack.h"
#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WriteFailure.h"

#include "Clock.h"
#include "CsvWriter.h"
#include "IsoDate.h"
#include "L10n.h"
#include "TaskStore.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The text must be a valid ISO date, since the parsed result is dereferenced unchecked.
QDateTime at(const char *iso)
{
    return *IsoDate::parse(QString::fromLatin1(iso));
}

// The UTF-8 byte order mark, expected once, ahead of the header line.
const QByteArray bom("\xEF\xBB\xBF");

} // namespace

class tst_Csv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void cell_data();
    void cell();
    void tasksTableReadBack();
    void failedTasksExportSaysWhy();

private:
    TestHome m_home;
};

void tst_Csv::initTestCase()
{
    // A failure here makes Qt Test skip the test functions.
    QVERIFY(m_home.isValid());
}

void tst_Csv::init()
{
    TestHome::clear();
    Clock::setTimeZone(QTimeZone("Europe/Moscow"));
    Clock::setNow(at("2025-03-10T09:00:00Z"));
    Settings::group().setValue(u"lastBackup"_s, u"2025-03-10T08:00:00Z"_s);
}

void tst_Csv::cell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("always");
    QTest::addColumn<QString>("whenNeeded");
    QTest::newRow("plain") << u"Иванов"_s << u"\"Иванов\""_s << u"Иванов"_s;
    // Only the always mode marks an empty cell, with a bare pair of quotes.
    QTest::newRow("empty") << QString() << u"\"\""_s << QString();
    QTest::newRow("separator") << u"a;b"_s << u"\"a;b\""_s << u"\"a;b\""_s;
    // Inner quotes are doubled inside the enclosing pair, so "no" becomes ""no"".
    QTest::newRow("quote") << u"say \"no\""_s << u"\"say \"\"no\"\"\""_s << u"\"say \"\"no\"\"\""_s;
    QTest::newRow("line break") << u"a\nb"_s << u"\"a\nb\""_s << u"\"a\nb\""_s;
    QTest::newRow("carriage return") << u"a\rb"_s << u"\"a\rb\""_s << u"\"a\rb\""_s;
    // A leading formula sign gets an apostrophe in both modes, but that alone does not call for
    // quotes: =1+1 becomes '=1+1.
    QTest::newRow("formula") << u"=1+1"_s << u"\"'=1+1\""_s << u"'=1+1"_s;
    QTest::newRow("plus") << u"+7"_s << u"\"'+7\""_s << u"'+7"_s;
    QTest::newRow("minus") << u"-5"_s << u"\"'-5\""_s << u"'-5"_s;
    QTest::newRow("at") << u"@x"_s << u"\"'@x\""_s << u"'@x"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"\"'\t=1\""_s << u"'\t=1"_s;
    // The separator forces quotes here, and the apostrophe goes inside them.
    QTest::newRow("formula with separator") << u"=A1;B1"_s << u"\"'=A1;B1\""_s << u"\"'=A1;B1\""_s;
    QTest::newRow("sign inside is fine") << u"1-2"_s << u"\"1-2\""_s << u"1-2"_s;
}

void tst_Csv::cell()
{
    QFETCH(QString, text);
    QFETCH(QString, always);
    QFETCH(QString, whenNeeded);
    QCOMPARE(CsvWriter::cell(text, CsvWriter::Quoting::always), always);
    QCOMPARE(CsvWriter::cell(text, CsvWriter::Quoting::whenNeeded), whenNeeded);
}

void tst_Csv::tasksTableReadBack()
{
    QVERIFY(TestHome::put(u"tasks.json"_s, "[]"));
    TaskStore store(u"tasks.json"_s);
    MatrixTask a = MatrixTask::create(u"Подать отзыв; срочно"_s, Quadrant::doNow, at("2025-03-01T08:30:00Z"));
    a.notes = u"строка 1\nстрока \"2\""_s;
    a.done = true;
    MatrixTask b = MatrixTask::create(u"=cmd|' /C calc'!A0"_s, Quadrant::drop);
    MatrixTask c = MatrixTask::create(u"Պատասխանել հաճախորդին"_s, Quadrant::delegate);
    c.notes = u"-"_s;
    store.setTasks({a, b, c});

    const QString path = TestHome::path(u"tasks.csv"_s);
    QString error;
    QVERIFY2(store.exportCSV(path, &error), qPrintable(error));
    const QByteArray bytes = TestHome::bytes(u"tasks.csv"_s);
    // Checked on the raw bytes, which also pins the line end to a plain line feed.
    QVERIFY(bytes.startsWith(QByteArray(bom + L(u"csv.head"_s).toUtf8() + '\n')));
    QVERIFY(bytes.endsWith('\n'));

    bool ok = false;
    const QList<QStringList> rows = CsvReadBack::rows(path, &ok);
    if (!ok)
        QSKIP("python3 with its csv module is not available");
    // Rows keep the order given to setTasks. The semicolon, line break and quotes in the first
    // task come back unchanged, but the protective apostrophes stay, being part of the data.
    const QList<QStringList> expected{
        L(u"csv.head"_s).split(u';'),
        {L(u"q1"_s), a.title, L(u"yes"_s), u"2025-03-01T08:30:00Z"_s, a.notes},
        {L(u"q4"_s), u"'"_s + b.title, L(u"no"_s), {}, {}},
        {L(u"q3"_s), c.title, L(u"no"_s), {}, u"'-"_s},
    };
    // A mismatch returns here, so the loop cannot index past the expected rows.
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i), expected.at(i));
}

void tst_Csv::failedTasksExportSaysWhy()
{
    QString error;
    TaskStore tasks(u"tasks.json"_s);
    // The missing parent folder makes the export fail.
    QVERIFY(!tasks.exportCSV(TestHome::path(u"no such folder/tasks.csv"_s), &error));
    QVERIFY(!error.isEmpty());
}

PELLANOR_TEST_MAIN(tst_Csv)
#include "tst_Csv.moc"
