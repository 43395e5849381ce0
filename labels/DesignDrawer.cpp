/*
 * Turns a design into positions in dots for one record on one label, then draws those positions on
 * a canvas. The constructor validates the design once, makes one barcode component per barcode
 * object and reads each picture's size. Place fills a TPlacedDesignLabel for a record and a cell,
 * and throws ELabelData when an object does not fit; Draw then paints that label, so Place must
 * run first on the same drawer. Barcode placement measures the symbol's real ink through
 * TExtentCanvas, searches the module from the largest down, and caches modules, font sizes and ink
 * so later records of the same shape skip the search.
 */
#include "DesignDrawer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "RecordSource.h"

namespace zimbrel::labels {

namespace {

// Records what a drawing inks: pen lines (the bars) apart from text cells. Text is measured by
// the page's canvas.
class TExtentCanvas final : public TCanvas {
 public:
  // Resolution and fonts are forwarded to the page canvas so that text measures as it will print;
  // every drawing call only grows the two rectangles below.
  explicit TExtentCanvas(TCanvas& page) : FPage(page) {}
  int DpiX() const override { return FPage.DpiX(); }
  int DpiY() const override { return FPage.DpiY(); }
  void SetPenColor(TColor) override {}
  // A width of zero or less still counts as one dot, so a stroke never has an empty extent.
  void SetPenWidth(int width) override { FPenWidth = std::max(1, width); }
  void SetBrushColor(TColor) override {}
  void SetFont(const TFont& font) override { FPage.SetFont(font); }
  // Only records the angle, for TextOut to turn the cell; it answers true so the engine lays out
  // turned text as it would on a canvas that turns fonts.
  bool SetFontAngle(int tenthsOfDegree) override {
    FAngle = tenthsOfDegree;
    return true;
  }
  void MoveTo(int x, int y) override { FX = x, FY = y; }
  void LineTo(int x, int y) override {
    // The pen's thickness spreads across the stroke only: a horizontal stroke grows up and down, a
    // vertical one left and right. Right and bottom are exclusive (the +1). With width 3, half is
    // 1 and a horizontal line at y 10 covers rows 9 to 11 (Top 9, Bottom 12). With width 4 the
    // extra dot goes below: rows 9 to 12.
    const int half = (FPenWidth - 1) / 2;
    AddBars(std::min(FX, x) - (FY == y ? 0 : half), std::min(FY, y) - (FX == x ? 0 : half),
            std::max(FX, x) + 1 + (FY == y ? 0 : FPenWidth - 1 - half),
            std::max(FY, y) + 1 + (FX == x ? 0 : FPenWidth - 1 - half));
    FX = x, FY = y;
  }
  void FillRect(const TRect&) override {}
  void SetTextAlign(unsigned) override {}
  // Text goes into All only, so Bars keeps nothing but pen strokes.
  void TextOut(int x, int y, const std::string& text) override {
    const int w = FPage.TextWidth(text);
    const int h = FPage.TextHeight(text);
    // The cell turned about its reference pixel, as the canvases turn it.
    switch (FAngle) {
      // 90 degrees counter-clockwise: the text runs upward from (x, y), so its cell lies right of
      // x and reaches w dots above y.
      case 900:
        Add(All, x, y - w + 1, x + h, y + 1);
        break;
      // Upside down: the cell lies left of and above the reference pixel.
      case 1800:
        Add(All, x - w + 1, y - h + 1, x + 1, y + 1);
        break;
      // Reads downward: the cell lies left of x and reaches w dots below y.
      case 2700:
        Add(All, x - h + 1, y, x + 1, y + w);
        break;
      default:
        Add(All, x, y, x + w, y + h);
        break;
    }
  }
  int TextWidth(const std::string& text) override { return FPage.TextWidth(text); }
  int TextHeight(const std::string& text) override { return FPage.TextHeight(text); }

  // Both rectangles start inverted (Left greater than Right), so the first Add sets them and an
  // untouched one stays recognisably empty, which Ink tests.
  static constexpr int Far = std::numeric_limits<int>::max();
  TRect Bars{Far, Far, -Far, -Far};
  TRect All{Far, Far, -Far, -Far};

 private:
  static void Add(TRect& r, int left, int top, int right, int bottom) {
    r.Left = std::min(r.Left, left);
    r.Top = std::min(r.Top, top);
    r.Right = std::max(r.Right, right);
    r.Bottom = std::max(r.Bottom, bottom);
  }
  void AddBars(int left, int top, int right, int bottom) {
    Add(Bars, left, top, right, bottom);
    Add(All, left, top, right, bottom);
  }
  TCanvas& FPage;
  int FX = 0, FY = 0;
  int FPenWidth = 1;
  int FAngle = 0;
};

// The four styles whose digits sit in fixed places under the bars; their font size depends only on
// the module.
bool IsEanUpc(TBarcodeStyle style) {
  return style == bsEAN8 || style == bsEAN13 || style == bsUPCA || style == bsUPCE;
}

// Dots as millimetres rounded to one decimal, for messages.
std::string Mm(std::int64_t dots, int dpi) {
  return FormatMm(std::round(static_cast<double>(dots) * MmPerInch / dpi * 10) / 10);
}

// Clockwise degrees of a design as the engine's counter-clockwise quarter turns.
TBarcodeRotation EngineRotation(int degrees) {
  switch (degrees) {
    case 90:
      return br270;
    case 180:
      return br180;
    case 270:
      return br90;
    default:
      return br0;
  }
}

// The engine and the canvases take Latin-1 bytes; a character outside it fails the record, naming
// the object.
std::string Latin1Of(const std::string& utf8, const std::string& objectName) {
  std::string bytes, why;
  if (!Utf8ToLatin1(utf8, bytes, why)) throw ELabelData(objectName + ": " + why);
  return bytes;
}

// A path starting with '/', an empty path, or a design with no folder is used as written.
std::string Resolve(const std::string& baseDir, const std::string& file) {
  if (file.empty() || file[0] == '/' || baseDir.empty()) return file;
  return baseDir + "/" + file;
}

}  // namespace

// Check characters are always added except for the five styles listed, where they are added only
// when the object asks for them.
TBarcodeOptions LabelBarcodeOptions(TBarcodeStyle style, bool showText, bool check) {
  bool optional = false;
  switch (style) {
    case bsCode39:
    case bsCode128A:
    case bsCode128B:
    case bsCodabar:
    case bsCode25Interleaved:
      optional = true;
      break;
    default:
      break;
  }
  TBarcodeOptions options;
  if (showText) options = options.With(boShowText);
  if (check || !optional) options = options.With(boCheckCRC);
  return options;
}

// Returns an empty string when the human-readable digits fit, otherwise the reason; styles other
// than the four below always return empty.
std::string DigitsProblem(TCanvas& canvas, TBarcodeStyle style, const TFont& font,
                          std::int32_t module) {
  // Digits under each half, the modules of bars they sit under, and the quiet zones the
  // outer digits take.
  int digits = 0, modules = 0;
  bool firstOutside = false, lastOutside = false;
  switch (style) {
    case bsEAN13:
      digits = 6, modules = 42, firstOutside = true;
      break;
    case bsEAN8:
      digits = 4, modules = 28;
      break;
    case bsUPCA:
      digits = 5, modules = 35, firstOutside = lastOutside = true;
      break;
    case bsUPCE:
      digits = 6, modules = 42;
      break;
    default:
      return {};
  }
  canvas.SetFont(font);
  const int dpi = canvas.DpiX();
  // Example: EAN-13 at a module of 4 dots gives the six digits of one half 168 dots; if "000000"
  // measures 170 dots in the font, they do not fit.
  const std::int64_t room = static_cast<std::int64_t>(modules) * module;
  const std::int64_t need = canvas.TextWidth(std::string(static_cast<std::size_t>(digits), '0'));
  const TQuietZone quiet = QuietZone(style, false);
  // The engine keeps the width of an "X" and two modules beside the bars for an outer digit.
  const std::int64_t side = canvas.TextWidth("X") + 2LL * module;
  const std::string moduleText = std::to_string(module) + " dots (" +
                                 FormatMm(std::round(module * MmPerInch / dpi * 1000) / 1000) +
                                 " mm)";
  // The digits under the halves are checked first; the outer digits only when those fit.
  if (need > room)
    return "the digits under the bars need " + Mm(need, dpi) + " mm at " +
           std::to_string(font.Size) + " pt, and the bars give them " + Mm(room, dpi) +
           " mm at a module of " + moduleText;
  if ((firstOutside && side > static_cast<std::int64_t>(quiet.Left) * module) ||
      (lastOutside && side > static_cast<std::int64_t>(quiet.Right) * module))
    return "the digit before the bars needs " + Mm(side, dpi) + " mm at " +
           std::to_string(font.Size) + " pt, more than the quiet zone of " +
           Mm(static_cast<std::int64_t>(quiet.Left) * module, dpi) + " mm at a module of " +
           moduleText;
  return {};
}

// Starts at a size proportional to the module (9 pt at 0.33 mm, so 18 pt at 0.66 mm), clamped to 4
// to 72 pt, then steps down a point at a time until the digits fit (EAN and UPC) or the whole
// display text fits symbolWidth. Returns 0 when nothing from 4 pt up fits; the canvas keeps the
// last font tried.
int HumanReadableSize(TCanvas& canvas, TQuorvBarcode& barcode, const TFont& font,
                      std::int32_t module, std::int64_t symbolWidth) {
  const double moduleMM = module * MmPerInch / canvas.DpiX();
  int size = static_cast<int>(std::lround(9.0 * moduleMM / 0.33));
  size = std::clamp(size, 4, 72);
  TFont f = font;
  for (; size >= 4; --size) {
    f.Size = size;
    if (IsEanUpc(barcode.Style())) {
      if (DigitsProblem(canvas, barcode.Style(), f, module).empty()) return size;
    } else {
      canvas.SetFont(f);
      if (canvas.TextWidth(barcode.DisplayText()) <= symbolWidth) return size;
    }
  }
  return 0;
}

// The work that does not depend on records is done once here, so a bad style, add-on or picture
// fails before any label is placed.
TDesignDrawer::TDesignDrawer(const TDesign& design, int dpi, TDesignImages* images)
    : FDesign(design), FDpi(dpi), FImages(images) {
  // Outside 1 to 10000 dpi the drawer refuses to start.
  if (dpi < 1 || dpi > 10000)
    throw ELabelUsage("the resolution must be from 1 to 10000 dots per inch, not " +
                      std::to_string(dpi));
  // ValidateDesign checks styles and colours, which the unchecked dereferences of StyleFromName
  // and ParseColor here and in Place rely on.
  ValidateDesign(FDesign);
  // The per-object vectors are indexed like Objects; entries for other types stay empty or null.
  const std::size_t n = FDesign.Objects.size();
  FNames.resize(n);
  FBarcodes.resize(n);
  FImagePaths.resize(n);
  FImageSizes.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TDesignObject& o = FDesign.Objects[i];
    FNames[i] = ObjectName(FDesign, i);
    if (o.Type == TDesignObjectType::Barcode) {
      auto bc = std::make_unique<TQuorvBarcode>();
      const TBarcodeStyle style = *StyleFromName(o.Style);
      bc->SetStyle(style);
      bc->SetOptions(LabelBarcodeOptions(style, o.ShowText, o.Check));
      bc->SetColorBar(*ParseColor(o.Color));
      bc->SetColorBK(clNone);
      bc->SetBearerBars(o.BearerBars);
      bc->SetRotation(EngineRotation(o.Rotation));
      bc->SetAlignment(taCenter);
      // Refused here rather than per record, since the style is fixed for the design.
      if (!o.AddOn.empty() && style != bsEAN13 && style != bsUPCA)
        throw ELabelUsage(FNames[i] + ": an add-on goes with ean13 and upca only");
      FBarcodes[i] = std::move(bc);
    } else if (o.Type == TDesignObjectType::Image) {
      // Picture sizes come from TDesignImages, so a design with a picture needs one even before
      // drawing.
      if (FImages == nullptr) throw ELabelUsage(FNames[i] + ": pictures cannot be drawn here");
      FImagePaths[i] = Resolve(FDesign.BaseDir, o.File);
      try {
        FImageSizes[i] = FImages->Size(FImagePaths[i]);
      } catch (const ELabelUsage& e) {
        throw ELabelUsage(FNames[i] + ": " + e.what());
      }
      const auto [w, h] = FImageSizes[i];
      // Without a height, the picture keeps its aspect ratio: 20 mm wide for a 400 by 100 picture
      // gives 5 mm. max(1, w) keeps a zero width from dividing by zero.
      const double height = o.Height > 0 ? o.Height : o.Width * h / std::max(1, w);
      // The derived height is known only once the picture's size is read, so it is checked here;
      // 1e-6 absorbs rounding.
      if (o.Y + height > FDesign.Stock.LabelHeight + 1e-6)
        throw ELabelUsage(FNames[i] + ": the picture reaches " + FormatMm(o.Y + height) +
                          " mm down, beyond the label's height of " +
                          FormatMm(FDesign.Stock.LabelHeight) + " mm");
    }
  }
}

// Rounds to the nearest dot, halves away from zero.
std::int32_t TDesignDrawer::Dots(double mm) const {
  return static_cast<std::int32_t>(std::llround(mm * FDpi / MmPerInch));
}

// Draws the symbol once on a TExtentCanvas to learn where its bars and all its ink lie inside the
// w by h drawing. Cached by object, module, drawing size and font size.
TDesignDrawer::TInk TDesignDrawer::Ink(TCanvas& canvas, std::size_t index, std::int32_t w,
                                       std::int32_t h) {
  TQuorvBarcode& bc = *FBarcodes[index];
  const auto key = std::make_tuple(index, bc.Density(), w, h, bc.Font().Size);
  if (const auto found = FInk.find(key); found != FInk.end()) return found->second;
  TExtentCanvas ink(canvas);
  bc.Draw(ink, {0, 0, w, h});
  // Leaves the page canvas unturned for the measurements that follow.
  canvas.SetFontAngle(0);
  TInk result{ink.Bars, ink.All};
  // When no stroke was recorded, the whole drawing stands in for both extents so later arithmetic
  // has a real size.
  if (ink.Bars.Left > ink.Bars.Right) result.Bars = result.All = {0, 0, w, h};
  // The cache is bounded by emptying it entirely once it passes 4096 entries.
  if (FInk.size() > 4096) FInk.clear();
  FInk.emplace(key, result);
  return result;
}

// Fills the data, then chooses the module, the font size and the drawing height, then sets the
// drawing so its bars start one quiet zone after (x, y). Throws ELabelData naming the object when
// the data cannot be encoded or the symbol does not fit.
void TDesignDrawer::PlaceBarcode(TCanvas& canvas, std::size_t i, const TFieldValues& values,
                                 const TCellDots& cell, TPlacedObject& out) {
  const TDesignObject& o = FDesign.Objects[i];
  const std::string& name = FNames[i];
  TQuorvBarcode& bc = *FBarcodes[i];
  const TBarcodeStyle style = bc.Style();
  out.Style = style;
  out.Rotation = o.Rotation;
  out.Data = Latin1Of(ExpandTemplate(o.Data, values, name), name);
  out.AddOn =
      o.AddOn.empty() ? std::string() : Latin1Of(ExpandTemplate(o.AddOn, values, name), name);
  bc.SetText(out.Data);
  bc.SetAddOn(out.AddOn);
  // A wrong length is reported as such before any sizing is tried.
  if (const std::string problem = FixedLengthProblem(style, bc.ExpectedScan().Symbology, out.Data);
      !problem.empty())
    throw ELabelData(name + ": " + problem);
  // At 90 and 270 degrees the symbol's length runs down the label, so along and across swap axes.
  const bool vertical = o.Rotation == 90 || o.Rotation == 270;
  TQuietZone quiet = QuietZone(style, !out.AddOn.empty());
  // A turned symbol gets the larger quiet zone on both sides: left 11 and right 7 modules become
  // 11 and 11.
  if (o.Rotation != 0) quiet.Left = quiet.Right = std::max(quiet.Left, quiet.Right);
  const std::int64_t margin = Dots(LabelMarginMM);
  const std::int64_t x = cell.Left + Dots(o.X);
  const std::int64_t y = cell.Top + Dots(o.Y);
  // Without a width, the length runs from x (or y) to the label's far edge less the margin;
  // without a height, likewise across.
  const std::int64_t availAlong =
      o.Width > 0 ? Dots(o.Width) : (vertical ? cell.Bottom - margin - y : cell.Right - margin - x);
  const std::int64_t across = o.Height > 0
                                  ? Dots(o.Height)
                                  : (vertical ? cell.Right - margin - x : cell.Bottom - margin - y);
  if (across < 1 || availAlong < 1)
    throw ELabelData(name + ": there is no room for the symbol from x " + FormatMm(o.X) + ", y " +
                     FormatMm(o.Y) + " mm");

  TFont font;
  font.Name = o.Font;
  font.Color = *ParseColor(o.Color);
  // A starting size only; fitFont replaces it before the final layout.
  font.Size = 9;
  // Starts as the whole object height and is corrected later so that bars and text together take
  // exactly across.
  std::int32_t heightDots = static_cast<std::int32_t>(across);
  std::int32_t w = 0, h = 0;
  // Applies module, font and height and lays the symbol out into w and h; throws with the engine's
  // reason when the data cannot be encoded.
  const auto prepare = [&](std::int32_t module) {
    bc.SetDensity(module);
    bc.SetFont(font);
    bc.SetHeightMM(heightDots * MmPerInch / FDpi);
    if (!bc.PrepareDrawing(canvas, w, h)) {
      const std::string why = bc.LastRefusal();
      throw ELabelData(name + ": cannot encode \"" + PrintableText(out.Data) + "\" as " +
                       bc.ExpectedScan().Symbology + (why.empty() ? "" : ": " + why));
    }
  };
  // Extents in the symbol's own direction, whatever its turn.
  const auto alongOf = [vertical](const TRect& r) {
    return static_cast<std::int64_t>(vertical ? r.Bottom - r.Top : r.Right - r.Left);
  };
  const auto acrossOf = [vertical](const TRect& r) {
    return static_cast<std::int64_t>(vertical ? r.Right - r.Left : r.Bottom - r.Top);
  };
  const std::int64_t quietSum = quiet.Left + quiet.Right;
  // The font for a module: sized with it, or none when the symbol shows no text.
  const auto fitFont = [&](std::int32_t module, std::int64_t symbolWidth) {
    if (!o.ShowText) return true;
    const bool fixed = IsEanUpc(style);
    if (fixed) {
      if (const auto found = FFontSizes.find({i, module}); found != FFontSizes.end()) {
        font.Size = found->second;
        return font.Size > 0;
      }
    }
    font.Size = HumanReadableSize(canvas, bc, font, module, symbolWidth);
    if (fixed) FFontSizes[{i, module}] = font.Size;
    return font.Size > 0;
  };

  // Records of one shape (a fixed-length style, or a symbol of the same width without text)
  // get the same module, font and height: worked out once.
  std::int32_t module = 0;
  TInk ink;
  // -1 turns the shape cache off (symbols with text whose width varies). Fixed-length styles key
  // on data and add-on lengths, e.g. 13 digits and a 5-digit add-on give 13 * 16 + 5 = 213;
  // symbols without text key on their pattern width at one module.
  std::int64_t shape = -1;
  if (IsEanUpc(style) || style == bsITF14) {
    shape = static_cast<std::int64_t>(out.Data.size()) * 16 +
            static_cast<std::int64_t>(out.AddOn.size());
  } else if (!o.ShowText) {
    prepare(1);
    shape = bc.PatternWidth(bc.Encoded());
  }
  const TShapeKey key{i, availAlong, across, shape};
  // A cached shape reuses module, font and height but still prepares this record's data and
  // measures its ink.
  if (const auto found = shape >= 0 ? FShapes.find(key) : FShapes.end(); found != FShapes.end()) {
    module = found->second.Module;
    font.Size = found->second.FontSize;
    heightDots = found->second.HeightDots;
    prepare(module);
    ink = Ink(canvas, i, w, h);
  } else {
    // A fixed module is tried as given: no search, only the font and the length are checked.
    if (o.ModuleMM) {
      module = std::max(1, Dots(*o.ModuleMM));
      prepare(module);
      ink = Ink(canvas, i, w, h);
      // The font is fitted to the bars' width at this module, then the symbol is prepared again
      // because the font changes the drawing.
      if (!fitFont(module, alongOf(ink.Bars) + quietSum * module))
        throw ELabelData(name + ": the symbol's text does not fit under its bars even at 4 pt");
      prepare(module);
      ink = Ink(canvas, i, w, h);
      const std::int64_t need = alongOf(ink.Bars) + quietSum * module;
      if (need > availAlong)
        throw ELabelData(name + ": at a module of " + std::to_string(module) +
                         " dots the symbol of \"" + PrintableText(out.Data) + "\" needs " +
                         Mm(need, FDpi) + " mm with its quiet zones; it has " +
                         Mm(availAlong, FDpi) + " mm");
    } else {
      prepare(1);
      ink = Ink(canvas, i, w, h);
      // The length at one dot a module bounds the search: 600 dots available and 113 needed at one
      // dot give a top module of 5. EAN and UPC are also capped at MaxEanModuleMM, every style at
      // 1000.
      const std::int64_t atOne = alongOf(ink.Bars) + quietSum;
      std::int64_t top = availAlong / std::max<std::int64_t>(atOne, 1);
      if (IsEanUpc(style))
        top = std::min<std::int64_t>(
            top, std::max(1, static_cast<int>(MaxEanModuleMM * FDpi / MmPerInch)));
      top = std::min<std::int64_t>(top, 1000);
      std::string fontProblem;
      // Each candidate is measured, since bars at module m need not be exactly m times their
      // length at one. The first module whose bars, quiet zones and text all fit wins; when only
      // the text fails, the search goes on smaller and that text message is reported if nothing
      // fits.
      for (std::int64_t m = top; m >= 1; --m) {
        const auto mod = static_cast<std::int32_t>(m);
        prepare(mod);
        ink = Ink(canvas, i, w, h);
        const std::int64_t need = alongOf(ink.Bars) + quietSum * m;
        if (need > availAlong) continue;
        if (!fitFont(mod, need)) {
          fontProblem = name + ": the symbol's text does not fit under its bars even at 4 pt";
          continue;
        }
        module = mod;
        break;
      }
      if (module == 0)
        throw ELabelData(!fontProblem.empty()
                             ? fontProblem
                             : name + ": the symbol of \"" + PrintableText(out.Data) +
                                   "\" does not fit: at one dot a module it needs " +
                                   Mm(atOne, FDpi) + " mm with its quiet zones; it has " +
                                   Mm(availAlong, FDpi) + " mm");
      // fitFont may have changed the font after the last prepare, so the chosen module is laid out
      // again.
      prepare(module);
      ink = Ink(canvas, i, w, h);
    }
    // The drawing's height, so that bars and text together take exactly the object's height.
    for (int round = 0; round < 3 && acrossOf(ink.All) != across; ++round) {
      heightDots = static_cast<std::int32_t>(heightDots + (across - acrossOf(ink.All)));
      if (heightDots < 1)
        throw ELabelData(name + ": the symbol's text leaves no room for bars in " +
                         Mm(across, FDpi) + " mm");
      prepare(module);
      ink = Ink(canvas, i, w, h);
    }
  }
  // Stored for the next record of the same shape; the cache is emptied once it passes 4096
  // entries.
  if (shape >= 0) {
    if (FShapes.size() > 4096) FShapes.clear();
    FShapes[key] = {module, font.Size, heightDots};
  }
  // The symbol's length on the label: its bars plus both quiet zones.
  const std::int64_t along = alongOf(ink.Bars) + quietSum * module;
  std::int64_t left = 0, topEdge = 0;
  if (vertical) {
    // The drawing is shifted so its bars start one quiet zone below y and its ink starts at x,
    // allowing for where the ink lies inside the w by h drawing.
    topEdge = y + static_cast<std::int64_t>(quiet.Left) * module - ink.Bars.Top;
    left = x - ink.All.Left;
    out.Box = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
               static_cast<std::int32_t>(x + acrossOf(ink.All)),
               static_cast<std::int32_t>(y + along)};
  } else {
    left = x + static_cast<std::int64_t>(quiet.Left) * module - ink.Bars.Left;
    topEdge = y - ink.All.Top;
    out.Box = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
               static_cast<std::int32_t>(x + along),
               static_cast<std::int32_t>(y + acrossOf(ink.All))};
  }
  // The quiet-zone box must stay within the cell's right and bottom edges.
  if (out.Box.Right > cell.Right || out.Box.Bottom > cell.Bottom)
    throw ELabelData(name + ": the symbol of \"" + PrintableText(out.Data) + "\" reaches " +
                     Mm(vertical ? out.Box.Bottom - cell.Top : out.Box.Right - cell.Left, FDpi) +
                     " mm " + (vertical ? "down" : "across") +
                     " with its quiet zones, beyond the label");
  out.Module = module;
  out.Font = font;
  // Symbol is the rectangle Draw hands the engine; Bars is where the bars land on the page.
  out.Symbol = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(topEdge),
                static_cast<std::int32_t>(left + w), static_cast<std::int32_t>(topEdge + h)};
  out.Bars = {static_cast<std::int32_t>(left + ink.Bars.Left),
              static_cast<std::int32_t>(topEdge + ink.Bars.Top),
              static_cast<std::int32_t>(left + ink.Bars.Right),
              static_cast<std::int32_t>(topEdge + ink.Bars.Bottom)};
  out.HeightMM = heightDots * MmPerInch / FDpi;
  out.Encoded = bc.Code();
}

// Splits the filled text into lines at each '\n' (dropping a trailing '\r'), measures them, aligns
// each in the frame, checks that the frame lies inside the cell, and stores each line's reference
// point for a turned canvas.
void TDesignDrawer::PlaceText(TCanvas& canvas, std::size_t i, const TFieldValues& values,
                              const TCellDots& cell, TPlacedObject& out) {
  const TDesignObject& o = FDesign.Objects[i];
  const std::string& name = FNames[i];
  const std::string text = Latin1Of(ExpandTemplate(o.Text, values, name), name);
  TFont& font = out.Font;
  font.Name = o.Font;
  font.Size = std::max(1, static_cast<int>(std::lround(o.Size)));
  font.Color = *ParseColor(o.Color);
  font.Style = (o.Bold ? fsBold : 0u) | (o.Italic ? fsItalic : 0u);
  canvas.SetFont(font);
  // Lines one under the other, each aligned in the width (or about x without one).
  std::int64_t width = 0, height = 0;
  std::vector<std::pair<std::string, int>> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const int lw = canvas.TextWidth(line);
    width = std::max<std::int64_t>(width, lw);
    // An empty line is measured as a space so it still takes a line's height.
    height += canvas.TextHeight(line.empty() ? std::string(" ") : line);
    lines.emplace_back(std::move(line), lw);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A width of 0 means none; text wider than a given width fails rather than being cut.
  const std::int64_t box = o.Width > 0 ? Dots(o.Width) : 0;
  if (box > 0 && width > box)
    throw ELabelData(name + ": \"" + PrintableText(text) + "\" is " + Mm(width, FDpi) +
                     " mm wide at " + std::to_string(font.Size) + " pt; its width is " +
                     Mm(box, FDpi) + " mm");
  // In the text's own (unturned) frame: where each line starts across, from the frame's left.
  std::int64_t frameW = box > 0 ? box : width;
  std::int64_t shift = 0;  // the frame's left relative to x, for align without a width
  // Without a width, Center and Right align about x: text 80 dots wide centred starts 40 dots left
  // of x.
  if (box == 0 && o.Align == TTextAlign::Center) shift = -width / 2;
  if (box == 0 && o.Align == TTextAlign::Right) shift = -width;
  const bool vertical = o.Rotation == 90 || o.Rotation == 270;
  const std::int64_t x = cell.Left + Dots(o.X);
  const std::int64_t y = cell.Top + Dots(o.Y);
  // The turned frame's top-left corner is (x, y) shifted along the text's direction.
  std::int64_t fx = x, fy = y;
  if (vertical)
    fy += shift;
  else
    fx += shift;
  // At 90 and 270 degrees the frame's width and height swap.
  const std::int64_t boxW = vertical ? height : frameW;
  const std::int64_t boxH = vertical ? frameW : height;
  out.Box = {static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy),
             static_cast<std::int32_t>(fx + boxW), static_cast<std::int32_t>(fy + boxH)};
  // All four edges are checked, since the shift for alignment can move the frame left of or above
  // the cell.
  if (out.Box.Left < cell.Left || out.Box.Top < cell.Top || out.Box.Right > cell.Right ||
      out.Box.Bottom > cell.Bottom)
    throw ELabelData(name + ": \"" + PrintableText(text) + "\" is " + Mm(width, FDpi) + " x " +
                     Mm(height, FDpi) + " mm at " + std::to_string(font.Size) +
                     " pt and reaches beyond the label");
  std::int64_t down = 0;  // the line's offset below the frame's top, unturned
  for (auto& [line, lw] : lines) {
    std::int64_t along = 0;
    if (o.Align == TTextAlign::Center) along = (frameW - lw) / 2;
    if (o.Align == TTextAlign::Right) along = frameW - lw;
    // The reference point of the line's cell: its top-left before the turn, which the
    // canvases turn about that point (counter-clockwise by the engine's convention).
    std::int64_t rx = 0, ry = 0;
    switch (o.Rotation) {
      case 90:
        // Turned clockwise, the first line sits against the frame's right edge and later lines
        // move left: with boxW 30 the first line's reference x is fx + 29.
        rx = fx + boxW - 1 - down, ry = fy + along;
        break;  // reads downward
      case 180:
        rx = fx + boxW - 1 - along, ry = fy + boxH - 1 - down;
        break;
      case 270:
        rx = fx + down, ry = fy + boxH - 1 - along;
        break;  // reads upward
      default:
        rx = fx + along, ry = fy + down;
        break;
    }
    out.Lines.push_back({line, static_cast<int>(rx), static_cast<int>(ry)});
    down += canvas.TextHeight(line.empty() ? std::string(" ") : line);
  }
}

// Places every object of the design, in order, for one record in cell cellIndex; any object that
// does not fit aborts the label with ELabelData. Barcode warnings are collected with the object's
// name.
void TDesignDrawer::Place(TCanvas& canvas, const TFieldValues& values, int cellIndex,
                          TPlacedDesignLabel& out) {
  const TCellDots cell = CellDots(FDesign.Stock, cellIndex, FDpi);
  out.Objects.resize(FDesign.Objects.size());
  out.Warnings.clear();
  for (std::size_t i = 0; i < FDesign.Objects.size(); ++i) {
    const TDesignObject& o = FDesign.Objects[i];
    TPlacedObject& p = out.Objects[i];
    // Each entry is reset so nothing from the previous label carries over.
    p = TPlacedObject{};
    p.Index = i;
    p.Type = o.Type;
    p.Color = *ParseColor(o.Color);
    p.Rotation = o.Rotation;
    const std::int32_t x = static_cast<std::int32_t>(cell.Left + Dots(o.X));
    const std::int32_t y = static_cast<std::int32_t>(cell.Top + Dots(o.Y));
    switch (o.Type) {
      case TDesignObjectType::Barcode:
        PlaceBarcode(canvas, i, values, cell, p);
        for (const std::string& w : FBarcodes[i]->LastWarnings()) out.Warnings.push_back(FNames[i] + ": " + w);
        break;
      case TDesignObjectType::Text:
        PlaceText(canvas, i, values, cell, p);
        break;
      case TDesignObjectType::Box:
      case TDesignObjectType::Line: {
        // A thickness of 0 gives a box no outline; any other thickness is at least one dot.
        p.LineDots = o.Line > 0 ? std::max(1, Dots(o.Line)) : 0;
        if (!o.Fill.empty()) p.Fill = *ParseColor(o.Fill);
        // A line is at least its thickness across, so a line of width 0 still shows.
        const std::int32_t w =
            std::max(Dots(o.Width), o.Type == TDesignObjectType::Line ? p.LineDots : 1);
        const std::int32_t h =
            std::max(Dots(o.Height), o.Type == TDesignObjectType::Line ? p.LineDots : 1);
        // Boxes and lines are cut at the cell's right and bottom edges rather than refused.
        p.Box = {x, y, static_cast<std::int32_t>(std::min<long long>(x + w, cell.Right)),
                 static_cast<std::int32_t>(std::min<long long>(y + h, cell.Bottom))};
        break;
      }
      case TDesignObjectType::Image: {
        const auto [pw, ph] = FImageSizes[i];
        // The same derived height as the constructor checked.
        const double height = o.Height > 0 ? o.Height : o.Width * ph / std::max(1, pw);
        p.ImagePath = FImagePaths[i];
        p.Box = {x, y, x + std::max(1, Dots(o.Width)), y + std::max(1, Dots(height))};
        break;
      }
    }
  }
}

TQuorvBarcode& TDesignDrawer::PreparedSymbol(TCanvas& canvas, const TPlacedObject& p) {
  TQuorvBarcode& bc = *FBarcodes.at(p.Index);
  // The component holds the record Place prepared last; prepare again when another label was
  // placed in between (a preview that places a page first).
  if (bc.Text() != p.Data || bc.AddOn() != p.AddOn || bc.Density() != p.Module ||
      !(bc.Font() == p.Font) || bc.HeightMM() != p.HeightMM) {
    bc.SetText(p.Data);
    bc.SetAddOn(p.AddOn);
    bc.SetDensity(p.Module);
    bc.SetFont(p.Font);
    bc.SetHeightMM(p.HeightMM);
    std::int32_t w = 0, h = 0;
    bc.PrepareDrawing(canvas, w, h);
  }
  return bc;
}

// Paints objects in design order, so later ones cover earlier ones. The label must come from Place
// on this drawer, since Index points into its design and its barcode components.
void TDesignDrawer::Draw(TCanvas& canvas, const TPlacedDesignLabel& label) {
  for (const TPlacedObject& p : label.Objects) {
    const TDesignObject& o = FDesign.Objects[p.Index];
    switch (p.Type) {
      case TDesignObjectType::Barcode: {
        PreparedSymbol(canvas, p).Draw(canvas, p.Symbol);
        // The engine may turn the font for turned symbols; later objects expect it unturned.
        canvas.SetFontAngle(0);
        break;
      }
      case TDesignObjectType::Text: {
        canvas.SetFont(p.Font);
        // The design's clockwise degrees as the canvas's counter-clockwise tenths: 90 becomes
        // 2700.
        const int angle = p.Rotation == 90    ? 2700
                          : p.Rotation == 180 ? 1800
                          : p.Rotation == 270 ? 900
                                              : 0;
        // On a canvas that cannot turn fonts, a turned text object is skipped entirely.
        if (angle != 0 && !canvas.SetFontAngle(angle)) break;
        canvas.SetBrushColor(clNone);
        canvas.SetTextAlign(TA_LEFT | TA_TOP);
        for (const TPlacedLine& line : p.Lines)
          if (!line.Text.empty()) canvas.TextOut(line.X, line.Y, line.Text);
        canvas.SetFontAngle(0);
        break;
      }
      case TDesignObjectType::Box: {
        const TRect& b = p.Box;
        if (p.Fill) {
          canvas.SetBrushColor(*p.Fill);
          canvas.FillRect(b);
        }
        if (p.LineDots > 0) {
          // The outline is at most half the box's width and height so opposite strips never cross:
          // a box 5 dots wide with a 4-dot line gets t = 3.
          const std::int32_t t =
              std::min({p.LineDots, (b.Right - b.Left + 1) / 2, (b.Bottom - b.Top + 1) / 2});
          canvas.SetBrushColor(p.Color);
          // Top and bottom strips take the full width; the side strips fill only between them, so
          // no corner is painted twice.
          canvas.FillRect({b.Left, b.Top, b.Right, b.Top + t});
          canvas.FillRect({b.Left, b.Bottom - t, b.Right, b.Bottom});
          canvas.FillRect({b.Left, b.Top + t, b.Left + t, b.Bottom - t});
          canvas.FillRect({b.Right - t, b.Top + t, b.Right, b.Bottom - t});
        }
        break;
      }
      case TDesignObjectType::Line: {
        const TRect& b = p.Box;
        canvas.SetBrushColor(p.Color);
        // With both extents the line runs corner to corner with the pen; with only a height it is
        // a vertical strip; otherwise a horizontal one.
        if (o.Width > 0 && o.Height > 0) {
          // A slanted line from corner to corner.
          canvas.SetPenColor(p.Color);
          canvas.SetPenWidth(std::max(1, p.LineDots));
          canvas.MoveTo(b.Left, b.Top);
          canvas.LineTo(b.Right, b.Bottom);
          canvas.SetPenWidth(1);
        } else if (o.Height > 0) {
          canvas.FillRect({b.Left, b.Top, b.Left + std::max(1, p.LineDots), b.Bottom});
        } else {
          canvas.FillRect({b.Left, b.Top, b.Right, b.Top + std::max(1, p.LineDots)});
        }
        break;
      }
      case TDesignObjectType::Image:
        if (FImages != nullptr) FImages->Draw(canvas, p.ImagePath, p.Box);
        break;
    }
  }
}

}  // namespace zimbrel::labels
