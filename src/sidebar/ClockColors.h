#pragma once

#include "AppTheme.h"

#include <cstdint>

// The desk clock's own colours per theme, as 0xRRGGBB: the lit digits, the clock body, its shaded edge and
// the display's screen.
struct ClockColors
{
    uint32_t digit;
    uint32_t body;
    uint32_t bodyShade;
    uint32_t screen;

    static const ClockColors &of(AppTheme theme);
    static const ClockColors &current(); // read anew on every call
};
