/*
 * Starts a review for an act, with a random id to tell it from others.
 */
#include "ActReview.h"

ActReview ActReview::make(std::optional<CaseAttachment> attachment, std::optional<QUuid> target)
{
    ActReview r;
    r.id = QUuid::createUuid();
    r.attachment = std::move(attachment);
    r.target = target;
    return r;
}
