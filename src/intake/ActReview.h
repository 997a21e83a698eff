#pragma once

#include "CaseAttachment.h"
#include "CaseField.h"
#include "ParsedAct.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

// One parsed act waiting for the user's review. `parsed` is empty when reading failed and for a manual entry;
// `attachment` is the act to attach when the review is applied (none for pasted text and manual entries);
// `target` is the case the act was dropped on or entered for. An act for no case is matched by its case
// number when it is shown: `match` is the one case of the workspace with that number, and `sameNumber` says
// how many have it (two or more suggest none). `kept` is set on a review whose edits an earlier quit kept as
// a draft: the ticks as the user left them, `parsed` holding the user's corrections.
struct ActReview
{
    struct Ticks
    {
        QSet<CaseField> accept;
        bool addHearing = false;
        bool markPostponed = false;

        bool operator==(const Ticks &) const = default;
    };

    QUuid id;
    ParsedAct parsed;
    std::optional<CaseAttachment> attachment;
    std::optional<QUuid> target;
    std::optional<QUuid> match; // a suggested existing case
    QString reason;             // why `match` was suggested
    qsizetype sameNumber = 0;   // cases of the workspace with the act's case number
    std::optional<QString> readError;
    bool manual = false; // typed in by hand: there is no act to speak of
    std::optional<Ticks> kept;

    // A new review with a fresh id and an empty act.
    static ActReview make(std::optional<CaseAttachment> attachment, std::optional<QUuid> target);

    bool operator==(const ActReview &) const = default;
};
