#pragma once

#include <memory>
#include <string>

#include "Types.h"

namespace zimbrel {

// Text alignment flags of TCanvas::SetTextAlign; only the top-left reference is used.
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_TOP = 0;

// A 2-D drawing surface in integer device pixels. Strings are Latin-1 bytes.
class TCanvas {
public:
  virtual ~TCanvas() = default;

  // Device resolution in dots per inch.
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;

  virtual void SetPenColor(TColor color) = 0;
  virtual void SetPenWidth(int width) = 0;
  virtual void SetBrushColor(TColor color) = 0;

  // Copies the font in, unturned; its size in points is scaled to this canvas' resolution.
  virtual void SetFont(const TFont& font) = 0;
  // Turns the current font by tenths of a degree counter-clockwise (900, 1800, 2700; 0 is
  // unturned). Returns false when the font cannot be turned; the font then stays as it was.
  virtual bool SetFontAngle(int tenthsOfDegree) = 0;

  // Pen lines: LineTo draws from the current position up to, but not including, its end
  // point, then makes the end point the current position.
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // `count` pen lines, the i-th from (x0, y0) + i * (dx, dy) to (x1, y1) + i * (dx, dy), in
  // that order, as that many MoveTo/LineTo pairs would draw them: the columns (or rows) of one
  // bar in one call, so that a canvas can lay the bar down whole. Callers keep every point
  // within int.
  virtual void PenLines(int x0, int y0, int x1, int y1, int dx, int dy, int count) {
    for (int i = 0; i < count; ++i) {
      MoveTo(x0 + i * dx, y0 + i * dy);
      LineTo(x1 + i * dx, y1 + i * dy);
    }
  }

  // Fills [Left, Right) x [Top, Bottom) with the brush colour.
  virtual void FillRect(const TRect& rect) = 0;

  virtual void SetTextAlign(unsigned flags) = 0;
  // Paints the text's cell with the brush colour, then the glyphs in the font colour, with
  // the cell's top-left corner at (x, y), turned about that point with the font.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Extent of the text in the current font, unturned.
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
};

// A canvas with a size, at screen resolution.
class TBitmap {
public:
  virtual ~TBitmap() = default;
  virtual TCanvas& Canvas() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetSize(int width, int height) = 0;
};

class TPrinter {
public:
  virtual ~TPrinter() = default;
  virtual void BeginDoc() = 0;
  virtual void EndDoc() = 0;
  virtual TCanvas& Canvas() = 0;
};

// The services the engine needs around its drawing surfaces.
class TPlatform {
public:
  virtual ~TPlatform() = default;
  virtual int ScreenDpiX() const = 0;
  virtual int ScreenDpiY() const = 0;
  // A new empty bitmap (0 x 0) at screen resolution.
  virtual std::unique_ptr<TBitmap> NewBitmap() = 0;
  // The current printer, or nullptr when there is none. Not owned by the caller.
  virtual TPrinter* CurrentPrinter() = 0;
};

}  // namespace zimbrel
