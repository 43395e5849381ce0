// One label: the symbol sized for the label on paper (a module of whole printer dots, the bars
// as tall as the label allows), centred, with an optional caption under it; drawn by the
// engine onto a page's canvas.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "LabelLayout.h"
#include "Platform.h"
#include "QuorvBarcode.h"

namespace zimbrel::labels {

// How every label of a job looks.
struct TLabelLook {
  TBarcodeStyle Style = bsCode128B;
  std::string AddOn;
  TBarcodeOptions Options{boShowText, boCheckCRC};
  bool GS1Strict = false;  // GS1-128: a missing companion element refuses the record
  TFont Font;
  TColor BarColor = clBlack;
  TColor BackgroundColor = clWhite;
  bool BearerBars = true;  // ITF-14's frame
  std::optional<double> ModuleMM;  // unset: the widest whole number of dots that fits
  std::optional<double> HeightMM;  // unset: as tall as the label allows
  std::string Caption;             // for records that bring none
  double OffsetX = 0;              // the symbol's shift from the label's centre, in mm
  double OffsetY = 0;
};

// The quiet zones a reader needs on each side of the bars, in modules.
struct TQuietZone {
  int Left = 10;
  int Right = 10;
};
TQuietZone QuietZone(TBarcodeStyle style, bool addOn);

// The margin kept free inside every label edge.
inline constexpr double LabelMarginMM = 1.0;

// A label placed on the page: what to draw where, in device dots of the page.
struct TPlacedLabel {
  TRect Symbol;  // the engine's drawing rectangle
  TRect Bars;    // the bars' extent across (Left, Right) and the drawing's height
  std::int32_t Module = 0;
  std::string Caption;
  std::int32_t CaptionX = 0;
  std::int32_t CaptionY = 0;
  // What the symbol was accepted with, such as a GS1 element without its companion.
  std::vector<std::string> Warnings;
};

class TLabelDrawer {
 public:
  // Checks what does not depend on the records: a bar height that leaves no room, a module
  // that rounds to nothing. Throws ELabelUsage.
  TLabelDrawer(const TLabelLayout& layout, const TLabelLook& look, int dpi);

  // Sizes and places the record's symbol in the cell on a canvas of the page (which measures
  // the text); throws ELabelData with the reason when it cannot be encoded or does not fit.
  TPlacedLabel Place(TCanvas& canvas, const std::string& text, const std::string& caption,
                     int cell);
  // Draws what Place placed, on the same canvas.
  void Draw(TCanvas& canvas, const TPlacedLabel& label);

  TQuorvBarcode& Component() { return FBarcode; }
  int Dpi() const { return FDpi; }

 private:
  std::int32_t Dots(double mm) const;
  // Prepares the symbol at a module; false when the text gives no symbol.
  bool Prepare(TCanvas& canvas, std::int32_t module, std::int32_t& width, std::int32_t& height);
  // The width the bars (with an add-on) take, in dots, after Prepare.
  std::int64_t BarsWidth() const;
  // Where the first bar starts and the last one ends in a drawing of the prepared symbol at
  // (0, 0): a pattern may end in a space (Code 39's gap), which centring must leave out.
  std::pair<std::int32_t, std::int32_t> InkAcross(TCanvas& canvas, std::int32_t width,
                                                  std::int32_t height);

  TLabelLayout FLayout;
  TLabelLook FLook;
  int FDpi;
  TQuietZone FQuiet;
  TQuorvBarcode FBarcode;
  // InkAcross by module and drawing width: the records of a job mostly share one shape.
  std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> FInk;
};

}  // namespace zimbrel::labels
