/*
 * Feeds launch argument lists to CommandLine and compares what it makes of them with expected
 * values, without creating a window. The table in read_data pairs each line with its request,
 * unknown options and flags, and read runs once per row. The name and version set in initTestCase
 * before the other tests are the ones the expected version text shows.
 */
#include "CommandLine.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Test data travels from the table to read inside QVariant, which needs the metatype of this enum.
Q_DECLARE_METATYPE(CommandLine::Request)

// What a launch's command line asks before any window exists: help, version, unknown options, and the flags
// that a running instance cannot act on.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(u"Velmora"_s);
        QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    }

    void read_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<CommandLine::Request>("request");
        QTest::addColumn<QStringList>("unknown");
        QTest::addColumn<QStringList>("flags");
        using R = CommandLine::Request;
        QTest::newRow("nothing") << QString() << R::run << QStringList() << QStringList();
        QTest::newRow("help") << u"--help"_s << R::help << QStringList() << QStringList();
        QTest::newRow("short help") << u"-h"_s << R::help << QStringList() << QStringList();
        // Help empties the flag list too: --demo stands first, yet no flag is expected.
        QTest::newRow("help wins over flags")
            << u"--demo --help"_s << R::help << QStringList() << QStringList();
        QTest::newRow("version") << u"--version"_s << R::version << QStringList() << QStringList();
        QTest::newRow("demo") << u"--demo --theme midnight --lang hy"_s << R::run << QStringList()
                              << QStringList{u"--demo"_s, u"--theme"_s, u"--lang"_s};
        // The address and the account are both values of --cloud-test, so they count neither as
        // flags nor as unknown.
        QTest::newRow("server check with its account")
            << u"--cloud-test https://127.0.0.1:8443 lawyer@example.com --two-windows"_s << R::run
            << QStringList() << QStringList{u"--cloud-test"_s, u"--two-windows"_s};
        // One unknown option does not stop the launch or hide the known flag after it.
        QTest::newRow("mistyped") << u"--demp --demo"_s << R::run << QStringList{u"--demp"_s}
                                  << QStringList{u"--demo"_s};
        QTest::newRow("one dash word") << u"-demp"_s << R::run << QStringList{u"-demp"_s} << QStringList();
        // --demo is not swallowed as the value of --lang; both are listed as flags.
        QTest::newRow("a value that looks like a flag")
            << u"--lang --demo"_s << R::run << QStringList() << QStringList{u"--lang"_s, u"--demo"_s};
    }
    void read()
    {
        QFETCH(QString, line);
        QFETCH(CommandLine::Request, request);
        QFETCH(QStringList, unknown);
        QFETCH(QStringList, flags);
        QStringList arguments{u"/usr/bin/Velmora"_s};
        // Splitting an empty string would give one empty argument, so the "nothing" row passes the
        // program path alone. Splitting at spaces also means that no value in a row can contain
        // one.
        if (!line.isEmpty())
            arguments += line.split(u' ');
        const CommandLine c(arguments);
        QCOMPARE(c.request(), request);
        QCOMPARE(c.unknown(), unknown);
        QCOMPARE(c.flags(), flags);
        // The report is empty exactly when nothing is unknown, and otherwise names each unknown
        // option.
        QCOMPARE(c.unknownReport().isEmpty(), unknown.isEmpty());
        for (const QString &u : unknown)
            QVERIFY(c.unknownReport().contains(u));
    }

    void texts()
    {
        const CommandLine help({u"Velmora"_s, u"--help"_s});
        for (const QString &option :
             {u"--version"_s, u"--demo"_s, u"--cloud-test <url>"_s, u"--lang <code>"_s})
            QVERIFY2(help.text().contains(option), qPrintable(option));
        QCOMPARE(CommandLine({u"Velmora"_s, u"--version"_s}).text(), u"Velmora 1.0.0\n"_s);
        // Without flags there is no message, not even a line break.
        QCOMPARE(CommandLine::ignoredReport({}), QString());
        QCOMPARE(CommandLine::ignoredReport({u"--demo"_s, u"--lang"_s}),
                 u"Velmora: already running; launch flags ignored: --demo --lang\n"_s);
    }
};

PELLANOR_TEST_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
