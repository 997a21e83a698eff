#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What the parser recognised in one court act. Whatever it could not recognise stays empty or absent.
struct ParsedAct
{
    QString number;                   // case number as printed, normalised
    QString court;                    // court name in the nominative
    QString judge;                    // surname and initials (either order), nominative
    QString title;                    // subject of the case
    QString plaintiff;                // plaintiff, applicant or complainant
    QString defendant;                // defendant, debtor or accused
    QString others;                   // third parties
    QString actType;                  // kind of act, optionally followed by what it is about
    std::optional<QDateTime> actDate; // start of the day the act was issued
    std::optional<QDateTime> hearing; // next hearing, with its time of day when hearingHasTime
    bool hearingHasTime = false;
    QString room; // court room of that hearing
    bool isPostponement = false;
    // The text was longer than the parser reads (CaseParser::maxCharacters): only its head was read.
    bool cut = false;

    // Nothing a case could be made of: the judge, third parties, kind, act date, room and flags alone
    // do not count, and neither does a hearing unless the act's kind or judge says a court set it (a date
    // with a time is in any note or letter).
    bool isEmpty() const
    {
        const bool courtsHearing = hearing.has_value() && !(actType.isEmpty() && judge.isEmpty());
        return number.isEmpty() && title.isEmpty() && court.isEmpty() && plaintiff.isEmpty() &&
               defendant.isEmpty() && !courtsHearing;
    }

    bool operator==(const ParsedAct &) const = default;
};
