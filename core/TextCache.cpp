/*
 * Shares one font table per font name, size, style and vertical resolution, made on first request
 * under a lock.
 */
#include "TextCache.h"

namespace zimbrel {

std::shared_ptr<TFontTable> NewFontTable(const TFont& font, int dpiY) {
  return std::make_shared<TFontTable>(font, dpiY);
}

std::shared_ptr<TFontTable> TTextCache::Table(const TFont& font, int dpiY) {
  std::string key = font.Name;
  key += '\0';
  key += std::to_string(font.Size) + '/' + std::to_string(font.Style) + '/' + std::to_string(dpiY);
  const std::lock_guard lock(FLock);
  auto it = FTables.find(key);
  if (it == FTables.end()) {
    // Past MaxFonts the whole map is emptied; tables already handed out live on through their
    // shared pointers.
    if (FTables.size() >= MaxFonts) FTables.clear();
    it = FTables.emplace(std::move(key), NewFontTable(font, dpiY)).first;
  }
  return it->second;
}


}  // namespace zimbrel
