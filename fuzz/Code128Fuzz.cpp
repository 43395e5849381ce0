// Automatic Code 128 and GS1 element strings. Any bytes (with FNC1 where the input asks) give
// a symbol whose tokens read back as exactly those units, never longer than a plain encoding
// in code set B (or code set C for digits only); a GS1 text the parser accepts reads back
// through the symbol as the scan text its elements promise, and a predefined-length element
// needs no separator.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Code128Auto.h"
#include "GS1.h"

using namespace zimbrel;

namespace {

// What a reader makes of the tokens: the data bytes, FNC1 as the unit it stands for.
std::vector<int> ReadBack(const std::string& tokens) {
  std::vector<int> units;
  const std::vector<std::string> names = Code128TokenNames(tokens);
  for (const std::string& name : names) {
    if (name.size() == 1) {
      units.push_back(static_cast<unsigned char>(name[0]));
    } else if (name.size() == 2 && name[0] >= '0' && name[0] <= '9' && name[1] >= '0' &&
               name[1] <= '9') {
      units.push_back(name[0]);
      units.push_back(name[1]);
    } else if (name == "FNC1") {
      units.push_back(Code128FNC1Unit);
    } else if (name == "?") {
      std::abort();  // a value no code set gives
    }
  }
  return units;
}

// A plain encoding that is always possible: code set B, a shift to A for a control byte, FNC4
// before a byte above 127. The shortest can only be as long or shorter.
std::size_t PlainLength(const std::vector<int>& units) {
  bool digitsOnly = !units.empty() && units.size() % 2 == 0;
  std::size_t b = 1;
  for (const int u : units) {
    digitsOnly = digitsOnly && u >= '0' && u <= '9';
    if (u == Code128FNC1Unit) {
      b += 1;
      continue;
    }
    const int low = u & 0x7F;
    b += (u > 127 ? 1 : 0) + (low < 32 ? 2 : 1);
  }
  return digitsOnly ? std::min(b, 1 + units.size() / 2) : b;
}

void CheckUnits(const std::vector<int>& units) {
  const std::vector<std::uint8_t> values = Code128Shortest(units);
  if (values.size() > PlainLength(units)) std::abort();
  const std::string tokens = Code128ValueTokens(values);
  if (ReadBack(tokens) != units) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    // Bytes, with 0xFF 0xFF standing for FNC1 (a lone 0xFF is the byte).
    std::vector<int> units;
    for (std::size_t i = 1; i < size; ++i) {
      if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0xFF) {
        units.push_back(Code128FNC1Unit);
        ++i;
      } else {
        units.push_back(data[i]);
      }
    }
    if (!units.empty()) CheckUnits(units);
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<TGS1Element> elements;
  if (!ParseGS1(text, (data[0] & 2) != 0, elements).empty()) return 0;
  const std::vector<int> units = GS1Code128Units(elements);
  CheckUnits(units);
  // The reader's text: FNC1 first is the symbology's mark; a later one is GS.
  std::string scanned;
  for (std::size_t i = 1; i < units.size(); ++i)
    scanned += units[i] == Code128FNC1Unit ? '\x1D' : static_cast<char>(units[i]);
  if (units.empty() || units[0] != Code128FNC1Unit || scanned != GS1ScanText(elements))
    std::abort();
  // Re-parsing the human-readable form gives the same elements.
  std::vector<TGS1Element> again;
  if (!ParseGS1(GS1HumanReadable(elements), false, again).empty() ||
      again.size() != elements.size())
    std::abort();
  for (std::size_t i = 0; i < again.size(); ++i)
    if (again[i].AI != elements[i].AI || again[i].Data != elements[i].Data) std::abort();
  return 0;
}
