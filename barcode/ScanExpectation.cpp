// The reading a scanner gives of a rendered symbol, for checking output against decoders.
#include "QuorvBarcode.h"

namespace zimbrel {

TScanExpectation TQuorvBarcode::ExpectedScan() const {
  TScanExpectation e;
  e.Text = FCode;
  switch (FStyle) {
    case bsCode39: e.Symbology = "Code 39"; break;
    case bsCode128A:
    case bsCode128B:
    case bsCode128C: e.Symbology = "Code 128"; break;
    case bsCode25Interleaved: e.Symbology = "Interleaved 2 of 5"; break;
    case bsCodabar: e.Symbology = "Codabar"; break;
    case bsEAN8: e.Symbology = "EAN-8"; break;
    case bsEAN13: e.Symbology = "EAN-13"; break;
    case bsUPCA: e.Symbology = "UPC-A"; break;
    case bsUPCE: {
      e.Symbology = "UPC-E";
      const bool system1 = !FCode.empty() && FCode[0] == '1';
      const int check = UPCECheckDigit(system1 ? 1 : 0, FCode);
      e.Text = std::string(system1 ? "1" : "0") + FCode +
               (check >= 0 ? std::string(1, static_cast<char>('0' + check)) : std::string());
      break;
    }
    case bsCode128: e.Symbology = "Code 128"; break;
    case bsGS1_128:
      // Readers send the element data after "]C1", a separating FNC1 as GS.
      e.Symbology = "GS1-128";
      e.Text = GS1_128ScanText();
      break;
    case bsITF14: e.Symbology = "ITF-14"; break;
  }
  if (!FAddOnEncoded.empty()) e.AddOn = FAddOn;
  return e;
}

}  // namespace zimbrel
