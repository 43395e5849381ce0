#pragma once

#include <QColor>
#include <QFont>
#include <QRawFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <string>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "FontTable.h"
#include "TextCache.h"
#include "TextCell.h"
#include "Platform.h"
#include "Types.h"

class QPaintDevice;

namespace zimbrel {

// The colour a TColor names. System colours (top byte 0x80) come from the application's
// palette when there is one; without an application they fall back to black text on white.
QColor ToQColor(TColor color);

// The QFont for a font description at a vertical resolution, for drawing with QPainter (the
// printer and PDF path): the size in points becomes the same pixel size the font tables use,
// so measurement and drawing agree on every device, screen or not.
QFont ToQFont(const TFont& font, int dpiY);

// The application's palette as the source of system colours (see SetSystemColorSource).
std::uint32_t QtSystemColor(unsigned index);

// The engine's canvas over a QPainter. Drawing is aliased and in integer device pixels.
// The canvas keeps its state (pen, brush, font, angle, position) whether or not a device is
// attached, so the owner may swap or restart the device between drawings.
class TQtCanvas final : public TCanvas {
public:
  TQtCanvas(int dpiX, int dpiY, TTextCache* widthCache = nullptr);
  ~TQtCanvas() override;
  TQtCanvas(const TQtCanvas&) = delete;
  TQtCanvas& operator=(const TQtCanvas&) = delete;

  // The device drawn on (not owned). With beginOnDemand the canvas starts its painter at the
  // first drawing call; otherwise only Begin starts it. Text measures the same on any device:
  // fonts are sized in pixels for the canvas' resolution.
  void SetDevice(QPaintDevice* device, bool beginOnDemand);
  void SetResolution(int dpiX, int dpiY);
  // Starts painting on the device; false when the device refuses.
  bool Begin();
  // Ends painting; false when the device reports a failure while finishing.
  bool End();
  bool IsPainting() const { return FPainter.isActive(); }
  // With painter only, every line, fill and text goes through QPainter and none is written
  // straight into the picture: the plain Qt rendering the faster paths are held to.
  void SetPainterOnly(bool on) { FPainterOnly = on; }

  int DpiX() const override { return FDpiX; }
  int DpiY() const override { return FDpiY; }
  void SetPenColor(TColor color) override {
    FPenColor = color;
    FPenPixel = ToQColor(color).rgb();
  }
  void SetPenWidth(int width) override { FPenWidth = width; }
  void SetBrushColor(TColor color) override { FBrushColor = color; }
  void SetFont(const TFont& font) override;
  bool SetFontAngle(int tenthsOfDegree) override;
  void MoveTo(int x, int y) override { FPos = QPoint(x, y); }
  void LineTo(int x, int y) override;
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
  // The current font's ascent in pixels.
  int FontAscent() {
    EnsureFont();
    return FFontAscent;
  }
  QPoint PenPos() const { return FPos; }
  unsigned TextAlign() const { return FTextAlign; }
  // Draws a picture scaled into a box of device pixels (a label's logo).
  void DrawImage(const TRect& box, const QImage& image);

private:
  QPainter* Painter();
  // Fills a rectangle given in 64-bit coordinates, cut to the device so that far-off
  // coordinates cost nothing.
  void FillClipped(long long left, long long top, long long right, long long bottom, const QColor& color);
  // Pixels of the picture, taken at the first write of a drawing.
  uchar* RasterBits();
  // Glyphs and pen positions of a text on one line from x = 0, as Qt lays them out: from the
  // font's own glyph advances (with kerning); Latin-1 needs no shaping.
  void Layout(const QString& text, QList<quint32>* glyphs, QList<QPointF>* positions);
  // Text written straight into the picture from the font table's glyph pixels; false when
  // this text needs the painter (no picture, or underlined or struck-out text).
  bool TextOutToRaster(int x, int y, const std::string& text, int width, int height);
  // The QFont, its cache key and its metrics follow the font description lazily: most
  // canvases measure one font once.
  void FontChanged() { FFontDirty = true; }
  void EnsureFont();
  const QRawFont& Raw();

  QPaintDevice* FDevice = nullptr;
  bool FBeginOnDemand = false;
  QPainter FPainter;
  int FDpiX;
  int FDpiY;
  TColor FPenColor = clBlack;
  int FPenWidth = 1;
  TColor FBrushColor = clWhite;
  TFont FFont;
  std::shared_ptr<TFontTable> FTable;
  QRawFont FRaw;  // the painter's font, made when the painter first draws text
  int FFontHeight = 0;
  int FFontAscent = 0;
  QRgb FPenPixel = 0xFF000000;  // the pen colour as a pixel, for lines written into the picture
  TTextCache* FWidthCache = nullptr;  // not owned; none: the canvas keeps its own table
  // The device as a 32-bit image, for pen lines and fills written straight into its pixels.
  QImage* FRaster = nullptr;
  uchar* FRasterBits = nullptr;  // taken at the first fill of a drawing, dropped by End
  qsizetype FRasterStride = 0;
  bool FFontDirty = true;
  bool FPainterOnly = false;
  int FAngle = 0;
  QPoint FPos;
  unsigned FTextAlign = TA_LEFT | TA_TOP;
};

}  // namespace zimbrel
