/*
 * Builds, once at start-up, the bar-width tables for each symbology, where each row holds a short
 * name, a value and element widths in modules. Compact pattern constants are expanded into rows by
 * the small helpers below. Code 128 sets B and C and the value table are copied from set A and
 * then renamed. After every table is filled and renamed, IndexTable builds a lookup for each one
 * from its first byte, its one-byte names and its two-byte names, and NameIndexOf finds that
 * lookup by table address. BuildSymbolTables guards itself with a static flag, and
 * TablesBuiltAtStartUp calls it during static initialisation.
 */
#include "SymbolTables.h"

#include <algorithm>

namespace zimbrel {

TSymbolName::TSymbolName(std::string_view name) {
  // Names longer than MaxLength are cut to MaxLength bytes.
  FLength = std::min(name.size(), MaxLength);
  std::copy_n(name.data(), FLength, FBytes.data());
}

// Widths beyond row.Widths' size are dropped, and each width is cast to one byte. Fewer widths
// leave the remaining entries as TBarSymbol holds them.
TBarSymbol MakeSymbol(std::string_view name, std::int32_t value, std::initializer_list<int> widths) {
  TBarSymbol row;
  row.Name = TSymbolName(name);
  row.Value = value;
  std::size_t i = 0;
  for (int w : widths) {
    if (i == row.Widths.size()) break;
    row.Widths[i++] = static_cast<std::uint8_t>(w);
  }
  return row;
}

// Each table stays default-constructed until BuildSymbolTables fills it.
std::array<TBarSymbol, Code39Rows> Code39Symbols;
std::array<TBarSymbol, Code128Rows> Code128ASymbols;
std::array<TBarSymbol, Code128Rows> Code128BSymbols;
std::array<TBarSymbol, Code128Rows> Code128CSymbols;
std::array<TBarSymbol, Code25InterleavedRows> Code25InterleavedSymbols;
std::array<TBarSymbol, CodabarRows> CodabarSymbols;
std::array<TBarSymbol, EANRows> EANSymbols;
std::array<TBarSymbol, UPCARows> UPCASymbols;
std::array<TBarSymbol, UPCERows> UPCESymbols;
std::array<TBarSymbol, Code128Rows> Code128ValueSymbols;

TParityTable UPCEParity0;
TParityTable UPCEParity1;
TParityTable EAN13Parity;
TParityTable AddOn5Parity;

namespace {

struct TIndexedTable {
  const TBarSymbol* Table;
  std::size_t Rows;
  TNameIndex Index;
};
// There is one entry for each of the ten tables listed in BuildSymbolTables. NameIndexOf searches
// them in order.
std::array<TIndexedTable, 10> NameIndexes;

template <std::size_t N>
TIndexedTable IndexTable(const std::array<TBarSymbol, N>& table) {
  TIndexedTable t{table.data(), N, {}};
  // -1 marks a byte or pair with no row.
  t.Index.First.fill(-1);
  t.Index.One.fill(-1);
  t.Index.PairBlock.fill(-1);
  // Rows are scanned from last to first, so on a shared name or first byte the lowest row wins. If
  // rows 3 and 7 both start with 'S', First['S'] ends as 3.
  for (std::size_t i = N; i-- > 0;) {
    const std::string_view name = table[i].Name.View();
    // Rows with an empty name get no index entry, so they can be reached only by position or
    // value.
    if (name.empty()) continue;
    const auto first = static_cast<unsigned char>(name[0]);
    const auto row = static_cast<std::int16_t>(i);
    t.Index.First[first] = row;
    if (name.size() == 1) t.Index.One[first] = row;
    if (name.size() != 2) continue;
    // PairBlock maps a first byte to a block in Pairs. A block is allocated only when the first
    // two-byte name with that first byte appears.
    std::int16_t& block = t.Index.PairBlock[first];
    if (block < 0) {
      block = static_cast<std::int16_t>(t.Index.Pairs.size());
      t.Index.Pairs.emplace_back().fill(-1);
    }
    t.Index.Pairs[static_cast<std::size_t>(block)][static_cast<unsigned char>(name[1])] = row;
  }
  return t;
}

// Published patterns. Wide/narrow symbologies are given as one bit per element, first
// element in the highest bit, 1 = wide (3 modules), 0 = narrow (1 module).

struct TWideNarrow {
  char Char;
  unsigned Bits;
};

// Code 39: nine elements, bar first. Row order of the table.
constexpr TWideNarrow Code39Patterns[] = {
    {'0', 0x034}, {'1', 0x121}, {'2', 0x061}, {'3', 0x160}, {'4', 0x031},  // 0-4
    {'5', 0x130}, {'6', 0x070}, {'7', 0x025}, {'8', 0x124}, {'9', 0x064},  // 5-9
    {'A', 0x109}, {'B', 0x049}, {'C', 0x148}, {'D', 0x019}, {'E', 0x118},  // 10-14
    {'F', 0x058}, {'G', 0x00D}, {'H', 0x10C}, {'I', 0x04C}, {'J', 0x01C},  // 15-19
    {'K', 0x103}, {'L', 0x043}, {'M', 0x142}, {'N', 0x013}, {'O', 0x112},  // 20-24
    {'P', 0x052}, {'Q', 0x007}, {'R', 0x106}, {'S', 0x046}, {'T', 0x016},  // 25-29
    {'U', 0x181}, {'V', 0x0C1}, {'W', 0x1C0}, {'X', 0x091}, {'Y', 0x190},  // 30-34
    {'Z', 0x0D0}, {'-', 0x085}, {'.', 0x184}, {' ', 0x0C4}, {'*', 0x094},  // 35-39
    {'$', 0x0A8}, {'/', 0x0A2}, {'+', 0x08A}, {'%', 0x02A},                // 40-43
};
// The row count is checked at compile time against the table size.
static_assert(std::size(Code39Patterns) == Code39Rows);

// Codabar: seven elements, bar first.
constexpr TWideNarrow CodabarPatterns[] = {
    {'0', 0x003}, {'1', 0x006}, {'2', 0x009}, {'3', 0x060}, {'4', 0x012},  // 0-4
    {'5', 0x042}, {'6', 0x021}, {'7', 0x024}, {'8', 0x030}, {'9', 0x048},  // 5-9
    {'-', 0x00C}, {'$', 0x018}, {':', 0x045}, {'/', 0x051}, {'.', 0x054},  // 10-14
    {'+', 0x015}, {'A', 0x01A}, {'B', 0x029}, {'C', 0x00B}, {'D', 0x00E},  // 15-19
};
// CodabarRows has one row beyond these patterns. BuildCodabar fills only these, so the last row
// keeps its default.
static_assert(std::size(CodabarPatterns) == CodabarRows - 1);

// 2 of 5: five elements per digit, digits 1 to 9 then 0 (the table's row order).
constexpr unsigned TwoOfFivePatterns[10] = {
    0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A,  // 1-9
    0x06,                                                  // 0
};

// Code 128, values 0 to 105 (six elements), then the stop (seven elements).
constexpr std::uint8_t Code128Patterns[107][7] = {
    {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1}, {1, 2, 1, 2, 2, 3},  // 0-3
    {1, 2, 1, 3, 2, 2}, {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3}, {1, 2, 2, 3, 1, 2},  // 4-7
    {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3}, {2, 2, 1, 3, 1, 2}, {2, 3, 1, 2, 1, 2},  // 8-11
    {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1}, {1, 1, 3, 2, 2, 2},  // 12-15
    {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1}, {2, 2, 1, 1, 3, 2},  // 16-19
    {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2}, {3, 1, 2, 1, 3, 1},  // 20-23
    {3, 1, 1, 2, 2, 2}, {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1}, {3, 1, 2, 2, 1, 2},  // 24-27
    {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1}, {2, 1, 2, 1, 2, 3}, {2, 1, 2, 3, 2, 1},  // 28-31
    {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3}, {1, 3, 1, 3, 2, 1},  // 32-35
    {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1}, {2, 1, 1, 3, 1, 3},  // 36-39
    {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3}, {1, 1, 2, 3, 3, 1},  // 40-43
    {1, 3, 2, 1, 3, 1}, {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1}, {1, 3, 3, 1, 2, 1},  // 44-47
    {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1}, {2, 3, 1, 1, 3, 1}, {2, 1, 3, 1, 1, 3},  // 48-51
    {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3}, {3, 1, 1, 3, 2, 1},  // 52-55
    {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1}, {3, 3, 2, 1, 1, 1},  // 56-59
    {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 4},  // 60-63
    {1, 1, 1, 4, 2, 2}, {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1}, {1, 4, 1, 1, 2, 2},  // 64-67
    {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4}, {1, 1, 2, 4, 1, 2}, {1, 2, 2, 1, 1, 4},  // 68-71
    {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1}, {2, 4, 1, 2, 1, 1},  // 72-75
    {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2}, {1, 3, 4, 1, 1, 1},  // 76-79
    {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1}, {1, 1, 4, 2, 1, 2},  // 80-83
    {1, 2, 4, 1, 1, 2}, {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2}, {4, 2, 1, 1, 1, 2},  // 84-87
    {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1}, {2, 1, 4, 1, 2, 1}, {4, 1, 2, 1, 2, 1},  // 88-91
    {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1}, {1, 1, 4, 1, 1, 3},  // 92-95
    {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1}, {1, 1, 3, 1, 4, 1},  // 96-99
    {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1}, {2, 1, 1, 4, 1, 2},  // 100-103
    {2, 1, 1, 2, 1, 4}, {2, 1, 1, 2, 3, 2}, {2, 3, 3, 1, 1, 1, 2},                   // 104-106
};

// EAN/UPC left-hand odd parity (set A), space first; the even set is its reverse and the
// right-hand set the same widths starting with a bar.
constexpr std::uint8_t EANOddPatterns[10][4] = {
    {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},  // 0-4
    {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2},  // 5-9
};

// Bits are read from the highest element down. Code 39 '0' (0x034 over nine bits, 000110100) gives
// widths 1,1,1,3,3,1,3,1,1. With gap set, a narrow space is appended after the elements, so Code
// 39 rows hold ten widths and Codabar rows eight.
TBarSymbol WideNarrowRow(char c, std::int32_t value, unsigned bits, int elements, bool gap) {
  TBarSymbol row = MakeSymbol(std::string_view(&c, 1), value, {});
  for (int i = 0; i < elements; ++i) {
    row.Widths[static_cast<std::size_t>(i)] = ((bits >> (elements - 1 - i)) & 1u) ? 3 : 1;
  }
  if (gap) row.Widths[static_cast<std::size_t>(elements)] = 1;
  return row;
}

std::string OneByte(int code) { return std::string(1, static_cast<char>(code)); }

// The row is named by the set letter and the digit, e.g. "A3", and begins with a zero width. Even
// parity reverses the odd widths: digit 1 is 0,2,2,2,1 odd and 0,1,2,2,2 even.
TBarSymbol LeftDigit(char set, int digit, bool even) {
  const auto& p = EANOddPatterns[digit];
  const char name[2] = {set, static_cast<char>('0' + digit)};
  if (even) return MakeSymbol({name, 2}, digit, {0, p[3], p[2], p[1], p[0]});
  return MakeSymbol({name, 2}, digit, {0, p[0], p[1], p[2], p[3]});
}

// Right-hand rows keep the odd widths in order but start with a bar, so the zero width moves to
// the end.
TBarSymbol RightDigit(int digit) {
  const auto& p = EANOddPatterns[digit];
  const char name[2] = {'R', static_cast<char>('0' + digit)};
  return MakeSymbol({name, 2}, digit, {p[0], p[1], p[2], p[3], 0});
}

TBarSymbol WithCount(TBarSymbol row, std::int32_t count) {
  row.ElementCount = count;
  return row;
}

void BuildCodabar() {
  for (int i = 0; i < CodabarRows - 1; ++i) {
    const auto& p = CodabarPatterns[i];
    CodabarSymbols[static_cast<std::size_t>(i)] = WideNarrowRow(p.Char, i, p.Bits, 7, true);
  }
}

void BuildCode25Interleaved() {
  for (int i = 0; i < 10; ++i) {
    // Row i holds digit (i + 1) % 10, so row 0 is '1' and row 9 is '0'. The value is the digit,
    // not the row.
    const int digit = (i + 1) % 10;
    Code25InterleavedSymbols[static_cast<std::size_t>(i)] =
        WideNarrowRow(static_cast<char>('0' + digit), digit, TwoOfFivePatterns[i], 5, false);
  }
  // The start row (four narrow elements) and stop row (wide, narrow, narrow) are named by bytes 0
  // and 1 and carry value -1.
  Code25InterleavedSymbols[10] = WithCount(MakeSymbol(OneByte(0), -1, {1, 1, 1, 1}), 4);
  Code25InterleavedSymbols[11] = WithCount(MakeSymbol(OneByte(1), -1, {3, 1, 1}), 3);
}

void BuildCode39() {
  for (int i = 0; i < Code39Rows; ++i) {
    const auto& p = Code39Patterns[i];
    // "*" is the start/stop character and carries 0; the rows after it count on from 39.
    const std::int32_t value = i < 39 ? i : (i == 39 ? 0 : i - 1);
    Code39Symbols[static_cast<std::size_t>(i)] = WideNarrowRow(p.Char, value, p.Bits, 9, true);
  }
}

void BuildCode128A() {
  for (int v = 0; v <= 106; ++v) {
    std::string name;
    // Values 0–63 are named by bytes 32–95, values 64–95 by control bytes 0–31, and values 103–106
    // by bytes 0x80–0x83.
    if (v <= 63) name = OneByte(v + 32);
    else if (v <= 95) name = OneByte(v - 64);
    else if (v <= 102) name = OneByte(v);  // 96..102: the grave accent and "a" to "f"
    else name = OneByte(0x80 + (v - 103));  // start A, start B, start C, stop
    const auto& p = Code128Patterns[v];
    // Rows 0–105 have six widths, so p[6] is 0 from aggregate initialisation. Only the stop row,
    // value 106, gets an explicit count of seven.
    TBarSymbol row = MakeSymbol(name, v, {p[0], p[1], p[2], p[3], p[4], p[5], p[6]});
    if (v == 106) row.ElementCount = 7;
    Code128ASymbols[static_cast<std::size_t>(v)] = row;
  }
}

void BuildUPCA() {
  for (int d = 0; d < 10; ++d) {
    UPCASymbols[static_cast<std::size_t>(d)] = LeftDigit('L', d, false);
    UPCASymbols[static_cast<std::size_t>(10 + d)] = RightDigit(d);
  }
  // The guard rows carry value -1, and each gets a count equal to the number of widths it lists.
  UPCASymbols[20] = WithCount(MakeSymbol("SS", -1, {1, 1, 1}), 3);
  UPCASymbols[21] = WithCount(MakeSymbol("CC", -1, {0, 1, 1, 1, 1, 1}), 6);
  UPCASymbols[22] = WithCount(MakeSymbol("EE", -1, {1, 1, 1}), 3);
}

void BuildUPCE() {
  for (int d = 0; d < 10; ++d) {
    UPCESymbols[static_cast<std::size_t>(d)] = LeftDigit('O', d, false);
    UPCESymbols[static_cast<std::size_t>(10 + d)] = LeftDigit('E', d, true);
  }
  UPCESymbols[20] = WithCount(MakeSymbol("SS", -1, {1, 1, 1}), 3);
  UPCESymbols[21] = WithCount(MakeSymbol("CC", -1, {0, 1, 1, 1, 1, 1, 1}), 7);
  // C1 and C2 carry value 0, unlike the other guard rows.
  UPCESymbols[22] = WithCount(MakeSymbol("C1", 0, {1, 1, 2}), 3);
  UPCESymbols[23] = WithCount(MakeSymbol("C2", 0, {0, 1, 1}), 3);
}

void BuildEAN() {
  for (int d = 0; d < 10; ++d) {
    EANSymbols[static_cast<std::size_t>(d)] = LeftDigit('A', d, false);
    EANSymbols[static_cast<std::size_t>(10 + d)] = LeftDigit('B', d, true);
    EANSymbols[static_cast<std::size_t>(20 + d)] = RightDigit(d);
  }
  EANSymbols[30] = WithCount(MakeSymbol("SS", -1, {1, 1, 1}), 3);
  EANSymbols[31] = WithCount(MakeSymbol("CC", -1, {0, 1, 1, 1, 1, 1}), 6);
  EANSymbols[32] = WithCount(MakeSymbol("EE", -1, {1, 1, 1}), 3);
}

}  // namespace

// The search is linear over the ten entries. A null table always gives nullptr, as does any table
// that is not indexed.
const TNameIndex* NameIndexOf(const TBarSymbol* table) {
  for (const TIndexedTable& t : NameIndexes)
    if (t.Table == table && table != nullptr) return &t.Index;
  return nullptr;
}

void BuildSymbolTables() {
  // Repeated calls return at once, so the start-up call and any later explicit call build the
  // tables only once.
  static bool built = false;
  if (built) return;
  built = true;

  BuildCodabar();
  BuildCode25Interleaved();
  BuildCode39();
  BuildCode128A();

  // The value table is copied from set A before any renaming, and then each row v is named by the
  // single byte v. Row 65, for example, becomes byte 65.
  Code128ValueSymbols = Code128ASymbols;
  for (int v = 0; v <= 106; ++v) Code128ValueSymbols[static_cast<std::size_t>(v)].Name = TSymbolName(OneByte(v));

  Code128BSymbols = Code128ASymbols;
  // Set B renames rows 64–94 to bytes 96–126. Row 65, the byte 1 in set A, becomes 'a'.
  for (int i = 0; i <= 30; ++i) {
    Code128BSymbols[static_cast<std::size_t>(64 + i)].Name = TSymbolName(OneByte(96 + i));
  }

  Code128CSymbols = Code128ASymbols;
  // Set C names rows 0–99 by two digits, so row 7 becomes "07". Rows 100–106 keep set A's names.
  for (int j = 0; j <= 99; ++j) {
    const char name[2] = {static_cast<char>('0' + j / 10), static_cast<char>('0' + j % 10)};
    Code128CSymbols[static_cast<std::size_t>(j)].Name = TSymbolName({name, 2});
  }

  // Values 96 to 102 of code set A are function characters, which no scanner reads as a
  // grave accent or "a" to "f": those rows are reached by value only (an empty name is
  // never looked up). Sets B and C were copied with the names above.
  for (int v = 96; v <= 102; ++v) Code128ASymbols[static_cast<std::size_t>(v)].Name = TSymbolName();

  BuildUPCA();
  BuildUPCE();
  // Each parity table has one string per digit 0–9.
  UPCEParity0 = {"EEEOOO", "EEOEOO", "EEOOEO", "EEOOOE", "EOEEOO",
                 "EOOEEO", "EOOOEE", "EOEOEO", "EOEOOE", "EOOEOE"};
  UPCEParity1 = {"OOOEEE", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                 "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};
  BuildEAN();
  EAN13Parity = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                 "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
  // The indexes are built after every rename, because IndexTable reads each name as it is at this
  // moment. A rename made later would not be found.
  NameIndexes = {IndexTable(Code39Symbols),    IndexTable(Code128ASymbols),
                 IndexTable(Code128BSymbols),  IndexTable(Code128CSymbols),
                 IndexTable(Code25InterleavedSymbols), IndexTable(CodabarSymbols),
                 IndexTable(EANSymbols),       IndexTable(UPCASymbols),
                 IndexTable(UPCESymbols),      IndexTable(Code128ValueSymbols)};
  AddOn5Parity = {"EEOOO", "EOEOO", "EOOEO", "EOOOE", "OEEOO",
                  "OOEEO", "OOOEE", "OEOEO", "OEOOE", "OOEOE"};
}

}  // namespace zimbrel

namespace zimbrel {
namespace {
// The unit's initialisation: the tables are complete before main() runs.
[[maybe_unused]] const bool TablesBuiltAtStartUp = (BuildSymbolTables(), true);
}  // namespace
}  // namespace zimbrel
