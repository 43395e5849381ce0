// The engine's services without a window system: bitmaps at a chosen resolution, raster or
// recorded for vector output, and no printer.
#pragma once

#include <memory>

#include "Platform.h"
#include "TextCache.h"

namespace zimbrel {

class TRasterPlatform final : public TPlatform {
public:
  static constexpr int DefaultDpi = 96;

  void SetDpi(int dpi) { FDpi = dpi; }
  int Dpi() const { return FDpi; }
  // Bitmaps that record the drawing for SVG instead of rasterising it.
  void SetVector(bool vector) { FVector = vector; }
  // Fonts from a cache shared with other platforms (not owned); by default the platform's own.
  void SetTextCache(TTextCache* cache) { FCache = cache != nullptr ? cache : &FOwnCache; }
  TTextCache& TextCache() { return *FCache; }

  int ScreenDpiX() const override { return FDpi; }
  int ScreenDpiY() const override { return FDpi; }
  std::unique_ptr<TBitmap> NewBitmap() override;
  TPrinter* CurrentPrinter() override { return nullptr; }

private:
  TTextCache FOwnCache;  // every rendering draws the same font
  TTextCache* FCache = &FOwnCache;
  int FDpi = DefaultDpi;
  bool FVector = false;
};

}  // namespace zimbrel
