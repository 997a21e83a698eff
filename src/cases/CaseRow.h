#pragma once

#include "CourtCase.h"
#include "Lang.h"

#include <QList>
#include <QString>

// What one row of the hearings table says about a case, and in which colours, worked out from the case, the
// clock and the interface language. The row's painter only lays it out.
struct CaseRow
{
    // Theme colours by role; the painter turns them into the current theme's colours.
    enum class Ink
    {
        doNow,          // next hearing within 6 days
        warning,        // 7 to 14 days
        primary,        // 15 days and more
        secondary,      // captions, and the badge of a case without a next hearing
        secondaryFaint, // secondary ink at 0.4: the urgency of a case without a next hearing
    };

    struct Party
    {
        QString label; // "Plaintiff: "
        QString value;
    };

    // The date cell shows the next hearing, or the latest one when there is no next.
    bool hasHearing = false;
    QString noDate; // shown instead of the date lines when the case has no hearings
    QString day;    // day and abbreviated month
    QString badge;  // "Today", "Tomorrow", "5 days left", "Past"
    Ink badgeInk = Ink::secondary;
    QString weekday; // full weekday, or abbreviated weekday and year outside the current year
    QString time;    // empty when the time of day is not known
    Ink timeInk = Ink::primary;
    QString room;      // "room 7017", or empty
    QString postponed; // "Postponed: 2", or empty
    Ink urgency = Ink::secondaryFaint;

    QString number; // "—" when empty
    QString court;  // may be empty
    QString subject;
    QString kind; // the kind of act that set the shown hearing, may be empty
    QString judge;
    QList<Party> parties; // empty: the column shows "—"

    // Without `dates` the date texts are placeholders: enough to measure the row, and far cheaper.
    static CaseRow of(const CourtCase &c, Lang lang = Langs::current(), bool dates = true);
    // Hearings marked postponed, whatever their dates.
    static int postponements(const CourtCase &c);
    // By whole calendar days to the next hearing: 0–6 do now, 7–14 warning, 15 on primary.
    static Ink urgencyOf(int days);
};
