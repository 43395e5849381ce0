/*
 * The component's core sets up Code 39 defaults and property setters that raise OnChange only when
 * a value really changes. It also selects the symbol table that encoding and measuring read
 * through FSymbols, FNameIndex, FTokenLen, FPatternLen and FSymbolHigh. SelectTable installs a
 * style's table. The add-on scope swaps in the UPC-E table with SelectAddOnTable, then puts the
 * style's table back through SaveTable and RestoreTable. TokenLengthAt cuts an encoded string into
 * tokens, and LookupToken finds each token's row, by name through the index or by value for Code
 * 128 value tokens.
 */
#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

// SymbolHigh is the highest row index searched, so Code 39's 43 means rows 0 to 43. PatternLen is
// the element count used for a row whose ElementCount is 0. TokenLen is the number of bytes per
// token.
struct TStyleTable {
  const TBarSymbol* Symbols;
  std::int32_t TokenLen;
  std::int32_t PatternLen;
  std::int32_t SymbolHigh;
};

// Some styles share a table: EAN-8 with EAN-13, ITF-14 with Interleaved 2 of 5, and automatic Code
// 128 with GS1-128.
TStyleTable TableOf(TBarcodeStyle style) {
  switch (style) {
    case bsCode39: return {Code39Symbols.data(), 1, 10, 43};
    case bsCode128A: return {Code128ASymbols.data(), 1, 6, 107};
    case bsCode128B: return {Code128BSymbols.data(), 1, 6, 107};
    case bsCode128C: return {Code128CSymbols.data(), 2, 6, 107};
    case bsCode25Interleaved: return {Code25InterleavedSymbols.data(), 1, 5, 12};
    case bsCodabar: return {CodabarSymbols.data(), 1, 8, 20};
    case bsEAN8:
    case bsEAN13: return {EANSymbols.data(), 2, 5, 33};
    case bsUPCA: return {UPCASymbols.data(), 2, 5, 23};
    case bsUPCE: return {UPCESymbols.data(), 2, 5, 25};
    case bsCode128:
    case bsGS1_128: return {Code128ValueSymbols.data(), 1, 6, 107};
    case bsITF14: return {Code25InterleavedSymbols.data(), 1, 5, 12};
  }
  // No table and a SymbolHigh of -1 make every lookup return null, so PatternWidth gives 0 and no
  // symbol is drawn.
  return {nullptr, 1, 0, -1};
}

// This holds only for the three fixed code sets. The automatic Code 128 and GS1-128 styles are not
// included, so neither their value tokens nor the Code 128 C cut rule apply to those styles.
bool IsCode128(TBarcodeStyle style) {
  return style == bsCode128A || style == bsCode128B || style == bsCode128C;
}

}  // namespace

// These values match the Defaults namespace, which decides whether a property is stored with a
// form.
TQuorvBarcode::TQuorvBarcode(TComponent* owner) : TComponent(owner) {
  BuildSymbolTables();  // already done at start-up; guards against early static use
  FStyle = bsCode39;
  FPatternLen = 10;
  FSymbolHigh = 43;
  FSymbols = Code39Symbols.data();
  FNameIndex = NameIndexOf(FSymbols);
  FTokenLen = 1;
  FBarWidthMM = 0.2;
  FRotation = br0;
  FText.clear();
  FHeightMM = 20.0;
  FFont = std::make_unique<TFont>();
  FFont->Name = "Times New Roman";
  FFont->Size = 9;
  FColorBar = clBlack;
  FColorBK = clWhite;
  FOptions = TBarcodeOptions{boShowText, boCheckCRC};
  FDensity = 1;
  FAlignment = taCenter;
}

TQuorvBarcode::~TQuorvBarcode() = default;

void TQuorvBarcode::Changed() {
  if (OnChange) OnChange(this);
}

void TQuorvBarcode::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Changed();
}

// The table is switched before the handler runs, so OnChange already sees the new style's table.
void TQuorvBarcode::SetStyle(TBarcodeStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  SelectTable(value);
  Changed();
}

void TQuorvBarcode::SetGS1Strict(bool value) {
  if (value == FGS1Strict) return;
  FGS1Strict = value;
  Changed();
}

void TQuorvBarcode::SetBearerBars(bool value) {
  if (value == FBearerBars) return;
  FBearerBars = value;
  Changed();
}

// FNameIndex is rebuilt from the new FSymbols on every switch, because FindSymbol trusts that the
// index belongs to the current rows.
void TQuorvBarcode::SelectTable(TBarcodeStyle style) {
  const TStyleTable t = TableOf(style);
  FPatternLen = t.PatternLen;
  FSymbolHigh = t.SymbolHigh;
  FSymbols = t.Symbols;
  FNameIndex = NameIndexOf(FSymbols);
  FTokenLen = t.TokenLen;
}

// FNameIndex is not saved. RestoreTable derives it again from the saved rows.
TQuorvBarcode::TTableState TQuorvBarcode::SaveTable() const {
  return {FPatternLen, FSymbolHigh, FSymbols, FTokenLen};
}

void TQuorvBarcode::RestoreTable(const TTableState& state) {
  FPatternLen = state.PatternLen;
  FSymbolHigh = state.SymbolHigh;
  FSymbols = state.Symbols;
  FNameIndex = NameIndexOf(FSymbols);
  FTokenLen = state.TokenLen;
}

// These are the same values TableOf gives for UPC-E.
void TQuorvBarcode::SelectAddOnTable() {
  FPatternLen = 5;
  FSymbolHigh = 25;
  FSymbols = UPCESymbols.data();
  FNameIndex = NameIndexOf(FSymbols);
  FTokenLen = 2;
}

void TQuorvBarcode::SetRotation(TBarcodeRotation value) {
  if (value == FRotation) return;
  FRotation = value;
  Changed();
}

void TQuorvBarcode::SetText(const std::string& value) { SetText(TSourceText{value, false}); }

// A change only in the Unencodable flag also counts as a change and fires OnChange.
void TQuorvBarcode::SetText(const TSourceText& value) {
  if (value.Bytes == FText && value.Unencodable == FTextUnencodable) return;
  FText = value.Bytes;
  FTextUnencodable = value.Unencodable;
  Changed();
}

void TQuorvBarcode::SetAddOn(const std::string& value) { SetAddOn(TSourceText{value, false}); }

void TQuorvBarcode::SetAddOn(const TSourceText& value) {
  if (value.Bytes == FAddOn && value.Unencodable == FAddOnUnencodable) return;
  FAddOn = value.Bytes;
  FAddOnUnencodable = value.Unencodable;
  Changed();
}

void TQuorvBarcode::SetHeightMM(double value) {
  if (value == FHeightMM) return;
  FHeightMM = value;
  Changed();
}

void TQuorvBarcode::SetColorBar(TColor value) {
  if (value == FColorBar) return;
  FColorBar = value;
  Changed();
}

void TQuorvBarcode::SetColorBK(TColor value) {
  if (value == FColorBK) return;
  FColorBK = value;
  Changed();
}

// There is no equality check here, so every call fires OnChange.
void TQuorvBarcode::SetFont(const TFont& value) {
  *FFont = value;
  Changed();
}

void TQuorvBarcode::SetDensity(std::int32_t value) {
  // While a value of 0 or less is held, settings are ignored until a rendering repairs it.
  if (FDensity <= 0 || value == FDensity) return;
  FDensity = value;
  Changed();
}

void TQuorvBarcode::SetBarWidthMM(double value) {
  if (value == FBarWidthMM) return;
  FBarWidthMM = value;
  Changed();
}

void TQuorvBarcode::SetOptions(TBarcodeOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  Changed();
}

// Tokens of one or two bytes go straight to a row through the index. Longer tokens scan from the
// index's first row for their leading byte, or from row 0 without an index. An empty token, a
// missing table or an index row beyond SymbolHigh gives null.
const TBarSymbol* TQuorvBarcode::FindSymbol(std::string_view token) const {
  if (FSymbolHigh < 0 || FSymbols == nullptr || token.empty()) return nullptr;
  std::int32_t first = 0;
  if (FNameIndex != nullptr) {
    const auto b0 = static_cast<unsigned char>(token[0]);
    if (token.size() <= 2) {
      // Every token of every rendering passes here: one or two bytes find their row directly.
      std::int32_t row = -1;
      if (token.size() == 1) {
        row = FNameIndex->One[b0];
      } else if (const std::int16_t block = FNameIndex->PairBlock[b0]; block >= 0) {
        row = FNameIndex->Pairs[static_cast<std::size_t>(block)][static_cast<unsigned char>(token[1])];
      }
      return row >= 0 && row <= FSymbolHigh ? &FSymbols[row] : nullptr;
    }
    first = FNameIndex->First[b0];
    if (first < 0) return nullptr;
  }
  for (std::int32_t i = first; i <= FSymbolHigh; ++i) {
    if (FSymbols[i].Name == token) return &FSymbols[i];
  }
  return nullptr;
}

// This is a linear scan that returns the first row holding the value.
const TBarSymbol* TQuorvBarcode::FindSymbolByValue(std::int32_t value) const {
  if (FSymbolHigh < 0 || FSymbols == nullptr) return nullptr;
  for (std::int32_t i = 0; i <= FSymbolHigh; ++i) {
    if (FSymbols[i].Value == value) return &FSymbols[i];
  }
  return nullptr;
}

const TBarSymbol* TQuorvBarcode::LookupToken(std::string_view token) const {
  if (IsCode128(FStyle) && token.size() == 2 && token[0] == Code128ValueToken) {
    // The value byte is read unsigned, so values 128 to 255 stay positive.
    return FindSymbolByValue(static_cast<unsigned char>(token[1]));
  }
  return FindSymbol(token);
}

// Requires pos < s.size(). In Code 128 C, the start (first byte) and the stop (last byte) are
// single bytes between digit pairs. For example, a 6-byte string cuts at lengths 1, 2, 2 and 1. A
// value marker takes two bytes only when a byte follows it.
std::size_t TQuorvBarcode::TokenLengthAt(std::string_view s, std::size_t pos) const {
  const std::size_t len = s.size();
  if (IsCode128(FStyle) && s[pos] == Code128ValueToken && pos + 1 < len) return 2;
  if (FStyle == bsCode128C) {
    if (pos == 0 || pos == len - 1) return 1;
  }
  return static_cast<std::size_t>(FTokenLen > 0 ? FTokenLen : 1);
}

std::vector<std::string> TQuorvBarcode::SplitTokens(std::string_view pattern) const {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    // The last token may be shorter than n, because substr stops at the end of the string.
    const std::size_t n = TokenLengthAt(pattern, pos);
    tokens.emplace_back(pattern.substr(pos, n));
    pos += n;
  }
  return tokens;
}

// This sets fields without firing OnChange.
void TQuorvBarcode::SetWorkingState(const std::string& code, const std::string& encoded,
                                    const std::string& addOnEncoded, std::int32_t charWidth,
                                    std::int32_t margin, std::int32_t guardExtra) {
  FCode = code;
  FEncoded = encoded;
  FAddOnEncoded = addOnEncoded;
  FCharWidth = charWidth;
  FMargin = margin;
  FGuardExtra = guardExtra;
}

bool TQuorvBarcode::IsEANUPC() const {
  return FStyle == bsEAN8 || FStyle == bsEAN13 || FStyle == bsUPCA || FStyle == bsUPCE;
}

bool TQuorvBarcode::IsInterleaved() const { return FStyle == bsCode25Interleaved || FStyle == bsITF14; }

}  // namespace zimbrel
