#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FontTable.h"
#include "Platform.h"
#include "Rgb.h"
#include "TextCache.h"

namespace zimbrel {

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// A picture of one palette index a pixel: a symbol holds two or three colours, so a byte a
// pixel is all it needs, a quarter of a 32-bit picture to allocate, fill and encode.
struct TRasterPicture {
  int Width = 0;
  int Height = 0;
  int DpiX = 96;
  int DpiY = 96;
  std::unique_ptr<std::uint8_t[]> Pixels;  // rows top-down, Width bytes each
  std::vector<TRgb> Palette;              // the colours drawn, in the order first drawn

  std::uint8_t* Row(int y) { return Pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width); }
  const std::uint8_t* Row(int y) const {
    return Pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(Width);
  }
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The engine's canvas over a raster picture, drawing as the Qt canvas draws on an image, pixel
// for pixel: pen lines exclude their end point, fills and text cells are opaque, text comes
// from the font's table. A bar is a run of one-pixel pen lines; the lines are gathered and
// laid down once per row, each row copied down where the rows below looked the same.
class TRasterCanvas final : public TCanvas {
public:
  TRasterCanvas(int dpiX, int dpiY, TTextCache* cache = nullptr);
  ~TRasterCanvas() override;
  TRasterCanvas(const TRasterCanvas&) = delete;
  TRasterCanvas& operator=(const TRasterCanvas&) = delete;

  // The picture drawn on (not owned; nullptr: nothing is drawn). A new picture is white
  // until drawn on; the first fill that covers it all is then its only fill.
  void SetPicture(TRasterPicture* picture);
  // Lays down whatever is still gathered; the picture is then complete.
  void Flush();

  int DpiX() const override { return FDpiX; }
  int DpiY() const override { return FDpiY; }
  void SetPenColor(TColor color) override;
  void SetPenWidth(int width) override { FPenWidth = width; }
  void SetBrushColor(TColor color) override;
  void SetFont(const TFont& font) override;
  bool SetFontAngle(int tenthsOfDegree) override;
  void MoveTo(int x, int y) override { FPos = {x, y}; }
  void LineTo(int x, int y) override;
  void PenLines(int x0, int y0, int x1, int y1, int dx, int dy, int count) override;
  void FillRect(const TRect& rect) override;
  void SetTextAlign(unsigned flags) override { FTextAlign = flags; }
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;

  TColor PenColor() const { return FPenColor; }
  int PenWidth() const { return FPenWidth; }
  TColor BrushColor() const { return FBrushColor; }
  const TFont& Font() const { return FFont; }
  int FontAngle() const { return FAngle; }
  // The baseline's distance from the top of a text cell in the current font.
  int FontAscent() { return Table().Ascent(); }
  TPoint PenPos() const { return FPos; }
  unsigned TextAlign() const { return FTextAlign; }

private:
  // Columns X up to X + Width, rows Top up to Bottom: a bar, or one column of one.
  struct TSpan {
    int X, Width, Top, Bottom;
    std::uint8_t Index;
  };
  TFontTable& Table();
  // The palette index of a colour, added when new.
  std::uint8_t Index(TRgb colour);
  // Makes the picture white where no fill has covered it yet.
  void Clear();
  void Fill(long long left, long long top, long long right, long long bottom, std::uint8_t index);
  void FlushSpans();
  // Notes an area drawn since the last fill of the whole picture.
  void Touched(long long left, long long top, long long right, long long bottom);
  // Whether the area is still as the last whole fill left it, every row the same.
  bool Untouched(int left, int top, int right, int bottom) const;
  // A line at an angle, aliased, its end point left out; a wide pen covers the pixels whose
  // centres lie within half its width of the line. Symbols never draw one.
  void SlantedLine(long long x0, long long y0, long long x1, long long y1);

  TRasterPicture* FPicture = nullptr;
  bool FClearPending = false;
  int FDpiX;
  int FDpiY;
  TColor FPenColor = clBlack;
  TRgb FPenRgb = 0xFF000000;
  int FPenWidth = 1;
  TColor FBrushColor = clWhite;
  TRgb FBrushRgb = 0xFFFFFFFF;
  TFont FFont;
  TRgb FInkRgb = 0xFF000000;
  std::shared_ptr<TFontTable> FTable;  // follows the font lazily
  TTextCache* FCache;
  int FAngle = 0;
  TPoint FPos;
  unsigned FTextAlign = TA_LEFT | TA_TOP;
  std::vector<TSpan> FSpans;
  int FPenIndex = -1;  // the pen's palette index in this picture, once known
  // Areas drawn on since the picture was last filled whole; rows outside them are alike.
  std::vector<TRect> FTouched;
  int FWholeIndex = -1;  // the colour of the last fill of the whole picture
  std::vector<int> FBands;
  std::vector<const TSpan*> FActive;
  std::vector<std::uint8_t> FScratch;
};

}  // namespace zimbrel
