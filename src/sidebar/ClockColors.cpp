/*
 * Keeps one row of colours per theme and hands out references into that table. The theme's numeric
 * value is the index, so the rows must stay in AppTheme's order.
 */
#include "ClockColors.h"

namespace {
constexpr ClockColors kColors[] = {
    {0xffa232, 0xf1e6d6, 0x5a463a, 0x241b16}, // ivory
    {0x45d3ff, 0xe7ebf4, 0x4a5368, 0x111827}, // classic
    {0x6dff9e, 0xdde9da, 0x3e5446, 0x14201a}, // sage
    {0xffb54a, 0xead9bd, 0x5e4630, 0x2a1e14}, // sepia
    {0xff7a2e, 0x3b3c42, 0x151517, 0x111113}, // graphite
    {0x5bc8ff, 0x243352, 0x0a101e, 0x070c18}, // midnight
};
} // namespace

const ClockColors &ClockColors::of(AppTheme theme)
{
    return kColors[static_cast<int>(theme)];
}

const ClockColors &ClockColors::current()
{
    return of(AppThemes::current());
}
