/*
 * Builds the values that describe which sheet a window shows. Each factory fixes the kind and
 * fills just the fields that kind uses, and id() turns kind and fields into the text by which two
 * sheets are told apart.
 */
#include "CourtSheet.h"

#include "UuidText.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString idText(const std::optional<QUuid> &id)
{
    return id ? UuidText::toString(*id) : QString();
}

} // namespace

CourtSheet CourtSheet::link(std::optional<QUuid> target)
{
    CourtSheet s(Kind::link);
    s.m_caseId = target;
    return s;
}

CourtSheet CourtSheet::text(std::optional<QUuid> target)
{
    CourtSheet s(Kind::text);
    s.m_caseId = target;
    return s;
}

CourtSheet CourtSheet::review(ActReview review)
{
    CourtSheet s(Kind::review);
    // The target is copied out before the next line moves the review away.
    s.m_caseId = review.target;
    s.m_review = std::move(review);
    return s;
}

CourtSheet CourtSheet::detail(const QUuid &caseId)
{
    CourtSheet s(Kind::detail);
    s.m_caseId = caseId;
    return s;
}

CourtSheet CourtSheet::web(const QUrl &url, std::optional<QUuid> target)
{
    CourtSheet s(Kind::web);
    s.m_url = url;
    s.m_caseId = target;
    return s;
}

CourtSheet CourtSheet::server()
{
    return CourtSheet(Kind::server);
}

CourtSheet CourtSheet::addAccount()
{
    return CourtSheet(Kind::addAccount);
}

QString CourtSheet::id() const
{
    switch (m_kind) {
    case Kind::link:
        return u"link-"_s + idText(m_caseId);
    case Kind::text:
        return u"text-"_s + idText(m_caseId);
    case Kind::review:
        // The dereference holds because review() is the one factory that makes this kind, and it
        // sets m_review. Nothing else from the review enters the id, so changed contents keep the
        // same sheet.
        return u"review-"_s + UuidText::toString(m_review->id);
    case Kind::detail:
        return u"detail-"_s + idText(m_caseId);
    case Kind::web:
        return u"web-"_s + m_url.toString(QUrl::FullyEncoded) + u'-' + idText(m_caseId);
    case Kind::server:
        return u"server"_s;
    case Kind::addAccount:
        return u"addAccount"_s;
    }
    Q_UNREACHABLE();
    return QString();
}
