/*
 * Writes ZPL II for barcodes. Where a symbol's style maps onto one of the printer's own barcode
 * commands, ZplNativeSymbol emits that command at the spot where our engine would draw the bars.
 * Otherwise the symbol is rasterised and sent as a compressed graphic field. The bar box comes
 * from drawing the symbol onto TBarCanvas, which records only vertical one-dot pen lines, and it
 * can be cached by module and size. SymbolZpl ties these together for one symbol: it checks the
 * dpi, tries the native command unless settings ask for graphics, falls back to a raster and
 * reports problems through settings.Note.
 */
#include "ZplSymbol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "RecordSource.h"
#include "Rgb.h"
#include "ZplGraphic.h"

namespace zimbrel::labels {

namespace {

// The resolutions IsZplDpi accepts; ZplDpiProblem's message lists the same four, so both must
// change together.
constexpr int ZplDpis[] = {152, 203, 300, 600};

// Where the bars of a drawing lie: the one-dot pen lines the engine draws them with.
class TBarCanvas final : public TCanvas {
 public:
  // Fonts and text measurements go to measure, so the engine lays out text heights as the real
  // canvas would, and that moves where the bars fall; everything drawn is thrown away.
  explicit TBarCanvas(TCanvas& measure) : FMeasure(measure) {}
  int DpiX() const override { return FMeasure.DpiX(); }
  int DpiY() const override { return FMeasure.DpiY(); }
  void SetPenColor(TColor) override {}
  void SetPenWidth(int) override {}
  void SetBrushColor(TColor) override {}
  void SetFont(const TFont& font) override { FMeasure.SetFont(font); }
  bool SetFontAngle(int tenthsOfDegree) override { return tenthsOfDegree == 0; }
  void MoveTo(int x, int y) override { FX = x, FY = y; }
  // Only vertical segments of nonzero length count as bars. Each widens the box one dot to the
  // right of x, since the pen is one dot wide. ShortestBar keeps the least length, which becomes
  // the printer's bar height.
  void LineTo(int x, int y) override {
    if (x == FX && y != FY) {
      Left = std::min(Left, x);
      Right = std::max(Right, x + 1);
      Top = std::min({Top, y, FY});
      Bottom = std::max({Bottom, y, FY});
      ShortestBar = std::min(ShortestBar, std::abs(y - FY));
    }
    FX = x, FY = y;
  }
  void FillRect(const TRect&) override {}
  void SetTextAlign(unsigned) override {}
  void TextOut(int, int, const std::string&) override {}
  int TextWidth(const std::string& text) override { return FMeasure.TextWidth(text); }
  int TextHeight(const std::string& text) override { return FMeasure.TextHeight(text); }

  // The INT_MAX/INT_MIN starting values keep Left >= Right until a bar is seen.
  bool Any() const { return Left < Right; }
  int Left = INT_MAX, Right = INT_MIN, Top = INT_MAX, Bottom = INT_MIN;
  int ShortestBar = INT_MAX;

 private:
  TCanvas& FMeasure;
  int FX = 0, FY = 0;
};


// The field data of ^BC in its mode N: a start code, then the symbol characters one by one
// with invocation codes, so that the printer draws exactly our characters and computes the
// same check character. Nothing when a character has no unambiguous form (code set A, whose
// data ZPL reads as digit pairs, and the shift into it).
std::optional<std::string> Code128Field(TQuorvBarcode& b, std::string& why) {
  // Each value is a Code 128 symbol value: a row's index in the symbol table, or the raw value of
  // a check-character token.
  std::vector<int> values;
  for (const std::string& token : b.SplitTokens(b.Encoded())) {
    // A check character whose row has no name of its own comes as the value itself.
    if (token.size() == 2 && token[0] == Code128ValueToken) {
      values.push_back(static_cast<unsigned char>(token[1]));
      continue;
    }
    const TBarSymbol* row = b.FindSymbol(token);
    if (row == nullptr) return std::nullopt;
    values.push_back(static_cast<int>(row - b.Symbols()));
  }
  // At least start, check and stop must be present, and the last value must be the stop, 106.
  if (values.size() < 3 || values.back() != 106) return std::nullopt;
  // The check is the start value plus each data value times its position, modulo 103. For start
  // 104 with data 33 and 34: 104 + 33 + 68 = 205, and 205 % 103 = 102.
  long long sum = values[0];
  for (std::size_t i = 1; i + 2 < values.size(); ++i) sum += static_cast<long long>(i) * values[i];
  if (sum % 103 != values[values.size() - 2]) return std::nullopt;
  // set tracks the code set in force while values are read; the invocations '>:' and '>;' start in
  // set B and set C.
  enum { A, B, C } set;
  std::string field;
  switch (values[0]) {
    case 104:
      set = B, field = ">:";
      break;
    case 105:
      set = C, field = ">;";
      break;
    default:
      why = "Code 128 code set A";
      return std::nullopt;
  }
  for (std::size_t i = 1; i + 2 < values.size(); ++i) {
    const int v = values[i];
    // Value 101 switches into code set A from B or C, which the field cannot express.
    if (v == 101 && set != A) {
      why = "Code 128 code set A";
      return std::nullopt;
    }
    if (set == C) {
      // In code set C each value below 100 is two digits: 7 becomes '07'.
      if (v < 100) {
        field += static_cast<char>('0' + v / 10);
        field += static_cast<char>('0' + v % 10);
      } else if (v == 100) {
        // In set C, value 100 switches to B; it is written as '>6', the same invocation that means
        // FNC4 inside set B.
        field += ">6", set = B;
      } else if (v == 102) {
        field += ">8";
      } else {
        return std::nullopt;
      }
      continue;
    }
    switch (v) {
      case 30:
        field += ">0";
        break;  // ">", which would start an invocation code
      case 94:
        field += ">=";
        break;  // "~"
      case 95:
        field += ">1";
        break;  // DEL
      case 96:
        field += ">2";
        break;  // FNC3
      case 97:
        field += ">3";
        break;  // FNC2
      case 99:
        field += ">5", set = C;
        break;
      case 100:
        field += ">6";
        break;  // FNC4
      case 102:
        field += ">8";
        break;  // FNC1
      case 98:
        why = "Code 128 code set A";
        return std::nullopt;
      default:
        if (v < 0 || v > 93) return std::nullopt;
        // The other set B values are ASCII codes minus 32, escaped by FieldHex: 33 gives 'A', and
        // 62 gives '^', which becomes '_5E'.
        field += FieldHex(std::string(1, static_cast<char>(v + 32)));
    }
  }
  return field;
}

}  // namespace

std::string Num(long long n) {
  return std::to_string(n);
}

// Returns the printer command text or nullopt. why is set only for reasons a user can act on, so
// some failures leave it as it was. Coordinates are in dots relative to homeX and homeY.
std::optional<std::string> ZplNativeSymbol(TQuorvBarcode& b, TCanvas& measure, const TRect& symbol,
                                           int module, int homeX, int homeY, TBarsCache* cache,
                                           std::string& why) {
  if (b.Rotation() != br0) {
    why = "a turned symbol";
    return std::nullopt;
  }
  // A transparent background (a design's symbol) prints as the label's white.
  if (b.ColorBar() != clBlack || (b.ColorBK() != clWhite && b.ColorBK() != clNone)) {
    why = "colours";
    return std::nullopt;
  }
  if (!b.AddOn().empty()) {
    why = "an add-on";
    return std::nullopt;
  }
  // Where the bars lie depends only on the drawing's module and size (start and stop patterns,
  // text height), so records of one shape are drawn once.
  TBarsBox bars;
  // The symbol is drawn at 0,0 and shifted by symbol.Left and symbol.Top afterwards, so one cached
  // box serves every position with the same module and size.
  const TBarsKey key{module, symbol.Right - symbol.Left, symbol.Bottom - symbol.Top};
  if (const auto found = cache != nullptr ? cache->find(key) : TBarsCache::iterator{};
      cache != nullptr && found != cache->end()) {
    bars = found->second;
  } else {
    TBarCanvas drawn(measure);
    b.Draw(drawn, {0, 0, key[1], key[2]});
    // No vertical line was drawn, so there is no bar box to place a printer command on.
    if (!drawn.Any()) return std::nullopt;
    bars = {drawn.Left, drawn.Top, drawn.Right, drawn.Bottom, drawn.ShortestBar};
    if (cache != nullptr) {
      // Clearing once more than 1024 shapes are held bounds the cache's memory.
      if (cache->size() > 1024) cache->clear();
      cache->emplace(key, bars);
    }
  }
  bars.Left += symbol.Left, bars.Right += symbol.Left;
  bars.Top += symbol.Top, bars.Bottom += symbol.Top;
  const bool showText = b.Options().Contains(boShowText);
  const std::string interpretation = showText ? "Y" : "N";
  const long long x = bars.Left - homeX;
  const long long y = bars.Top - homeY;
  const int height = bars.ShortestBar;
  const std::string at = "^FO" + Num(x) + "," + Num(y);
  const std::string by = "^BY" + Num(module);
  // EAN and UPC commands get the scan text without its last digit (12, 7 or 11 digits), so the
  // printer supplies the check digit.
  const std::string scan = b.ExpectedScan().Text;
  std::string out;
  // Our own text under the bars where the printer's line would differ from it (GS1's
  // brackets, check characters, ITF-14's frame).
  const auto ourText = [&](long long bottom) {
    if (!showText) return;
    AppendZplText(out, symbol.Left - homeX, bottom - homeY, symbol.Right - symbol.Left,
                  b.CharHeight(), TZplAlign::Center, Latin1ToUtf8(b.DisplayText()));
  };
  switch (b.Style()) {
    case bsEAN13:
      out = at + by + "^BEN," + Num(height) + "," + interpretation + ",N^FD" + scan.substr(0, 12) +
            "^FS\n";
      break;
    case bsEAN8:
      out = at + by + "^B8N," + Num(height) + "," + interpretation + ",N^FD" + scan.substr(0, 7) +
            "^FS\n";
      break;
    case bsUPCA:
      out = at + by + "^BUN," + Num(height) + "," + interpretation + ",N,Y^FD" +
            scan.substr(0, 11) + "^FS\n";
      break;
    case bsUPCE: {
      // ^B9 takes the UPC-A number's ten digits of number system 0 and suppresses the zeros
      // itself; those ten follow from our six digits by the symbology's expansion rules.
      if (scan.size() != 8 || scan[0] != '0') {
        why = "UPC-E of number system 1";
        return std::nullopt;
      }
      const std::string d = scan.substr(1, 6);
      std::string ten;
      switch (d[5]) {
        case '0':
        case '1':
        case '2':
          // For the digits 123452 the last digit is 2, so the ten digits are '12' + '2' + '0000' +
          // '345' = '1220000345'.
          ten = d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
          break;
        case '3':
          ten = d.substr(0, 3) + "00000" + d.substr(3, 2);
          break;
        case '4':
          ten = d.substr(0, 4) + "00000" + d[4];
          break;
        default:
          // For a last digit of 5 to 9: 123457 gives '12345' + '0000' + '7'.
          ten = d.substr(0, 5) + "0000" + d[5];
          break;
      }
      out = at + by + "^B9N," + Num(height) + "," + interpretation + ",N,Y^FD" + ten + "^FS\n";
      break;
    }
    case bsCode39:
    case bsCodabar:
    case bsCode25Interleaved: {
      const std::vector<std::string> tokens = b.SplitTokens(b.Encoded());
      if (tokens.size() < 3) return std::nullopt;
      std::string data;
      // The data is every token between the start token and the stop token.
      for (std::size_t i = 1; i + 1 < tokens.size(); ++i) data += tokens[i];
      const std::string hr = FieldHex(data);
      if (b.Style() == bsCode39) {
        // ',3' completes ^BY with a wide-to-narrow bar ratio of 3.
        out = at + by + ",3^B3N,N," + Num(height) + ",N,N^FH^FD" + hr + "^FS\n";
      } else if (b.Style() == bsCodabar) {
        // ^BK names its start and stop characters A to D.
        for (const std::string* end : {&tokens.front(), &tokens.back()})
          if (end->size() != 1 ||
              std::string_view("ABCD").find((*end)[0]) == std::string_view::npos) {
            why = "Codabar with start or stop " + PrintableText(*end);
            return std::nullopt;
          }
        out = at + by + ",3^BKN,N," + Num(height) + ",N,N," + FieldHex(tokens.front()) + "," +
              FieldHex(tokens.back()) + "^FH^FD" + hr + "^FS\n";
      } else {
        out = at + by + ",3^B2N," + Num(height) + ",N,N,N^FD" + hr + "^FS\n";
      }
      ourText(bars.Bottom);
      break;
    }
    case bsITF14: {
      const std::vector<std::string> tokens = b.SplitTokens(b.Encoded());
      if (tokens.size() < 3) return std::nullopt;
      std::string digits;
      for (std::size_t i = 1; i + 1 < tokens.size(); ++i) digits += tokens[i];
      // With bearer bars the frame is a box with lines two modules thick. The bars move right by
      // ten modules plus the bearer, move down by the top bearer, and lose both bearers from their
      // height. For module 3: bearer 6, and the bars start 36 dots right and 6 dots down.
      const long long bearer = b.BearerBars() ? 2LL * module : 0;
      const long long end = 10LL * module + bearer;
      const long long frameW = bars.Right - bars.Left;
      const long long frameH = bars.Bottom - bars.Top;
      if (bearer > 0) AppendZplBox(out, x, y, frameW, frameH, bearer);
      out += "^FO" + Num(x + end) + "," + Num(y + bearer) + by + ",3^B2N," +
             Num(frameH - 2 * bearer) + ",N,N,N^FD" + digits + "^FS\n";
      ourText(bars.Bottom);
      break;
    }
    case bsCode128A:
    case bsCode128B:
    case bsCode128C:
    case bsCode128:
    case bsGS1_128: {
      // Code128Field rejects code set A and inconsistent data; it sets why only for code set A.
      const std::optional<std::string> field = Code128Field(b, why);
      if (!field) return std::nullopt;
      out = at + by + "^BCN," + Num(height) + ",N,N,N,N^FH^FD" + *field + "^FS\n";
      ourText(bars.Bottom);
      break;
    }
  }
  return out;
}

// Packs a picture one bit a dot into `bits`: every colour but white and the background prints.
void PackBits(const TRasterPicture& picture, TColor background, std::string& bits,
              int& bytesPerRow) {
  // Rows are padded to whole bytes: a width of 10 gives 2 bytes a row, with the last six bits 0.
  bytesPerRow = (picture.Width + 7) / 8;
  const TRgb bk = MakeRgb(ColorRed(background), ColorGreen(background), ColorBlue(background));
  std::array<std::uint8_t, 256> ink{};
  for (std::size_t i = 0; i < picture.Palette.size() && i < ink.size(); ++i) {
    // Alpha is forced opaque on both sides so only the colour decides. White and the background
    // are paper and every other palette entry is ink. Pixel indices with no palette entry stay 0
    // and print nothing.
    const TRgb c = picture.Palette[i] | 0xFF000000u;
    ink[i] = c != (bk | 0xFF000000u) && c != 0xFFFFFFFFu ? 1 : 0;
  }
  bits.assign(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(picture.Height),
              '\0');
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* row = picture.Row(y);
    auto* out = reinterpret_cast<std::uint8_t*>(bits.data()) +
                static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow);
    for (int x = 0; x < picture.Width; x += 8) {
      const int n = std::min(8, picture.Width - x);
      unsigned byte = 0;
      for (int k = 0; k < n; ++k) byte |= static_cast<unsigned>(ink[row[x + k]]) << (7 - k);
      out[x >> 3] = static_cast<std::uint8_t>(byte);
    }
  }
}

void NewPicture(TRasterPicture& picture, int width, int height, int dpi) {
  // Pixels are reallocated only when the size changes or none exist; reused pixels keep their old
  // contents.
  if (picture.Width != width || picture.Height != height || !picture.Pixels)
    picture.Pixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) *
                                                      static_cast<std::size_t>(height));
  picture.Width = width;
  picture.Height = height;
  picture.DpiX = picture.DpiY = dpi;
  picture.Palette.clear();
}

// One label on a page of its own size: a single row and column and no margins.
TLabelLayout OneLabel(const TLabelLayout& layout) {
  TLabelLayout l = layout;
  l.Name.clear();
  l.PageWidth = l.PitchX = l.LabelWidth;
  l.PageHeight = l.PitchY = l.LabelHeight;
  l.Columns = l.Rows = 1;
  l.Left = l.Top = 0;
  return l;
}

std::string FallbackNote(const std::string& why) {
  return "ZPL: " + why + " cannot be drawn by the printer's own barcode command; such " +
         "symbols are sent as graphics";
}

int Dots(double mm, int dpi) {
  return static_cast<int>(std::llround(mm * dpi / MmPerInch));
}



void AppendZplText(std::string& out, long long x, long long y, long long width, int height,
                   TZplAlign align, std::string_view utf8) {
  // Empty text or a width under one dot adds nothing. Negative positions clamp to 0 and the height
  // to at least 1. ^FB makes a one-line block width dots wide, in which align places the text.
  if (utf8.empty() || width < 1) return;
  const char how = align == TZplAlign::Left ? 'L' : align == TZplAlign::Right ? 'R' : 'C';
  out += "^FO" + Num(std::max(0LL, x)) + "," + Num(std::max(0LL, y)) + "^A0N," +
         Num(std::max(1, height)) + "^FB" + Num(width) + ",1,0," + how + "^FH^FD" + FieldHex(utf8) +
         "^FS\n";
}

void AppendZplBox(std::string& out, long long x, long long y, long long width, long long height,
                  long long thickness) {
  // Sizes are at least one dot, and the line thickness is at most the smaller side: a 40 by 10 box
  // with thickness 20 gets a thickness of 10.
  const long long w = std::max(1LL, width), h = std::max(1LL, height);
  const long long t = std::clamp(thickness, 1LL, std::min(w, h));
  out += "^FO" + Num(std::max(0LL, x)) + "," + Num(std::max(0LL, y)) + "^GB" + Num(w) + "," +
         Num(h) + "," + Num(t) + "^FS\n";
}

void AppendZplGraphic(std::string& out, long long x, long long y, const TRasterPicture& picture,
                      TColor background, TGraphicEncoder& encoder, std::string& scratch) {
  // scratch holds the packed bits and is reused across calls, like the encoder's buffer.
  if (picture.Empty()) return;
  int bytesPerRow = 0;
  PackBits(picture, background, scratch, bytesPerRow);
  out += "^FO" + Num(std::max(0LL, x)) + "," + Num(std::max(0LL, y));
  encoder.AppendField(out, scratch, bytesPerRow);
  out += "^FS\n";
}

bool IsZplDpi(int dpi) {
  return std::find(std::begin(ZplDpis), std::end(ZplDpis), dpi) != std::end(ZplDpis);
}

std::string ZplDpiProblem(int dpi) {
  if (IsZplDpi(dpi)) return {};
  return "ZPL printers print at 152, 203, 300 or 600 dots per inch, not " + std::to_string(dpi) +
         " (--dpi)";
}

int ZplHeadDots(int dpi) {
  // Scales 832 dots at 203 dpi to the given resolution: at 300 dpi, 832 * 300 / 203 ≈ 1229.6,
  // which rounds to 1230.
  return static_cast<int>(std::lround(832.0 * dpi / 203.0));
}


std::string SymbolZpl(TQuorvBarcode& barcode, int dpi, const TZplSettings& settings) {
  if (const std::string problem = ZplDpiProblem(dpi); !problem.empty()) throw ELabelUsage(problem);
  TTextCache cache;
  TRasterCanvas canvas(dpi, dpi, &cache);
  std::int32_t w = 0;
  std::int32_t h = 0;
  // PrepareDrawing supplies the symbol's size in dots; when it fails the result is empty, without
  // even ^XA.
  if (!barcode.PrepareDrawing(canvas, w, h)) return {};
  const TRect symbol{0, 0, w, h};
  // ^CI28 selects UTF-8 text, and the label is exactly the symbol's size.
  std::string out = "^XA\n^CI28^PW" + Num(w) + "^LL" + Num(h) + "\n";
  std::string why;
  std::optional<std::string> native;
  if (!settings.Graphic) {
    native = ZplNativeSymbol(barcode, canvas, symbol, barcode.Density(), 0, 0, nullptr, why);
    // The note uses why, or 'this symbol' when no reason was given.
    if (!native && settings.Note) settings.Note(FallbackNote(why.empty() ? "this symbol" : why));
  }
  if (native) {
    out += *native;
  } else {
    TRasterPicture picture;
    NewPicture(picture, w, h, dpi);
    // The canvas draws into the picture only between the two SetPicture calls, and it is detached
    // before the picture goes out of scope.
    canvas.SetPicture(&picture);
    barcode.Draw(canvas, symbol);
    canvas.Flush();
    canvas.SetPicture(nullptr);
    TGraphicEncoder encoder;
    std::string bits;
    AppendZplGraphic(out, 0, 0, picture, barcode.ColorBK(), encoder, bits);
  }
  // Only a note: a symbol wider than the head is still sent.
  if (w > ZplHeadDots(dpi) && settings.Note)
    settings.Note("the symbol is " + std::to_string(w) +
                  " dots wide; a 4-inch printer's head prints " + std::to_string(ZplHeadDots(dpi)) +
                  " at " + std::to_string(dpi) + " dpi");
  out += "^XZ\n";
  return out;
}

}  // namespace zimbrel::labels
