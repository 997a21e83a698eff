/*
 * Maps the sheet kind to the fixed text that identifies it.
 */
#include "ExtraSheet.h"

namespace ExtraSheets {

QString id(ExtraSheet sheet)
{
    return sheet == ExtraSheet::calendar ? QStringLiteral("calendar") : QStringLiteral("feedback");
}

} // namespace ExtraSheets
