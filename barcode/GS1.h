// GS1 element strings: the application identifier table, validation, and what the symbol and
// a reader make of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zimbrel {

// One element string: its application identifier (2 to 4 digits) and its data.
struct TGS1Element {
  std::string AI;
  std::string Data;
  // Whether a reader cannot tell where the element ends, so that FNC1 must follow it when
  // another element does (every identifier outside the predefined-length table).
  bool NeedsSeparator = false;
};

// The most data characters one GS1-128 symbol may hold: identifiers, data and separating
// FNC1 characters (not the leading one).
inline constexpr std::size_t GS1MaxDataChars = 48;

// Parses "(01)09501101530003(17)250101(10)ABC123" into its elements, in the order given, and
// checks each against the identifier table: length, character set, dates, check digits,
// code lists. In data, "\(" stands for "(" and "\\" for a backslash. With
// completeCheckDigits an element given without its check digit gets it appended; a wrong
// check digit is refused either way. Pairs of identifiers that must not stand together are
// refused. Identifiers whose required companions are missing are accepted (a companion may
// stand in another symbol of the label) with a warning each ("(21) ABC: needs (01), (03) or
// (8006)"), or refused when strict. Returns why the text is refused, naming the element
// ("(17) 251301: month 13"), or an empty string when it is accepted.
std::string ParseGS1(std::string_view text, bool completeCheckDigits,
                     std::vector<TGS1Element>& elements,
                     std::vector<std::string>* warnings = nullptr, bool strict = false);

// "(AI)data..." for the human-readable line; escaped, so that ParseGS1 reads it back.
std::string GS1HumanReadable(const std::vector<TGS1Element>& elements, bool escaped = false);

// Data with "(" and backslash escaped for ParseGS1.
std::string GS1EscapeData(std::string_view data);

// "(01) 09501101530003 (10) ABC": elements as a person reads them.
std::string GS1Bracketed(const std::vector<TGS1Element>& elements);

// What a reader transmitted after "]C1" (GS between elements) in the same bracketed form,
// or an empty string when it does not split into known identifiers.
std::string GS1BracketedScan(std::string_view scan);

// The Code 128 input: FNC1 first, then identifiers and data, with FNC1 after each element
// that needs a separator and is not the last.
std::vector<int> GS1Code128Units(const std::vector<TGS1Element>& elements);

// What a reader transmits after the "]C1" identifier: the data with each separating FNC1
// as GS (0x1D).
std::string GS1ScanText(const std::vector<TGS1Element>& elements);

// The GS1 modulo 10 check digit of the digits before it (weights 3 and 1 from the right);
// -1 when a character is no digit or there is none.
int GS1CheckDigit(std::string_view digits);

}  // namespace zimbrel
