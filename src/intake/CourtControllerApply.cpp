// Writing a reviewed act into a new or an existing case.
#include "CourtController.h"

#include "CaseStore.h"
#include "L10n.h"
#include "Workspace.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 sameHearingMs = 60'000;

// A stored hearing this close to the act's hearing is that hearing.
bool isSameHearing(const Hearing &h, const QDateTime &d)
{
    return h.date.isValid() && std::abs(h.date.msecsTo(d)) < sameHearingMs;
}

} // namespace

void CourtController::apply(const ActReview &review, const Mode &mode, const QSet<CaseField> &accept,
                            bool addHearing, bool markPostponed)
{
    if (!m_workspace)
        return;
    CaseStore &store = m_workspace->store();
    const bool create = mode.kind == Mode::Kind::create;

    CourtCase c;
    CourtCase before;
    if (create) {
        c = CourtCase::blank();
    } else {
        const QList<CourtCase> &cases = store.cases();
        const auto it =
            std::find_if(cases.cbegin(), cases.cend(), [&](const CourtCase &x) { return x.id == mode.id; });
        if (it == cases.cend())
            return; // deleted meanwhile
        c = *it;
        before = c;
    }

    const ParsedAct &parsed = review.parsed;
    for (CaseField field : CaseFields::all()) {
        if (!create && !accept.contains(field))
            continue;
        const QString value = CaseFields::get(parsed, field).trimmed();
        if (!value.isEmpty())
            CaseFields::set(c, field, value);
    }

    if (addHearing && parsed.hearing && parsed.hearing->isValid()) {
        const QDateTime d = *parsed.hearing;
        if (markPostponed) {
            // The hearing the act moves: the latest open one before it. The act's own hearing, already stored
            // a few seconds off, is not a hearing it postpones.
            qsizetype latest = -1;
            for (qsizetype i = 0; i < c.hearings.size(); ++i) {
                const Hearing &h = c.hearings.at(i);
                if (h.postponed || !h.date.isValid() || !(h.date < d) || isSameHearing(h, d))
                    continue;
                if (latest < 0 || c.hearings.at(latest).date < h.date)
                    latest = i;
            }
            if (latest >= 0)
                c.hearings[latest].postponed = true;
        }
        const auto same = std::find_if(c.hearings.begin(), c.hearings.end(),
                                       [&](const Hearing &h) { return isSameHearing(h, d); });
        if (same != c.hearings.end()) {
            if (same->room.isEmpty())
                same->room = parsed.room;
        } else {
            Hearing h = Hearing::create(d, parsed.hearingHasTime);
            h.room = parsed.room;
            h.kind = parsed.actType;
            c.hearings.append(h);
        }
    }

    if (review.attachment) {
        CaseAttachment a = *review.attachment;
        a.actType = parsed.actType;
        a.actDate = parsed.actDate;
        c.attachments.append(a);
    }

    m_applied.insert(review.id);
    if (!create && c == before) {
        // Nothing ticked, or only what the case holds already: not stored again, and not called an update.
        toast(L(u"case.unchanged"_s));
        return;
    }
    store.upsert(std::move(c));
    toast(L(create ? u"case.added"_s : u"case.updated"_s));
}
