/*
 * Holds the working copy of one review and answers what can be done with it, without touching
 * widgets. The constructor takes the review, setup picks the starting ticks from it and the stored
 * case and keeps a copy of the result, and the setters then change only the working copy.
 * Comparing the two tells whether there are edits. The stored case is looked up by id from the
 * list the caller passes and is never held here. At the end the review and its ticks go to the
 * controller together.
 */
#include "ActReviewState.h"

#include "CaseParser.h"
#include "DateText.h"
#include "L10n.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

ActReviewState::ActReviewState(ActReview review) : m_review(std::move(review)) {}

std::optional<QUuid> ActReviewState::updateId() const
{
    return m_review.target ? m_review.target : m_review.match;
}

std::optional<CourtCase> ActReviewState::existing(const QList<CourtCase> &cases) const
{
    const std::optional<QUuid> wanted = updateId();
    if (!wanted)
        return std::nullopt;
    const QUuid id = *wanted;
    const auto it =
        std::find_if(cases.cbegin(), cases.cend(), [&](const CourtCase &c) { return c.id == id; });
    // An id whose case is gone gives the same answer as no id at all, while updateId still returns
    // the id.
    if (it == cases.cend())
        return std::nullopt;
    return *it;
}

void ActReviewState::setup(const std::optional<CourtCase> &existing)
{
    if (m_ready)
        return;
    // Later calls return above, so the user's ticks outlive a repeated setup, and until this is
    // set isEdited answers false.
    m_ready = true;
    if (m_review.kept) {
        // A draft comes back as the user left it.
        m_accept = m_review.kept->accept;
        m_addHearing = m_review.kept->addHearing;
        m_markPostponed = m_review.kept->markPostponed;
    } else if (numberDiffersText(existing) || m_review.readError) {
        // Most likely dropped on the wrong row, or not a court act at all: nothing is taken over unless the
        // user ticks it, so Return cannot change the case.
        m_addHearing = false;
        m_markPostponed = false;
        m_accept.clear();
    } else {
        // The postponement tick follows the id, not the case found: with an id whose case is gone
        // it starts on, while no fields are accepted.
        m_addHearing = m_review.parsed.hearing.has_value();
        // A later act of a stored case usually moves its hearing, whether dropped on the case or matched to
        // it.
        m_markPostponed = m_review.parsed.isPostponement || updateId().has_value();
        m_accept = existing ? preAccepted(*existing, m_review.parsed) : QSet<CaseField>();
    }
    // The baseline is copied after all three branches, so it holds the ticks actually chosen.
    // Taken earlier, it would make an untouched sheet count as edited.
    m_setupParsed = m_review.parsed;
    m_setupAccept = m_accept;
    m_setupAddHearing = m_addHearing;
    m_setupMarkPostponed = m_markPostponed;
}

bool ActReviewState::isEdited() const
{
    if (!m_ready)
        return false;
    // A draft is edits not yet added, until it is added or discarded.
    if (m_review.kept)
        return true;
    // Values are compared, not events: a tick set and then taken back leaves the sheet unedited.
    if (m_accept != m_setupAccept || m_addHearing != m_setupAddHearing ||
        m_markPostponed != m_setupMarkPostponed)
        return true;
    const ParsedAct &now = m_review.parsed;
    const ParsedAct &was = m_setupParsed;
    for (CaseField f : CaseFields::all())
        if (CaseFields::get(now, f) != CaseFields::get(was, f))
            return true;
    // A hearing switched off is not recorded, whatever its details.
    return m_addHearing &&
           (now.hearing != was.hearing || now.hearingHasTime != was.hearingHasTime || now.room != was.room);
}

QSet<CaseField> ActReviewState::preAccepted(const CourtCase &existing, const ParsedAct &parsed)
{
    QSet<CaseField> out;
    // For the number, stored "" and act "12/24" gives a tick; stored "12/24" and act "13/24" gives
    // none.
    for (CaseField f : CaseFields::all()) {
        const QString old = CaseFields::get(existing, f);
        const QString now = CaseFields::get(parsed, f);
        // A stored number is the user's own: the act never replaces it unasked.
        const bool take =
            f == CaseField::number ? old.isEmpty() && !now.isEmpty() : CaseParser::moreComplete(old, now);
        if (take)
            out.insert(f);
    }
    return out;
}

void ActReviewState::setAccepted(CaseField field, bool on)
{
    if (on)
        m_accept.insert(field);
    else
        m_accept.remove(field);
}

QString ActReviewState::field(CaseField field) const
{
    return CaseFields::get(m_review.parsed, field);
}

void ActReviewState::setField(CaseField field, const QString &value)
{
    CaseFields::set(m_review.parsed, field, value);
}

void ActReviewState::setAddHearing(bool on)
{
    m_addHearing = on;
    // An existing date is left alone. Switching on without one and then off again leaves the
    // proposed date in the review; isEdited still answers false if the switch started off, because
    // it skips hearing details while the switch is off.
    if (on && !m_review.parsed.hearing) {
        m_review.parsed.hearing = CourtController::defaultHearing();
        m_review.parsed.hearingHasTime = true;
    }
}

QDateTime ActReviewState::shownHearing() const
{
    // The default is only returned, not stored, so showing the picker does not count as an edit.
    return m_review.parsed.hearing ? *m_review.parsed.hearing : CourtController::defaultHearing();
}

void ActReviewState::setHearing(const QDateTime &when)
{
    // An invalid date is dropped and the previous hearing stays.
    if (when.isValid())
        m_review.parsed.hearing = when;
}

void ActReviewState::setHearingHasTime(bool on)
{
    m_review.parsed.hearingHasTime = on;
}

void ActReviewState::setRoom(const QString &room)
{
    m_review.parsed.room = room;
}

bool ActReviewState::canAdd() const
{
    const ParsedAct &p = m_review.parsed;
    return !(p.number.isEmpty() && p.title.isEmpty() && p.plaintiff.isEmpty());
}

bool ActReviewState::offersMarkPostponed(const std::optional<CourtCase> &existing) const
{
    return existing.has_value() && m_addHearing;
}

bool ActReviewState::showsNoHearingHint() const
{
    // Once setAddHearing has filled in a date, switching off again does not bring the hint back.
    return !m_addHearing && !m_review.parsed.hearing && !m_review.readError;
}

std::optional<QString> ActReviewState::cutText() const
{
    if (!m_review.parsed.cut)
        return std::nullopt;
    return L(u"rv.actCut"_s);
}

std::optional<QString> ActReviewState::numberDiffersText(const std::optional<CourtCase> &existing) const
{
    if (!existing)
        return std::nullopt;
    const QString act = m_review.parsed.number;
    const QString stored = existing->number;
    // A number missing on either side is no conflict. The act's number is the edited one, so
    // correcting it clears this text, but the ticks setup cleared stay cleared.
    if (act.isEmpty() || stored.isEmpty() || CaseParser::normNumber(act) == CaseParser::normNumber(stored))
        return std::nullopt;
    return L(u"rv.numberDiffers"_s) + u": "_s + act + u" \u2260 "_s + stored;
}

std::optional<QString> ActReviewState::matchText(const std::optional<CourtCase> &existing) const
{
    if (!existing || m_review.target || !m_review.match)
        return std::nullopt;
    return L(u"rv.match"_s) + u": "_s + m_review.reason;
}

std::optional<QString> ActReviewState::sameNumberText(const std::optional<CourtCase> &existing) const
{
    // A count of 2 gives the text, 0 or 1 none.
    if (existing || m_review.sameNumber < 2)
        return std::nullopt;
    return L(u"rv.sameNumber"_s);
}

QString ActReviewState::subtitle() const
{
    // Absent parts are skipped rather than joined as blanks, so an act with only a type shows no
    // stray separator.
    QStringList parts;
    if (m_review.attachment && !m_review.attachment->name.isEmpty())
        parts.append(m_review.attachment->name);
    if (!m_review.parsed.actType.isEmpty())
        parts.append(m_review.parsed.actType);
    if (m_review.parsed.actDate && m_review.parsed.actDate->isValid())
        parts.append(DateText::format(*m_review.parsed.actDate, u"yMMMd"_s));
    return parts.join(u" \u00b7 "_s);
}

ActReview::Ticks ActReviewState::ticks() const
{
    // The order matters: the last two are both plain switches, so swapping them would still
    // compile.
    return {m_accept, m_addHearing, m_markPostponed};
}

bool ActReviewState::savesWithoutQuestion(const std::optional<CourtCase> &existing) const
{
    if (!existing)
        return canAdd() && !sameNumberText(existing);
    return m_review.target.has_value() && !numberDiffersText(existing);
}

void ActReviewState::apply(CourtController &court, const CourtController::Mode &mode) const
{
    // The postponement tick is passed as it stands; offersMarkPostponed only tells whether to
    // offer it and does not clear it.
    court.apply(m_review, mode, m_accept, m_addHearing, m_markPostponed);
}
