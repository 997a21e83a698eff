#include "ProfileColor.h"

#include "ThemeColors.h"
#include "Workspace.h"

#include <QHash>

namespace ProfileColor {

const std::array<uint32_t, 6> &palette()
{
    static const std::array<uint32_t, 6> colors{0x2973f2, 0x8c52d9, 0x1a998c, 0xe6731a, 0xd94073, 0x598c26};
    return colors;
}

uint32_t of(const QString &id, const QList<SavedProfile> &profiles, AppTheme theme)
{
    if (id == Workspace::localID)
        return AppThemes::isDark(theme) ? slate : ThemeColors::of(theme).primaryInk;
    for (qsizetype i = 0; i < profiles.size(); ++i)
        if (profiles.at(i).id() == id)
            return palette()[size_t(i) % palette().size()];
    // A profile no longer saved (a window about to fall back): any stable choice; the hash is unsigned, so
    // no sign to lose.
    return palette()[qHash(id) % palette().size()];
}

} // namespace ProfileColor
