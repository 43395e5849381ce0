/*
 * Sizes, places and draws one barcode label in a cell of the sheet. The constructor checks the
 * look against the layout and sets the engine's job-wide settings once. For each record, Place
 * measures the caption, picks the bar height, sets the text, searches down for the widest
 * whole-dot module whose bars and quiet zones fit, checks the printed digits, and centres the
 * bars' ink on the cell. Draw then renders that result from the engine state Place left behind, so
 * each Draw must follow the Place of the same record. InkAcross keeps measured ink extents by
 * module and drawing width.
 */
#include "LabelDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "DesignDrawer.h"
#include "RecordSource.h"

namespace zimbrel::labels {

namespace {

std::string Printable(const std::string& bytes) {
  return PrintableText(bytes);
}

// Records how far pen lines reach across; text is measured by the page's canvas.
class TInkCanvas final : public TCanvas {
 public:
  explicit TInkCanvas(TCanvas& page) : FPage(page) {}
  int DpiX() const override { return FPage.DpiX(); }
  int DpiY() const override { return FPage.DpiY(); }
  void SetPenColor(TColor) override {}
  void SetPenWidth(int) override {}
  void SetBrushColor(TColor) override {}
  void SetFont(const TFont& font) override { FPage.SetFont(font); }
  // Only an unrotated font is reported as set.
  bool SetFontAngle(int tenthsOfDegree) override { return tenthsOfDegree == 0; }
  // Only horizontal reach is recorded, so the y coordinates are ignored.
  void MoveTo(int x, int) override { FX = x; }
  void LineTo(int x, int) override {
    // Both ends of every segment widen the half-open range [Left, Right): a one-dot line at x = 5
    // gives Left 5 and Right 6.
    for (const int at : {FX, x}) {
      Left = std::min(Left, at);
      Right = std::max(Right, at + 1);
    }
    FX = x;
  }
  void FillRect(const TRect&) override {}
  void SetTextAlign(unsigned) override {}
  void TextOut(int, int, const std::string&) override {}
  int TextWidth(const std::string& text) override { return FPage.TextWidth(text); }
  int TextHeight(const std::string& text) override { return FPage.TextHeight(text); }

  // The range starts inverted, so Left < Right holds only after at least one LineTo.
  int Left = std::numeric_limits<int>::max();
  int Right = std::numeric_limits<int>::min();

 private:
  TCanvas& FPage;
  int FX = 0;
};

// Dots become millimetres rounded to tenths for messages: 49.97 mm becomes 500 tenths, so 50.0,
// which prints as "50".
std::string Mm(std::int64_t dots, int dpi) {
  return FormatMm(std::round(dots * MmPerInch / dpi * 10) / 10);
}

}  // namespace

// The struct's default of ten modules each side is kept unless the style is one of the four
// listed. An add-on then sets only the right side, so EAN-13 with an add-on gives {11, 5}.
TQuietZone QuietZone(TBarcodeStyle style, bool addOn) {
  TQuietZone q;
  switch (style) {
    case bsEAN13:
      q = {11, 7};
      break;
    case bsEAN8:
      q = {7, 7};
      break;
    case bsUPCA:
      q = {9, 9};
      break;
    case bsUPCE:
      q = {9, 7};
      break;
    default:
      break;  // ten modules each side, for every other style
  }
  if (addOn) q.Right = 5;  // after the add-on
  return q;
}

TLabelDrawer::TLabelDrawer(const TLabelLayout& layout, const TLabelLook& look, int dpi)
    : FLayout(layout), FLook(look), FDpi(dpi), FQuiet(QuietZone(look.Style, !look.AddOn.empty())) {
  // The layout is checked first, so LabelHeight is a sane number before the inside height is
  // derived from it.
  ValidateLayout(FLayout);
  if (dpi < 1) throw ELabelUsage("the resolution must be at least 1 dot per inch");
  const double inside = FLayout.LabelHeight - 2 * LabelMarginMM;
  // The negated comparison also refuses NaN, since NaN > 0 is false. The 1e-9 lets a height equal
  // to the inside height pass despite rounding: a 37 mm label leaves 35 mm, so --height 35 passes
  // and 35.1 is refused.
  if (FLook.HeightMM && (!(*FLook.HeightMM > 0) || *FLook.HeightMM > inside + 1e-9)) {
    throw ELabelUsage("--height " + FormatMm(*FLook.HeightMM) +
                      " mm does not fit the label: it is " + FormatMm(FLayout.LabelHeight) +
                      " mm high, less " + FormatMm(LabelMarginMM) + " mm at top and bottom");
  }
  // NaN and infinity fail here too, as does zero or a negative width.
  if (FLook.ModuleMM && !(*FLook.ModuleMM > 0 && std::isfinite(*FLook.ModuleMM)))
    throw ELabelUsage("--module must be a width above 0 mm, not " + FormatMm(*FLook.ModuleMM));
  // Only settings shared by every record go here; density, height and text change per record in
  // Place.
  FBarcode.SetStyle(FLook.Style);
  FBarcode.SetAddOn(FLook.AddOn);
  FBarcode.SetOptions(FLook.Options);
  FBarcode.SetFont(FLook.Font);
  FBarcode.SetColorBar(FLook.BarColor);
  FBarcode.SetColorBK(FLook.BackgroundColor);
  FBarcode.SetBearerBars(FLook.BearerBars);
  FBarcode.SetGS1Strict(FLook.GS1Strict);
  FBarcode.SetRotation(br0);
  FBarcode.SetAlignment(taCenter);
}

std::int32_t TLabelDrawer::Dots(double mm) const {
  // Rounds to the nearest dot, half away from zero.
  return static_cast<std::int32_t>(std::llround(mm * FDpi / MmPerInch));
}

bool TLabelDrawer::Prepare(TCanvas& canvas, std::int32_t module, std::int32_t& width,
                           std::int32_t& height) {
  // The density is the module in dots; it is set first so the width and height PrepareDrawing
  // reports are for that module.
  FBarcode.SetDensity(module);
  return FBarcode.PrepareDrawing(canvas, width, height);
}

std::int64_t TLabelDrawer::BarsWidth() const {
  // Summed in 64 bits; the add-on's gap counts only when there is an add-on.
  std::int64_t w = FBarcode.PatternWidth(FBarcode.Encoded());
  if (FBarcode.AddOnWidth() != 0)
    w += static_cast<std::int64_t>(FBarcode.AddOnWidth()) + FBarcode.AddOnGap();
  return w;
}

std::pair<std::int32_t, std::int32_t> TLabelDrawer::InkAcross(TCanvas& canvas, std::int32_t width,
                                                              std::int32_t height) {
  // The height is not part of the key, so one entry serves drawings of any height at that module
  // and width.
  const auto key = std::make_pair(FBarcode.Density(), width);
  if (const auto found = FInk.find(key); found != FInk.end()) return found->second;
  TInkCanvas ink(canvas);
  // Drawing onto the recording canvas only measures; nothing reaches the page.
  FBarcode.Draw(ink, {0, 0, width, height});
  const auto across =
      ink.Left < ink.Right ? std::make_pair(ink.Left, ink.Right) : std::make_pair(0, width);
  // Past 1024 entries the whole cache is dropped, which bounds its memory.
  if (FInk.size() > 1024) FInk.clear();
  FInk.emplace(key, across);
  return across;
}

TPlacedLabel TLabelDrawer::Place(TCanvas& canvas, const std::string& text,
                                 const std::string& ownCaption, int cell) {
  const TCellDots c = CellDots(FLayout, cell, FDpi);
  const std::int64_t margin = Dots(LabelMarginMM);
  const std::int64_t cellW = c.Right - c.Left;
  const std::int64_t cellH = c.Bottom - c.Top;
  // Space inside the margin on both sides, for example a 1654-dot cell with a 24-dot margin leaves
  // 1606.
  const std::int64_t availW = cellW - 2 * margin;
  const std::int64_t availH = cellH - 2 * margin;

  TPlacedLabel placed;
  // A record's own caption wins over the job's default one.
  placed.Caption = ownCaption.empty() ? FLook.Caption : ownCaption;
  std::int64_t captionW = 0;
  std::int64_t captionH = 0;
  if (!placed.Caption.empty()) {
    // The caption is measured in the font Draw prints it with, so the sizes agree.
    canvas.SetFont(FLook.Font);
    captionW = canvas.TextWidth(placed.Caption);
    captionH = canvas.TextHeight(placed.Caption);
    if (captionW > availW)
      throw ELabelData("the caption \"" + Printable(placed.Caption) + "\" is " +
                       Mm(captionW, FDpi) + " mm wide; the label has " + Mm(availW, FDpi) +
                       " mm inside its margins");
  }

  // With no height given, the bars take all the inside height the caption leaves.
  const std::int64_t height = FLook.HeightMM ? Dots(*FLook.HeightMM) : availH - captionH;
  // The height drops below 1 when the caption alone fills the inside height; a given height can
  // also be too tall once the caption is added.
  if (height < 1 || height + captionH > availH)
    throw ELabelData("the symbol and its caption need more than the label's " + Mm(availH, FDpi) +
                     " mm inside its margins");
  // Whole dots: the engine rounds the height back to exactly this many.
  FBarcode.SetHeightMM(FLook.HeightMM ? *FLook.HeightMM
                                      : static_cast<double>(height) * MmPerInch / FDpi);

  FBarcode.SetText(text);
  // Fixed-length symbologies are checked before any encoding is attempted, so the refusal names
  // the length.
  if (const std::string problem =
          FixedLengthProblem(FLook.Style, FBarcode.ExpectedScan().Symbology, text);
      !problem.empty())
    throw ELabelData(problem);
  // For EAN-13, 11 and 7 give 11 modules on each side.
  const std::int64_t quiet = std::max(FQuiet.Left, FQuiet.Right);
  std::int32_t w = 0;
  std::int32_t h = 0;
  const auto cannotEncode = [&]() {
    const std::string why = FBarcode.LastRefusal();
    return ELabelData("cannot encode \"" + Printable(text) + "\" as " +
                      FBarcode.ExpectedScan().Symbology + (why.empty() ? "" : ": " + why));
  };
  // The bars are centred, so the larger quiet zone must fit on both sides.
  const auto needed = [&](std::int32_t module) {
    // The engine's drawing width w is read by reference, so it always reflects the last Prepare.
    return std::max<std::int64_t>(w, BarsWidth() + 2 * quiet * module);
  };
  std::int32_t module = 0;
  if (FLook.ModuleMM) {
    // At least one dot, so a very small --module does not round to nothing.
    module = std::max(1, Dots(*FLook.ModuleMM));
    if (!Prepare(canvas, module, w, h)) throw cannotEncode();
    if (needed(module) > availW)
      throw ELabelData("at a module of " + std::to_string(module) + " dots the symbol of \"" +
                       Printable(text) + "\" needs " + Mm(needed(module), FDpi) +
                       " mm with its quiet zones; the label has " + Mm(availW, FDpi) +
                       " mm inside its margins");
  } else {
    if (!Prepare(canvas, 1, w, h)) throw cannotEncode();
    const std::int64_t atOne = needed(1);
    // The width at one dot a module, taken as the width per dot of module, gives the first module
    // worth trying.
    const std::int64_t perModule = BarsWidth() + 2 * quiet;
    // Starts at the largest module that estimate allows, capped at 100000, and steps down,
    // preparing again each time. The first fit is therefore the widest: with 1606 dots free and
    // 115 per module, it starts at 13 and tries 12 if 13 needs more.
    for (std::int64_t m =
             std::min<std::int64_t>(availW / std::max<std::int64_t>(perModule, 1), 100000);
         m >= 1; --m) {
      if (!Prepare(canvas, static_cast<std::int32_t>(m), w, h)) throw cannotEncode();
      if (needed(static_cast<std::int32_t>(m)) <= availW) {
        module = static_cast<std::int32_t>(m);
        break;
      }
    }
    // Module stays 0 when even one dot is too wide, or when the loop never ran because one
    // module's width already exceeds the room.
    if (module == 0)
      throw ELabelData("the symbol of \"" + Printable(text) +
                       "\" does not fit the label: at one dot a module it needs " +
                       Mm(atOne, FDpi) + " mm with its quiet zones; the label has " +
                       Mm(availW, FDpi) + " mm inside its margins");
  }
  placed.Module = module;
  if (FLook.Options.Contains(boShowText)) {
    // Digits that do not fit between the guard bars print garbled over them.
    if (const std::string problem = DigitsProblem(canvas, FLook.Style, FLook.Font, module);
        !problem.empty()) {
      TFont smaller = FLook.Font;
      // The font shrinks one point at a time to find the largest size that fits, which only serves
      // the message.
      while (smaller.Size > 1 && !DigitsProblem(canvas, FLook.Style, smaller, module).empty())
        --smaller.Size;
      throw ELabelUsage("--font-size " + std::to_string(FLook.Font.Size) +
                        " is too large for this label: " + problem + "; " +
                        (DigitsProblem(canvas, FLook.Style, smaller, module).empty()
                             ? "a font of at most " + std::to_string(smaller.Size) + " pt fits"
                             : "no font size fits") +
                        " (or a wider label, or --no-text)");
    }
  }

  // The drawing and the caption are stacked, so their heights add.
  const std::int64_t groupH = h + captionH;
  const auto [inkLeft, inkRight] = InkAcross(canvas, w, h);
  // The bars' middle on the label's middle.
  const std::int64_t left = c.Left + (cellW - inkLeft - inkRight) / 2 + Dots(FLook.OffsetX);
  const std::int64_t top = c.Top + (cellH - groupH) / 2 + Dots(FLook.OffsetY);
  // The whole drawing width w, not only the ink, must lie inside the margins.
  if (left < c.Left + margin || left + w > c.Right - margin || top < c.Top + margin ||
      top + groupH > c.Bottom - margin) {
    throw ELabelData(FLook.OffsetX != 0 || FLook.OffsetY != 0
                         ? "the offset moves the symbol out of the label"
                         : "the symbol does not fit the label");
  }
  placed.Symbol = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::int32_t>(left + w), static_cast<std::int32_t>(top + h)};
  // The ink extents are moved from the drawing's own origin to page dots.
  placed.Bars = {static_cast<std::int32_t>(left + inkLeft), placed.Symbol.Top,
                 static_cast<std::int32_t>(left + inkRight), placed.Symbol.Bottom};
  // The caption is centred on the cell by its own width, not on the ink, and shifted by the same X
  // offset.
  placed.CaptionX =
      static_cast<std::int32_t>(c.Left + (cellW - captionW) / 2 + Dots(FLook.OffsetX));
  placed.CaptionY = placed.Symbol.Bottom;
  // These are the engine's warnings for the text just set.
  placed.Warnings = FBarcode.LastWarnings();
  return placed;
}

void TLabelDrawer::Draw(TCanvas& canvas, const TPlacedLabel& label) {
  // The engine still holds the text, density and height from the last Place, which must have been
  // for this label.
  FBarcode.Draw(canvas, label.Symbol);
  if (label.Caption.empty()) return;
  // Angle, font, brush and alignment are set here so the caption is level, on the background
  // colour, and anchored at its top-left corner.
  canvas.SetFontAngle(0);
  canvas.SetFont(FLook.Font);
  canvas.SetBrushColor(FLook.BackgroundColor);
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
  canvas.TextOut(label.CaptionX, label.CaptionY, label.Caption);
}

}  // namespace zimbrel::labels
