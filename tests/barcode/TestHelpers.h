#pragma once

#include <cstdio>
#include <string>

#include "QuorvBarcode.h"

namespace zimbrel::test {

// Writes a token string as its tokens separated by spaces; bytes outside printable ASCII
// as 0xNN and value tokens as #value.
inline std::string ShowTokens(const TQuorvBarcode& bc, const std::string& pattern) {
  std::string out;
  for (const std::string& token : bc.SplitTokens(pattern)) {
    if (!out.empty()) out += ' ';
    if (token.size() == 2 && token[0] == Code128ValueToken) {
      out += '#' + std::to_string(static_cast<unsigned char>(token[1]));
      continue;
    }
    for (char c : token) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", u);
        out += buf;
      } else {
        out += c;
      }
    }
  }
  return out;
}

// Runs the text steps of one rendering; returns whether the text was accepted and stores
// the encoded string in `encoded`.
inline bool RunTextSteps(TQuorvBarcode& bc, std::string& encoded) {
  bc.PrepareText();
  if (!bc.VerifyCheckChar()) return false;
  encoded = bc.EncodeText();
  return true;
}

}  // namespace zimbrel::test
