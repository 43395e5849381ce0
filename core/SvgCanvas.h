// A canvas that records the engine's drawing as rectangles and text, for vector output.
#pragma once

#include <string>
#include <vector>

#include "Platform.h"
#include "RasterCanvas.h"
#include "TextCache.h"

namespace zimbrel {

// One recorded drawing step, in device pixels.
struct TSvgItem {
  enum TKind { Rect, Line, Text };
  TKind Kind = Rect;
  TColor Color = clBlack;  // fill of a rectangle, pen of a line, cell background of a text
  TRect Box;               // Rect: the area filled; Text: the reference point in Left/Top
                           // and the unturned cell's width and height in Right/Bottom
  int Ascent = 0;          // Text: the baseline's distance from the cell's top
  TPoint From, To;         // Line: a slanted pen line (the engine draws none, but may)
  int PenWidth = 1;
  std::string Str;  // Text: Latin-1 bytes
  TFont Font;
  int Angle = 0;  // tenths of a degree counter-clockwise
};

// Measures text exactly as the bitmap canvas of the same resolution does, so a recorded
// symbol has the bitmap's geometry; pen lines one pixel wide that touch the previous one in
// the same colour are merged into one rectangle, so a bar becomes one rectangle.
class TSvgCanvas final : public TCanvas {
public:
  explicit TSvgCanvas(int dpi, TTextCache* widthCache = nullptr);

  int DpiX() const override { return FMetrics.DpiX(); }
  int DpiY() const override { return FMetrics.DpiY(); }
  void SetPenColor(TColor color) override { FPenColor = color; }
  void SetPenWidth(int width) override { FPenWidth = width; }
  void SetBrushColor(TColor color) override { FBrushColor = color; }
  void SetFont(const TFont& font) override { FMetrics.SetFont(font); }
  bool SetFontAngle(int tenthsOfDegree) override { return FMetrics.SetFontAngle(tenthsOfDegree); }
  void MoveTo(int x, int y) override { FPos = {x, y}; }
  void LineTo(int x, int y) override;
  void FillRect(const TRect& rect) override;
  void SetTextAlign(unsigned) override {}
  void TextOut(int x, int y, const std::string& text) override;
  int TextWidth(const std::string& text) override { return FMetrics.TextWidth(text); }
  int TextHeight(const std::string& text) override { return FMetrics.TextHeight(text); }

  const std::vector<TSvgItem>& Items() const { return FItems; }
  void Clear() { FItems.clear(); }

private:
  void AddRect(const TRect& rect, TColor color);

  TRasterCanvas FMetrics;  // font state and measuring only; it never draws
  TColor FPenColor = clBlack;
  int FPenWidth = 1;
  TColor FBrushColor = clWhite;
  TPoint FPos;
  std::vector<TSvgItem> FItems;
};

// The engine's bitmap for vector output: a size and a recording canvas.
class TSvgBitmap final : public TBitmap {
public:
  explicit TSvgBitmap(int dpi, TTextCache* widthCache = nullptr) : FCanvas(dpi, widthCache) {}
  TCanvas& Canvas() override { return FCanvas; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // As with a picture, a new size starts from an empty drawing.
  void SetSize(int width, int height) override;
  const TSvgCanvas& Recording() const { return FCanvas; }

private:
  TSvgCanvas FCanvas;
  int FWidth = 0;
  int FHeight = 0;
};

// Draws a recording onto another canvas, step by step.
void Replay(const std::vector<TSvgItem>& items, TCanvas& target);
class TRasterBitmap;
// The recording drawn onto a raster bitmap of the same resolution, by the same canvas as
// every bitmap.
void RenderToBitmap(const TSvgBitmap& bitmap, TRasterBitmap& target);
// The recording as an SVG document whose user unit is one device pixel; its physical size
// follows the resolution.
std::string WriteSvg(const TSvgBitmap& bitmap);

}  // namespace zimbrel
