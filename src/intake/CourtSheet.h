#pragma once

#include "ActReview.h"

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

// The one sheet a window shows. Its id tells the interface when the shown sheet must be replaced: two values
// with the same id are the same sheet.
class CourtSheet
{
public:
    enum class Kind
    {
        link,
        text,
        review,
        detail,
        web,
        server,
        addAccount
    };

    static CourtSheet link(std::optional<QUuid> target);
    static CourtSheet text(std::optional<QUuid> target);
    static CourtSheet review(ActReview review);
    static CourtSheet detail(const QUuid &caseId);
    static CourtSheet web(const QUrl &url, std::optional<QUuid> target);
    static CourtSheet server();
    static CourtSheet addAccount();

    Kind kind() const { return m_kind; }
    // The target case of link, text and web, the case of detail, the target of the review.
    std::optional<QUuid> caseId() const { return m_caseId; }
    // Set only for the review sheet.
    const std::optional<ActReview> &actReview() const { return m_review; }
    // Set only for the web sheet.
    QUrl url() const { return m_url; }

    // "link-", "text-", "review-", "detail-" + the upper-case id; "web-" + link + "-" + the id; "server";
    // "addAccount". An absent id adds nothing.
    QString id() const;

    bool operator==(const CourtSheet &) const = default;

private:
    explicit CourtSheet(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::optional<QUuid> m_caseId;
    std::optional<ActReview> m_review;
    QUrl m_url;
};
