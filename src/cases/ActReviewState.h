#pragma once

#include "ActReview.h"
#include "CaseField.h"
#include "CourtCase.h"
#include "CourtController.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// What the review sheet decides, without its widgets: the editable copy of the review, the fields an update
// takes over, whether the act's hearing is recorded and the previous one marked postponed, and what the sheet
// shows around them (banners, subtitle, enabled buttons). The case the act was dropped on, or else the one
// its case number matched, is passed in each time from the store, so every answer follows the store as it is
// now.
class ActReviewState
{
public:
    explicit ActReviewState(ActReview review);

    const ActReview &review() const { return m_review; }
    const ParsedAct &parsed() const { return m_review.parsed; }

    // The case to update: the first stored case with the review's target id, or with its matched id when it
    // has no target.
    std::optional<CourtCase> existing(const QList<CourtCase> &cases) const;
    // The case to update, by id, whether or not it is still stored.
    std::optional<QUuid> updateId() const;

    // Runs once for the life of the sheet: the hearing switch, the postponement tick and the pre-ticked
    // fields. An act whose case number is not the stored case's, or that could not be read or recognised,
    // starts with nothing ticked.
    void setup(const std::optional<CourtCase> &existing);
    bool isReady() const { return m_ready; }
    // The user changed what setup decided: a field, a tick, the hearing or its details.
    bool isEdited() const;

    // The fields of `existing` that the act's values should replace: a stored case number only when it is
    // empty; every other field when the act's value is more complete.
    static QSet<CaseField> preAccepted(const CourtCase &existing, const ParsedAct &parsed);

    const QSet<CaseField> &accept() const { return m_accept; }
    bool accepts(CaseField field) const { return m_accept.contains(field); }
    void setAccepted(CaseField field, bool on);

    QString field(CaseField field) const;
    // Kept as typed: trimming is the apply step's.
    void setField(CaseField field, const QString &value);

    bool addHearing() const { return m_addHearing; }
    // Turning it on without a hearing proposes the default one, with its time; off keeps the date.
    void setAddHearing(bool on);
    // The hearing the picker shows: the act's, else the default one.
    QDateTime shownHearing() const;
    void setHearing(const QDateTime &when);
    bool hearingHasTime() const { return m_review.parsed.hearingHasTime; }
    void setHearingHasTime(bool on);
    QString room() const { return m_review.parsed.room; }
    void setRoom(const QString &room);

    bool markPostponed() const { return m_markPostponed; }
    void setMarkPostponed(bool on) { m_markPostponed = on; }

    // A new case ("Add case", or a separate one beside a stored case) needs a number, a subject or a
    // plaintiff (a space counts).
    bool canAdd() const;
    // The postponement tick is offered for an existing case while the hearing is recorded.
    bool offersMarkPostponed(const std::optional<CourtCase> &existing) const;
    // The hint that the act named no hearing.
    bool showsNoHearingHint() const;

    // The read or parse failure, unchanged.
    std::optional<QString> readErrorText() const { return m_review.readError; }
    // Set when the act was too long to be read to its end.
    std::optional<QString> cutText() const;
    // When the act's case number and the stored one are different numbers.
    std::optional<QString> numberDiffersText(const std::optional<CourtCase> &existing) const;
    // Why the act is shown against a case it was not dropped on, while that case is there.
    std::optional<QString> matchText(const std::optional<CourtCase> &existing) const;
    // When several cases had the act's number as it was read, so none was taken for it.
    std::optional<QString> sameNumberText(const std::optional<CourtCase> &existing) const;
    // Attachment name · act type · act date; empty when there is none of them.
    QString subtitle() const;

    // The ticks as they stand, for a draft.
    ActReview::Ticks ticks() const;
    // Whether the sheet's main button may be pressed for the user when nobody can be asked: a new case that
    // has something to name it and whose number no stored case has; an update of the case the act was
    // dropped on, with the same number. A case only suggested by the number, or one with another number,
    // waits for the user.
    bool savesWithoutQuestion(const std::optional<CourtCase> &existing) const;

    // Writes the review into a new case or into `existing`, as reviewed.
    void apply(CourtController &court, const CourtController::Mode &mode) const;

private:
    ActReview m_review;
    QSet<CaseField> m_accept;
    bool m_addHearing = false;
    bool m_markPostponed = false;
    bool m_ready = false;
    // As setup left them.
    ParsedAct m_setupParsed;
    QSet<CaseField> m_setupAccept;
    bool m_setupAddHearing = false;
    bool m_setupMarkPostponed = false;
};
