#pragma once

#include "DemoPlan.h"
#include "LaunchFlags.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class CourtController;
class QRect;
class QWidget;
class VelmoraApp;

// What the launch flags do: demonstrations with sample data, a fixed look and arranged windows, and the
// online checks that automated tests read as lines on the standard error stream. Without flags it does
// nothing.
//
// The three hooks always point at the main window whose content was built last; a hook whose window has gone
// is empty, and a delayed step that finds its hook empty does nothing.
class Demo
{
public:
    static QPointer<CourtController> court;
    static std::function<void(const QString &)> openWindow;
    static std::function<void(const QString &)> switchProfile;

    // Keeps the hooks on the window built last, from now on (and on the windows already open).
    static void follow(VelmoraApp &app);
    // Runs the plan of the flags: the immediate steps now, the others later on the event loop. The account's
    // password, when a step needs it, is read now from `password` (the standard input unless given).
    static void run(VelmoraApp &app, const LaunchFlags &flags,
                    std::function<std::optional<QString>()> password = {});

    // The text and a line break, as UTF-8, on the standard error stream, at once.
    static void log(const QString &text);
    // One line of the standard input, without its line break; the terminal does not echo it. None at the end
    // of the input.
    static std::optional<QString> readPassword();

    // The two demonstration accounts on the default server.
    static const QStringList demoEmails;

    // The steps, one by one.
    static void showAccount();
    static void addDemoProfiles(VelmoraApp &app);
    static void arrangeWindows(VelmoraApp &app);
    static QString windowsLine();
    // Places a window so that its frame, decorations included, covers `wanted` as far as the screen's free
    // area holds it.
    static void setFrame(QWidget *window, const QRect &wanted);
    static void replaceLocalCases(VelmoraApp &app);
    static void demoReview();
    static QCoro::Task<> cloudTest(VelmoraApp *app, QString url, QString email, QString password,
                                   bool twoWindows);
    static QCoro::Task<> loginTest(QString url, QString email, QString password);
};
