/*
 * Feeds command lines written as plain strings through LaunchFlags and DemoPlan and compares the
 * answers with literal tables. The data goes one way: a line becomes an argument list, LaunchFlags
 * says what is present and which value follows, and DemoPlan::of turns that into an ordered list
 * of steps. Separate slots check the actions, the delays and the values of those steps, while the
 * idle checks ask the opposite question, which flags have no effect. The last slot covers the
 * sample cases and fixes the shared Clock, which it releases at its end.
 */
#include "DemoPlan.h"
#include "DemoSamples.h"
#include "LaunchFlags.h"
#include "TestMain.h"

#include "Clock.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Action = DemoPlan::Action;
using Step = DemoPlan::Step;

// Lets a test column carry an optional string, so that "no value" stays different from an empty
// one. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Splits at every single blank, so a value in these tables cannot contain one. "--demo --lang ru"
// becomes Velmora, --demo, --lang, ru.
QStringList args(const QString &line)
{
    // Takes the place of the program name, which LaunchFlags does not read as a flag.
    QStringList out{u"Velmora"_s};
    // Splitting an empty string would give one empty argument instead of none.
    if (!line.isEmpty())
        out += line.split(u' ');
    return out;
}

// Keeps only the actions, in plan order, so a comparison checks content and order but neither
// delays nor values.
QList<Action> actions(const QList<Step> &plan)
{
    QList<Action> out;
    for (const Step &s : plan)
        out.append(s.action);
    return out;
}

// Gives the first match only, which is why delays() collects the three arrangeWindows steps with
// its own loop. Callers dereference the result directly, so they may ask only for an action their
// command line is sure to produce.
std::optional<Step> find(const QList<Step> &plan, Action action)
{
    for (const Step &s : plan)
        if (s.action == action)
            return s;
    return std::nullopt;
}

} // namespace

// Reading the launch flags the way the demonstrations and tests give them, and the plan they make: which
// steps, in which order, at which delay, with which checked values.
class tst_LaunchFlags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("present");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::newRow("absent") << u"--demo"_s << u"--lang"_s << false << std::optional<QString>();
        QTest::newRow("with value") << u"--demo --lang ru"_s << u"--lang"_s << true << std::optional(u"ru"_s);
        // Presence and value are separate answers: the flag is there, yet nothing follows it, so
        // the value is nullopt.
        QTest::newRow("last, no value")
            << u"--demo --theme"_s << u"--theme"_s << true << std::optional<QString>();
        // Whatever follows a flag counts as its value, leading dashes or not.
        QTest::newRow("value is the next flag")
            << u"--theme --clock flip"_s << u"--theme"_s << true << std::optional(u"--clock"_s);
        QTest::newRow("first occurrence wins")
            << u"--lang hy --lang ru"_s << u"--lang"_s << true << std::optional(u"hy"_s);
        QTest::newRow("single dash is another argument")
            << u"-demo"_s << u"--demo"_s << false << std::optional<QString>();
        QTest::newRow("joined form is another argument")
            << u"--theme=sage"_s << u"--theme"_s << false << std::optional<QString>();
        QTest::newRow("case matters") << u"--DEMO"_s << u"--demo"_s << false << std::optional<QString>();
        QTest::newRow("no arguments") << QString() << u"--demo"_s << false << std::optional<QString>();
    }
    void values()
    {
        QFETCH(QString, line);
        QFETCH(QString, flag);
        QFETCH(bool, present);
        QFETCH(std::optional<QString>, value);
        const LaunchFlags flags(args(line));
        QCOMPARE(flags.has(flag), present);
        QCOMPARE(flags.value(flag), value);
    }

    void programNameIsNoFlag()
    {
        // Built without args() on purpose: "--demo" sits in the program name's place and is
        // skipped, and "--lang" is the last argument and has nothing after it.
        const LaunchFlags flags({u"--demo"_s, u"--lang"_s});
        QVERIFY(!flags.has(u"--demo"_s));
        QCOMPARE(flags.value(u"--lang"_s), std::nullopt);
    }

    void pairs_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("present");
        QTest::newRow("both") << u"--cloud-test https://127.0.0.1:8787 me@example.com"_s << true;
        QTest::newRow("address only") << u"--cloud-test https://127.0.0.1:8787"_s << false;
        QTest::newRow("nothing after") << u"--demo --cloud-test"_s << false;
    }
    void pairs()
    {
        QFETCH(QString, line);
        QFETCH(bool, present);
        const auto pair = LaunchFlags(args(line)).pair(u"--cloud-test"_s);
        QCOMPARE(pair.has_value(), present);
        // The contents exist only for the complete row. The comparison above has already left the
        // function if the presence was wrong.
        if (present) {
            QCOMPARE(pair->first, u"https://127.0.0.1:8787"_s);
            QCOMPARE(pair->second, u"me@example.com"_s);
        }
    }

    void plan_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<Action>>("expected");
        // The steps of a bare --demo, reused by other rows. The window arrangement is planned
        // three times, with the delays that delays() checks.
        const QList<Action> demo{Action::arrangeWindows, Action::arrangeWindows, Action::arrangeWindows,
                                 Action::sampleCases,    Action::theme,          Action::clock};
        QTest::newRow("no flags") << QString() << QList<Action>{};
        QTest::newRow("account sheet alone") << u"--demo-account"_s << QList<Action>{Action::accountSheet};
        QTest::newRow("demo flags need --demo")
            << u"--lang ru --theme sage --demo-review --two-windows --demo-profiles"_s << QList<Action>{};
        QTest::newRow("demo") << u"--demo"_s << demo;
        QTest::newRow("profiles first")
            << u"--demo-profiles --demo"_s << (QList<Action>{Action::demoProfiles} + demo);
        // Written out in full because the language step goes between the sample cases and the
        // theme, in the middle of the common list.
        QTest::newRow("known language")
            << u"--demo --lang hy"_s
            << QList<Action>{Action::arrangeWindows, Action::arrangeWindows, Action::arrangeWindows,
                             Action::sampleCases,    Action::language,       Action::theme,
                             Action::clock};
        QTest::newRow("unknown language is no step") << u"--demo --lang xx"_s << demo;
        // This flag is no step of its own. It only marks the cloud test step, as cloudSteps()
        // shows, so without that step the plan stays the plain one.
        QTest::newRow("two windows without cloud test") << u"--demo --two-windows"_s << demo;
        // One argument after the flag makes no pair, and without a pair the step is dropped.
        QTest::newRow("cloud test without e-mail") << u"--demo --cloud-test https://127.0.0.1:1"_s << demo;
        // The order of the list is not the order in time: cloudTest, due after 3000 ms, stands
        // before demoReview, due after 1500 ms.
        QTest::newRow("everything")
            << u"--demo-account --demo --demo-link https://example.com/a.pdf --cloud-test u e --cloud-login-test u e --demo-review"_s
            << (QList<Action>{Action::accountSheet} + demo +
                QList<Action>{Action::demoLink, Action::cloudTest, Action::cloudLoginTest,
                              Action::demoReview});
    }
    void plan()
    {
        QFETCH(QString, line);
        QFETCH(QList<Action>, expected);
        QCOMPARE(actions(DemoPlan::of(LaunchFlags(args(line)))), expected);
    }

    // What a launch without "--demo" does not act on is named, once each, in the order given.
    void idleFlags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("idle");
        QTest::newRow("no flags") << QString() << QStringList{};
        QTest::newRow("with --demo") << u"--demo --lang ru --theme sage"_s << QStringList{};
        // Profiles are not reported as idle even without --demo, although plan_data shows that
        // they give no step then.
        QTest::newRow("account sheet and profiles act alone")
            << u"--demo-account --demo-profiles"_s << QStringList{};
        // The repeated --lang is named once, and the values ru, sage and hy are not named at all.
        QTest::newRow("language and theme")
            << u"--lang ru --theme sage --lang hy"_s << QStringList{u"--lang"_s, u"--theme"_s};
        // Here each known flag counts by itself: --clock is reported although it stands where the
        // value of --demo-link would be.
        QTest::newRow("flag after flag")
            << u"--demo-link --clock"_s << QStringList{u"--demo-link"_s, u"--clock"_s};
        QTest::newRow("tests") << u"--cloud-test u e --two-windows --cloud-login-test u e --demo-review"_s
                               << QStringList{u"--cloud-test"_s, u"--two-windows"_s, u"--cloud-login-test"_s,
                                              u"--demo-review"_s};
    }
    void idleFlags()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, idle);
        const LaunchFlags flags(args(line));
        QCOMPARE(DemoPlan::idle(flags), idle);
        const QString report = DemoPlan::idleReport(flags);
        // The wording is left open; the report must be empty exactly when nothing is idle and must
        // otherwise contain each name.
        QCOMPARE(report.isEmpty(), idle.isEmpty());
        for (const QString &name : idle)
            QVERIFY(report.contains(name));
    }

    void delays()
    {
        const QList<Step> plan = DemoPlan::of(LaunchFlags(args(
            u"--demo --demo-account --demo-link L --cloud-test u e --cloud-login-test u e --demo-review"_s)));
        QList<int> arrange;
        for (const Step &s : plan)
            if (s.action == Action::arrangeWindows)
                arrange.append(s.delayMs);
        // Compared as a list, so a missing, additional or reordered arrangement fails.
        QCOMPARE(arrange, (QList<int>{1000, 3000, 6000}));
        QCOMPARE(find(plan, Action::accountSheet)->delayMs, 2000);
        QCOMPARE(find(plan, Action::demoLink)->delayMs, 2000);
        QCOMPARE(find(plan, Action::cloudTest)->delayMs, 3000);
        QCOMPARE(find(plan, Action::cloudLoginTest)->delayMs, 3000);
        QCOMPARE(find(plan, Action::demoReview)->delayMs, 1500);
        QCOMPARE(find(plan, Action::sampleCases)->delayMs, 0);
        // This plan holds both cloud steps, so the check does not tell which of the two asks for
        // the password. The next line shows that the demo and its review do without one.
        QVERIFY(DemoPlan::needsPassword(plan));
        QVERIFY(!DemoPlan::needsPassword(DemoPlan::of(LaunchFlags(args(u"--demo --demo-review"_s)))));
    }

    void checkedValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("clock");
        QTest::newRow("defaults") << u"--demo"_s << u"ivory"_s << u"retro"_s;
        QTest::newRow("theme and clock")
            << u"--demo --theme midnight --clock flip"_s << u"midnight"_s << u"flip"_s;
        QTest::newRow("theme last") << u"--demo --theme"_s << u"ivory"_s << u"retro"_s;
        // Theme names are compared with regard to case: "Midnight" is unknown and falls back to
        // ivory.
        QTest::newRow("unknown theme") << u"--demo --theme Midnight"_s << u"ivory"_s << u"retro"_s;
        QTest::newRow("clock unchecked") << u"--demo --clock cuckoo"_s << u"ivory"_s << u"cuckoo"_s;
        // The theme's value is read as "--clock", which is no theme, so ivory is used. Reading a
        // value does not use up the argument, so --clock still finds "analog" after it.
        QTest::newRow("theme takes the next flag")
            << u"--demo --theme --clock analog"_s << u"ivory"_s << u"analog"_s;
    }
    void checkedValues()
    {
        QFETCH(QString, line);
        QFETCH(QString, theme);
        QFETCH(QString, clock);
        const QList<Step> plan = DemoPlan::of(LaunchFlags(args(line)));
        // Every row contains --demo, so both steps exist and can be dereferenced.
        QCOMPARE(find(plan, Action::theme)->value, theme);
        QCOMPARE(find(plan, Action::clock)->value, clock);
    }

    void cloudSteps()
    {
        const QList<Step> plan = DemoPlan::of(LaunchFlags(args(
            u"--demo --two-windows --cloud-test https://h:1 A@Example.com --cloud-login-test https://k:2 b@x"_s)));
        const Step test = *find(plan, Action::cloudTest);
        QCOMPARE(test.value, u"https://h:1"_s);
        // The e-mail address passes through as typed, capitals included.
        QCOMPARE(test.second, u"A@Example.com"_s);
        QVERIFY(test.twoWindows);
        const Step login = *find(plan, Action::cloudLoginTest);
        QCOMPARE(login.value, u"https://k:2"_s);
        QCOMPARE(login.second, u"b@x"_s);
        // The two-window mark reaches the cloud test only, although both cloud steps come from the
        // same command line.
        QVERIFY(!login.twoWindows);
    }

    void samples()
    {
        Clock::setTimeZone(QTimeZone("Europe/Moscow"));
        // The sample dates are counted from the current day, so a fixed day is what makes them
        // comparable with literals.
        Clock::setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 0), QTimeZone("Europe/Moscow")).toUTC());
        const QList<CourtCase> cases = DemoSamples::cases();
        QCOMPARE(cases.size(), 5);
        QCOMPARE(cases.at(3).number, u"ՇԴ/1234/02/26"_s);
        QCOMPARE(cases.at(3).hearings.first().kind, u"Որոշում"_s);
        QCOMPARE(cases.at(0).hearings.size(), 2);
        QVERIFY(cases.at(0).hearings.at(0).postponed);
        // Falls on the fixed day itself: 11:30 in Moscow is 08:30 UTC.
        QCOMPARE(cases.at(0).hearings.at(1).date,
                 QDateTime(QDate(2026, 3, 5), QTime(11, 30), QTimeZone("Europe/Moscow")).toUTC());
        // 36 days after the fixed day: 26 to the end of March and 10 in April.
        QCOMPARE(cases.at(4).hearings.first().date,
                 QDateTime(QDate(2026, 4, 10), QTime(12, 15), QTimeZone("Europe/Moscow")).toUTC());
        // New ids every time.
        QVERIFY(DemoSamples::cases().first().id != cases.first().id);
        const QString act = DemoSamples::actText();
        QVERIFY(act.startsWith(u"АРБИТРАЖНЫЙ СУД ГОРОДА МОСКВЫ\n"_s));
        // The act carries the fixed day as its date, and the hearing it sets for 26.03.2026 lies
        // 21 days later.
        QVERIFY(act.contains(u"\n05.03.2026\n"_s));
        QVERIFY(act.contains(u"Отложить судебное заседание на 26.03.2026 на 15 час. 00 мин."_s));

        // A time the clock change skips becomes the next time that exists.
        Clock::setTimeZone(QTimeZone("Europe/Berlin"));
        Clock::setNow(QDateTime(QDate(2026, 3, 28), QTime(12, 0), QTimeZone("Europe/Berlin")).toUTC());
        // One day after 28 March, Berlin clocks jump from 02:00 to 03:00, so 02:30 does not exist.
        // The expected result is 03:00, the end of the gap, and not 03:30, which shifting by the
        // skipped hour would give.
        QCOMPARE(DemoSamples::at(1, 2, 30),
                 QDateTime(QDate(2026, 3, 29), QTime(3, 0), QTimeZone("Europe/Berlin")).toUTC());
        // The Clock is shared, so a slot added after this one would otherwise run in March 2026.
        Clock::setNow(std::nullopt);
        Clock::setTimeZone(std::nullopt);
    }
};

PELLANOR_TEST_MAIN(tst_LaunchFlags)
#include "tst_LaunchFlags.moc"
