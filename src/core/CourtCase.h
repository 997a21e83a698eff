#pragma once

#include "CaseAttachment.h"
#include "Hearing.h"

#include <QList>
#include <optional>

// One court case with its hearings (kept in stored order, not sorted) and attached acts.
struct CourtCase
{
    QUuid id;
    QString number;
    QString court;
    QString title; // subject of the dispute
    QString judge;
    QString plaintiff;
    QString defendant;
    QString others; // third parties
    QString notes;
    QList<Hearing> hearings;
    QList<CaseAttachment> attachments;
    bool archived = false;
    QDateTime created;
    QDateTime updated;

    // A new empty case: a fresh id, created and updated now.
    static CourtCase blank();

    // Hearings by date, earliest first; equal dates keep their stored order.
    QList<Hearing> sortedHearings() const;
    // The first hearing from the start of today on that is not postponed.
    std::optional<Hearing> next() const;
    // The same for a given start of today, for lists that evaluate many cases at one moment.
    std::optional<Hearing> next(const QDateTime &dayStart) const;
    // The latest hearing, postponed or not, past or future.
    std::optional<Hearing> last() const;
    // The same two in place, without a copy: many threads looking at cases that share their texts would
    // otherwise all count references on the same few.
    const Hearing *nextAt(const QDateTime &dayStart) const;
    const Hearing *lastAt() const;

    friend bool operator==(const CourtCase &a, const CourtCase &b);
    friend bool operator!=(const CourtCase &a, const CourtCase &b) { return !(a == b); }
};

size_t qHash(const CourtCase &c, size_t seed = 0);
