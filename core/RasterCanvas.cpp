#include "RasterCanvas.h"


#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "TextCell.h"

namespace zimbrel {

TRasterCanvas::TRasterCanvas(int dpiX, int dpiY, TTextCache* cache) : FDpiX(dpiX), FDpiY(dpiY), FCache(cache) {}

TRasterCanvas::~TRasterCanvas() = default;

void TRasterCanvas::SetPicture(TRasterPicture* picture) {
  FSpans.clear();
  FSpans.reserve(256);
  FTouched.clear();
  FWholeIndex = -1;
  FPenIndex = -1;
  FPicture = picture != nullptr && !picture->Empty() ? picture : nullptr;
  FClearPending = FPicture != nullptr;
}

void TRasterCanvas::Touched(long long left, long long top, long long right, long long bottom) {
  auto clamp = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
  // Lines drawn one after another (the bars of a turned symbol) grow one area.
  if (!FTouched.empty()) {
    TRect& last = FTouched.back();
    const bool sameColumns = last.Left == clamp(left) && last.Right == clamp(right);
    const bool sameRows = last.Top == clamp(top) && last.Bottom == clamp(bottom);
    if ((sameColumns && top <= last.Bottom && bottom >= last.Top) ||
        (sameRows && left <= last.Right && right >= last.Left)) {
      last = {std::min(last.Left, clamp(left)), std::min(last.Top, clamp(top)), std::max(last.Right, clamp(right)),
              std::max(last.Bottom, clamp(bottom))};
      return;
    }
  }
  // A long list costs more to search than the comparison of rows it saves.
  if (FTouched.size() >= 64) FTouched.erase(FTouched.begin() + 1, FTouched.end()), FTouched[0] = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  FTouched.push_back({clamp(left), clamp(top), clamp(right), clamp(bottom)});
}

bool TRasterCanvas::Untouched(int left, int top, int right, int bottom) const {
  for (const TRect& r : FTouched)
    if (r.Left < right && left < r.Right && r.Top < bottom && top < r.Bottom) return false;
  return true;
}

void TRasterCanvas::Flush() {
  FlushSpans();
  Clear();
}

void TRasterCanvas::SetPenColor(TColor color) {
  FPenColor = color;
  FPenRgb = ColorRgb(color);
  FPenIndex = -1;
}

void TRasterCanvas::SetBrushColor(TColor color) {
  FBrushColor = color;
  FBrushRgb = ColorRgb(color);
}

void TRasterCanvas::SetFont(const TFont& font) {
  FAngle = 0;
  FInkRgb = ColorRgb(font.Color);
  if (font == FFont && FTable) return;
  FFont = font;
  FTable.reset();
}

bool TRasterCanvas::SetFontAngle(int tenthsOfDegree) {
  if (tenthsOfDegree != 0 && tenthsOfDegree != 900 && tenthsOfDegree != 1800 && tenthsOfDegree != 2700)
    return false;
  FAngle = tenthsOfDegree;
  return true;
}

TFontTable& TRasterCanvas::Table() {
  if (!FTable) {
    FInkRgb = ColorRgb(FFont.Color);
    FTable = FCache != nullptr ? FCache->Table(FFont, FDpiY) : NewFontTable(FFont, FDpiY);
  }
  return *FTable;
}

std::uint8_t TRasterCanvas::Index(TRgb colour) {
  std::vector<TRgb>& palette = FPicture->Palette;
  for (std::size_t i = 0; i < palette.size(); ++i)
    if (palette[i] == colour) return static_cast<std::uint8_t>(i);
  if (palette.size() == 256) throw EBarcodeError("A bitmap holds at most 256 colours");
  palette.push_back(colour);
  return static_cast<std::uint8_t>(palette.size() - 1);
}

void TRasterCanvas::Clear() {
  if (!FClearPending) return;
  FClearPending = false;
  FTouched.clear();
  const std::uint8_t white = Index(MakeRgb(255, 255, 255));
  FWholeIndex = white;
  std::memset(FPicture->Pixels.get(), white,
              static_cast<std::size_t>(FPicture->Width) * static_cast<std::size_t>(FPicture->Height));
}

void TRasterCanvas::Fill(long long left, long long top, long long right, long long bottom, std::uint8_t index) {
  left = std::max(left, 0LL);
  top = std::max(top, 0LL);
  right = std::min(right, static_cast<long long>(FPicture->Width));
  bottom = std::min(bottom, static_cast<long long>(FPicture->Height));
  if (left >= right || top >= bottom) return;
  if (left == 0 && top == 0 && right == FPicture->Width && bottom == FPicture->Height) {
    FTouched.clear();
    FWholeIndex = index;
  } else {
    // A text cell on the background is mostly already its colour: only noted, not written.
    const bool already = index == FWholeIndex &&
                         Untouched(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                                   static_cast<int>(bottom));
    Touched(left, top, right, bottom);
    if (already) return;
  }
  const auto width = static_cast<std::size_t>(right - left);
  for (long long y = top; y < bottom; ++y) std::memset(FPicture->Row(static_cast<int>(y)) + left, index, width);
}

void TRasterCanvas::FillRect(const TRect& rect) {
  if (FPicture == nullptr) return;
  FlushSpans();
  const std::uint8_t index = Index(FBrushRgb);
  if (FClearPending && rect.Left <= 0 && rect.Top <= 0 && rect.Right >= FPicture->Width &&
      rect.Bottom >= FPicture->Height) {
    // The background: the picture's one fill.
    FClearPending = false;
  } else {
    Clear();
  }
  Fill(rect.Left, rect.Top, rect.Right, rect.Bottom, index);
}

void TRasterCanvas::LineTo(int x, int y) {
  const TPoint from = FPos;
  FPos = {x, y};
  if (from == FPos || FPicture == nullptr) return;
  const long long width = std::max(FPenWidth, 1);
  const long long before = (width - 1) / 2;  // a wide pen straddles the line
  const long long x0 = from.X, y0 = from.Y, x1 = x, y1 = y;
  if (x0 == x1) {
    // Rows y0 up to y1, the end row left out, in either direction.
    const long long top = std::max(y1 > y0 ? y0 : y1 + 1, 0LL);
    const long long bottom = std::min<long long>(y1 > y0 ? y1 : y0 + 1, FPicture->Height);
    if (width == 1) {
      // A bar's column: gathered, laid down with the others.
      if (x0 < 0 || x0 >= FPicture->Width || top >= bottom) return;
      if (FPenIndex < 0) FPenIndex = Index(FPenRgb);
      FSpans.push_back({static_cast<int>(x0), 1, static_cast<int>(top), static_cast<int>(bottom),
                        static_cast<std::uint8_t>(FPenIndex)});
      return;
    }
    FlushSpans();
    Clear();
    Fill(x0 - before, top, x0 - before + width, bottom, Index(FPenRgb));
    return;
  }
  FlushSpans();
  Clear();
  if (y0 == y1) {
    const long long left = x1 > x0 ? x0 : x1 + 1;
    const long long right = x1 > x0 ? x1 : x0 + 1;
    if (FPenIndex < 0) FPenIndex = Index(FPenRgb);
    Fill(left, y0 - before, right, y0 - before + width, static_cast<std::uint8_t>(FPenIndex));
    return;
  }
  SlantedLine(x0, y0, x1, y1);
}

void TRasterCanvas::PenLines(int x0, int y0, int x1, int y1, int dx, int dy, int count) {
  if (count <= 0) return;
  const bool columns = x0 == x1 && y0 != y1 && dx != 0 && dy == 0;
  const bool rows = y0 == y1 && x0 != x1 && dy != 0 && dx == 0;
  if (FPicture == nullptr || (!columns && !rows) || (dx != 1 && dx != -1 && dy != 1 && dy != -1)) {
    TCanvas::PenLines(x0, y0, x1, y1, dx, dy, count);
    return;
  }
  // Neighbouring lines of one colour: their pixels together are one block, laid down as the
  // lines one by one would lay them.
  const long long last = static_cast<long long>(count - 1);
  FPos = {static_cast<int>(x1 + last * dx), static_cast<int>(y1 + last * dy)};
  const long long width = std::max(FPenWidth, 1);
  const long long before = (width - 1) / 2;
  if (columns) {
    const long long top = std::max<long long>(y1 > y0 ? y0 : y1 + 1, 0);
    const long long bottom = std::min<long long>(y1 > y0 ? y1 : y0 + 1, FPicture->Height);
    const long long first = std::min<long long>(x0, x0 + last * dx);
    const long long end = std::max<long long>(x0, x0 + last * dx) + 1;
    if (width == 1) {
      const long long left = std::max(first, 0LL);
      const long long right = std::min<long long>(end, FPicture->Width);
      if (left >= right || top >= bottom) return;
      if (FPenIndex < 0) FPenIndex = Index(FPenRgb);
      FSpans.push_back({static_cast<int>(left), static_cast<int>(right - left), static_cast<int>(top),
                        static_cast<int>(bottom), static_cast<std::uint8_t>(FPenIndex)});
      return;
    }
    FlushSpans();
    Clear();
    Fill(first - before, top, end - 1 - before + width, bottom, Index(FPenRgb));
    return;
  }
  FlushSpans();
  Clear();
  const long long left = x1 > x0 ? x0 : x1 + 1;
  const long long right = x1 > x0 ? x1 : x0 + 1;
  const long long first = std::min<long long>(y0, y0 + last * dy);
  const long long end = std::max<long long>(y0, y0 + last * dy) + 1;
  if (FPenIndex < 0) FPenIndex = Index(FPenRgb);
  Fill(left, first - before, right, end - 1 - before + width, static_cast<std::uint8_t>(FPenIndex));
}

void TRasterCanvas::SlantedLine(long long x0, long long y0, long long x1, long long y1) {
  const std::uint8_t index = Index(FPenRgb);
  const long long width = std::max(FPenWidth, 1);
  const long long pictureWidth = FPicture->Width, pictureHeight = FPicture->Height;
  const auto plot = [&](long long px, long long py) {
    if (px >= 0 && py >= 0 && px < pictureWidth && py < pictureHeight) FPicture->Row(static_cast<int>(py))[px] = index;
  };
  const long long left = std::max(std::min(x0, x1) - width, 0LL), top = std::max(std::min(y0, y1) - width, 0LL);
  const long long right = std::min(std::max(x0, x1) + width + 1, pictureWidth);
  const long long bottom = std::min(std::max(y0, y1) + width + 1, pictureHeight);
  if (left >= right || top >= bottom) return;
  Touched(left, top, right, bottom);
  if (width == 1) {
    // One pixel a step along the longer axis, the other axis taken where the line passes the
    // middle of the step; the end point is left out, as for straight lines.
    const long long dx = x1 - x0, dy = y1 - y0;
    const long long major = std::max(std::llabs(dx), std::llabs(dy));
    const bool wide = std::llabs(dx) >= std::llabs(dy);
    const long long minor = wide ? std::llabs(dy) : std::llabs(dx);
    const long long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    for (long long i = 0; i < major; ++i) {
      const long long off = (2 * i + 1) * minor / (2 * major);
      if (wide) plot(x0 + sx * i, y0 + sy * off);
      else plot(x0 + sx * off, y0 + sy * i);
    }
    return;
  }
  // A wide pen with flat caps: the pixels whose centres lie within half the width of the
  // line, from its start up to (not including) its end.
  const double lx = static_cast<double>(x1 - x0), ly = static_cast<double>(y1 - y0);
  const double length = std::sqrt(lx * lx + ly * ly);
  const double half = static_cast<double>(width) / 2.0;
  for (long long py = top; py < bottom; ++py) {
    for (long long px = left; px < right; ++px) {
      // The pen's area is measured at the pixel's centre, half a pixel from its corner.
      const double ux = static_cast<double>(px - x0) + 0.5, uy = static_cast<double>(py - y0) + 0.5;
      const double along = (ux * lx + uy * ly) / length;
      const double across = (ux * ly - uy * lx) / length;
      if (along >= 0 && along < length && std::fabs(across) < half) plot(px, py);
    }
  }
}


void TRasterCanvas::FlushSpans() {
  if (FSpans.empty()) return;
  Clear();
  // Rows between consecutive span ends are covered by the same spans: the first row of
  // such a band is drawn, and every row below that held the same pixels gets its copy. Bars
  // share a few ends, so the list of ends stays short.
  FBands.clear();
  // One allocation each for a new canvas, rather than a growth per doubling.
  FBands.reserve(2 * FSpans.size());
  FActive.reserve(FSpans.size());
  const auto note = [this](int y) {
    if (std::find(FBands.begin(), FBands.end(), y) == FBands.end()) FBands.push_back(y);
  };
  int lastTop = -1, lastBottom = -1;
  for (const TSpan& s : FSpans) {
    if (s.Top == lastTop && s.Bottom == lastBottom) continue;
    lastTop = s.Top, lastBottom = s.Bottom;
    note(s.Top);
    note(s.Bottom);
  }
  std::sort(FBands.begin(), FBands.end());
  int spansLeft = FPicture->Width, spansRight = 0, spansTop = FPicture->Height, spansBottom = 0;
  for (std::size_t b = 0; b + 1 < FBands.size(); ++b) {
    const int y0 = FBands[b];
    const int y1 = FBands[b + 1];
    FActive.clear();
    int minX = FPicture->Width;
    int maxX = -1;
    for (const TSpan& s : FSpans) {
      if (s.Top <= y0 && s.Bottom >= y1) {
        FActive.push_back(&s);
        minX = std::min(minX, s.X);
        maxX = std::max(maxX, s.X + s.Width - 1);
      }
    }
    if (FActive.empty()) continue;
    spansLeft = std::min(spansLeft, minX), spansRight = std::max(spansRight, maxX + 1);
    spansTop = std::min(spansTop, y0), spansBottom = std::max(spansBottom, y1);
    const auto length = static_cast<std::size_t>(maxX - minX + 1);
    std::uint8_t* first = FPicture->Row(y0) + minX;
    // Rows nothing has drawn on since the last whole fill are alike without comparing them.
    const bool alike = Untouched(minX, y0, maxX + 1, y1);
    if (!alike) FScratch.assign(first, first + length);
    const auto lay = [this, minX](std::uint8_t* row) {
      for (const TSpan* s : FActive) {
        if (s->Width == 1) row[s->X - minX] = s->Index;
        else std::memset(row + (s->X - minX), s->Index, static_cast<std::size_t>(s->Width));
      }
    };
    lay(first);
    for (int y = y0 + 1; y < y1; ++y) {
      std::uint8_t* row = FPicture->Row(y) + minX;
      if (alike || std::memcmp(row, FScratch.data(), length) == 0) std::memcpy(row, first, length);
      else lay(row);
    }
  }
  if (spansLeft < spansRight) Touched(spansLeft, spansTop, spansRight, spansBottom);
  FSpans.clear();
}

int TRasterCanvas::TextWidth(const std::string& text) { return Table().Width(text); }

int TRasterCanvas::TextHeight(const std::string&) { return Table().Height(); }

void TRasterCanvas::TextOut(int x, int y, const std::string& text) {
  TFontTable& table = Table();
  const int width = table.Width(text);
  const int height = table.Height();
  if (width <= 0 || height <= 0 || FPicture == nullptr) return;
  FlushSpans();
  Clear();
  // The cell, turned about the reference pixel: unturned (u, v) lands on these pixels.
  const auto place = [this, x, y](long long u, long long v) { return TurnedCellPoint(FAngle, x, y, u, v); };
  const auto [ax, ay] = place(0, 0);
  const auto [bx, by] = place(width - 1, height - 1);
  const long long cellLeft = std::min(ax, bx), cellTop = std::min(ay, by);
  const long long cellRight = std::max(ax, bx) + 1, cellBottom = std::max(ay, by) + 1;
  Fill(cellLeft, cellTop, cellRight, cellBottom, Index(FBrushRgb));
  if (!table.Valid()) return;

  const std::uint8_t ink = Index(FInkRgb);
  const int ascent = table.Ascent();
  const long long pictureWidth = FPicture->Width;
  const long long pictureHeight = FPicture->Height;
  // Glyphs stay inside their cell and the picture. Upright text is copied a run at a time;
  // turned text a pixel at a time along the same runs, by steps through the picture's bytes
  // when the whole cell lies inside it.
  const bool cellInside = cellLeft >= 0 && cellTop >= 0 && cellRight <= pictureWidth && cellBottom <= pictureHeight;
  const auto [ux, uy] = place(1, 0);
  const auto [vx, vy] = place(0, 1);
  const long long stepU = (ux - x) + (uy - y) * pictureWidth;
  const long long stepV = (vx - x) + (vy - y) * pictureWidth;
  std::uint8_t* origin = cellInside ? FPicture->Row(y) + x : nullptr;
  table.Layout(text, [&](unsigned char c, long penX) {
    const TFontTable::TGlyph& glyph = table.Glyph(c);
    if (cellInside && penX + glyph.Left >= 0 && penX + glyph.Left + glyph.Width <= width && ascent + glyph.Top >= 0 &&
        ascent + glyph.Top + glyph.Height <= height) {
      // The usual case: the glyph lies whole inside its cell and the picture.
      std::uint8_t* glyphOrigin = origin + penX * stepU + ascent * stepV;
      for (const TFontTable::TRun& run : glyph.Runs) {
        std::uint8_t* at = glyphOrigin + run.X0 * stepU + run.Y * stepV;
        for (int n = run.X1 - run.X0; n > 0; --n, at += stepU) *at = ink;
      }
      return;
    }
    for (const TFontTable::TRun& run : glyph.Runs) {
      const long long v = static_cast<long long>(ascent) + run.Y;
      if (v < 0 || v >= height) continue;
      const long long u0 = std::max<long long>(penX + run.X0, 0);
      const long long u1 = std::min<long long>(penX + run.X1, width);
      if (u0 >= u1) continue;
      if (FAngle == 0) {
        const long long py = y + v;
        const long long px0 = std::max<long long>(x + u0, 0);
        const long long px1 = std::min<long long>(x + u1, pictureWidth);
        if (py < 0 || py >= pictureHeight || px0 >= px1) continue;
        // Most runs are a stem or two wide: stored directly rather than through a call.
        std::uint8_t* at = FPicture->Row(static_cast<int>(py)) + px0;
        for (long long n = px1 - px0; n > 0; --n) *at++ = ink;
        continue;
      }
      if (cellInside) {
        std::uint8_t* at = origin + u0 * stepU + v * stepV;
        for (long long n = u1 - u0; n > 0; --n, at += stepU) *at = ink;
        continue;
      }
      for (long long u = u0; u < u1; ++u) {
        const auto [px, py] = place(u, v);
        if (px < 0 || py < 0 || px >= pictureWidth || py >= pictureHeight) continue;
        FPicture->Row(static_cast<int>(py))[px] = ink;
      }
    }
  });
  // Underline and strike-out: rows of the cell, drawn over the glyphs as the painter draws them.
  const auto decorate = [&](const TFontTable::TLine& line) {
    for (long long v = std::max(line.Top, 0); v < std::min(line.Top + line.Height, height); ++v)
      for (long long u = 0; u < width; ++u) {
        const auto [px, py] = place(u, v);
        if (px >= 0 && py >= 0 && px < pictureWidth && py < pictureHeight) FPicture->Row(static_cast<int>(py))[px] = ink;
      }
  };
  if (table.Underline()) decorate(table.UnderlineLine());
  if (table.StrikeOut()) decorate(table.StrikeOutLine());
}

}  // namespace zimbrel
