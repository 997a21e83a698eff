/*
 * Hands equality and hashing to RecordFields; equal attachments must hash alike under one seed.
 */
#include "CaseAttachment.h"

#include "RecordFields.h"

#include <QHash>

bool operator==(const CaseAttachment &a, const CaseAttachment &b)
{
    return RecordFields::same(a, b);
}

size_t qHash(const CaseAttachment &a, size_t seed)
{
    return RecordFields::hash(a, seed);
}
