#pragma once

#include "ThemeColors.h"

#include <QColor>
#include <QLinearGradient>
#include <QPalette>

// The theme colours as Qt paints them: colours, the window gradient, the panel glass and the palette the
// Fusion style draws standard controls with.
namespace ViewPalette {
QColor color(uint32_t rgb, qreal opacity = 1.0);
// From the top-left to the bottom-right corner of `rect`, stops at 0, 0.5 and 1.
QLinearGradient background(const QRectF &rect, AppTheme theme = AppThemes::current());
QColor glass(AppTheme theme = AppThemes::current()); // with the theme's own opacity
QColor tint(Quadrant q, AppTheme theme = AppThemes::current());
QPalette palette(AppTheme theme = AppThemes::current());
} // namespace ViewPalette
