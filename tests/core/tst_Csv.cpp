#include "Settings.h"
#include "TestHome.h"
#include "TestMain.h"
#include "WriteFailure.h"

#include "CaseStore.h"
#include "Clock.h"
#include "CsvWriter.h"
#include "IsoDate.h"
#include "L10n.h"
#include "TaskStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime at(const char *iso)
{
    return *IsoDate::parse(QString::fromLatin1(iso));
}

const QByteArray bom("\xEF\xBB\xBF");

// Reads a CSV file the way a spreadsheet-minded program would: Python's csv module with ";".
QList<QStringList> readWithPython(const QString &path, bool *ok)
{
    *ok = false;
    QString python = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        return {};
    QProcess p;
    p.start(python, {u"-c"_s, uR"(import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    json.dump(list(csv.reader(f, delimiter=';')), sys.stdout)
)"_s,
                     path});
    if (!p.waitForFinished(TestMain::hangGuardMs) || p.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells.append(c.toString());
        rows.append(cells);
    }
    *ok = true;
    return rows;
}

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

class tst_Csv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void cell_data();
    void cell();
    void emptyHearingsTable();
    void hearingsTableReadBack();
    void tasksTableReadBack();
    void failedExportKeepsOldFile();

private:
    TestHome m_home;
};

void tst_Csv::initTestCase()
{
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
    QTest::newRow("empty") << QString() << u"\"\""_s << QString();
    QTest::newRow("separator") << u"a;b"_s << u"\"a;b\""_s << u"\"a;b\""_s;
    QTest::newRow("quote") << u"say \"no\""_s << u"\"say \"\"no\"\"\""_s << u"\"say \"\"no\"\"\""_s;
    QTest::newRow("line break") << u"a\nb"_s << u"\"a\nb\""_s << u"\"a\nb\""_s;
    QTest::newRow("carriage return") << u"a\rb"_s << u"\"a\rb\""_s << u"\"a\rb\""_s;
    QTest::newRow("formula") << u"=1+1"_s << u"\"'=1+1\""_s << u"'=1+1"_s;
    QTest::newRow("plus") << u"+7"_s << u"\"'+7\""_s << u"'+7"_s;
    QTest::newRow("minus") << u"-5"_s << u"\"'-5\""_s << u"'-5"_s;
    QTest::newRow("at") << u"@x"_s << u"\"'@x\""_s << u"'@x"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"\"'\t=1\""_s << u"'\t=1"_s;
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

void tst_Csv::emptyHearingsTable()
{
    CaseStore store(u"cases.json"_s);
    const QString path = TestHome::path(u"hearings.csv"_s);
    QString error;
    QVERIFY2(store.exportCSV(path, &error), qPrintable(error));
    QCOMPARE(TestHome::bytes(u"hearings.csv"_s), QByteArray(bom + L(u"csv.cases"_s).toUtf8() + '\n'));
}

void tst_Csv::hearingsTableReadBack()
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

    CaseStore store(u"cases.json"_s);
    store.setCases({none, coming, past, archived, postponedOnly});
    const QString path = TestHome::path(u"hearings.csv"_s);
    QVERIFY(store.exportCSV(path));
    const QByteArray bytes = TestHome::bytes(u"hearings.csv"_s);
    QVERIFY(bytes.startsWith(bom));
    QVERIFY(bytes.endsWith("\"\n"));
    QVERIFY(!bytes.contains('\r'));

    bool ok = false;
    const QList<QStringList> rows = readWithPython(path, &ok);
    if (!ok)
        QSKIP("python3 with its csv module is not available");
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
    QVERIFY(bytes.startsWith(QByteArray(bom + L(u"csv.head"_s).toUtf8() + '\n')));
    QVERIFY(bytes.endsWith('\n'));

    bool ok = false;
    const QList<QStringList> rows = readWithPython(path, &ok);
    if (!ok)
        QSKIP("python3 with its csv module is not available");
    const QList<QStringList> expected{
        L(u"csv.head"_s).split(u';'),
        {L(u"q1"_s), a.title, L(u"yes"_s), u"2025-03-01T08:30:00Z"_s, a.notes},
        {L(u"q4"_s), u"'"_s + b.title, L(u"no"_s), {}, {}},
        {L(u"q3"_s), c.title, L(u"no"_s), {}, u"'-"_s},
    };
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows.at(i), expected.at(i));
}

void tst_Csv::failedExportKeepsOldFile()
{
    CaseStore cases(u"cases.json"_s);
    QList<CourtCase> many;
    for (int i = 0; i < 300; ++i) {
        CourtCase c = CourtCase::blank();
        c.number = u"N-"_s + QString::number(i);
        c.title = tricky(i);
        many.append(c);
    }
    cases.setCases(many);
    QVERIFY(TestHome::put(u"old.csv"_s, "previous export"));
    QString error;
    {
        WriteFailure failure(4096);
        QVERIFY(!cases.exportCSV(TestHome::path(u"old.csv"_s), &error));
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(TestHome::bytes(u"old.csv"_s), QByteArray("previous export"));

    TaskStore tasks(u"tasks.json"_s);
    QVERIFY(!tasks.exportCSV(TestHome::path(u"no such folder/tasks.csv"_s), &error));
    QVERIFY(!error.isEmpty());
}

PELLANOR_TEST_MAIN(tst_Csv)
#include "tst_Csv.moc"
