/*
 * Turns colours into relative luminances, compares two of them as a contrast ratio, and picks or
 * blends an ink until that ratio reaches a minimum. inkOn and readable judge their candidates
 * through ratio; over and readable share mix.
 */
#include "Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(uint32_t rgb, int shift)
{
    const double c = double((rgb >> shift) & 0xff) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Blends the encoded channel values, not linear light. t must stay within 0 to 1, or a channel
// could leave its 8 bits and spill into its neighbour. Black to white at 0.5 gives lround(127.5) =
// 128 per channel, so 0x808080.
uint32_t mix(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = double((a >> shift) & 0xff), cb = double((b >> shift) & 0xff);
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

} // namespace

namespace Contrast {

double luminance(uint32_t rgb)
{
    return 0.2126 * channel(rgb, 16) + 0.7152 * channel(rgb, 8) + 0.0722 * channel(rgb, 0);
}

double ratio(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

uint32_t over(uint32_t top, double opacity, uint32_t bottom)
{
    return mix(bottom, top, std::clamp(opacity, 0.0, 1.0));
}

uint32_t inkOn(uint32_t fill, double minimum)
{
    for (uint32_t ink : {white, uint32_t(0x1c1c1e), black})
        if (ratio(ink, fill) >= minimum)
            return ink;
    // On any fill the better of black and white reaches about 4.58, so only a higher minimum gets
    // here.
    return ratio(white, fill) >= ratio(black, fill) ? white : black;
}

uint32_t readable(uint32_t text, uint32_t background, uint32_t toward, double minimum)
{
    if (ratio(text, background) >= minimum)
        return text;
    // The least mix that reaches the ratio, in twentieths; all the way when even that is not enough.
    for (int step = 1; step <= 20; ++step) {
        const uint32_t candidate = mix(text, toward, step / 20.0);
        if (ratio(candidate, background) >= minimum)
            return candidate;
    }
    return toward;
}

} // namespace Contrast
