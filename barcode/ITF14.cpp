// ITF-14: a GTIN-14 in Interleaved 2 of 5 (the engine's wide-to-narrow ratio of 3), with
// quiet zones of 10 modules and a frame of bearer bars that keeps a skewed scan line from
// reading part of the symbol as a shorter one.
#include "CheckedMath.h"
#include "GS1.h"
#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

constexpr std::int64_t QuietModules = 10;
constexpr std::int64_t BearerModules = 2;
constexpr std::size_t GTINLength = 14;

}  // namespace

bool TQuorvBarcode::VerifyITF14() {
  for (char c : FCode) {
    if (c < '0' || c > '9') {
      FRefusal = "only digits are allowed";
      return false;
    }
  }
  const bool complete = FOptions.Contains(boCheckCRC);
  if (complete && FCode.size() == GTINLength - 1) {
    FCode += static_cast<char>('0' + GS1CheckDigit(FCode));
    return true;
  }
  if (FCode.size() != GTINLength) {
    FRefusal = std::string(complete ? "13 or 14" : "14") + " digits needed, " + std::to_string(FCode.size()) + " given";
    return false;
  }
  const int check = GS1CheckDigit(std::string_view(FCode).substr(0, GTINLength - 1));
  if (FCode.back() - '0' != check) {
    FRefusal = std::string("check digit ") + FCode.back() + ", should be " + static_cast<char>('0' + check);
    return false;
  }
  return true;
}

std::int64_t TQuorvBarcode::ITF14BearerPixels() const {
  return FBearerBars ? BearerModules * FDensity : 0;
}

std::int64_t TQuorvBarcode::ITF14EndPixels() const {
  return QuietModules * FDensity + ITF14BearerPixels();
}

TRect TQuorvBarcode::DrawITF14(TCanvas& canvas, const TRect& area) {
  const std::int64_t end = ITF14EndPixels();
  const std::int64_t bearer = ITF14BearerPixels();
  const std::int64_t run = PatternWidth(FEncoded) + 2 * end;
  const bool across = FRotation == br0 || FRotation == br180;  // the run goes along x

  // The frame starts at the run-start edge and is as long as bars and quiet zones.
  std::int64_t left = area.Left, top = area.Top, right = area.Right, bottom = area.Bottom;
  switch (FRotation) {
    case br0: right = left + run; break;
    case br90: top = bottom - run; break;
    case br180: left = right - run; break;
    case br270: bottom = top + run; break;
  }
  const TRect frame{CheckedInt(left, "bearer bar"), CheckedInt(top, "bearer bar"), CheckedInt(right, "bearer bar"),
                    CheckedInt(bottom, "bearer bar")};
  const TRect bars = across ? TRect{CheckedInt(left + end, "bar position"), CheckedInt(top + bearer, "bar position"),
                                    CheckedInt(right - end, "bar position"), CheckedInt(bottom - bearer, "bar position")}
                            : TRect{CheckedInt(left + bearer, "bar position"), CheckedInt(top + end, "bar position"),
                                    CheckedInt(right - bearer, "bar position"), CheckedInt(bottom - end, "bar position")};
  TRect unused;
  DrawBars(canvas, bars, FEncoded, FDensity, unused);

  for (std::int64_t k = 0; k < bearer; ++k) {
    const std::int32_t y1 = CheckedInt(top + k, "bearer bar");
    const std::int32_t y2 = CheckedInt(bottom - 1 - k, "bearer bar");
    const std::int32_t x1 = CheckedInt(left + k, "bearer bar");
    const std::int32_t x2 = CheckedInt(right - 1 - k, "bearer bar");
    for (std::int32_t y : {y1, y2}) {
      canvas.MoveTo(frame.Left, y);
      canvas.LineTo(frame.Right, y);
    }
    for (std::int32_t x : {x1, x2}) {
      canvas.MoveTo(x, frame.Top);
      canvas.LineTo(x, frame.Bottom);
    }
  }
  return frame;
}

}  // namespace zimbrel
