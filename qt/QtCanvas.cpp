#include "QtCanvas.h"

#include "Rgb.h"

#include <QImage>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPalette>
#include <QTransform>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdlib>

namespace zimbrel {

namespace {

// System colour indices as the engine's colour values carry them.
constexpr unsigned SysWindow = 5;
constexpr unsigned SysWindowText = 8;
constexpr unsigned SysHighlight = 13;
constexpr unsigned SysHighlightText = 14;
constexpr unsigned SysButtonFace = 15;
constexpr unsigned SysButtonText = 18;

QColor SystemColor(unsigned index) {
  const bool haveApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  const QPalette palette = haveApp ? QGuiApplication::palette() : QPalette();
  switch (index) {
    case SysWindow: return haveApp ? palette.color(QPalette::Base) : QColor(Qt::white);
    case SysHighlight: return palette.color(QPalette::Highlight);
    case SysHighlightText: return palette.color(QPalette::HighlightedText);
    case SysButtonFace: return palette.color(QPalette::Button);
    case SysButtonText: return haveApp ? palette.color(QPalette::ButtonText) : QColor(Qt::black);
    case SysWindowText:
    default: return haveApp ? palette.color(QPalette::WindowText) : QColor(Qt::black);
  }
}

}  // namespace

QColor ToQColor(TColor color) {
  if ((color >> 24) == 0x80) return SystemColor(color & 0xFFFFFF);
  return QColor::fromRgb(ColorRgb(color));
}

QFont ToQFont(const TFont& font, int dpiY) {
  QFont result(QString::fromLatin1(font.Name.data(), static_cast<qsizetype>(font.Name.size())));
  result.setPixelSize(FontPixelSize(font, dpiY));
  result.setBold((font.Style & fsBold) != 0);
  result.setItalic((font.Style & fsItalic) != 0);
  result.setUnderline((font.Style & fsUnderline) != 0);
  result.setStrikeOut((font.Style & fsStrikeOut) != 0);
  // Glyphs in the font colour only, never blended into the background: the symbol's pixels
  // then hold exactly the colours the user chose.
  result.setStyleStrategy(QFont::NoAntialias);
  // Glyph outlines are fitted to the pixel grid; with whole-pixel advances to match, the
  // gaps between letters stay even. Fractional advances under fitted glyphs leave one gap a
  // pixel wider than the next, which at label sizes reads as a space inside a word.
  result.setHintingPreference(QFont::PreferFullHinting);
  return result;
}

const QRawFont& TQtCanvas::Raw() {
  EnsureFont();
  if (!FRaw.isValid()) FRaw = QRawFont::fromFont(ToQFont(FFont, FDpiY));
  return FRaw;
}

TRgb QtSystemColor(unsigned index) { return SystemColor(index).rgb() | 0xFF000000u; }

TQtCanvas::TQtCanvas(int dpiX, int dpiY, TTextCache* widthCache)
    : FDpiX(dpiX), FDpiY(dpiY), FWidthCache(widthCache) {
  FontChanged();
}


void TQtCanvas::EnsureFont() {
  if (!FFontDirty) return;
  FFontDirty = false;
  FTable = FWidthCache != nullptr ? FWidthCache->Table(FFont, FDpiY)
                                  : NewFontTable(FFont, FDpiY);
  FRaw = QRawFont();
  FFontHeight = FTable->Height();
  FFontAscent = FTable->Ascent();
}

bool TQtCanvas::TextOutToRaster(int x, int y, const std::string& text, int width, int height) {
  EnsureFont();
  if (FRaster == nullptr || FPainterOnly || FTable->Underline() || FTable->StrikeOut() || !FTable->Valid()) return false;
  // The cell, turned about the reference pixel: unturned (u, v) lands on these pixels.
  const auto place = [this, x, y](long long u, long long v) { return TurnedCellPoint(FAngle, x, y, u, v); };
  const auto [ax, ay] = place(0, 0);
  const auto [bx, by] = place(width - 1, height - 1);
  if (FBrushColor != clNone)
    FillClipped(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1, ToQColor(FBrushColor));

  const QRgb ink = ToQColor(FFont.Color).rgb();
  uchar* bits = RasterBits();
  const long long rasterWidth = FRaster->width();
  const long long rasterHeight = FRaster->height();
  // Steps on the picture for one pixel along the text (u) and one down its cell (v).
  const auto [ux, uy] = place(1, 0);
  const auto [vx, vy] = place(0, 1);
  const long long du[2] = {ux - x, uy - y};
  const long long dv[2] = {vx - x, vy - y};
  TFontTable& table = *FTable;
  table.Layout(text, [&](unsigned char c, long penX) {
    const TFontTable::TGlyph& mask = table.Glyph(c);
    const long long originX = penX + mask.Left;
    const long long originY = static_cast<long long>(FFontAscent) + mask.Top;
    const int mx0 = static_cast<int>(std::max(0LL, -originX));
    const int mx1 = static_cast<int>(std::min<long long>(mask.Width, width - originX));
    const int my0 = static_cast<int>(std::max(0LL, -originY));
    const int my1 = static_cast<int>(std::min<long long>(mask.Height, height - originY));
    for (int my = my0; my < my1; ++my) {  // glyphs stay inside their cell
      const long long v = originY + my;
      const std::uint8_t* row = mask.Pixels.data() + static_cast<std::size_t>(my) * static_cast<std::size_t>(mask.Width);
      for (int mx = mx0; mx < mx1; ++mx) {
        if (row[mx] == 0) continue;
        const long long u = originX + mx;
        const long long px = x + u * du[0] + v * dv[0];
        const long long py = y + u * du[1] + v * dv[1];
        if (px < 0 || py < 0 || px >= rasterWidth || py >= rasterHeight) continue;
        reinterpret_cast<QRgb*>(bits + py * FRasterStride)[px] = ink;
      }
    }
  });
  return true;
}

TQtCanvas::~TQtCanvas() { End(); }

void TQtCanvas::SetDevice(QPaintDevice* device, bool beginOnDemand) {
  End();
  FDevice = device;
  FBeginOnDemand = beginOnDemand;
  FRaster = nullptr;
  FRasterBits = nullptr;
  if (device != nullptr && device->devType() == QInternal::Image) {
    auto* image = static_cast<QImage*>(device);
    if (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32) FRaster = image;
  }
}

void TQtCanvas::SetResolution(int dpiX, int dpiY) {
  if (dpiX == FDpiX && dpiY == FDpiY) return;
  FDpiX = dpiX;
  FDpiY = dpiY;
  FontChanged();
}

bool TQtCanvas::Begin() {
  if (FPainter.isActive()) return true;
  if (FDevice == nullptr || !FPainter.begin(FDevice)) return false;
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setRenderHint(QPainter::TextAntialiasing, false);
  FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  return true;
}

bool TQtCanvas::End() {
  // Whoever takes the picture next may share it; the next fill asks for its pixels again.
  FRasterBits = nullptr;
  if (!FPainter.isActive()) return true;
  return FPainter.end();
}

QPainter* TQtCanvas::Painter() {
  if (FPainter.isActive()) return &FPainter;
  if (FBeginOnDemand && Begin()) return &FPainter;
  return nullptr;
}

void TQtCanvas::SetFont(const TFont& font) {
  FAngle = 0;
  if (font == FFont) return;
  FFont = font;
  FontChanged();
}

bool TQtCanvas::SetFontAngle(int tenthsOfDegree) {
  if (tenthsOfDegree != 0 && tenthsOfDegree != 900 && tenthsOfDegree != 1800 && tenthsOfDegree != 2700)
    return false;
  FAngle = tenthsOfDegree;
  return true;
}

uchar* TQtCanvas::RasterBits() {
  if (FRasterBits == nullptr) {
    FRasterBits = FRaster->bits();
    FRasterStride = FRaster->bytesPerLine();
  }
  return FRasterBits;
}

void TQtCanvas::FillClipped(long long left, long long top, long long right, long long bottom,
                            const QColor& color) {
  if (FDevice == nullptr) return;
  left = std::max(left, 0LL);
  top = std::max(top, 0LL);
  right = std::min(right, static_cast<long long>(FDevice->width()));
  bottom = std::min(bottom, static_cast<long long>(FDevice->height()));
  if (left >= right || top >= bottom) return;
  if (FRaster != nullptr && !FPainterOnly) {
    // Bars are thousands of one-pixel lines: write them straight into the picture. The
    // raster painter draws synchronously into the same memory, so the order is kept.
    const QRgb pixel = color.rgb();
    uchar* row = RasterBits() + top * FRasterStride;
    for (long long y = top; y < bottom; ++y, row += FRasterStride) {
      auto* line = reinterpret_cast<QRgb*>(row);
      std::fill(line + left, line + right, pixel);
    }
    return;
  }
  QPainter* painter = Painter();
  if (painter == nullptr) return;
  painter->fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                          static_cast<int>(bottom - top)),
                    color);
}

void TQtCanvas::LineTo(int x, int y) {
  const QPoint from = FPos;
  FPos = QPoint(x, y);
  if (from == FPos) return;
  if (FRaster != nullptr && !FPainterOnly && FPenWidth <= 1 && from.x() == x) {
    // The bars: one pixel per row, written straight into the picture.
    if (x < 0 || x >= FRaster->width()) return;
    const long long top = std::max<long long>(y > from.y() ? from.y() : y + 1LL, 0);
    const long long bottom = std::min<long long>(y > from.y() ? y : from.y() + 1LL, FRaster->height());
    uchar* row = RasterBits() + top * FRasterStride;
    for (long long r = top; r < bottom; ++r, row += FRasterStride) reinterpret_cast<QRgb*>(row)[x] = FPenPixel;
    return;
  }
  const QColor color = QColor::fromRgb(FPenPixel);
  const long long width = std::max(FPenWidth, 1);
  const long long before = (width - 1) / 2;  // a wide pen straddles the line
  const long long x0 = from.x(), y0 = from.y(), x1 = x, y1 = y;
  if (x0 == x1) {
    // Rows y0 up to y1, the end row left out, in either direction.
    const long long top = y1 > y0 ? y0 : y1 + 1;
    const long long bottom = y1 > y0 ? y1 : y0 + 1;
    FillClipped(x0 - before, top, x0 - before + width, bottom, color);
  } else if (y0 == y1) {
    const long long left = x1 > x0 ? x0 : x1 + 1;
    const long long right = x1 > x0 ? x1 : x0 + 1;
    FillClipped(left, y0 - before, right, y0 - before + width, color);
  } else {
    QPainter* painter = Painter();
    if (painter == nullptr) return;
    // A flat cap makes Qt's aliased line leave its last pixel out, as for the straight lines.
    QPen pen(color, FPenWidth <= 1 ? 0 : FPenWidth, Qt::SolidLine, Qt::FlatCap);
    painter->setPen(pen);
    painter->drawLine(from, FPos);
    painter->setPen(Qt::NoPen);
  }
}

void TQtCanvas::DrawImage(const TRect& box, const QImage& image) {
  QPainter* painter = Painter();
  if (painter == nullptr || image.isNull()) return;
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter->drawImage(QRect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top), image);
  painter->restore();
}

void TQtCanvas::FillRect(const TRect& rect) {
  if (FBrushColor == clNone) return;
  FillClipped(rect.Left, rect.Top, rect.Right, rect.Bottom, ToQColor(FBrushColor));
}


static QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void TQtCanvas::Layout(const QString& text, QList<quint32>* glyphs, QList<QPointF>* positions) {
  const QRawFont& raw = Raw();
  if (!raw.isValid()) return;
  *glyphs = raw.glyphIndexesForString(text);
  const QList<QPointF> advances = raw.advancesForGlyphIndexes(*glyphs, QRawFont::KernedAdvances);
  qreal x = 0;
  positions->reserve(advances.size());
  for (const QPointF& advance : advances) {
    positions->append(QPointF(x, 0));
    x += advance.x();
  }
}

int TQtCanvas::TextWidth(const std::string& text) {
  EnsureFont();
  return FTable->Width(text);
}

int TQtCanvas::TextHeight(const std::string&) {
  EnsureFont();
  return FFontHeight;
}

void TQtCanvas::TextOut(int x, int y, const std::string& text) {
  const QRect cell(0, 0, TextWidth(text), TextHeight(text));
  if (cell.isEmpty()) return;
  if (TextOutToRaster(x, y, text, cell.width(), cell.height())) return;
  const QString str = Latin1(text);
  QPainter* painter = Painter();
  if (painter == nullptr) return;
  painter->save();
  // The cell's top-left pixel is the reference pixel, so the turn is about that pixel's
  // centre: a cell turned by 90 degrees then has the reference pixel as its bottom-left one.
  QTransform turn;
  turn.translate(x + 0.5, y + 0.5);
  turn.rotate(-FAngle / 10.0);
  turn.translate(-0.5, -0.5);
  painter->setTransform(turn, true);
  if (FBrushColor != clNone) painter->fillRect(cell, ToQColor(FBrushColor));
  // The cell is the text's whole extent: overhanging glyph parts stay inside it.
  painter->setClipRect(cell, Qt::IntersectClip);
  EnsureFont();
  const QFont font = ToQFont(FFont, FDpiY);
  painter->setFont(font);
  painter->setPen(ToQColor(FFont.Color));
  QList<quint32> glyphs;
  QList<QPointF> positions;
  Layout(str, &glyphs, &positions);
  if (!glyphs.isEmpty()) {
    QGlyphRun run;
    run.setRawFont(Raw());
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(font.underline());
    run.setStrikeOut(font.strikeOut());
    painter->drawGlyphRun(QPointF(0, FFontAscent), run);
  }
  painter->restore();
}

}  // namespace zimbrel
