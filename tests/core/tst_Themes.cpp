/*
 * Checks how a stored theme name becomes a theme and a colour table, and that a choice made in one
 * process is read by another. The data rows write raw strings into the settings and read them back
 * through AppThemes and ThemeColors; the last test starts this same executable again with an
 * argument. Both processes must use one settings folder, so the set-up function puts its path into
 * the environment, which the child inherits.
 */
#include "L10n.h"
#include "Settings.h"
#include "TestMain.h"
#include "ThemeColors.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Themes: the stored choice shared between processes, and one colour table for every role.
class tst_Themes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storedChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("theme");
        QTest::newRow("graphite") << u"graphite"_s << int(AppTheme::graphite);
        // Names match by exact case: the capital M makes this an unknown name, so ivory is
        // expected and not midnight.
        QTest::newRow("capitalised") << u"Midnight"_s << int(AppTheme::ivory);
        QTest::newRow("unknown") << u"solarized"_s << int(AppTheme::ivory);
        QTest::newRow("empty") << QString() << int(AppTheme::ivory);
    }
    void storedChoice()
    {
        QFETCH(QString, stored);
        QFETCH(int, theme);
        Settings::group().setValue(u"theme"_s, stored);
        QCOMPARE(int(AppThemes::current()), theme);
        // The rows resolve to graphite or ivory only, so this equality is enough; a row for
        // another theme would need its own expectation.
        QCOMPARE(AppThemes::isDark(AppThemes::current()), theme == int(AppTheme::graphite));
        // Every table falls back to the ivory column for an unknown choice.
        QCOMPARE(&ThemeColors::current(), &ThemeColors::of(static_cast<AppTheme>(theme)));
    }

    void colours()
    {
        const ThemeColors &g = ThemeColors::of(AppTheme::graphite);
        QCOMPARE(g.background[0], 0x1c1c1eu);
        QCOMPARE(g.background[1], 0x202124u);
        QCOMPARE(g.background[2], 0x1a1b1eu);
        QCOMPARE(g.glass, 0x2b2c30u);
        QCOMPARE(g.glassOpacity, 0.90);
        QCOMPARE(g.tint(Quadrant::drop), ThemeColors::of(AppTheme::midnight).tint(Quadrant::drop));
        QCOMPARE(g.tint(Quadrant::drop), 0x5b9bffu);
        const ThemeColors &sage = ThemeColors::of(AppTheme::sage);
        QCOMPARE(sage.accent, sage.tint(Quadrant::plan));
        // The success colour is the plan tint and the muted text the secondary ink, in every theme.
        const uint32_t success[] = {0x3e9a5e, 0x2dbe5c, 0x2f8a62, 0x4e8a3e, 0x4cc777, 0x4fd18b};
        const uint32_t muted[] = {0x77736a, 0x7a8194, 0x6b7a70, 0x8a7a66, 0x9a9ca3, 0x8c9ab3};
        for (AppTheme t : AppThemes::all()) {
            // The enum value is the index: both arrays follow the order of AppTheme, and a new
            // theme needs an entry in each or the index runs past the end.
            QCOMPARE(ThemeColors::of(t).success(), success[int(t)]);
            QCOMPARE(ThemeColors::of(t).mutedText(), muted[int(t)]);
        }
    }

    void names()
    {
        Langs::setCurrent(Lang::en);
        QCOMPARE(AppThemes::name(AppTheme::sepia), u"Parchment"_s);
        QCOMPARE(AppThemes::all().size(), 6);
        QVERIFY(!AppThemes::fromRaw(u"Ivory"_s));
    }

    void choiceSeenByAnotherProcess()
    {
        // Starts from a theme other than sage, so the last comparison passes only if the child's
        // write is seen here.
        AppThemes::setCurrent(AppTheme::ivory);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--set-sage"_s});
        QVERIFY(child.waitForFinished(TestMain::hangGuardMs));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(AppThemes::current(), AppTheme::sage);
    }
};

// The settings folder, shared with the child through the environment; as a child, the choice of a theme.
std::optional<int> themeFolder(int argc, char **argv)
{
    static QTemporaryDir home;
    // Empty only in the parent. The child inherits the path and must keep it, leaving its own
    // temporary folder unused.
    if (qEnvironmentVariableIsEmpty("PELLANOR_TEST_CONFIG"))
        qputenv("PELLANOR_TEST_CONFIG", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", qgetenv("PELLANOR_TEST_CONFIG"));
    if (argc == 2 && qstrcmp(argv[1], "--set-sage") == 0) {
        AppThemes::setCurrent(AppTheme::sage);
        // The exit code is the child's whole answer: 0 when the choice reads back as sage.
        return AppThemes::current() == AppTheme::sage ? 0 : 1;
    }
    return std::nullopt;
}

PELLANOR_TEST_MAIN(tst_Themes, .setUp = themeFolder)

#include "tst_Themes.moc"
