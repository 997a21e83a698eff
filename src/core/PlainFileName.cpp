/*
 * Checks the name's text alone, without touching the disk; both slashes are refused on every
 * platform.
 */
#include "PlainFileName.h"

namespace PlainFileName {

bool isPlain(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace PlainFileName
