#pragma once

#include "LaunchFlags.h"

#include <QList>
#include <QString>

// What the launch flags ask for, in the order it is done and with the delay after start-up at which each
// step runs (0: at once, in this order). Values are checked here: a language that is not one of ours is no
// step at all, a theme that is not one of ours becomes "ivory", a missing clock style "retro".
class DemoPlan
{
public:
    enum class Action
    {
        accountSheet,   // the account sheet of the window shown last
        demoProfiles,   // two demonstration profiles, saved once
        arrangeWindows, // main windows placed, and a "demo windows: " line
        sampleCases,    // the local cases replaced by the five samples
        language,       // value: the language code
        theme,          // value: the theme's raw value
        clock,          // value: the clock style, unchecked
        demoLink,       // value: the link read as a court act
        cloudTest,      // value, second: server address and e-mail
        cloudLoginTest, // value, second: server address and e-mail
        demoReview      // the sample act shown for review
    };

    struct Step
    {
        Action action;
        int delayMs = 0;
        QString value;
        QString second;
        bool twoWindows = false; // cloudTest: open a second window afterwards
        friend bool operator==(const Step &, const Step &) = default;
    };

    static constexpr int accountSheetMs = 2000;
    static constexpr int demoLinkMs = 2000;
    static constexpr int cloudTestMs = 3000;
    static constexpr int demoReviewMs = 1500;
    static constexpr int arrangeMs[3] = {1000, 3000, 6000};

    static QList<Step> of(const LaunchFlags &flags);
    // Whether a step of the plan needs the account's password.
    static bool needsPassword(const QList<Step> &plan);
    // Whether the launch is a demonstration ("--demo"): such a launch leaves the update check alone.
    static bool isDemo(const LaunchFlags &flags);
    // The flags given that only a demonstration acts on, in the order given, when "--demo" is absent.
    static QStringList idle(const LaunchFlags &flags);
    // The line for standard error naming `idle`; empty when there are none.
    static QString idleReport(const LaunchFlags &flags);
};
