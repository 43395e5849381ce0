/*
 * Writes the --explain notation: bytes outside printable ASCII as escapes, and token lists joined
 * by single spaces, with a Code 128 value token shown by its number.
 */
#include "Explain.h"

#include "QuorvBarcode.h"

namespace zimbrel::cli {

// Keeps only bytes 0x21 to 0x7E other than the backslash. For example, "A b\" becomes A\x20b\x5C,
// so the output never holds a space or an unescaped backslash.
std::string ExplainText(const std::string& bytes) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b > 0x20 && b < 0x7F && b != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += Hex[b >> 4];
      out += Hex[b & 0xF];
    }
  }
  return out;
}

// A token is shown as a number only when it has exactly two bytes and the first is
// Code128ValueToken. A second byte of 0x67 gives #103. Any other token is escaped byte by byte.
std::string ExplainTokens(const std::vector<std::string>& tokens) {
  std::string out;
  for (const std::string& token : tokens) {
    if (!out.empty()) out += ' ';
    if (token.size() == 2 && token[0] == Code128ValueToken)
      out += '#' + std::to_string(static_cast<unsigned char>(token[1]));
    else
      out += ExplainText(token);
  }
  return out;
}

}  // namespace zimbrel::cli
