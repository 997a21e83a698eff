#include "FileOps.h"

#include "Clock.h"

namespace FileOps {

QString stamp()
{
    // QDateTime's own formatting always writes ASCII digits, whatever the locale: file names stay sortable.
    return Clock::localNow().toString(QStringLiteral("yyyy-MM-dd_HH-mm"));
}

} // namespace FileOps
