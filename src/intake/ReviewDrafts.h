#pragma once

#include "ActReview.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// Act reviews whose edits a quit without a question could not add: one small JSON file each in "drafts"
// beside the profile's case file, offered by the next window on the profile until the review is added or
// discarded. A draft holds what the review shows (the act's stored file name or link, the fields, the ticks),
// never a password or token.
namespace ReviewDrafts {

QString folder(const QString &caseFile);
QString path(const QString &caseFile, const QUuid &reviewId);

QByteArray encode(const ActReview &review);
// None for anything that is not a draft of ours.
std::optional<ActReview> decode(const QByteArray &bytes);

// Writes the review, marked as kept with `ticks`; its path, or none with the system's reason.
std::optional<QString> keep(const QString &caseFile, ActReview review, const ActReview::Ticks &ticks,
                            QString *reason);
// The drafts of the case file, oldest first. A file that cannot be read is skipped and left where it is.
QList<ActReview> load(const QString &caseFile);
void remove(const QString &caseFile, const QUuid &reviewId);

} // namespace ReviewDrafts
