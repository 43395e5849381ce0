#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zimbrel {

// A token name: up to 10 bytes, any byte value, compared byte for byte.
class TSymbolName {
public:
  static constexpr std::size_t MaxLength = 10;
  TSymbolName() = default;
  explicit TSymbolName(std::string_view name);
  std::string_view View() const { return {FBytes.data(), FLength}; }
  std::string Str() const { return std::string(View()); }
  std::size_t Length() const { return FLength; }
  bool operator==(std::string_view other) const {
    // Names are one or two bytes, compared in place: every token of every rendering passes
    // here, and a library call per comparison costs more than the comparison.
    if (FLength != other.size()) return false;
    for (std::size_t i = 0; i < FLength; ++i)
      if (FBytes[i] != other[i]) return false;
    return true;
  }

private:
  std::array<char, MaxLength> FBytes{};
  std::size_t FLength = 0;
};

// One table row: a token name, its element count (0 or less: the table's pattern length),
// its symbol value (-1 for start, stop and guard rows), and element widths in modules,
// bar first, alternating with spaces.
struct TBarSymbol {
  TSymbolName Name;
  std::int32_t ElementCount = 0;
  std::int32_t Value = 0;
  std::array<std::uint8_t, 16> Widths{};
};

TBarSymbol MakeSymbol(std::string_view name, std::int32_t value, std::initializer_list<int> widths);

// Row counts of the symbol tables.
inline constexpr int Code39Rows = 44;
inline constexpr int Code128Rows = 108;
inline constexpr int Code25InterleavedRows = 13;
inline constexpr int CodabarRows = 21;
inline constexpr int EANRows = 34;
inline constexpr int UPCARows = 24;
inline constexpr int UPCERows = 26;

// The symbol tables, shared by every component; blank until BuildSymbolTables has run and
// only read afterwards.
extern std::array<TBarSymbol, Code39Rows> Code39Symbols;
extern std::array<TBarSymbol, Code128Rows> Code128ASymbols;
extern std::array<TBarSymbol, Code128Rows> Code128BSymbols;
extern std::array<TBarSymbol, Code128Rows> Code128CSymbols;
extern std::array<TBarSymbol, Code25InterleavedRows> Code25InterleavedSymbols;
extern std::array<TBarSymbol, CodabarRows> CodabarSymbols;
extern std::array<TBarSymbol, EANRows> EANSymbols;
extern std::array<TBarSymbol, UPCARows> UPCASymbols;
extern std::array<TBarSymbol, UPCERows> UPCESymbols;
// Code 128 by value: row v is named by the one byte v, so that a token string can mix the
// code sets (automatic Code 128 and GS1-128).
extern std::array<TBarSymbol, Code128Rows> Code128ValueSymbols;

// Parity letters per digit: O/E select the UPC-E table's rows, A/B the EAN table's.
using TParityTable = std::array<std::string, 10>;
extern TParityTable UPCEParity0;
extern TParityTable UPCEParity1;
extern TParityTable EAN13Parity;
extern TParityTable AddOn5Parity;

// For each first byte of a token, the first row of a table whose name starts with it (-1 for
// none). Rows before that one cannot match, so a scan from there finds the same row as a
// scan from row 0. Built with the tables.
// Tokens of one or two bytes (every table's) find their row directly: One by the byte, Pairs
// by the first byte's block (PairBlock) and the second byte; -1 for none. Built with the
// tables; the first of equal names wins, as in a scan.
struct TNameIndex {
  std::array<std::int16_t, 256> First;
  std::array<std::int16_t, 256> One;
  std::array<std::int16_t, 256> PairBlock;
  std::vector<std::array<std::int16_t, 256>> Pairs;
};
const TNameIndex* NameIndexOf(const TBarSymbol* table);

// Fills every table; runs once, before any component exists. Later calls do nothing.
void BuildSymbolTables();

}  // namespace zimbrel
