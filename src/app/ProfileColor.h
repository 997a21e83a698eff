#pragma once

#include "AppTheme.h"
#include "SavedProfile.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// The avatar colour of a profile (0xRRGGBB). Online profiles take the palette entry of their place in the
// saved list, so the first one is always blue; the local database is slate in dark themes and the theme's
// primary ink in light ones.
namespace ProfileColor {
inline constexpr uint32_t slate = 0x4a5162;
const std::array<uint32_t, 6> &palette();
uint32_t of(const QString &id, const QList<SavedProfile> &profiles, AppTheme theme = AppThemes::current());
} // namespace ProfileColor
