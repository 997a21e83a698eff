#pragma once

#include "AppTheme.h"
#include "Quadrant.h"

#include <cstdint>

// The colour tables of every theme as 0xRRGGBB (sRGB, opaque). One table serves the windows, the views and
// the widget; where two roles are one colour (the success colour is the plan tint, the muted text is the
// secondary ink) they are one entry here.
struct ThemeColors
{
    uint32_t background[3]; // top-leading, middle, bottom-trailing
    uint32_t glass;
    double glassOpacity;
    uint32_t quadrant[4]; // do now, plan, delegate, drop
    uint32_t accent;
    uint32_t warning;
    uint32_t primaryInk;
    uint32_t secondaryInk;
    uint32_t line;
    uint32_t chip;
    uint32_t field;
    uint32_t sidebar;

    uint32_t success() const { return quadrant[1]; }
    uint32_t mutedText() const { return secondaryInk; }
    uint32_t tint(Quadrant q) const { return quadrant[Quadrants::number(q) - 1]; }

    static const ThemeColors &of(AppTheme theme);
    static const ThemeColors &current(); // of AppThemes::current()
};
