// Symbol geometry: widths of token strings and the size of the whole drawing.
#include <algorithm>

#include "CheckedMath.h"
#include "QuorvBarcode.h"

namespace zimbrel {

std::int32_t TQuorvBarcode::PatternWidth(std::string_view pattern) const {
  const std::size_t len = pattern.size();
  std::int64_t sum = 0;
  std::size_t pos = 0;
  while (pos < len) {
    std::size_t n = TokenLengthAt(pattern, pos);
    // In Code 128 C a token that would reach the last character (the stop) cannot be cut.
    if (FStyle == bsCode128C && FTokenLen > 1 && pos != len - 1 &&
        pos + static_cast<std::size_t>(FTokenLen) + 1 > len) {
      return 0;
    }
    if (pos + n > len) n = len - pos;
    const TBarSymbol* row = LookupToken(pattern.substr(pos, n));
    if (row == nullptr) return 0;
    const std::int32_t count = row->ElementCount > 0 ? row->ElementCount : FPatternLen;
    for (std::int32_t i = 0; i < count && i < 16; ++i) sum += row->Widths[static_cast<std::size_t>(i)];
    pos += n;
  }
  return CheckedInt(sum * FDensity, "symbol width");
}

std::int32_t TQuorvBarcode::SymbolWidth() {
  if (FDensity <= 0) FDensity = 1;
  std::int64_t w = PatternWidth(FEncoded);
  if (w <= 0) return static_cast<std::int32_t>(w);
  if (FStyle == bsITF14) w += 2 * ITF14EndPixels();
  FAddOnWidth = 0;
  if (!FAddOnEncoded.empty()) {
    {
      const TAddOnTableScope addOnTable(*this);
      FAddOnWidth = PatternWidth(FAddOnEncoded);
    }
    w += static_cast<std::int64_t>(FAddOnWidth) + AddOnGap();
  }
  // The 10-pixel blank border at each end of the run.
  return CheckedInt(w + 20, "symbol width");
}

std::int32_t TQuorvBarcode::AddOnGap() const {
  // Readers find an add-on only 7 to 10 modules after the main symbol, so the gap, which
  // follows the width of the text, is kept within those bounds at every module width.
  const std::int64_t module = FDensity > 0 ? FDensity : 1;
  const std::int64_t gap = static_cast<std::int64_t>(FCharWidth) + FMargin;
  return CheckedInt(std::clamp(gap, 7 * module, 10 * module), "add-on gap");
}

void TQuorvBarcode::CalcSize(TCanvas* canvas, std::int32_t& width, std::int32_t& height) {
  int dpiX = 0;
  int dpiY = 0;
  if (canvas != nullptr) {
    dpiX = canvas->DpiX();
    dpiY = canvas->DpiY();
  } else {
    if (FPlatform == nullptr) throw EBarcodeError("No drawing platform is set for the barcode");
    dpiX = FPlatform->ScreenDpiX();
    dpiY = FPlatform->ScreenDpiY();
  }
  const double dpmmX = dpiX / 25.4;
  const double dpmmY = dpiY / 25.4;

  const std::int64_t run = SymbolWidth();
  std::int64_t w = 0;
  std::int64_t h = 0;
  if (FRotation == br0 || FRotation == br180) {
    h = RoundChecked(FHeightMM * dpmmY, "bar height");
    w = run;
  } else {
    h = run;
    w = RoundChecked(FHeightMM * dpmmX, "bar height");
  }
  if (FOptions.Contains(boShowText) && IsEANUPC()) {
    const std::int64_t room = 2 * (static_cast<std::int64_t>(FCharWidth) + FMargin);
    if (FRotation == br0 || FRotation == br180) w += room;
    else h += room;
  }
  width = CheckedInt(w, "symbol width");
  height = CheckedInt(h, "symbol height");
}

}  // namespace zimbrel
