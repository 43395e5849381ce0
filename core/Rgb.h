// Colours as pixels: 0xAARRGGBB, opaque, the way the picture files store them.
#pragma once

#include <cstdint>

#include "Types.h"

namespace zimbrel {

using TRgb = std::uint32_t;

inline constexpr TRgb MakeRgb(unsigned r, unsigned g, unsigned b) {
  return 0xFF000000u | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
inline constexpr unsigned RgbRed(TRgb rgb) { return (rgb >> 16) & 0xFFu; }
inline constexpr unsigned RgbGreen(TRgb rgb) { return (rgb >> 8) & 0xFFu; }
inline constexpr unsigned RgbBlue(TRgb rgb) { return rgb & 0xFFu; }

// Where a system colour (the window's text, its base, ...) comes from. Without a source the
// colours of a plain light desktop are used, as a program without a window sees them.
using TSystemColorSource = TRgb (*)(unsigned index);
void SetSystemColorSource(TSystemColorSource source);

// The pixel of an engine colour, system colours resolved.
TRgb ColorRgb(TColor color);

}  // namespace zimbrel
