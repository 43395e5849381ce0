// The application identifier table: every element string GS1 defines, with its format,
// the checks on its data and its associations with other element strings.
#pragma once

#include <span>
#include <string_view>

namespace zimbrel {

// One row: an identifier, or a family of identifiers that differ in their last digit.
//
// Format: the parts of the data, in order, separated by spaces. A part is a character set
// (N digits, X GS1's 82 characters, Y its 39 characters, Z its 64 characters), a length
// ("14", "..20" up to 20, "32..33"), and checks after slashes. A part starting with "?"
// may be left out (it is the last, or followed only by parts that may be left out).
//
// Requires: clauses separated by "; ", all of which must hold; a clause is satisfied by one
// of its alternatives (separated by spaces), an alternative by all of its identifiers
// (joined by "+"). "31nn" stands for any identifier of four digits starting with 31.
//
// Excludes: identifiers (or "310n" families) that must not appear with this one.
struct TGS1AIRow {
  std::string_view AI;  // "01"; for a family its first three digits ("310")
  char LastDigitMax;    // for a family: the highest last digit ('5' for 3100 to 3105); 0 otherwise
  std::string_view Format;
  std::string_view Requires;
  std::string_view Excludes;
};

// The rows, ordered by identifier.
std::span<const TGS1AIRow> GS1AIRows();

// The row of an identifier, or null when GS1 defines no such identifier.
const TGS1AIRow* FindGS1AIRow(std::string_view ai);

// The code lists the checks use: three-digit ISO 3166 and ISO 4217 codes, and ISO 3166
// two-letter codes.
bool IsISO3166Numeric(std::string_view code);
bool IsISO3166Alpha2(std::string_view code);
bool IsISO4217Numeric(std::string_view code);

}  // namespace zimbrel
