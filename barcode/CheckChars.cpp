// Check characters: verified, completed or refused before encoding.
#include "QuorvBarcode.h"

namespace zimbrel {

std::int64_t TQuorvBarcode::SumAlternateValues(std::string_view s, bool evenPositions) const {
  std::int64_t sum = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t n = TokenLengthAt(s, pos);
    const TBarSymbol* row = LookupToken(s.substr(pos, n));
    if (row == nullptr || row->Value < 0) return -1;
    const bool even = (pos + 1) % 2 == 0;
    if (even == evenPositions) sum += row->Value;
    pos += n;
  }
  return sum;
}

// Modulo 10 with the digits at odd positions (first, third, ...) weighing 3; -1 when a
// character is no digit.
std::int32_t TQuorvBarcode::InterleavedCheckDigit(std::string_view digits) const {
  const std::int64_t a = SumAlternateValues(digits, true);
  const std::int64_t b = SumAlternateValues(digits, false);
  if (a < 0 || b < 0) return -1;
  return static_cast<std::int32_t>((10 - (a + 3 * b) % 10) % 10);
}

bool TQuorvBarcode::VerifyCheckChar() {
  // The styles of shipping labels always validate their text; the option only decides
  // whether a missing check digit is completed.
  switch (FStyle) {
    case bsCode128: return VerifyCode128Auto();
    case bsGS1_128: return VerifyGS1_128();
    case bsITF14: return VerifyITF14();
    default: break;
  }
  if (!FOptions.Contains(boCheckCRC)) return true;
  const std::size_t n = FCode.size();
  if (n < 2) return false;
  const char last = FCode.back();
  const std::string_view data = std::string_view(FCode).substr(0, n - 1);

  switch (FStyle) {
    case bsCode39: {
      std::int64_t s = SumTokenValues(data, false);
      if (s < 0) return false;
      const TBarSymbol* lastRow = FindSymbol(std::string_view(&last, 1));
      if (lastRow != nullptr && lastRow->Value == s % 43) return true;
      s = SumTokenValues(FCode, false);
      if (s < 0) return false;
      const TBarSymbol* row = FindSymbolByValue(static_cast<std::int32_t>(s % 43));
      if (row == nullptr) return false;
      FCode += row->Name.View();
      return true;
    }
    case bsCode128A:
    case bsCode128B: {
      const TBarSymbol* startRow = FindSymbolByValue(FStyle == bsCode128A ? 103 : 104);
      if (startRow == nullptr) return false;
      const std::string t = startRow->Name.Str() + FCode;
      const std::int64_t s = SumTokenValues(t, true);
      if (s < 0) return false;
      const TBarSymbol* row = FindSymbolByValue(static_cast<std::int32_t>(s % 103));
      if (row == nullptr) return false;
      // Code set A's function characters have no printable name: nothing is appended, and
      // the symbol's own check token still follows the data.
      FCode += row->Name.View();
      return true;
    }
    case bsCode128C: return n % 2 == 0;
    case bsCode25Interleaved: {
      // Digits go in pairs, so a text carries its check digit only when its length is even;
      // otherwise all of it is data, padded in front to an odd count before the check digit.
      if (n % 2 == 0) {
        const std::int32_t c = InterleavedCheckDigit(data);
        if (c < 0) return false;
        const TBarSymbol* row = FindSymbolByValue(c);
        if (row == nullptr) return false;
        if (row->Name == std::string_view(&last, 1)) return true;
      }
      std::string digits = FCode;
      if (digits.size() % 2 == 0) digits = std::string(1, '0') + digits;
      const std::int32_t c = InterleavedCheckDigit(digits);
      if (c < 0) return false;
      const TBarSymbol* row = FindSymbolByValue(c);
      if (row == nullptr) return false;
      FCode = digits + row->Name.Str();
      return true;
    }
    case bsCodabar: {
      if (n <= 2) return false;
      const auto isStartStop = [](char c) { return c >= 'A' && c <= 'D'; };
      if (!isStartStop(FCode.front()) || !isStartStop(last)) return false;
      const std::int64_t s = SumTokenValues(FCode, false);
      if (s <= 0) return false;
      const auto r = static_cast<std::int32_t>(s % 16);
      if (r == 0) return true;
      const TBarSymbol* row = FindSymbolByValue(16 - r);
      if (row == nullptr) return false;
      FCode.insert(n - 1, row->Name.Str());
      return true;
    }
    case bsEAN8:
    case bsUPCA:
    case bsEAN13: {
      const std::int32_t a = SumDigits(data, true);
      const std::int32_t b = SumDigits(data, false);
      // A data character that is not a digit makes the text unusable.
      if (a < 0 || b < 0) return false;
      const std::int32_t c = FStyle == bsEAN13 ? (10 - (a + 3 * b) % 10) % 10
                                                : (10 - (3 * a + b) % 10) % 10;
      FCode = std::string(data) + static_cast<char>('0' + c);
      return true;
    }
    case bsUPCE: return true;
    case bsCode128:
    case bsGS1_128:
    case bsITF14: break;  // verified above
  }
  return false;
}

}  // namespace zimbrel
