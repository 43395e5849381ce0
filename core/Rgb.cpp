/*
 * Turns engine colours into opaque pixels. A colour whose top byte is 0x80 names a system colour,
 * resolved by the installed source or by a fixed light-desktop palette. Any other colour is split
 * into its channels.
 */
#include "Rgb.h"

#include <atomic>

namespace zimbrel {

namespace {

// System colour indices as the engine's colour values carry them.
constexpr unsigned SysWindow = 5;
constexpr unsigned SysHighlight = 13;
constexpr unsigned SysHighlightText = 14;
constexpr unsigned SysButtonFace = 15;

TRgb LightDesktopColor(unsigned index) {
  switch (index) {
    case SysWindow: return MakeRgb(0xFF, 0xFF, 0xFF);
    case SysHighlight: return MakeRgb(0x30, 0x8C, 0xC6);
    case SysHighlightText: return MakeRgb(0xFF, 0xFF, 0xFF);
    case SysButtonFace: return MakeRgb(0xEF, 0xEF, 0xEF);
    default: return MakeRgb(0, 0, 0);  // the window's and the buttons' text
  }
}

// Null selects the built-in palette.
std::atomic<TSystemColorSource> Source{nullptr};

}  // namespace

void SetSystemColorSource(TSystemColorSource source) { Source = source; }

TRgb ColorRgb(TColor color) {
  // The low 24 bits are the index: 0x8000000D gives 13, the highlight.
  if ((color >> 24) == 0x80) {
    // Read once, so the null test and the call use the same pointer even if another thread
    // installs a source between them.
    const TSystemColorSource source = Source;
    return (source != nullptr ? source : LightDesktopColor)(color & 0xFFFFFF);
  }
  return MakeRgb(ColorRed(color), ColorGreen(color), ColorBlue(color));
}

}  // namespace zimbrel
