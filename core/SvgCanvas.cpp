/*
 * Records drawing calls as a list of rectangles, slanted lines and text cells in device pixels.
 * Text is measured by an inner raster canvas, so the recording keeps the bitmap's geometry. The
 * list can then be replayed onto any canvas (RenderToBitmap sizes a raster bitmap first) or
 * written out as an SVG document whose user unit is one pixel. Adjacent same-coloured rectangles
 * are merged while recording, which keeps the document short.
 */
#include "SvgCanvas.h"


#include <algorithm>
#include <cmath>

#include <cstdint>
#include <cstdio>

#include "RasterBitmap.h"
#include "Rgb.h"

namespace zimbrel {

namespace {

// Ten significant digits, with no trailing zeros or exponent for ordinary sizes; 25.4 stays
// "25.4".
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

std::string Number(long long v) { return std::to_string(v); }
std::string Number(int v) { return std::to_string(v); }

std::string Hex(unsigned v) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", v);
  return text;
}

// Alpha is dropped because SVG colours are six hex digits.
std::string ColorAttr(TColor color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(ColorRgb(color) & 0xFFFFFFu));
  return text;
}

// XML 1.0 allows no C0 control character, not even as a reference; they are shown as the
// Unicode pictures of control characters instead.
void AppendEscaped(std::string& out, const std::string& latin1) {
  for (const char ch : latin1) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    // A byte below 0x20 becomes its control picture: 0x0A gives &#x240a;. Bytes from 0x80 up are
    // Latin-1, so they are written as the same code point (0xE9 gives &#xe9;) in the UTF-8
    // document.
    if (b < 0x20) out += "&#x" + Hex(0x2400 + b) + ';';
    else if (b == 0x7F) out += "&#x2421;";
    else if (b < 0x80) out += static_cast<char>(b);
    else out += "&#x" + Hex(b) + ';';
  }
}

}  // namespace

TSvgCanvas::TSvgCanvas(int dpi, TTextCache* widthCache) : FMetrics(dpi, dpi, widthCache) {}

void TSvgCanvas::AddRect(const TRect& r, TColor color) {
  // Empty or inverted rectangles add nothing.
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  if (!FItems.empty()) {
    TSvgItem& last = FItems.back();
    TRect& b = last.Box;
    if (last.Kind == TSvgItem::Rect && last.Color == color) {
      // Same rows and touching sides on either edge extend the last rectangle: [0,5) followed by
      // [5,9) becomes [0,9). Only the immediately preceding item is tried.
      if (b.Top == r.Top && b.Bottom == r.Bottom && (b.Right == r.Left || r.Right == b.Left)) {
        b.Left = std::min(b.Left, r.Left);
        b.Right = std::max(b.Right, r.Right);
        return;
      }
      if (b.Left == r.Left && b.Right == r.Right && (b.Bottom == r.Top || r.Bottom == b.Top)) {
        b.Top = std::min(b.Top, r.Top);
        b.Bottom = std::max(b.Bottom, r.Bottom);
        return;
      }
    }
  }
  TSvgItem item;
  item.Kind = TSvgItem::Rect;
  item.Color = color;
  item.Box = r;
  FItems.push_back(std::move(item));
}

void TSvgCanvas::LineTo(int x, int y) {
  const TPoint from = FPos;
  FPos = {x, y};
  // A zero-length move draws nothing, but FPos still moves.
  if (from == FPos) return;
  // The pixels the bitmap canvas covers: the end point left out, a wide pen straddling.
  const long long width = std::max(FPenWidth, 1);
  // A wide pen straddles the line, with the extra pixel after it. Width 3 gives before 1, covering
  // x0-1 to x0+1; width 4 also gives before 1, covering x0-1 to x0+2.
  const long long before = (width - 1) / 2;
  const long long x0 = from.X, y0 = from.Y;
  // The sums are done in 64 bits and clamped to int32, so coordinates near the limits cannot
  // overflow.
  auto narrow = [](long long v) { return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
  if (x0 == x) {
    // The end point is excluded in either direction. From (2,4) to (2,10) the rows are 4..9; from
    // (2,10) to (2,4) they are 5..10.
    const long long top = y > y0 ? y0 : static_cast<long long>(y) + 1;
    const long long bottom = y > y0 ? y : y0 + 1;
    AddRect({narrow(x0 - before), narrow(top), narrow(x0 - before + width), narrow(bottom)}, FPenColor);
  } else if (y0 == y) {
    const long long left = x > x0 ? x0 : static_cast<long long>(x) + 1;
    const long long right = x > x0 ? x : x0 + 1;
    AddRect({narrow(left), narrow(y0 - before), narrow(right), narrow(y0 - before + width)}, FPenColor);
  } else {
    // Only slanted lines stay as lines; they are never merged.
    TSvgItem item;
    item.Kind = TSvgItem::Line;
    item.Color = FPenColor;
    item.From = from;
    item.To = FPos;
    item.PenWidth = FPenWidth;
    FItems.push_back(std::move(item));
  }
}

void TSvgCanvas::FillRect(const TRect& rect) { AddRect(rect, FBrushColor); }

void TSvgCanvas::TextOut(int x, int y, const std::string& text) {
  TSvgItem item;
  item.Kind = TSvgItem::Text;
  item.Color = FBrushColor;
  // The cell as the bitmap canvas measures it, so the file has the bitmap's geometry.
  item.Box = {x, y, FMetrics.TextWidth(text), FMetrics.TextHeight(text)};
  item.Ascent = FMetrics.FontAscent();
  item.Str = text;
  item.Font = FMetrics.Font();
  item.Angle = FMetrics.FontAngle();
  FItems.push_back(std::move(item));
}

void TSvgBitmap::SetSize(int width, int height) {
  // Old items are dropped; negative sizes become 0.
  FCanvas.Clear();
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
}

void Replay(const std::vector<TSvgItem>& items, TCanvas& target) {
  // Recorded text positions are the cell's top-left, so the target must align there.
  target.SetTextAlign(TA_LEFT | TA_TOP);
  for (const TSvgItem& item : items) {
    switch (item.Kind) {
      case TSvgItem::Rect:
        target.SetBrushColor(item.Color);
        target.FillRect(item.Box);
        break;
      case TSvgItem::Line:
        target.SetPenColor(item.Color);
        target.SetPenWidth(item.PenWidth);
        target.MoveTo(item.From.X, item.From.Y);
        target.LineTo(item.To.X, item.To.Y);
        break;
      case TSvgItem::Text:
        target.SetFont(item.Font);
        target.SetFontAngle(item.Angle);
        target.SetBrushColor(item.Color);
        target.TextOut(item.Box.Left, item.Box.Top, item.Str);
        break;
    }
  }
}

// Sizing first clears the target, then every item is drawn in recorded order.
void RenderToBitmap(const TSvgBitmap& bitmap, TRasterBitmap& target) {
  target.SetSize(bitmap.Width(), bitmap.Height());
  Replay(bitmap.Recording().Items(), target.Canvas());
}

std::string WriteSvg(const TSvgBitmap& bitmap) {
  const TSvgCanvas& recording = bitmap.Recording();
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  const int dpi = recording.DpiX();

  std::string out;
  out.reserve(4096 + recording.Items().size() * 80);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The physical size is pixels times 25.4/dpi: 96 px at 96 dpi gives 25.4mm. crispEdges avoids
  // antialiased seams between the pixel-aligned rectangles.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Number(w * 25.4 / dpi) +
         "mm\" height=\"" + Number(h * 25.4 / recording.DpiY()) + "mm\" viewBox=\"0 0 " + Number(w) +
         ' ' + Number(h) + "\" shape-rendering=\"crispEdges\">\n";
  for (const TSvgItem& item : recording.Items()) {
    switch (item.Kind) {
      case TSvgItem::Rect: {
        // Cut to the picture, as the bitmap is.
        const long long left = std::max(item.Box.Left, 0), top = std::max(item.Box.Top, 0);
        const long long right = std::min(item.Box.Right, w), bottom = std::min(item.Box.Bottom, h);
        if (left >= right || top >= bottom) break;
        out += "<rect x=\"" + Number(left) + "\" y=\"" + Number(top) + "\" width=\"" +
               Number(right - left) + "\" height=\"" + Number(bottom - top) + "\" fill=\"" +
               ColorAttr(item.Color) + "\"/>\n";
        break;
      }
      // Lines are written unclipped, and the stroke is at least 1 even for a width of 0.
      case TSvgItem::Line:
        out += "<line x1=\"" + Number(item.From.X) + "\" y1=\"" + Number(item.From.Y) +
               "\" x2=\"" + Number(item.To.X) + "\" y2=\"" + Number(item.To.Y) +
               "\" stroke=\"" + ColorAttr(item.Color) + "\" stroke-width=\"" +
               Number(std::max(item.PenWidth, 1)) + "\"/>\n";
        break;
      case TSvgItem::Text: {
        const int cellWidth = item.Box.Right;
        const int cellHeight = item.Box.Bottom;
        // Empty cells write nothing, text included.
        if (cellWidth <= 0 || cellHeight <= 0) break;
        // The cell turns about its top-left pixel's centre, as on the bitmap.
        out += "<g transform=\"translate(" + Number(item.Box.Left + 0.5) + ' ' + Number(item.Box.Top + 0.5) +
               ") rotate(" + Number(-item.Angle / 10.0) + ") translate(-0.5 -0.5)\">";
        // The cell background is painted in the brush colour before the glyphs.
        out += "<rect width=\"" + Number(cellWidth) + "\" height=\"" + Number(cellHeight) +
               "\" fill=\"" + ColorAttr(item.Color) + "\"/>";
        // The baseline sits Ascent pixels below the cell top.
        out += "<text x=\"0\" y=\"" + Number(item.Ascent) + "\" font-family=\"";
        AppendEscaped(out, item.Font.Name);
        out += "\" font-size=\"" + Number(FontPixelSize(item.Font, recording.DpiY())) + '"';
        const bool underline = (item.Font.Style & fsUnderline) != 0;
        const bool strikeOut = (item.Font.Style & fsStrikeOut) != 0;
        if ((item.Font.Style & fsBold) != 0) out += " font-weight=\"bold\"";
        if ((item.Font.Style & fsItalic) != 0) out += " font-style=\"italic\"";
        if (underline || strikeOut) {
          out += " text-decoration=\"";
          out += underline ? "underline" : "";
          out += underline && strikeOut ? " " : "";
          out += strikeOut ? "line-through" : "";
          out += '"';
        }
        // The advance the bitmap measured, so a substitute font keeps the layout.
        out += " textLength=\"" + Number(cellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\"";
        // Glyphs use the font colour, not the item's brush colour. xml:space keeps runs of spaces.
        out += " fill=\"" + ColorAttr(item.Font.Color) + "\" xml:space=\"preserve\">";
        AppendEscaped(out, item.Str);
        out += "</text></g>\n";
        break;
      }
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace zimbrel
