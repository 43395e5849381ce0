// Fonts shared between canvases: a font's table is made once per resolution.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "FontTable.h"
#include "Types.h"

namespace zimbrel {

// Tables of fonts by description and vertical resolution. Canvases that draw the same font
// (every rendering of a batch, the window's preview) share one table through a cache.
class TTextCache {
public:
  // The table of a font at a vertical resolution, made once.
  std::shared_ptr<TFontTable> Table(const TFont& font, int dpiY);

private:
  static constexpr std::size_t MaxFonts = 64;
  std::mutex FLock;
  std::unordered_map<std::string, std::shared_ptr<TFontTable>> FTables;
};

// A font's table made for one canvas alone, when no cache is shared.
std::shared_ptr<TFontTable> NewFontTable(const TFont& font, int dpiY);

}  // namespace zimbrel
