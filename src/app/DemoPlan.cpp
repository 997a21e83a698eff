/*
 * Turns launch arguments into a list of steps held as plain data; nothing is carried out here.
 * `of` builds the list and `needsPassword` scans a finished one, while `idle` and `idleReport`
 * deal with the opposite case, flags left without effect because the demo switch is absent. The
 * functions share no changing state, so they can be called in any order.
 */
#include "DemoPlan.h"

#include "AppTheme.h"
#include "Lang.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

bool DemoPlan::isDemo(const LaunchFlags &flags)
{
    return flags.has(u"--demo"_s);
}

QStringList DemoPlan::idle(const LaunchFlags &flags)
{
    if (isDemo(flags))
        return {};
    // "--demo-profiles" is left out: the profile switcher acts on it by itself.
    static const QStringList demoOnly{u"--lang"_s,        u"--theme"_s,           u"--clock"_s,
                                      u"--demo-link"_s,   u"--demo-review"_s,     u"--cloud-test"_s,
                                      u"--two-windows"_s, u"--cloud-login-test"_s};
    QStringList out;
    // `mid(1)` skips the program name, and the second test names a repeated flag once: "--clock a
    // --clock b" gives one "--clock".
    for (const QString &argument : flags.arguments().mid(1))
        if (demoOnly.contains(argument) && !out.contains(argument))
            out.append(argument);
    return out;
}

QString DemoPlan::idleReport(const LaunchFlags &flags)
{
    const QStringList names = idle(flags);
    if (names.isEmpty())
        return {};
    return QCoreApplication::applicationName() + u": without --demo these flags are not acted on: "_s +
           names.join(u' ');
}

QList<DemoPlan::Step> DemoPlan::of(const LaunchFlags &flags)
{
    QList<Step> plan;
    // Stands ahead of the demo check, so an ordinary launch gets this step too; that is why `idle`
    // does not list the flag.
    if (flags.has(u"--demo-account"_s))
        plan.append({Action::accountSheet, accountSheetMs});
    if (!isDemo(flags))
        return plan;

    if (flags.has(u"--demo-profiles"_s))
        plan.append({Action::demoProfiles, 0});
    // Three steps, at 1000, 3000 and 6000 ms. The list is not sorted by delay: the steps with
    // delay 0 appended below still run before these.
    for (int ms : arrangeMs)
        plan.append({Action::arrangeWindows, ms});
    plan.append({Action::sampleCases, 0});
    if (const auto lang = flags.value(u"--lang"_s); lang && Langs::fromCode(*lang))
        plan.append({Action::language, 0, *lang});
    const auto theme = flags.value(u"--theme"_s);
    plan.append(
        {Action::theme, 0, theme && AppThemes::fromRaw(*theme) ? *theme : AppThemes::raw(AppTheme::ivory)});
    plan.append({Action::clock, 0, flags.value(u"--clock"_s).value_or(u"retro"_s)});
    if (const auto link = flags.value(u"--demo-link"_s))
        plan.append({Action::demoLink, demoLinkMs, *link});
    // Both values must follow the flag: "--cloud-test host" at the end of the arguments adds no
    // step.
    if (const auto server = flags.pair(u"--cloud-test"_s))
        plan.append(
            {Action::cloudTest, cloudTestMs, server->first, server->second, flags.has(u"--two-windows"_s)});
    if (const auto server = flags.pair(u"--cloud-login-test"_s))
        plan.append({Action::cloudLoginTest, cloudTestMs, server->first, server->second});
    if (flags.has(u"--demo-review"_s))
        plan.append({Action::demoReview, demoReviewMs});
    return plan;
}

bool DemoPlan::needsPassword(const QList<Step> &plan)
{
    for (const Step &s : plan)
        if (s.action == Action::cloudTest || s.action == Action::cloudLoginTest)
            return true;
    return false;
}
