#pragma once

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

// The widgets' application object is made in the test's own main(), as QTEST_MAIN does: only a test that
// links widgets (its libraries do) asks for one, and this library stays free of them.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#define PELLANOR_TEST_WIDGETS_APP                                                                            \
    [](int &c, char **v) -> std::unique_ptr<QCoreApplication> { return std::make_unique<QApplication>(c, v); }
#else
#define PELLANOR_TEST_WIDGETS_APP nullptr
#endif

// The one main() of the test programs: PELLANOR_TEST_MAIN(tst_Name), or with what the test needs, e.g.
// PELLANOR_TEST_MAIN(tst_Name, .app = TestMain::App::widgets, .home = true). The home folder, the platform
// and the session bus are in place before the application object, and the application before the test object.
namespace TestMain {

enum class App
{
    none,
    core,
    gui,
    widgets
};

struct Setup
{
    App app = App::core;
    bool home = false;       // a TestHome for the whole run
    bool sessionBus = false; // a dbus-daemon of the test's own as the session bus
    bool display =
        false;          // the X server when there is one, else offscreen (GUI tests are offscreen otherwise)
    bool dpi96 = false; // sizes in pixels as on a 96 dpi screen
    bool webEngine = false; // the web engine, whose sandbox does not run for the superuser
    // The test links the web engine itself rather than loading the browser plug-in: the engine then wants its
    // shared OpenGL context made with the application.
    bool webEngineLinked = false;
    // Runs once the application exists, before the test object: the application's look, or a child mode of
    // the test program. A value ends the program with it as the exit code.
    std::function<std::optional<int>(int argc, char **argv)> setUp;
};

using MakeApp = std::unique_ptr<QCoreApplication> (*)(int &argc, char **argv);

// `widgetsApp` makes the application of App::widgets; null in a test that links no widgets.
int run(int argc, char **argv, const Setup &setup, MakeApp widgetsApp,
        const std::function<int(int, char **)> &test);

// The limit of a wait for an event (a pass that ends, a server's answer): only a guard against a hang, never
// a time the event must take, so a loaded machine or a sanitizer build waits as long as it takes.
inline constexpr int hangGuardMs = 120'000;

} // namespace TestMain

// Qt's waits without a limit of their own give up after 5 s, which a busy two-core machine can exceed; ours
// wait for as long as the hang guard allows (they still end as soon as the condition holds).
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TestMain::hangGuardMs)
#define QTRY_VERIFY2(expr, messageExpression)                                                                \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, TestMain::hangGuardMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TestMain::hangGuardMs)

#define PELLANOR_TEST_MAIN(TestClass, ...)                                                                   \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return TestMain::run(argc, argv, TestMain::Setup{__VA_ARGS__}, PELLANOR_TEST_WIDGETS_APP,            \
                             [](int c, char **v) {                                                           \
                                 TestClass test;                                                             \
                                 return QTest::qExec(&test, c, v);                                           \
                             });                                                                             \
    }
