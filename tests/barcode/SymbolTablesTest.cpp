/*
 * Checks the static bar tables and the two lookups of TQuorvBarcode. Small helpers read a
 * TBarSymbol's leading widths: they copy them, add them up into modules, count wide elements of
 * width 3, or test for an all-zero padding row. The table tests compare names, values and widths
 * with the published patterns for Code 39, Codabar, Interleaved 2 of 5, Code 128 and EAN/UPC. The
 * lookup tests pin FindSymbol and FindSymbolByValue to particular rows, and they check that
 * FindSymbol agrees with a linear scan over Symbols() up to SymbolHigh() for every one- and
 * two-byte token.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <vector>

#include "QuorvBarcode.h"

namespace zimbrel {
namespace {

// Copies the first count widths in order. count must stay within the row's Widths array.
std::vector<int> Widths(const TBarSymbol& row, int count) {
  return std::vector<int>(row.Widths.begin(), row.Widths.begin() + count);
}

// Adds the first count widths. For example, Code 128 value 0, {2,1,2,2,2,2}, gives 11 modules.
int Modules(const TBarSymbol& row, int count) {
  return std::accumulate(row.Widths.begin(), row.Widths.begin() + count, 0);
}

// Counts only elements of width exactly 3. A width of 2 or 4 is not counted as wide, so this suits
// only the two-width tables.
int Wide(const TBarSymbol& row, int count) {
  int wide = 0;
  for (int i = 0; i < count; ++i) wide += row.Widths[static_cast<std::size_t>(i)] == 3;
  return wide;
}

// A row is blank only when every field is zero or empty. This is how padding rows at the end of a
// table are recognised.
bool IsBlank(const TBarSymbol& row) {
  return row.Name.Length() == 0 && row.ElementCount == 0 && row.Value == 0 &&
         std::all_of(row.Widths.begin(), row.Widths.end(), [](auto w) { return w == 0; });
}

// The cast to char makes codes above 127 into high bytes. For example, Byte(130) is the single
// byte 0x82.
std::string Byte(int code) { return std::string(1, static_cast<char>(code)); }

// Every row uses exactly the widths it defines: nothing after its element count, at most 10.
template <std::size_t N>
void ExpectRowsCoverTheirWidths(const std::array<TBarSymbol, N>& table, int patternLen,
                                std::size_t blanksAtEnd) {
  // The last blanksAtEnd rows must be blank and every earlier row must not be. For example, with N
  // rows and 2 blanks, rows N-2 and N-1 are the blank ones.
  for (std::size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(i);
    const TBarSymbol& row = table[i];
    if (i >= N - blanksAtEnd) {
      EXPECT_TRUE(IsBlank(row));
      continue;
    }
    EXPECT_FALSE(IsBlank(row));
    // An ElementCount of 0 means the style's pattern length applies. A non-zero count overrides
    // it, as for the Code 128 stop row with 7 elements.
    const int count = row.ElementCount > 0 ? row.ElementCount : patternLen;
    EXPECT_LE(count, 10);
    // Every entry from the element count up to index 15 must be zero, so no stray widths hide past
    // the defined ones.
    for (std::size_t k = static_cast<std::size_t>(count); k < 16; ++k) EXPECT_EQ(row.Widths[k], 0);
    // The defined widths end in a non-zero element (a trailing 0 would be an unused entry),
    // except the right-hand EAN/UPC digits, which end in a zero-width bar.
    if (row.Name.Length() == 2 && row.Name.View()[0] == 'R') continue;
    EXPECT_NE(row.Widths[static_cast<std::size_t>(count - 1)], 0);
  }
}

// The pattern lengths are 10 for Code 39 (nine elements plus the gap), 6 for Code 128, 5 for 2 of
// 5, 8 for Codabar and 5 for EAN/UPC. UPC-E is the only table with two padding rows.
TEST(SymbolTables, EveryRowCoversExactlyItsWidths) {
  ExpectRowsCoverTheirWidths(Code39Symbols, 10, 0);
  ExpectRowsCoverTheirWidths(Code128ASymbols, 6, 1);
  ExpectRowsCoverTheirWidths(Code128BSymbols, 6, 1);
  ExpectRowsCoverTheirWidths(Code128CSymbols, 6, 1);
  ExpectRowsCoverTheirWidths(Code25InterleavedSymbols, 5, 1);
  ExpectRowsCoverTheirWidths(CodabarSymbols, 8, 1);
  ExpectRowsCoverTheirWidths(EANSymbols, 5, 1);
  ExpectRowsCoverTheirWidths(UPCASymbols, 5, 1);
  ExpectRowsCoverTheirWidths(UPCESymbols, 5, 2);
}

TEST(SymbolTables, Code39) {
  const std::string names = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. *$/+%";
  // The values follow the names string. "*" at index 39 shares value 0 with "0", and "$", "/", "+"
  // and "%" take 39 to 42.
  const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                        15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
                        30, 31, 32, 33, 34, 35, 36, 37, 38, 0,  39, 40, 41, 42};
  std::set<std::vector<int>> patterns;
  for (int i = 0; i < Code39Rows; ++i) {
    SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
    const TBarSymbol& row = Code39Symbols[static_cast<std::size_t>(i)];
    EXPECT_EQ(row.Name.Str(), names.substr(static_cast<std::size_t>(i), 1));
    EXPECT_EQ(row.Value, values[i]);
    EXPECT_EQ(row.ElementCount, 0);
    EXPECT_EQ(Wide(row, 9), 3);  // three of nine elements are wide
    EXPECT_EQ(row.Widths[9], 1);  // the inter-character gap
    // Three wide elements make 9 modules and six narrow ones make 6. The gap of 1 brings the total
    // to 16.
    EXPECT_EQ(Modules(row, 10), 16);
    patterns.insert(Widths(row, 9));
  }
  // The set holds only nine-element patterns, gap excluded. A size of 44 means no two of the 44
  // characters share bars and spaces.
  EXPECT_EQ(patterns.size(), 44u);
  EXPECT_EQ(Widths(Code39Symbols[0], 10), (std::vector<int>{1, 1, 1, 3, 3, 1, 3, 1, 1, 1}));
  EXPECT_EQ(Widths(Code39Symbols[10], 10), (std::vector<int>{3, 1, 1, 1, 1, 3, 1, 1, 3, 1}));
  // "*": narrow, wide, narrow, narrow, wide, narrow, wide, narrow, narrow
  EXPECT_EQ(Widths(Code39Symbols[39], 9), (std::vector<int>{1, 3, 1, 1, 3, 1, 3, 1, 1}));
  // "$" "/" "+" "%" have narrow bars only and three wide spaces.
  for (int i = 40; i <= 43; ++i) {
    const auto& w = Code39Symbols[static_cast<std::size_t>(i)].Widths;
    // Even indices are bars. Five narrow bars sum to 5, so all three wide elements are spaces.
    EXPECT_EQ(w[0] + w[2] + w[4] + w[6] + w[8], 5);
  }
}

TEST(SymbolTables, Codabar) {
  const std::string names = "0123456789-$:/.+ABCD";
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const TBarSymbol& row = CodabarSymbols[static_cast<std::size_t>(i)];
    EXPECT_EQ(row.Name.Str(), names.substr(static_cast<std::size_t>(i), 1));
    EXPECT_EQ(row.Value, i);
    EXPECT_EQ(row.Widths[7], 1);
    // From ":" (index 12) onward the characters are 14 modules wide including the gap; the digits,
    // "-" and "$" are 12.
    EXPECT_EQ(Modules(row, 8), (i >= 12) ? 14 : 12);
  }
  EXPECT_EQ(Widths(CodabarSymbols[0], 8), (std::vector<int>{1, 1, 1, 1, 1, 3, 3, 1}));
  EXPECT_EQ(Widths(CodabarSymbols[16], 7), (std::vector<int>{1, 1, 3, 3, 1, 3, 1}));  // A
}

TEST(SymbolTables, Code25Interleaved) {
  for (int i = 0; i < 10; ++i) {
    const TBarSymbol& row = Code25InterleavedSymbols[static_cast<std::size_t>(i)];
    // Row i holds digit (i + 1) % 10, so the table starts at 1 and row 9 holds 0.
    const int digit = (i + 1) % 10;
    EXPECT_EQ(row.Name.Str(), std::to_string(digit));
    EXPECT_EQ(row.Value, digit);
    EXPECT_EQ(Wide(row, 5), 2) << digit;  // two of five
  }
  EXPECT_EQ(Widths(Code25InterleavedSymbols[0], 5), (std::vector<int>{3, 1, 1, 1, 3}));
  EXPECT_EQ(Widths(Code25InterleavedSymbols[9], 5), (std::vector<int>{1, 1, 3, 3, 1}));
  // Rows 10 and 11 are the start and stop patterns. They are named by bytes 0 and 1 and carry
  // value -1, so value lookups for digits never reach them.
  EXPECT_EQ(Code25InterleavedSymbols[10].Name.Str(), Byte(0));
  EXPECT_EQ(Code25InterleavedSymbols[10].ElementCount, 4);
  EXPECT_EQ(Code25InterleavedSymbols[10].Value, -1);
  EXPECT_EQ(Code25InterleavedSymbols[11].Name.Str(), Byte(1));
  EXPECT_EQ(Widths(Code25InterleavedSymbols[11], 3), (std::vector<int>{3, 1, 1}));
}

TEST(SymbolTables, Code128Patterns) {
  std::set<std::vector<int>> patterns;
  // Values 0 to 105 cover data, shift, switch and the three start characters. The stop, value 106,
  // is checked separately because it has 7 elements and 13 modules.
  for (int v = 0; v <= 105; ++v) {
    SCOPED_TRACE(v);
    const TBarSymbol& row = Code128ASymbols[static_cast<std::size_t>(v)];
    EXPECT_EQ(row.Value, v);
    EXPECT_EQ(row.ElementCount, 0);
    EXPECT_EQ(Modules(row, 6), 11);
    // Bars of every Code 128 character add up to an even number of modules.
    EXPECT_EQ((row.Widths[0] + row.Widths[2] + row.Widths[4]) % 2, 0);
    patterns.insert(Widths(row, 6));
  }
  EXPECT_EQ(patterns.size(), 106u);
  EXPECT_EQ(Widths(Code128ASymbols[0], 6), (std::vector<int>{2, 1, 2, 2, 2, 2}));
  EXPECT_EQ(Widths(Code128ASymbols[103], 6), (std::vector<int>{2, 1, 1, 4, 1, 2}));
  EXPECT_EQ(Widths(Code128ASymbols[104], 6), (std::vector<int>{2, 1, 1, 2, 1, 4}));
  EXPECT_EQ(Widths(Code128ASymbols[105], 6), (std::vector<int>{2, 1, 1, 2, 3, 2}));
  EXPECT_EQ(Code128ASymbols[106].ElementCount, 7);
  EXPECT_EQ(Widths(Code128ASymbols[106], 7), (std::vector<int>{2, 3, 3, 1, 1, 1, 2}));
  for (const auto* table : {&Code128BSymbols, &Code128CSymbols}) {
    for (int v = 0; v <= 106; ++v) {
      // Sets B and C share set A's widths and values, so only their names differ.
      EXPECT_EQ((*table)[static_cast<std::size_t>(v)].Widths, Code128ASymbols[static_cast<std::size_t>(v)].Widths);
      EXPECT_EQ((*table)[static_cast<std::size_t>(v)].Value, v);
    }
  }
}

TEST(SymbolTables, Code128Names) {
  for (int v = 0; v <= 106; ++v) {
    SCOPED_TRACE(v);
    std::string a, b, c;
    // In set A, values 0 to 63 name ASCII 32 to 95, and 64 to 95 name the control bytes 0 to 31.
    // Values 96 to 102 have empty names, and 103 to 106 are named by the bytes 0x80 to 0x83.
    if (v <= 63) a = Byte(v + 32);
    else if (v <= 95) a = Byte(v - 64);
    else if (v <= 102) a = "";  // function characters of set A: by value only
    else a = Byte(0x80 + v - 103);
    // In set B, values 64 to 94 name lower case 96 to 126, and 95 keeps set A's byte 31. Values 96
    // to 102 are named by their own byte, "`" and "a" to "f", which duplicates names already used
    // at 64 and 65 to 70.
    b = (v >= 64 && v <= 94) ? Byte(96 + v - 64) : (v >= 96 && v <= 102) ? Byte(v) : a;
    // In set C, values 0 to 99 are two-digit pairs such as "05", 100 to 102 are "d" to "f", and
    // 103 to 106 reuse set A's names.
    if (v <= 99) c = std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    else if (v <= 102) c = Byte('d' + v - 100);
    else c = a;
    EXPECT_EQ(Code128ASymbols[static_cast<std::size_t>(v)].Name.Str(), a);
    EXPECT_EQ(Code128BSymbols[static_cast<std::size_t>(v)].Name.Str(), b);
    EXPECT_EQ(Code128CSymbols[static_cast<std::size_t>(v)].Name.Str(), c);
  }
}

TEST(SymbolTables, EANAndUPCDigitSets) {
  // Published set A widths, space first.
  const std::vector<int> setA[10] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1},
                                     {1, 1, 3, 2}, {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2},
                                     {1, 2, 1, 3}, {3, 1, 1, 2}};
  for (int d = 0; d < 10; ++d) {
    SCOPED_TRACE(d);
    // Left (A, L and O) rows are a zero-width bar followed by the set A widths. Even (B and E)
    // rows are a zero bar followed by set A reversed. Right rows are set A followed by a trailing
    // zero bar, and each row adds up to 7 modules.
    std::vector<int> left = {0};
    left.insert(left.end(), setA[d].begin(), setA[d].end());
    std::vector<int> even = {0};
    even.insert(even.end(), setA[d].rbegin(), setA[d].rend());
    std::vector<int> right = setA[d];
    right.push_back(0);
    const std::size_t i = static_cast<std::size_t>(d);
    EXPECT_EQ(EANSymbols[i].Name.Str(), "A" + std::to_string(d));
    EXPECT_EQ(Widths(EANSymbols[i], 5), left);
    EXPECT_EQ(EANSymbols[10 + i].Name.Str(), "B" + std::to_string(d));
    EXPECT_EQ(Widths(EANSymbols[10 + i], 5), even);
    EXPECT_EQ(EANSymbols[20 + i].Name.Str(), "R" + std::to_string(d));
    EXPECT_EQ(Widths(EANSymbols[20 + i], 5), right);
    EXPECT_EQ(UPCASymbols[i].Name.Str(), "L" + std::to_string(d));
    EXPECT_EQ(Widths(UPCASymbols[i], 5), left);
    EXPECT_EQ(Widths(UPCASymbols[10 + i], 5), right);
    EXPECT_EQ(UPCESymbols[i].Name.Str(), "O" + std::to_string(d));
    EXPECT_EQ(Widths(UPCESymbols[i], 5), left);
    EXPECT_EQ(UPCESymbols[10 + i].Name.Str(), "E" + std::to_string(d));
    EXPECT_EQ(Widths(UPCESymbols[10 + i], 5), even);
    for (auto* row : {&EANSymbols[i], &EANSymbols[10 + i], &EANSymbols[20 + i]}) {
      EXPECT_EQ(row->Value, d);
      EXPECT_EQ(Modules(*row, 5), 7);
    }
  }
  struct TGuard {
    const TBarSymbol& Row;
    const char* Name;
    int Value, Count;
    std::vector<int> W;
  };
  // The guard patterns carry value -1, except UPC-E's C1 and C2, which carry 0. CC begins with a
  // zero-width bar.
  const TGuard guards[] = {
      {EANSymbols[30], "SS", -1, 3, {1, 1, 1}},       {EANSymbols[31], "CC", -1, 6, {0, 1, 1, 1, 1, 1}},
      {EANSymbols[32], "EE", -1, 3, {1, 1, 1}},       {UPCASymbols[20], "SS", -1, 3, {1, 1, 1}},
      {UPCASymbols[21], "CC", -1, 6, {0, 1, 1, 1, 1, 1}}, {UPCASymbols[22], "EE", -1, 3, {1, 1, 1}},
      {UPCESymbols[20], "SS", -1, 3, {1, 1, 1}},      {UPCESymbols[21], "CC", -1, 7, {0, 1, 1, 1, 1, 1, 1}},
      {UPCESymbols[22], "C1", 0, 3, {1, 1, 2}},       {UPCESymbols[23], "C2", 0, 3, {0, 1, 1}},
  };
  for (const TGuard& g : guards) {
    SCOPED_TRACE(g.Name);
    EXPECT_EQ(g.Row.Name.Str(), g.Name);
    EXPECT_EQ(g.Row.Value, g.Value);
    EXPECT_EQ(g.Row.ElementCount, g.Count);
    EXPECT_EQ(Widths(g.Row, g.Count), g.W);
  }
}

TEST(SymbolTables, ParityTables) {
  for (int i = 0; i < 10; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    EXPECT_EQ(UPCEParity0[k].size(), 6u);
    EXPECT_EQ(EAN13Parity[k].size(), 6u);
    EXPECT_EQ(AddOn5Parity[k].size(), 5u);
    std::string inverse = UPCEParity0[k];
    for (char& c : inverse) c = c == 'E' ? 'O' : 'E';
    // UPCEParity1 is UPCEParity0 with every E and O exchanged.
    EXPECT_EQ(UPCEParity1[k], inverse);
    EXPECT_EQ(EAN13Parity[k][0], 'A');
    // Published tables have three of each letter (two of five for the add-on's E).
    EXPECT_EQ(std::count(UPCEParity0[k].begin(), UPCEParity0[k].end(), 'E'), 3);
    EXPECT_EQ(std::count(AddOn5Parity[k].begin(), AddOn5Parity[k].end(), 'E'), 2);
  }
  EXPECT_EQ(UPCEParity0[0], "EEEOOO");
  EXPECT_EQ(UPCEParity0[9], "EOOEOE");
  EXPECT_EQ(EAN13Parity[8], "ABABBA");
  EXPECT_EQ(AddOn5Parity[1], "EOEOO");
}

TEST(SymbolTables, MakeSymbolCutsNameAndRecordsNoCount) {
  // The name is cut to ten characters, ElementCount stays 0, and widths past those given are zero.
  const TBarSymbol row = MakeSymbol("ABCDEFGHIJKL", 7, {1, 2, 3});
  EXPECT_EQ(row.Name.Str(), "ABCDEFGHIJ");
  EXPECT_EQ(row.Value, 7);
  EXPECT_EQ(row.ElementCount, 0);
  EXPECT_EQ(Widths(row, 4), (std::vector<int>{1, 2, 3, 0}));
}

TEST(Lookups, FirstMatchByNameAndByValue) {
  TQuorvBarcode bc;
  struct TCase {
    TBarcodeStyle Style;
    std::string Token;
    int Value;  // expected row value; -100 for none
    int Count;  // expected element count, -1 to skip
  };
  // A duplicated name resolves to its first row. In set B, "`" finds value 64, not 96, and "f"
  // finds 70, not 102. In set C, Byte(130) is 0x82, which resolves to value 105.
  const TCase byName[] = {
      {bsCode39, "A", 10, -1},        {bsCode39, "a", -100, -1},     {bsCode39, "AB", -100, -1},
      {bsCode128A, Byte(0), 64, -1},  {bsCode128A, "a", -100, -1},   {bsCode128A, "`", -100, -1},
      {bsCode128B, "a", 65, -1},      {bsCode128B, "~", 94, -1},     {bsCode128B, Byte(127), -100, -1},
      {bsCode128B, "`", 64, -1},      {bsCode128B, "f", 70, -1},     {bsCode128C, "05", 5, -1},
      {bsCode128C, "5", -100, -1},    {bsCode128C, "d", 100, -1},    {bsCode128C, Byte(130), 105, -1},
      {bsCode25Interleaved, Byte(0), -1, 4}, {bsCode25Interleaved, Byte(1), -1, 3},
      {bsEAN13, "CC", -1, 6},         {bsEAN13, "L5", -100, -1},     {bsUPCE, "CC", -1, 7},
      {bsUPCE, "EE", -100, -1},       {bsUPCE, "C1", 0, 3},          {bsCode39, "", -100, -1},
  };
  for (const TCase& c : byName) {
    SCOPED_TRACE(std::to_string(c.Style) + " '" + c.Token + "'");
    bc.SetStyle(c.Style);
    const TBarSymbol* row = bc.FindSymbol(c.Token);
    if (c.Value == -100) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Value, c.Value);
    if (c.Count >= 0) {
      EXPECT_EQ(row->ElementCount, c.Count);
    }
  }
  bc.SetStyle(bsCode39);
  // The found row has the widths MakeSymbol builds from Code 39's pattern for "A".
  EXPECT_EQ(bc.FindSymbol("A")->Widths, MakeSymbol("A", 10, {3, 1, 1, 1, 1, 3, 1, 1, 3, 1}).Widths);

  struct TValueCase {
    TBarcodeStyle Style;
    int Value;
    std::string Name;  // "(none)" for no row
  };
  const TValueCase byValue[] = {
      {bsCode39, 0, "0"},           {bsCode39, 42, "%"},        {bsCode39, 43, "(none)"},
      {bsCode128A, 40, "H"},        {bsCode128A, 80, Byte(16)}, {bsCode25Interleaved, -1, Byte(0)},
      {bsEAN13, -1, "SS"},          {bsEAN13, 0, "A0"},         {bsUPCE, 0, "O0"},
      {bsUPCA, -1, "SS"},           {bsCodabar, 20, "(none)"},
  };
  for (const TValueCase& c : byValue) {
    SCOPED_TRACE(std::to_string(c.Style) + " " + std::to_string(c.Value));
    bc.SetStyle(c.Style);
    const TBarSymbol* row = bc.FindSymbolByValue(c.Value);
    if (c.Name == "(none)") {
      EXPECT_EQ(row, nullptr);
    } else {
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Name.Str(), c.Name);
    }
  }
  for (TBarcodeStyle s : {bsCode128A, bsCode128B, bsCode128C}) {
    bc.SetStyle(s);
    // In the Code 128 tables, a value lookup returns exactly the row at index v of Symbols(),
    // compared by pointer.
    for (int v = 0; v <= 106; ++v) EXPECT_EQ(bc.FindSymbolByValue(v), bc.Symbols() + v);
  }
}

}  // namespace
}  // namespace zimbrel

namespace zimbrel {
namespace {

// The name index must find exactly the row that a scan from row 0 finds, for every token of
// one or two bytes in every table.
TEST(Lookups, IndexedSearchEqualsAPlainScan) {
  // Runs over every style, with 256 one-byte and 65536 two-byte tokens each. The reference scan
  // returns the lowest matching row up to SymbolHigh() inclusive, so duplicate names must resolve
  // the same way in both.
  for (int s = 0; s < BarcodeStyleCount; ++s) {
    TQuorvBarcode bc;
    bc.SetStyle(static_cast<TBarcodeStyle>(s));
    auto scan = [&](std::string_view token) -> const TBarSymbol* {
      for (int i = 0; i <= bc.SymbolHigh(); ++i)
        if (bc.Symbols()[i].Name.View() == token) return &bc.Symbols()[i];
      return nullptr;
    };
    for (int a = 0; a < 256; ++a) {
      const char one[1] = {static_cast<char>(a)};
      ASSERT_EQ(bc.FindSymbol({one, 1}), scan({one, 1})) << s << " " << a;
      for (int b = 0; b < 256; ++b) {
        const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
        ASSERT_EQ(bc.FindSymbol({two, 2}), scan({two, 2})) << s << " " << a << "," << b;
      }
    }
  }
}

}  // namespace
}  // namespace zimbrel
