#pragma once

#include <cstdint>

// Legibility of text and symbols drawn on the theme colours, by the contrast ratio of relative luminances
// (1:1 to 21:1). The theme colours stay as they are; what changes is the ink chosen to draw on them.
namespace Contrast {
constexpr double normalText = 4.5; // body text and labels
constexpr double largeText = 3.0;  // large or bold headings, icons and other symbols

constexpr uint32_t white = 0xffffff;
constexpr uint32_t black = 0x000000;

// Relative luminance of an sRGB colour 0xRRGGBB, 0 (black) to 1 (white).
double luminance(uint32_t rgb);
double ratio(uint32_t a, uint32_t b);
// `top` at `opacity` laid over the opaque `bottom`, as it appears on screen.
uint32_t over(uint32_t top, double opacity, uint32_t bottom);
// The ink for text on a filled `fill`: white while it reads well there, else a near-black, else black.
uint32_t inkOn(uint32_t fill, double minimum = normalText);
// `text` moved towards `toward` (the theme's primary ink) just far enough to reach `minimum` on `background`;
// unchanged when it reads well already. Keeps the hue of a coloured text as far as it can.
uint32_t readable(uint32_t text, uint32_t background, uint32_t toward, double minimum = normalText);
} // namespace Contrast
