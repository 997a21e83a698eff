#pragma once

#include "CaseAttachment.h"
#include "ParsedAct.h"

#include <QString>
#include <QUuid>
#include <optional>

// One parsed act waiting for the user's review. `parsed` is empty when reading failed and for a manual entry;
// `attachment` is the act to attach when the review is applied (none for pasted text and manual entries);
// `target` is the case the act was dropped on or entered for.
struct ActReview
{
    QUuid id;
    ParsedAct parsed;
    std::optional<CaseAttachment> attachment;
    std::optional<QUuid> target;
    std::optional<QUuid> match; // a suggested existing case; nothing suggests one yet
    QString reason;             // why `match` was suggested
    std::optional<QString> readError;
    bool manual = false; // typed in by hand: there is no act to speak of

    // A new review with a fresh id and an empty act.
    static ActReview make(std::optional<CaseAttachment> attachment, std::optional<QUuid> target);

    bool operator==(const ActReview &) const = default;
};
