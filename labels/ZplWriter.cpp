#include "ZplWriter.h"


#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "CupsLibrary.h"
#include "RecordSource.h"
#include "ZplGraphic.h"

namespace zimbrel::labels {

namespace {

constexpr int ZplDpis[] = {152, 203, 300, 600};

// Where the bars of a drawing lie: the one-dot pen lines the engine draws them with.
class TBarCanvas final : public TCanvas {
 public:
  explicit TBarCanvas(TCanvas& measure) : FMeasure(measure) {}
  int DpiX() const override { return FMeasure.DpiX(); }
  int DpiY() const override { return FMeasure.DpiY(); }
  void SetPenColor(TColor) override {}
  void SetPenWidth(int) override {}
  void SetBrushColor(TColor) override {}
  void SetFont(const TFont& font) override { FMeasure.SetFont(font); }
  bool SetFontAngle(int tenthsOfDegree) override { return tenthsOfDegree == 0; }
  void MoveTo(int x, int y) override { FX = x, FY = y; }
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

  bool Any() const { return Left < Right; }
  int Left = INT_MAX, Right = INT_MIN, Top = INT_MAX, Bottom = INT_MIN;
  int ShortestBar = INT_MAX;

 private:
  TCanvas& FMeasure;
  int FX = 0, FY = 0;
};

std::string Num(long long n) {
  return std::to_string(n);
}

// The field data of ^BC in its mode N: a start code, then the symbol characters one by one
// with invocation codes, so that the printer draws exactly our characters and computes the
// same check character. Nothing when a character has no unambiguous form (code set A, whose
// data ZPL reads as digit pairs, and the shift into it).
std::optional<std::string> Code128Field(TQuorvBarcode& b, std::string& why) {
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
  if (values.size() < 3 || values.back() != 106) return std::nullopt;
  long long sum = values[0];
  for (std::size_t i = 1; i + 2 < values.size(); ++i) sum += static_cast<long long>(i) * values[i];
  if (sum % 103 != values[values.size() - 2]) return std::nullopt;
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
    if (v == 101 && set != A) {
      why = "Code 128 code set A";
      return std::nullopt;
    }
    if (set == C) {
      if (v < 100) {
        field += static_cast<char>('0' + v / 10);
        field += static_cast<char>('0' + v % 10);
      } else if (v == 100) {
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
        field += FieldHex(std::string(1, static_cast<char>(v + 32)));
    }
  }
  return field;
}

}  // namespace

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
  const TBarsKey key{module, symbol.Right - symbol.Left, symbol.Bottom - symbol.Top};
  if (const auto found = cache != nullptr ? cache->find(key) : TBarsCache::iterator{};
      cache != nullptr && found != cache->end()) {
    bars = found->second;
  } else {
    TBarCanvas drawn(measure);
    b.Draw(drawn, {0, 0, key[1], key[2]});
    if (!drawn.Any()) return std::nullopt;
    bars = {drawn.Left, drawn.Top, drawn.Right, drawn.Bottom, drawn.ShortestBar};
    if (cache != nullptr) {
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
          ten = d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
          break;
        case '3':
          ten = d.substr(0, 3) + "00000" + d.substr(3, 2);
          break;
        case '4':
          ten = d.substr(0, 4) + "00000" + d[4];
          break;
        default:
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
      for (std::size_t i = 1; i + 1 < tokens.size(); ++i) data += tokens[i];
      const std::string hr = FieldHex(data);
      if (b.Style() == bsCode39) {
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
      const std::optional<std::string> field = Code128Field(b, why);
      if (!field) return std::nullopt;
      out = at + by + "^BCN," + Num(height) + ",N,N,N,N^FH^FD" + *field + "^FS\n";
      ourText(bars.Bottom);
      break;
    }
  }
  return out;
}

namespace {

// Packs a picture one bit a dot into `bits`: every colour but white and the background prints.
void PackBits(const TRasterPicture& picture, TColor background, std::string& bits,
              int& bytesPerRow) {
  bytesPerRow = (picture.Width + 7) / 8;
  const QRgb bk =
      qRgb(static_cast<int>(ColorRed(background)), static_cast<int>(ColorGreen(background)),
           static_cast<int>(ColorBlue(background)));
  std::array<std::uint8_t, 256> ink{};
  for (std::size_t i = 0; i < picture.Palette.size() && i < ink.size(); ++i) {
    const QRgb c = picture.Palette[i] | 0xFF000000u;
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
  if (picture.Width != width || picture.Height != height || !picture.Pixels)
    picture.Pixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(width) *
                                                      static_cast<std::size_t>(height));
  picture.Width = width;
  picture.Height = height;
  picture.DpiX = picture.DpiY = dpi;
  picture.Palette.clear();
}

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

}  // namespace

void AppendZplText(std::string& out, long long x, long long y, long long width, int height,
                   TZplAlign align, std::string_view utf8) {
  if (utf8.empty() || width < 1) return;
  const char how = align == TZplAlign::Left ? 'L' : align == TZplAlign::Right ? 'R' : 'C';
  out += "^FO" + Num(std::max(0LL, x)) + "," + Num(std::max(0LL, y)) + "^A0N," +
         Num(std::max(1, height)) + "^FB" + Num(width) + ",1,0," + how + "^FH^FD" + FieldHex(utf8) +
         "^FS\n";
}

void AppendZplBox(std::string& out, long long x, long long y, long long width, long long height,
                  long long thickness) {
  const long long w = std::max(1LL, width), h = std::max(1LL, height);
  const long long t = std::clamp(thickness, 1LL, std::min(w, h));
  out += "^FO" + Num(std::max(0LL, x)) + "," + Num(std::max(0LL, y)) + "^GB" + Num(w) + "," +
         Num(h) + "," + Num(t) + "^FS\n";
}

void AppendZplGraphic(std::string& out, long long x, long long y, const TRasterPicture& picture,
                      TColor background, TGraphicEncoder& encoder, std::string& scratch) {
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
  return static_cast<int>(std::lround(832.0 * dpi / 203.0));
}

TZplWriter::TZplWriter(const TLabelLayout& layout, const TLabelLook& look, int dpi,
                       const TZplSettings& settings)
    : FLayout(OneLabel(layout)),
      FLook(look),
      FDpi(dpi),
      FSettings(settings),
      FCanvas(dpi, dpi, &FCache),
      FDrawer(FLayout, look, IsZplDpi(dpi) ? dpi : DefaultZplDpi) {
  if (const std::string problem = ZplDpiProblem(dpi); !problem.empty()) throw ELabelUsage(problem);
  const TCellDots c = CellDots(FLayout, 0, dpi);
  FWidth = static_cast<int>(c.Right - c.Left);
  FHeight = static_cast<int>(c.Bottom - c.Top);
  FHomeX = std::max(0, Dots(look.OffsetX, dpi));
  FHomeY = std::max(0, Dots(look.OffsetY, dpi));
  if (FWidth > ZplHeadDots(dpi))
    Note("the label is " + std::to_string(FWidth) + " dots wide; a 4-inch printer's head prints " +
         std::to_string(ZplHeadDots(dpi)) + " at " + std::to_string(dpi) +
         " dpi, so its right part may not print");
}

TZplWriter::~TZplWriter() = default;

void TZplWriter::Note(const std::string& note) {
  if (FNotes.insert(note).second && FSettings.Note) FSettings.Note(note);
}

void TZplWriter::Header(std::string& out) const {
  out += "^XA\n^CI28^PW" + Num(FWidth) + "^LL" + Num(FHeight);
  if (FHomeX != 0 || FHomeY != 0) out += "^LH" + Num(FHomeX) + "," + Num(FHomeY);
  out += '\n';
}

void TZplWriter::Footer(std::string& out, int copies) const {
  if (copies > 1) out += "^PQ" + Num(copies) + "\n";
  out += "^XZ\n";
}

void TZplWriter::AppendBlank(std::string& out, int copies) {
  Header(out);
  Footer(out, copies);
}

void TZplWriter::AppendGraphic(std::string& out, const TPlacedLabel& placed) {
  NewPicture(FPicture, FWidth, FHeight, FDpi);
  FCanvas.SetPicture(&FPicture);
  FDrawer.Draw(FCanvas, placed);
  FCanvas.Flush();
  FCanvas.SetPicture(nullptr);
  // The raster is the whole label from its corner, the offset drawn in: no label home.
  if (FHomeX != 0 || FHomeY != 0) out += "^LH0,0";
  AppendZplGraphic(out, 0, 0, FPicture, FLook.BackgroundColor, FEncoder, FBits);
}

void TZplWriter::AppendLabel(std::string& out, const std::string& text, const std::string& caption,
                             int copies) {
  const TPlacedLabel placed = FDrawer.Place(FCanvas, text, caption, 0);
  FWarnings = placed.Warnings;
  Header(out);
  std::optional<std::string> native;
  if (!FSettings.Graphic) {
    std::string why;
    native = ZplNativeSymbol(FDrawer.Component(), FCanvas, placed.Symbol, placed.Module, FHomeX,
                             FHomeY, &FBars, why);
    if (!native) Note(FallbackNote(why.empty() ? "this symbol" : why));
  }
  if (native) {
    out += *native;
    if (!placed.Caption.empty()) {
      FCanvas.SetFont(FLook.Font);
      const long long w = FCanvas.TextWidth(placed.Caption);
      const long long centre = placed.CaptionX + w / 2 - FHomeX;
      const long long half = std::max(0LL, std::min(centre, FWidth - FHomeX - centre));
      AppendZplText(out, centre - half, placed.CaptionY - FHomeY, 2 * half,
                    FCanvas.TextHeight(placed.Caption), TZplAlign::Center,
                    Latin1ToUtf8(placed.Caption));
    }
  } else {
    AppendGraphic(out, placed);
  }
  Footer(out, copies);
}

std::string SymbolZpl(TQuorvBarcode& barcode, int dpi, const TZplSettings& settings) {
  if (const std::string problem = ZplDpiProblem(dpi); !problem.empty()) throw ELabelUsage(problem);
  TTextCache cache;
  TRasterCanvas canvas(dpi, dpi, &cache);
  std::int32_t w = 0;
  std::int32_t h = 0;
  if (!barcode.PrepareDrawing(canvas, w, h)) return {};
  const TRect symbol{0, 0, w, h};
  std::string out = "^XA\n^CI28^PW" + Num(w) + "^LL" + Num(h) + "\n";
  std::string why;
  std::optional<std::string> native;
  if (!settings.Graphic) {
    native = ZplNativeSymbol(barcode, canvas, symbol, barcode.Density(), 0, 0, nullptr, why);
    if (!native && settings.Note) settings.Note(FallbackNote(why.empty() ? "this symbol" : why));
  }
  if (native) {
    out += *native;
  } else {
    TRasterPicture picture;
    NewPicture(picture, w, h, dpi);
    canvas.SetPicture(&picture);
    barcode.Draw(canvas, symbol);
    canvas.Flush();
    canvas.SetPicture(nullptr);
    TGraphicEncoder encoder;
    std::string bits;
    AppendZplGraphic(out, 0, 0, picture, barcode.ColorBK(), encoder, bits);
  }
  if (w > ZplHeadDots(dpi) && settings.Note)
    settings.Note("the symbol is " + std::to_string(w) +
                  " dots wide; a 4-inch printer's head prints " + std::to_string(ZplHeadDots(dpi)) +
                  " at " + std::to_string(dpi) + " dpi");
  out += "^XZ\n";
  return out;
}

TJobResult WriteLabelsZpl(const TLabelJob& job, TRecordSource& source, QIODevice& out,
                          const TZplSettings& settings, const TJobCallbacks& callbacks) {
  ValidateJob(job);
  TZplWriter writer(job.Layout, job.Look, job.Dpi, settings);
  TJobResult result;
  std::string chunk;
  const auto flush = [&]() {
    if (chunk.empty()) return;
    if (out.write(chunk.data(), static_cast<qint64>(chunk.size())) !=
        static_cast<qint64>(chunk.size()))
      throw ELabelOutput(out.errorString().toStdString());
    result.Bytes += static_cast<long long>(chunk.size());
    chunk.clear();
  };
  for (int i = 0; i < job.Skip; ++i) writer.AppendBlank(chunk);
  TLabelRecord record;
  while (source.Next(record)) {
    ++result.Records;
    std::string problem = record.Error;
    if (problem.empty()) {
      try {
        writer.AppendLabel(chunk, record.Text, record.Caption, job.Copies);
        result.Labels += job.Copies;
        ReportWarnings(callbacks, record.Where, writer.Warnings());
      } catch (const ELabelData& e) {
        problem = e.what();
      } catch (const EBarcodeError& e) {
        problem = e.what();
      }
    }
    if (!problem.empty()) {
      if (!job.SkipBadRecords) throw ELabelData(record.Where + ": " + problem);
      ++result.Skipped;
      if (callbacks.Skipped) callbacks.Skipped(record.Where + ": " + problem);
      writer.AppendBlank(chunk, job.Copies);
    }
    if (chunk.size() > (1u << 16)) flush();
    if (callbacks.Progress && !callbacks.Progress({result.Records, result.Labels, 0}))
      throw ELabelCancelled();
  }
  if (result.Records == 0) throw ELabelData("there are no records to print");
  flush();
  return result;
}

TJobResult ExportZplFile(const QString& fileName, const TZplWrite& write) {
  if (fileName == u"-") {
    // Standard output cannot be taken back: it gets the job only once all of it is made.
    QByteArray all;
    QBuffer buffer(&all);
    buffer.open(QIODevice::WriteOnly);
    TJobResult result = write(buffer);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(all) != all.size() || !out.flush())
      throw ELabelOutput("cannot write standard output: " + out.errorString().toStdString());
    return result;
  }
  return ExportWholeFile(fileName, write);
}

TJobResult ExportLabelsZpl(const TLabelJob& job, TRecordSource& source, const QString& fileName,
                           const TZplSettings& settings, const TJobCallbacks& callbacks) {
  ValidateJob(job);
  return ExportZplFile(fileName, [&](QIODevice& out) {
    return WriteLabelsZpl(job, source, out, settings, callbacks);
  });
}

bool IsZplMakeAndModel(const std::string& makeAndModel) {
  std::string lower = makeAndModel;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("zpl") != std::string::npos || lower.find("zebra") != std::string::npos;
}

namespace {

struct TQueueFacts {
  std::string Name;
  std::string MakeAndModel;
  bool Accepting = true;
  bool Stopped = false;
};

TQueueFacts QueueFacts(const TCupsLibrary& cups, const QString& queue) {
  cups_dest_t* dest = cups.GetNamedDest(
      CUPS_HTTP_DEFAULT, queue.isEmpty() ? nullptr : queue.toUtf8().constData(), nullptr);
  if (dest == nullptr)
    throw ELabelOutput(queue.isEmpty()
                           ? std::string("there is no default print queue; name one with --printer")
                           : "the print queue \"" + queue.toStdString() +
                                 "\" is not known to the print service");
  TQueueFacts facts;
  facts.Name = dest->name;
  const auto option = [&](const char* name) {
    const char* v = cups.GetOption(name, dest->num_options, dest->options);
    return std::string(v != nullptr ? v : "");
  };
  facts.MakeAndModel = option("printer-make-and-model");
  const std::string accepting = option("printer-is-accepting-jobs");
  facts.Accepting = accepting != "false" && accepting != "0";
  facts.Stopped = option("printer-state") == "5";
  cups.FreeDests(1, dest);
  return facts;
}

}  // namespace

std::string QueueMakeAndModel(const QString& queue) {
  const TCupsLibrary* cups = CupsLibrary(nullptr);
  if (cups == nullptr) return {};
  try {
    return QueueFacts(*cups, queue).MakeAndModel;
  } catch (const ELabelOutput&) {
    return {};
  }
}

bool QueueTakesZpl(const QString& queue) {
  return IsZplMakeAndModel(QueueMakeAndModel(queue));
}

TJobResult PrintZpl(const QString& queue, bool forceZpl, const TZplWrite& write) {
  std::string error;
  const TCupsLibrary* cups = CupsLibrary(&error);
  if (cups == nullptr) throw ELabelOutput(error);
  // The queue first: a job with no place to go is refused before any label is made.
  const TQueueFacts facts = QueueFacts(*cups, queue);
  if (!forceZpl && !IsZplMakeAndModel(facts.MakeAndModel))
    throw ELabelOutput("the print queue \"" + facts.Name + "\" is not a ZPL printer (" +
                       (facts.MakeAndModel.empty() ? std::string("it names no make and model")
                                                   : "it is a \"" + facts.MakeAndModel + "\"") +
                       "); add --zpl if it takes ZPL");
  if (facts.Stopped)
    throw ELabelOutput("the print queue \"" + facts.Name +
                       "\" is stopped; start it again (cupsenable) and print once more");
  if (!facts.Accepting)
    throw ELabelOutput("the print queue \"" + facts.Name + "\" is not accepting jobs");

  QTemporaryFile scratch;
  if (!scratch.open())
    throw ELabelOutput("cannot make a scratch file: " + scratch.errorString().toStdString());
  TJobResult result = write(scratch);
  if (!scratch.flush())
    throw ELabelOutput("cannot write a scratch file: " + scratch.errorString().toStdString());
  cups_option_t* options = nullptr;
  // The printer reads the commands itself: no filter may touch them.
  const int count = cups->AddOption("raw", "true", 0, &options);
  const QByteArray path = QFile::encodeName(scratch.fileName());
  const int id =
      cups->PrintFile(facts.Name.c_str(), path.constData(), "Zimbrel labels", count, options);
  cups->FreeOptions(count, options);
  if (id == 0)
    throw ELabelOutput("the print queue \"" + facts.Name +
                       "\" did not take the job: " + cups->LastErrorString());
  return result;
}

TJobResult PrintLabelsZpl(const TLabelJob& job, TRecordSource& source, const QString& queue,
                          bool forceZpl, const TZplSettings& settings,
                          const TJobCallbacks& callbacks) {
  ValidateJob(job);
  return PrintZpl(queue, forceZpl, [&](QIODevice& out) {
    return WriteLabelsZpl(job, source, out, settings, callbacks);
  });
}

}  // namespace zimbrel::labels
