/*
 * Streams a PDF to a device one page at a time. TPdfCanvas collects a page's drawing as content
 * operators in device dots. It merges runs of same-coloured rectangles and emits a fill colour
 * only when it changes. TPdfDocument writes the header, the catalog (object 1) and the twelve font
 * objects (4 to 15) at once. Each EndPage compresses the canvas content into a contents object
 * followed by a page object, and AddImage writes pictures as soon as they are given. Finish fills
 * the reserved objects 2 (page tree) and 3 (resources), then writes the info object, the
 * cross-reference table and the trailer, so it must come last.
 */
#include "PdfDocument.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace zimbrel::labels {

namespace {

// Fixed object numbers: the constructor reserves offset slots for them and Finish fills slots 2
// and 3.
constexpr int PagesObject = 2;
constexpr int ResourcesObject = 3;
constexpr int FirstFontObject = 4;
// The standard fonts every PDF reader has: Times, Helvetica, Courier, each plain, bold,
// italic and bold italic.
constexpr std::array<const char*, 12> StandardFonts{
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique"};
// Fast enough to keep up with drawing; label pages repeat a lot and shrink well anyway.
constexpr int CompressionLevel = 1;

bool Contains(const std::string& haystack, const char* needle) {
  return haystack.find(needle) != std::string::npos;
}

// The standard font closest to a font description.
int StandardFontIndex(const TFont& font) {
  // Only ASCII letters are lowered; family 0 (Times) is the fallback for any unmatched name.
  std::string name = font.Name;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  int family = 0;
  // "mono" is tested before "sans", so "DejaVu Sans Mono" becomes Courier.
  if (Contains(name, "courier") || Contains(name, "mono"))
    family = 2;
  else if (Contains(name, "sans") || Contains(name, "arial") || Contains(name, "helvetica") ||
           Contains(name, "verdana") || Contains(name, "tahoma"))
    family = 1;
  // The index follows StandardFonts' order: Arial bold italic gives family 1, variant 3, index 7,
  // Helvetica-BoldOblique.
  const int variant = ((font.Style & fsBold) ? 1 : 0) + ((font.Style & fsItalic) ? 2 : 0);
  return family * 4 + variant;
}

// Four decimals, enough for colour components and font sizes.
std::string Fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// Enough digits that a dot stays a dot across the widest page (72 / 203 is no short decimal).
std::string Exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.12f", v);
  return buf;
}

}  // namespace

TPdfCanvas::TPdfCanvas(int dpi, TTextCache* cache) : FDpi(dpi), FMetrics(dpi, dpi, cache) {
  // 64 KiB up front so a typical page's content seldom reallocates.
  FContent.reserve(1 << 16);
}

void TPdfCanvas::SetFont(const TFont& font) {
  // Setting a font undoes any turn, so callers must set the angle after the font.
  FAngle = 0;
  // The empty size string marks "never set", forcing the first call through even when the font
  // equals the default.
  if (!(font == FFont) || FFontSize.empty()) {
    FFont = font;
    FFontIndex = StandardFontIndex(font);
    // The font's size in dots as the measuring canvas has it.
    FFontSize = Fixed(font.Size * static_cast<double>(FDpi) / 72.0);
  }
  FMetrics.SetFont(font);
}

bool TPdfCanvas::SetFontAngle(int tenthsOfDegree) {
  // Any other angle is refused and the current angle stays.
  if (tenthsOfDegree != 0 && tenthsOfDegree != 900 && tenthsOfDegree != 1800 &&
      tenthsOfDegree != 2700)
    return false;
  FAngle = tenthsOfDegree;
  return true;
}

void TPdfCanvas::Decimal(double v) {
  FContent += Fixed(v);
  FContent += ' ';
}

void TPdfCanvas::Number(long long n) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  FContent.append(buf, end);
  FContent += ' ';
}

void TPdfCanvas::SetFill(TColor color) {
  // FFill holds the colour last written to this page's content; repeating it writes nothing.
  if (static_cast<long long>(color) == FFill) return;
  FFill = color;
  auto found = FColors.find(color);
  // The "rg" string is built once per colour and kept across pages; Clear does not empty the
  // cache.
  if (found == FColors.end()) {
    const QColor c = ToQColor(color);
    found = FColors
                .emplace(color, Fixed(c.redF()) + ' ' + Fixed(c.greenF()) + ' ' + Fixed(c.blueF()) +
                                    " rg\n")
                .first;
  }
  FContent += found->second;
}

void TPdfCanvas::Flush() {
  if (!FPending) return;
  FPending = false;
  SetFill(FPendColor);
  // Top is used as the rectangle's y with a positive height, because the page prefix flips y
  // downward.
  Number(FPendLeft);
  Number(FPendTop);
  Number(FPendRight - FPendLeft);
  Number(FPendBottom - FPendTop);
  FContent += "re f\n";
}

void TPdfCanvas::AddRect(long long left, long long top, long long right, long long bottom,
                         TColor color) {
  // Empty or inverted rectangles are dropped.
  if (right <= left || bottom <= top) return;
  // Only a rectangle that starts where the pending one ends, with the same colour, top and bottom,
  // extends it: 10..11 then 11..12 becomes one rectangle 10..12.
  if (FPending && color == FPendColor && top == FPendTop && bottom == FPendBottom &&
      left == FPendRight) {
    FPendRight = right;
    return;
  }
  Flush();
  FPending = true;
  FPendLeft = left, FPendTop = top, FPendRight = right, FPendBottom = bottom;
  FPendColor = color;
}

void TPdfCanvas::LineTo(int x, int y) {
  // A pen line covers the pixels from its start up to, not including, its end.
  const long long x0 = FX, y0 = FY;
  // Widths below one draw one dot wide.
  const long long w = FPenWidth < 1 ? 1 : FPenWidth;
  if (x == x0 && y != y0) {
    // Down from y0=5 to 9 covers rows 5..8; up from 9 to 5 covers rows 6..9, again leaving the end
    // out.
    const long long top = y > y0 ? y0 : y + 1;
    const long long bottom = y > y0 ? y : y0 + 1;
    // The width is centred on the line, with the extra dot going right or down: w=3 at x0 covers
    // x0-1..x0+1, and w=2 covers x0..x0+1.
    AddRect(x0 - (w - 1) / 2, top, x0 - (w - 1) / 2 + w, bottom, FPenColor);
  } else if (y == y0 && x != x0) {
    const long long left = x > x0 ? x0 : x + 1;
    const long long right = x > x0 ? x : x0 + 1;
    AddRect(left, y0 - (w - 1) / 2, right, y0 - (w - 1) / 2 + w, FPenColor);
  } else if (x != x0) {
    // A slanted line, which the engine does not draw, as a stroke through pixel centres.
    Flush();
    const QColor c = ToQColor(FPenColor);
    // The stroke colour is written every time; it is not cached like fills.
    FContent += Fixed(c.redF()) + ' ' + Fixed(c.greenF()) + ' ' + Fixed(c.blueF()) + " RG ";
    Number(w);
    FContent += "w ";
    Number(x0);
    Number(y0);
    FContent += "m ";
    Number(x);
    Number(y);
    FContent += "l S\n";
  }
  // A LineTo to the same point draws nothing but still moves the pen.
  FX = x;
  FY = y;
}

void TPdfCanvas::FillRect(const TRect& rect) {
  // clNone means no fill at all.
  if (FBrushColor == clNone) return;
  AddRect(rect.Left, rect.Top, rect.Right, rect.Bottom, FBrushColor);
}

void TPdfCanvas::TextOut(int x, int y, const std::string& text) {
  const long long width = FMetrics.TextWidth(text);
  const long long height = FMetrics.TextHeight(text);
  // The cell turned about its reference pixel, as the bitmap canvas turns it.
  if (FBrushColor != clNone) {
    switch (FAngle) {
      case 900:
        // At 900, width 50 and height 12 from (100,200), the box covers x 100..111 and y 151..200,
        // so it ends on the reference pixel.
        AddRect(x, y - width + 1, x + height, y + 1, FBrushColor);
        break;
      case 1800:
        AddRect(x - width + 1, y - height + 1, x + 1, y + 1, FBrushColor);
        break;
      case 2700:
        AddRect(x - height + 1, y, x + 1, y + width, FBrushColor);
        break;
      default:
        AddRect(x, y, x + width, y + height, FBrushColor);
        break;
    }
  }
  // The background must reach the content before the glyphs that lie on it.
  Flush();
  if (text.empty()) return;
  SetFill(FFont.Color);
  // If no font was ever set, the default FFont is selected so FFontIndex and FFontSize are
  // meaningful.
  if (FFontSize.empty()) SetFont(FFont);
  FContent += "BT /F";
  Number(FFontIndex);
  FContent += FFontSize;
  if (FAngle == 0) {
    // The text matrix turns the glyphs upright again in the page's downward device space.
    FContent += " Tf 1 0 0 -1 ";
    Number(x);
    // PDF places text by its baseline, so the top edge y moves down by the ascent.
    Number(static_cast<long long>(y) + FMetrics.FontAscent());
  } else {
    // Turned counter-clockwise on the page about the reference pixel's centre: glyph x runs
    // along (cos, -sin), glyph up along (-sin, -cos) in device space.
    const int c = FAngle == 1800 ? -1 : 0;
    const int sn = FAngle == 900 ? 1 : FAngle == 2700 ? -1 : 0;
    // At 900 from (100,200) with ascent 10: c=0 and sn=1, so the matrix is 0 -1 -1 0 and the
    // origin is (110, 201).
    const double refX = x + 0.5 - 0.5 * (c + sn);
    const double refY = y + 0.5 - 0.5 * (c - sn);
    const double ascent = FMetrics.FontAscent();
    FContent += " Tf ";
    Number(c);
    Number(-sn);
    Number(-sn);
    Number(-c);
    Decimal(refX + ascent * sn);
    Decimal(refY + ascent * c);
  }
  FContent += "Tm (";
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // Parentheses and backslashes would end or break the string literal, so they are escaped.
    if (b == '(' || b == ')' || b == '\\') {
      FContent += '\\';
      FContent += ch;
    } else if (b < 0x20 || b >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", b);
      FContent += buf;
    } else {
      FContent += ch;
    }
  }
  FContent += ") Tj ET\n";
}

void TPdfCanvas::DrawImage(int index, const TRect& box) {
  // q and Q confine the image matrix to this one drawing.
  Flush();
  FContent += "q ";
  Number(box.Right - box.Left);
  FContent += "0 0 ";
  // The matrix maps the unit square so that its y=1 edge, where PDF puts the image's first row,
  // lands on box.Top; the picture then stands upright in the flipped page.
  Number(-(static_cast<long long>(box.Bottom) - box.Top));
  Number(box.Left);
  Number(box.Bottom);
  FContent += "cm /Im";
  Number(index);
  FContent += "Do Q\n";
}

const std::string& TPdfCanvas::Content() {
  // A merged rectangle may still be pending, so it is written before the content is handed out.
  Flush();
  return FContent;
}

void TPdfCanvas::Clear() {
  FContent.clear();
  FPending = false;
  // -1 matches no colour, so the next page sets its fill again.
  FFill = -1;
}

// Millimetres to points: A4's 210 mm gives 595.2756 pt.
TPdfDocument::TPdfDocument(QIODevice& out, double pageWidthMM, double pageHeightMM, int dpi,
                           TTextCache* cache)
    : FOut(out),
      FWidthPt(pageWidthMM / 25.4 * 72.0),
      FHeightPt(pageHeightMM / 25.4 * 72.0),
      FCanvas(dpi, cache),
      FZip(CompressionLevel) {
  const double scale = 72.0 / dpi;
  // The prefix scales dots to points, flips y and moves the origin up by the page height, so dot
  // (0,0) is the top-left corner; at 300 dpi the scale is 0.24.
  FPagePrefix = Exact(scale) + " 0 0 " + Exact(-scale) + " 0 " + Exact(FHeightPt) + " cm\n";
  Write(std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
  // With no offsets recorded yet, BeginObject numbers this object 1.
  BeginObject();  // 1, the catalog
  Write(std::string("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));
  // The resources (object 3) are written at the end, when every picture is known.
  FObjectOffsets.resize(FirstFontObject - 1 + StandardFonts.size(), 0);
  for (std::size_t i = 0; i < StandardFonts.size(); ++i) {
    const int number = FirstFontObject + static_cast<int>(i);
    FObjectOffsets[static_cast<std::size_t>(number - 1)] = FOffset;
    Write(std::to_string(number) + " 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /" +
          StandardFonts[i] + " /Encoding /WinAnsiEncoding >>\nendobj\n");
  }
}

void TPdfDocument::Write(const std::string& bytes) {
  if (FOut.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
      static_cast<qint64>(bytes.size()))
    throw EPdfWrite(FOut.errorString().toStdString());
  // FOffset is the byte position the cross-reference table needs, so every byte must pass through
  // Write.
  FOffset += static_cast<long long>(bytes.size());
}

void TPdfDocument::Write(const char* bytes, std::size_t size) {
  if (FOut.write(bytes, static_cast<qint64>(size)) != static_cast<qint64>(size))
    throw EPdfWrite(FOut.errorString().toStdString());
  FOffset += static_cast<long long>(size);
}

TDeflater::TDeflater(int level) {
  if (deflateInit(&Z, level) != Z_OK) throw EPdfWrite("cannot start compressing");
}

int TPdfDocument::BeginObject() {
  FObjectOffsets.push_back(FOffset);
  // The number is the new table size, which keeps object numbers dense and equal to index plus
  // one.
  const int number = static_cast<int>(FObjectOffsets.size());
  Write(std::to_string(number) + " 0 obj\n");
  return number;
}

TCanvas& TPdfDocument::NewPage() {
  // The canvas returned is the same object for every page; only its content is cleared.
  EndPage();
  FCanvas.Clear();
  FPageOpen = true;
  return FCanvas;
}

void TPdfDocument::EndPage() {
  if (!FPageOpen) return;
  FPageOpen = false;
  const std::string& content = FCanvas.Content();
  // Resetting reuses the one compressor instead of starting a new one for each page.
  deflateReset(&FZip.Z);
  const uLong prefix = static_cast<uLong>(FPagePrefix.size());
  // The buffer is sized for prefix and content together, so one Z_FINISH pass always ends with
  // Z_STREAM_END; any other status is a failure.
  FPacked.resize(deflateBound(&FZip.Z, prefix + static_cast<uLong>(content.size())));
  FZip.Z.next_out = FPacked.data();
  FZip.Z.avail_out = static_cast<uInt>(FPacked.size());
  FZip.Z.next_in = reinterpret_cast<Bytef*>(FPagePrefix.data());
  FZip.Z.avail_in = static_cast<uInt>(prefix);
  // The prefix and content are fed as one stream without joining the strings.
  int status = deflate(&FZip.Z, Z_NO_FLUSH);
  FZip.Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  FZip.Z.avail_in = static_cast<uInt>(content.size());
  if (status == Z_OK) status = deflate(&FZip.Z, Z_FINISH);
  if (status != Z_STREAM_END) throw EPdfWrite("cannot compress a page");
  const std::size_t packedSize = FPacked.size() - FZip.Z.avail_out;
  // The contents object is written first so the page object can refer to its number.
  const int contents = BeginObject();
  Write("<< /Length " + std::to_string(packedSize) + " /Filter /FlateDecode >>\nstream\n");
  Write(reinterpret_cast<const char*>(FPacked.data()), packedSize);
  Write(std::string("\nendstream\nendobj\n"));
  const int page = BeginObject();
  Write("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Exact(FWidthPt) + ' ' + Exact(FHeightPt) +
        "] /Resources 3 0 R /Contents " + std::to_string(contents) + " 0 R >>\nendobj\n");
  FPageObjects.push_back(page);
}

int TPdfDocument::AddImage(const QImage& picture) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  const int w = rgba.width();
  const int h = rgba.height();
  if (w < 1 || h < 1) throw EPdfWrite("a picture without pixels");
  std::string rgb, alpha;
  rgb.reserve(static_cast<std::size_t>(w) * h * 3);
  alpha.reserve(static_cast<std::size_t>(w) * h);
  bool opaque = true;
  for (int row = 0; row < h; ++row) {
    const uchar* p = rgba.constScanLine(row);
    for (int col = 0; col < w; ++col, p += 4) {
      rgb.append(reinterpret_cast<const char*>(p), 3);
      alpha += static_cast<char>(p[3]);
      // A soft mask is written only if some pixel is less than fully opaque.
      opaque = opaque && p[3] == 0xFF;
    }
  }
  const auto stream = [this, w, h](const std::string& raw, const char* space,
                                   const std::string& extra) {
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> out(packed);
    if (compress2(out.data(), &packed, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
      throw EPdfWrite("cannot compress a picture");
    const int number = BeginObject();
    Write("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
          std::to_string(h) + " /ColorSpace /" + space + " /BitsPerComponent 8" + extra +
          " /Filter /FlateDecode /Length " + std::to_string(packed) + " >>\nstream\n");
    Write(reinterpret_cast<const char*>(out.data()), packed);
    Write(std::string("\nendstream\nendobj\n"));
    return number;
  };
  std::string mask;
  // The mask is written first so the image dictionary can name its object number.
  if (!opaque) mask = " /SMask " + std::to_string(stream(alpha, "DeviceGray", "")) + " 0 R";
  FImageObjects.push_back(stream(rgb, "DeviceRGB", mask));
  // The index is the position in FImageObjects, which Finish names /Im followed by the index, as
  // DrawImage uses it.
  return static_cast<int>(FImageObjects.size()) - 1;
}

void TPdfDocument::Finish() {
  EndPage();
  // The reserved slots get their offsets now, since pictures and pages are only complete at the
  // end.
  FObjectOffsets[ResourcesObject - 1] = FOffset;
  std::string resources = "3 0 obj\n<< /ProcSet [/PDF /Text /ImageC] /Font <<";
  for (std::size_t i = 0; i < StandardFonts.size(); ++i)
    resources += " /F" + std::to_string(i) + ' ' +
                 std::to_string(FirstFontObject + static_cast<int>(i)) + " 0 R";
  resources += " >>";
  if (!FImageObjects.empty()) {
    resources += " /XObject <<";
    for (std::size_t i = 0; i < FImageObjects.size(); ++i)
      resources += " /Im" + std::to_string(i) + ' ' + std::to_string(FImageObjects[i]) + " 0 R";
    resources += " >>";
  }
  Write(resources + " >>\nendobj\n");
  FObjectOffsets[PagesObject - 1] = FOffset;
  std::string pages =
      "2 0 obj\n<< /Type /Pages /Count " + std::to_string(FPageObjects.size()) + " /Kids [";
  for (std::size_t i = 0; i < FPageObjects.size(); ++i) {
    // A line break every sixteen kids keeps long page lists readable.
    pages += (i % 16 == 0) ? '\n' : ' ';
    pages += std::to_string(FPageObjects[i]) + " 0 R";
  }
  Write(pages + "\n] >>\nendobj\n");
  const int info = BeginObject();
  Write(std::string("<< /Producer (Zimbrel) /Title (Labels) >>\nendobj\n"));
  const long long xref = FOffset;
  std::string table =
      "xref\n0 " + std::to_string(FObjectOffsets.size() + 1) + "\n0000000000 65535 f \n";
  char entry[24];
  for (const long long offset : FObjectOffsets) {
    // Each entry is exactly 20 bytes, as PDF cross-reference entries must be.
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", offset);
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(FObjectOffsets.size() + 1) +
           " /Root 1 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  Write(table);
}

}  // namespace zimbrel::labels
