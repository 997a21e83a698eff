#pragma once

#include "CaseField.h"
#include "CaseStore.h"
#include "CourtCase.h"

#include <QDateTime>
#include <QList>
#include <QUuid>
#include <optional>

// What the case card edits: a private copy of one stored case, taken once when the card opens, and the
// snapshot it was taken from. Nothing reaches the store before save(). Saving lays the card's own changes
// over the case as it is stored by then, so a hearing or act that another window or a sync added meanwhile is
// kept, and what the card did not touch keeps the stored value.
class CaseWorkingCopy
{
public:
    // Until load() finds the case, the copy is a blank case with an id of its own.
    explicit CaseWorkingCopy(const QUuid &caseId);

    // Takes the first case with the card's id, once; later calls change nothing. True when loaded.
    bool load(const QList<CourtCase> &cases);
    bool loaded() const { return m_loaded; }
    QUuid caseId() const { return m_caseId; }
    const CourtCase &copy() const { return m_copy; }
    const CourtCase &base() const { return m_base; }
    // Something the card shows differs from the case as it was taken.
    bool isEdited() const { return m_loaded && m_copy != m_base; }

    QString field(CaseField field) const;
    void setField(CaseField field, const QString &value);
    QString notes() const { return m_copy.notes; }
    void setNotes(const QString &notes) { m_copy.notes = notes; }
    bool archived() const { return m_copy.archived; }
    void toggleArchived() { m_copy.archived = !m_copy.archived; }

    // The number, or the text of "case.card" while it is empty.
    QString title() const;

    // Hearings by date, earliest first; equal dates keep their stored order. The stored order is not touched.
    QList<Hearing> hearings() const;
    // The first hearing with `id`, or a stand-by hearing (new id, now, time known) that is never stored.
    Hearing hearing(const QUuid &id) const;
    // Replaces the first hearing with the same id; a hearing not in the copy is not added.
    void setHearing(const Hearing &h);
    // Appended at the default date of a new hearing, time known. Returns its id.
    QUuid addHearing();
    // Every hearing with `id`.
    void removeHearing(const QUuid &id);
    // Every attachment with `id`; the stored act file stays.
    void removeAttachment(const QUuid &id);

    // The picker shows wall-clock time in the user's zone, held as if it were UTC, so neither the system zone
    // nor a daylight-saving gap moves what the user typed.
    static QDateTime toWallClock(const QDateTime &instant);
    static QDateTime fromWallClock(const QDateTime &wall);
    // A hearing moved to a picked day (and time of day when it is known); without a known time the hearing's
    // own time of day is kept.
    static Hearing withWallClock(Hearing h, const QDateTime &wall);

    // The case Save writes: `stored` (the case as the store has it now) with the card's changes laid over
    // it. Fields the card changed take the card's value; hearings and acts go by id: the card's removals,
    // edits and additions are applied, others stored meanwhile are kept. Without a stored case: none.
    std::optional<CourtCase> merged(const std::optional<CourtCase> &stored) const;
    // Upserts the merged case. A case that has left the store meanwhile is not brought back. True when
    // something was written.
    bool save(CaseStore &store) const;

private:
    QUuid m_caseId;
    CourtCase m_copy;
    CourtCase m_base;
    bool m_loaded = false;
};
