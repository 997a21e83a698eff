/*
 * Keeps the shown section in the application settings: store() and stored() use the same key and a
 * matching pair of conversions, so what one writes the other reads back.
 */
#include "AppSection.h"

#include "Settings.h"

using namespace Qt::Literals::StringLiterals;

namespace AppSections {

QString raw(AppSection section)
{
    return section == AppSection::matrix ? u"matrix"_s : u"hearings"_s;
}

AppSection fromRaw(const QString &raw)
{
    return raw == u"matrix" ? AppSection::matrix : AppSection::hearings;
}

QString key()
{
    return u"section"_s;
}

AppSection stored()
{
    return fromRaw(Settings::app().string(key()));
}

void store(AppSection section)
{
    Settings::app().setValue(key(), raw(section));
}

} // namespace AppSections
