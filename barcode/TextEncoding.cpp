// Text preparation and encoding: the text becomes a string of table token names.
#include <algorithm>

#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int DigitValue(char c) { return c - '0'; }
bool IsStartStopLetter(char c) { return c >= 'A' && c <= 'D'; }

}  // namespace

bool IsAllDigits(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(), IsDigit);
}

int UPCECheckDigit(int numberSystem, std::string_view d) {
  if (d.size() != 6 || !IsAllDigits(d)) return -1;
  // Zero suppression: the six digits stand for an 11-digit UPC-A number.
  std::string upca(1, static_cast<char>('0' + numberSystem));
  switch (d[5]) {
    case '0':
    case '1':
    case '2':
      upca += std::string{d[0], d[1], d[5]} + "0000" + std::string{d[2], d[3], d[4]};
      break;
    case '3': upca += std::string{d[0], d[1], d[2]} + "00000" + std::string{d[3], d[4]}; break;
    case '4': upca += std::string{d[0], d[1], d[2], d[3]} + "00000" + std::string{d[4]}; break;
    default: upca += std::string{d[0], d[1], d[2], d[3], d[4]} + "0000" + std::string{d[5]}; break;
  }
  int odd = 0;
  int even = 0;
  for (std::size_t i = 0; i < upca.size(); ++i) (i % 2 == 0 ? odd : even) += DigitValue(upca[i]);
  return (10 - (3 * odd + even) % 10) % 10;
}

void TQuorvBarcode::PrepareText() {
  FCode = FText;
  FRefusal.clear();
  FWarnings.clear();
  switch (FStyle) {
    case bsCode39:
    case bsCode128A:
    case bsCode128B:
    case bsCode25Interleaved:
    // The styles of shipping labels take the text as it is; their verification shapes it.
    case bsCode128:
    case bsGS1_128:
    case bsITF14: break;
    case bsCode128C:
      if (FCode.size() % 2 != 0) FCode += '0';
      break;
    case bsCodabar:
      if (FCode.empty()) FCode = "AB";
      else if (FCode.size() == 1) FCode += 'B';
      if (!IsStartStopLetter(FCode.front())) FCode = std::string(1, 'A') + FCode;
      if (!IsStartStopLetter(FCode.back())) FCode += 'B';
      break;
    case bsEAN8:
    case bsEAN13:
    case bsUPCA:
    case bsUPCE: {
      const std::size_t n = FStyle == bsEAN8 ? 8 : FStyle == bsEAN13 ? 13 : FStyle == bsUPCA ? 12 : 6;
      if (FCode.size() < n) FCode.append(n - FCode.size(), '0');
      else FCode.resize(n);
      break;
    }
  }
}

std::string TQuorvBarcode::EncodeText() {
  std::string s;
  switch (FStyle) {
    case bsCode39: s = "*" + FCode + "*"; break;
    case bsCode128A:
    case bsCode128B:
    case bsCode128C: {
      // The value-token marker is no character of any code set; a text holding it cannot be
      // encoded, and must not be read back as a value token.
      if (FCode.find(Code128ValueToken) != std::string::npos) break;
      const char start = FStyle == bsCode128A ? '\x80' : FStyle == bsCode128B ? '\x81' : '\x82';
      s = start + FCode;
      const std::int64_t sum = SumTokenValues(s, true);
      if (sum >= 0) {
        const auto check = static_cast<std::int32_t>(sum % 103);
        if (const TBarSymbol* row = FindSymbolByValue(check)) {
          const std::size_t nameLen = FStyle == bsCode128C ? 2 : 1;
          const std::string_view name = row->Name.View();
          if (name.size() == nameLen && FindSymbol(name) == row) {
            s += name;
          } else {
            s += Code128ValueToken;
            s += static_cast<char>(check);
          }
        }
      }
      s += '\x83';
      break;
    }
    case bsCode25Interleaved:
      // Digits are paired: an odd count gets a leading zero so that every digit is drawn.
      if (FCode.size() % 2 != 0) FCode = std::string(1, '0') + FCode;
      s = std::string(1, '\x00') + FCode + std::string(1, '\x01');
      break;
    case bsCodabar: s = FCode; break;
    case bsEAN8:
      for (std::size_t i = 0; i < FCode.size() && i < 8; ++i) {
        if (!IsDigit(FCode[i])) FCode[i] = '0';
        if (i == 4) s += "CC";
        s += i < 4 ? 'A' : 'R';
        s += FCode[i];
      }
      s = "SS" + s + "EE";
      break;
    case bsEAN13: {
      if (FCode.empty() || !IsDigit(FCode[0])) {
        FAddOnEncoded.clear();
        FAddOnWidth = 0;
        return {};
      }
      const std::string& parity = EAN13Parity[static_cast<std::size_t>(DigitValue(FCode[0]))];
      for (std::size_t i = 1; i < FCode.size() && i < 13; ++i) {
        if (!IsDigit(FCode[i])) FCode[i] = '0';
        if (i == 7) s += "CC";
        s += i < 7 ? parity[i - 1] : 'R';
        s += FCode[i];
      }
      s = "SS" + s + "EE";
      break;
    }
    case bsUPCA:
      for (std::size_t i = 0; i < FCode.size() && i < 12; ++i) {
        if (i == 6) s += "CC";
        s += i < 6 ? 'L' : 'R';
        s += FCode[i];
      }
      s = "SS" + s + "EE";
      break;
    case bsUPCE: s = EncodeUPCE(); break;
    case bsCode128: s = EncodeCode128Auto(); break;
    case bsGS1_128: s = EncodeGS1_128(); break;
    case bsITF14:
      // Fourteen digits (completed by verification), between the 2 of 5 start and stop.
      if (IsAllDigits(FCode)) s = std::string(1, '\x00') + FCode + std::string(1, '\x01');
      break;
  }
  EncodeAddOn();
  return s;
}

std::string TQuorvBarcode::EncodeUPCE() {
  // Number system 1 when the text starts with "1", else 0; the parities carry the check
  // digit of the UPC-A number the six digits stand for, as scanners expect.
  const bool system1 = !FCode.empty() && FCode[0] == '1';
  const int check = UPCECheckDigit(system1 ? 1 : 0, FCode);
  const std::string& parity = (system1 ? UPCEParity1 : UPCEParity0)[check < 0 ? 0 : check];
  std::string s = "SS";
  for (std::size_t i = 0; i < FCode.size() && i < 6; ++i) {
    // A character that is not a digit becomes a token without a row: nothing is drawn.
    s += parity[i];
    s += FCode[i];
  }
  return s + "CC";
}

void TQuorvBarcode::EncodeAddOn() {
  FAddOnEncoded.clear();
  FAddOnWidth = 0;
  if ((FStyle != bsEAN13 && FStyle != bsUPCA) || !IsAllDigits(FAddOn)) return;
  if (FAddOn.size() == 3 || FAddOn.size() == 4) FAddOn.resize(2);
  else if (FAddOn.size() > 5) FAddOn.resize(5);

  if (FAddOn.size() == 2) {
    const int v = (DigitValue(FAddOn[0]) * 10 + DigitValue(FAddOn[1])) % 4;
    const char p1 = v < 2 ? 'O' : 'E';
    const char p2 = v % 2 == 0 ? 'O' : 'E';
    FAddOnEncoded = std::string("C1") + p1 + FAddOn[0] + "C2" + p2 + FAddOn[1];
  } else if (FAddOn.size() == 5) {
    int d[5];
    for (int i = 0; i < 5; ++i) d[i] = DigitValue(FAddOn[static_cast<std::size_t>(i)]);
    const int m = (3 * (d[0] + d[2] + d[4]) + 9 * (d[1] + d[3])) % 10;
    const std::string& parity = AddOn5Parity[static_cast<std::size_t>(m)];
    FAddOnEncoded = "C1";
    for (std::size_t i = 0; i < 5; ++i) {
      if (i > 0) FAddOnEncoded += "C2";
      FAddOnEncoded += parity[i];
      FAddOnEncoded += FAddOn[i];
    }
  }
}

std::int64_t TQuorvBarcode::SumTokenValues(std::string_view s, bool weighted) const {
  std::int64_t sum = 0;
  std::int64_t k = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t n = TokenLengthAt(s, pos);
    const TBarSymbol* row = LookupToken(s.substr(pos, n));
    if (row == nullptr || row->Value < 0) return -1;
    sum += (weighted && k > 0) ? k * row->Value : row->Value;
    pos += n;
    ++k;
  }
  return sum;
}

std::int32_t TQuorvBarcode::SumDigits(std::string_view s, bool oddPositions) const {
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return -1;
    const bool odd = i % 2 == 0;  // position i + 1
    if (odd == oddPositions) sum += DigitValue(s[i]);
  }
  return sum;
}

}  // namespace zimbrel
