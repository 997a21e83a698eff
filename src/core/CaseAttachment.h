#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

// An attached court act. `file` names its stored copy in the act folder and must be a plain file name.
struct CaseAttachment
{
    QUuid id;
    QString name;
    std::optional<QString> file;
    std::optional<QString> link;
    QString actType;
    std::optional<QDateTime> actDate;
    QDateTime added;

    friend bool operator==(const CaseAttachment &a, const CaseAttachment &b);
    friend bool operator!=(const CaseAttachment &a, const CaseAttachment &b) { return !(a == b); }
};

size_t qHash(const CaseAttachment &a, size_t seed = 0);
