#include "TextCache.h"

#include <algorithm>
#include <cmath>

namespace zimbrel {

namespace {

// Far beyond any label's text; keeps a mistyped size from asking for huge glyphs.
constexpr double MaxFontPixels = 10000;

}  // namespace

#ifdef ZIMBREL_CORE_NEEDS_QT
void EnsureFontSystem();  // FontSystemQt.cpp
#endif

std::shared_ptr<TFontTable> NewFontTable(const TFont& font, int dpiY) {
#ifdef ZIMBREL_CORE_NEEDS_QT
  EnsureFontSystem();
#endif
  return std::make_shared<TFontTable>(ToQFont(font, dpiY), dpiY);  // until the FreeType table lands
}

std::shared_ptr<TFontTable> TTextCache::Table(const TFont& font, int dpiY) {
  std::string key = font.Name;
  key += '\0';
  key += std::to_string(font.Size) + '/' + std::to_string(font.Style) + '/' + std::to_string(dpiY);
  const std::lock_guard lock(FLock);
  auto it = FTables.find(key);
  if (it == FTables.end()) {
    if (FTables.size() >= MaxFonts) FTables.clear();
    it = FTables.emplace(std::move(key), NewFontTable(font, dpiY)).first;
  }
  return it->second;
}

int FontPixelSize(const TFont& font, int dpiY) {
  // A size of 0 or less has no meaning in points; such a font gets the default size.
  const double points = font.Size > 0 ? font.Size : TFont{}.Size;
  const double pixels = std::round(points * std::max(dpiY, 1) / 72.0);
  return static_cast<int>(std::clamp(pixels, 1.0, MaxFontPixels));
}

}  // namespace zimbrel
