// Output: the whole pipeline into a new bitmap, or onto the printer.
#include "CheckedMath.h"
#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

// GetBitmap refuses a symbol wider or taller than MaxBitmapSide pixels before asking for the
// bitmap, and raises EBarcodeTooLarge instead.
constexpr std::int64_t MaxBitmapSide = 32767;
// GetBitmap also refuses a symbol whose width times height, multiplied in 64 bits, exceeds this
// many pixels.
constexpr std::int64_t MaxBitmapArea = 64LL * 1000 * 1000;

}  // namespace

// An unencodable add-on counts only for EAN-13 and UPC-A. For every other style the add-on flag is
// ignored.
bool TQuorvBarcode::HoldsUnencodable() const {
  const bool addOnUsed = FStyle == bsEAN13 || FStyle == bsUPCA;
  return FTextUnencodable || (addOnUsed && FAddOnUnencodable);
}

// The measures come from the font just set on this canvas, so they are in its pixels. GetBitmap
// passes 4 and the printer paths pass 3: a character height of 12 gives a guard extra of 3 on a
// bitmap and 4 on paper.
void TQuorvBarcode::PrepareCanvas(TCanvas& canvas, int guardDivisor) {
  canvas.SetBrushColor(FColorBK);
  canvas.SetFont(*FFont);
  FCharWidth = canvas.TextWidth("X");
  FCharHeight = canvas.TextHeight("0");
  FGuardExtra = FCharHeight / guardDivisor;
}

// A token string that is empty, or that has a token without a row, draws no symbol.
bool TQuorvBarcode::MainSymbolDrawable() const {
  return !FEncoded.empty() && PatternWidth(FEncoded) > 0;
}

std::unique_ptr<TBitmap> TQuorvBarcode::GetBitmap() {
  if (FPlatform == nullptr) throw EBarcodeError("No drawing platform is set for the barcode");
  // Cleared first so that a refused text, or a raise below, leaves LastRenderingDrewSymbol false.
  FDrewSymbol = false;
  // The margin is two modules: a density of 3 gives 6 pixels.
  FMargin = CheckedInt(2 * static_cast<std::int64_t>(FDensity), "margin");
  PrepareText();
  std::unique_ptr<TBitmap> bitmap = FPlatform->NewBitmap();
  TCanvas& canvas = bitmap->Canvas();
  PrepareCanvas(canvas, 4);

  bool drawn = false;
  if (!HoldsUnencodable() && VerifyCheckChar()) {
    FEncoded = EncodeText();
    std::int32_t w = 0;
    std::int32_t h = 0;
    // A null canvas makes CalcSize use the platform's screen resolution, the bitmap's own.
    CalcSize(nullptr, w, h);
    if (MainSymbolDrawable() && w > 0 && h > 0) {
      if (w > MaxBitmapSide || h > MaxBitmapSide ||
          static_cast<std::int64_t>(w) * h > MaxBitmapArea) {
        throw EBarcodeTooLarge("The symbol is too large to draw: " + std::to_string(w) + " x " +
                               std::to_string(h) + " pixels");
      }
      bitmap->SetSize(w, h);
      canvas.FillRect({0, 0, w, h});
      Draw(canvas, {0, 0, w, h});
      drawn = true;
      FDrewSymbol = true;
    }
  }
  // A refused or undrawable text still yields a bitmap, just large enough for the word in the
  // current font.
  if (!drawn) {
    const std::string word = "Error";
    const int w = canvas.TextWidth(word);
    const int h = canvas.TextHeight(word);
    bitmap->SetSize(w, h);
    canvas.FillRect({0, 0, w, h});
    canvas.SetTextAlign(TA_LEFT | TA_TOP);
    canvas.TextOut(0, 0, word);
  }
  return bitmap;
}

// The module width is raised for the printer by the bar width in printer pixels. At 600 dpi there
// are 23.62 dots per mm, so 0.2 mm rounds to 5, and a Density of 1 prints at 6. Density is
// restored on both the normal and the raising path.
TRect TQuorvBarcode::PrintBarcode(double left, double top) {
  TPrinter* printer = FPlatform != nullptr ? FPlatform->CurrentPrinter() : nullptr;
  if (printer == nullptr) throw EPrinterError("Can't find printer");
  if (!std::isfinite(left) || !std::isfinite(top)) {
    throw EBarcodeRange("Range error: the print position is not a finite number");
  }

  FDrewSymbol = false;
  const std::int32_t savedDensity = FDensity;
  TRect result{};
  printer->BeginDoc();
  try {
    TCanvas& canvas = printer->Canvas();
    const double xmm = canvas.DpiX() / 25.4;
    const double ymm = canvas.DpiY() / 25.4;
    // The bar width is measured along the run, which runs along x at 0 and 180 degrees and along y
    // otherwise.
    const double dpmm = (FRotation == br0 || FRotation == br180) ? xmm : ymm;
    FDensity = CheckedInt(static_cast<std::int64_t>(savedDensity) +
                              RoundChecked(FBarWidthMM * dpmm, "bar width"),
                          "module width");
    FMargin = CheckedInt(2 * static_cast<std::int64_t>(FDensity), "margin");
    // left and top are in millimetres and become printer pixels here.
    const double x = xmm * left;
    const double y = ymm * top;

    PrepareText();
    PrepareCanvas(canvas, 3);
    if (!HoldsUnencodable() && VerifyCheckChar()) {
      FEncoded = EncodeText();
      std::int32_t w = 0;
      std::int32_t h = 0;
      CalcSize(&canvas, w, h);
      if (MainSymbolDrawable() && w > 0 && h > 0) {
        canvas.SetPenWidth(1);
        const std::int32_t rx = RoundChecked(x, "left position");
        const std::int32_t ry = RoundChecked(y, "top position");
        result = {rx, ry, CheckedInt(static_cast<std::int64_t>(rx) + w, "print rectangle"),
                  CheckedInt(static_cast<std::int64_t>(ry) + h, "print rectangle")};
        Draw(canvas, result);
        FDrewSymbol = true;
      }
    }
  } catch (...) {
    // The density is restored and the document ended before the original exception is rethrown.
    FDensity = savedDensity;
    try {
      printer->EndDoc();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  FDensity = savedDensity;
  printer->EndDoc();
  return result;
}

// Unlike PrintBarcode, this uses Density unchanged, repairing only a value of 0 or less to 1.
bool TQuorvBarcode::PrepareDrawing(TCanvas& canvas, std::int32_t& width, std::int32_t& height) {
  // Zeroed first, so every false return leaves a size of 0 x 0.
  width = 0;
  height = 0;
  FDrewSymbol = false;
  if (FDensity <= 0) FDensity = 1;
  FMargin = CheckedInt(2 * static_cast<std::int64_t>(FDensity), "margin");
  PrepareText();
  PrepareCanvas(canvas, 3);
  if (HoldsUnencodable() || !VerifyCheckChar()) return false;
  FEncoded = EncodeText();
  std::int32_t w = 0;
  std::int32_t h = 0;
  CalcSize(&canvas, w, h);
  if (!MainSymbolDrawable() || w <= 0 || h <= 0) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace zimbrel
