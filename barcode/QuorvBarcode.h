#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Component.h"
#include "Platform.h"
#include "SymbolTables.h"
#include "Types.h"

namespace zimbrel {

class TQuorvBarcode;

bool IsAllDigits(std::string_view s);
// The check digit of the UPC-A number that a number system and six UPC-E digits expand to;
// -1 when the six are not all digits.
int UPCECheckDigit(int numberSystem, std::string_view sixDigits);

// The change handler; the sender is the component.
using TNotifyEvent = std::function<void(TQuorvBarcode* sender)>;

// Marks a Code 128 A, B or C token that names its row by value: the marker byte followed by
// one byte holding the value. Used for check characters whose row cannot be found by name.
// Like the start and stop tokens (0x80 to 0x83) it is no character of those code sets, and a
// text holding it is refused by them; the automatic styles use no named tokens at all.
inline constexpr char Code128ValueToken = '\x84';

// What a scanner reads from a symbol: the symbology's common name, the data text (EAN and
// UPC with their check digit; UPC-E as the eight digits of number system, six digits and
// check) and the add-on digits, if any.
struct TScanExpectation {
  std::string Symbology;
  std::string Text;
  std::string AddOn;
};

// Declared defaults: a property that holds its declared default is not stored with a form.
namespace Defaults {
inline constexpr TAlignment Alignment = taCenter;
inline constexpr TBarcodeStyle Style = bsCode39;
inline constexpr TBarcodeRotation Rotation = br0;
inline constexpr TColor ColorBar = clBlack;
inline constexpr TColor ColorBK = clWhite;
inline constexpr std::int32_t Density = 1;
inline constexpr TBarcodeOptions Options{boShowText, boCheckCRC};
}  // namespace Defaults

// Describes one linear barcode symbol and renders it to a bitmap or a printer.
class TQuorvBarcode : public TComponent {
public:
  explicit TQuorvBarcode(TComponent* owner = nullptr);
  ~TQuorvBarcode() override;

  // The platform the component draws on; not owned. Rendering without one raises.
  void SetPlatform(TPlatform* platform) { FPlatform = platform; }
  TPlatform* Platform() const { return FPlatform; }

  // Published properties.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TBarcodeStyle Style() const { return FStyle; }
  void SetStyle(TBarcodeStyle value);
  TBarcodeRotation Rotation() const { return FRotation; }
  void SetRotation(TBarcodeRotation value);
  const std::string& Text() const { return FText; }
  void SetText(const std::string& value);
  // A text that may hold characters without a byte (see TSourceText).
  void SetText(const TSourceText& value);
  const std::string& AddOn() const { return FAddOn; }
  void SetAddOn(const std::string& value);
  void SetAddOn(const TSourceText& value);
  double HeightMM() const { return FHeightMM; }
  void SetHeightMM(double value);
  TColor ColorBar() const { return FColorBar; }
  void SetColorBar(TColor value);
  TColor ColorBK() const { return FColorBK; }
  void SetColorBK(TColor value);
  const TFont& Font() const { return *FFont; }
  void SetFont(const TFont& value);
  std::int32_t Density() const { return FDensity; }
  void SetDensity(std::int32_t value);
  double BarWidthMM() const { return FBarWidthMM; }
  void SetBarWidthMM(double value);
  TBarcodeOptions Options() const { return FOptions; }
  void SetOptions(TBarcodeOptions value);
  // ITF-14 only: the frame of bearer bars around the symbol and its quiet zones.
  bool BearerBars() const { return FBearerBars; }
  void SetBearerBars(bool value);
  // GS1-128 only: refuse element strings whose required companions are missing, rather
  // than accept them with a warning.
  bool GS1Strict() const { return FGS1Strict; }
  void SetGS1Strict(bool value);
  TNotifyEvent OnChange;

  void Changed();

  // Output. The caller owns the bitmap.
  std::unique_ptr<TBitmap> GetBitmap();
  TRect PrintBarcode(double left, double top);
  // The printer's steps before drawing, on any canvas and at the Density as it is (in that
  // canvas' pixels): text, check, encoding and the font's measures, then CalcSize. False
  // when the text gives no drawable symbol. Draw then puts the symbol into a rectangle of
  // that size; pages of many symbols (labels) are drawn this way.
  bool PrepareDrawing(TCanvas& canvas, std::int32_t& width, std::int32_t& height);
  // Whether the last GetBitmap or PrintBarcode drew the symbol, rather than the error
  // picture or an empty page: a refused text is not an exception, so tools ask here.
  bool LastRenderingDrewSymbol() const { return FDrewSymbol; }
  // Why the text steps of the last rendering refused the text, for the styles that say so
  // (Code 128, GS1-128, ITF-14): "(17) 251301: month 13". Empty when the text was accepted
  // or its style gives no reason.
  const std::string& LastRefusal() const { return FRefusal; }
  // What the text steps of the last rendering accepted with a warning (GS1-128: an element
  // whose required companion is missing). Empty when there was nothing to say.
  const std::vector<std::string>& LastWarnings() const { return FWarnings; }

  // Whether the text, or an add-on the style draws, came with a character without a byte
  // (TSourceText::Unencodable): such a symbol is
  // refused before any style's own rules (some of which replace a non-digit by 0).
  bool HoldsUnencodable() const;

  // The steps of one rendering, public so that tests and tools can run them one at a time.
  const TBarSymbol* FindSymbol(std::string_view token) const;
  const TBarSymbol* FindSymbolByValue(std::int32_t value) const;
  void PrepareText();
  bool VerifyCheckChar();
  std::string EncodeText();
  // Sums are 64-bit so that no text length can overflow them.
  std::int64_t SumTokenValues(std::string_view s, bool weighted) const;
  // -1 when a character is not a digit.
  std::int32_t SumDigits(std::string_view s, bool oddPositions) const;
  std::int64_t SumAlternateValues(std::string_view s, bool evenPositions) const;
  std::int32_t PatternWidth(std::string_view pattern) const;
  std::int32_t SymbolWidth();
  // The quiet gap between the main symbol and its add-on, in pixels.
  std::int32_t AddOnGap() const;
  void CalcSize(TCanvas* canvas, std::int32_t& width, std::int32_t& height);
  void DrawBars(TCanvas& canvas, const TRect& area, std::string_view pattern,
                std::int32_t moduleWidth, TRect& extent) const;
  void Draw(TCanvas& canvas, const TRect& rect);

  // What a scanner should read from the symbol of the last rendering.
  TScanExpectation ExpectedScan() const;

  // The human-readable line of the last rendering (the working text, except that Code 128
  // shows control characters as spaces).
  std::string DisplayText() const;

  // Working fields of the last rendering, read-only.
  const std::string& Code() const { return FCode; }
  const std::string& Encoded() const { return FEncoded; }
  const std::string& AddOnEncoded() const { return FAddOnEncoded; }
  std::int32_t AddOnWidth() const { return FAddOnWidth; }
  std::int32_t CharWidth() const { return FCharWidth; }
  std::int32_t CharHeight() const { return FCharHeight; }
  std::int32_t Margin() const { return FMargin; }
  std::int32_t GuardExtra() const { return FGuardExtra; }
  std::int32_t TokenLen() const { return FTokenLen; }
  std::int32_t PatternLen() const { return FPatternLen; }
  std::int32_t SymbolHigh() const { return FSymbolHigh; }
  const TBarSymbol* Symbols() const { return FSymbols; }

  // Setting a working field directly, for tests that start a step from a known state.
  void SetWorkingState(const std::string& code, const std::string& encoded,
                       const std::string& addOnEncoded, std::int32_t charWidth,
                       std::int32_t margin, std::int32_t guardExtra);

  // Splits an encoded token string into its tokens as measuring reads it (Code 128 value
  // tokens included); for display.
  std::vector<std::string> SplitTokens(std::string_view pattern) const;
  // The same tokens by what they mean, where a token's byte alone does not say it (Code 128
  // and GS1-128: "StartB", "CodeC", "Shift", "FNC1", "FNC4", data bytes, "#" check, "Stop").
  std::vector<std::string> NamedTokens(std::string_view pattern) const;

private:
  struct TTableState {
    std::int32_t PatternLen;
    std::int32_t SymbolHigh;
    const TBarSymbol* Symbols;
    std::int32_t TokenLen;
  };
  void SelectTable(TBarcodeStyle style);
  TTableState SaveTable() const;
  void RestoreTable(const TTableState& state);
  void SelectAddOnTable();
  // The add-on's table is active while one of these lives; the style's comes back after,
  // also when measuring or drawing raises.
  class TAddOnTableScope {
  public:
    explicit TAddOnTableScope(TQuorvBarcode& barcode) : FBarcode(barcode), FSaved(barcode.SaveTable()) {
      barcode.SelectAddOnTable();
    }
    ~TAddOnTableScope() { FBarcode.RestoreTable(FSaved); }
    TAddOnTableScope(const TAddOnTableScope&) = delete;
    TAddOnTableScope& operator=(const TAddOnTableScope&) = delete;

  private:
    TQuorvBarcode& FBarcode;
    TTableState FSaved;
  };
  // The row of a token: by name, or by value for a Code 128 value token.
  const TBarSymbol* LookupToken(std::string_view token) const;
  // Length of the token at 0-based position pos, as the sums and measuring cut it.
  std::size_t TokenLengthAt(std::string_view s, std::size_t pos) const;
  bool IsEANUPC() const;
  bool IsInterleaved() const;
  // The text steps of the styles of shipping labels, one file each.
  bool VerifyCode128Auto();
  std::string EncodeCode128Auto() const;
  bool VerifyGS1_128();
  std::string EncodeGS1_128() const;
  std::string GS1_128ScanText() const;
  std::string GS1_128DisplayText() const;
  bool VerifyITF14();
  // ITF-14 pixels beyond the bars at each end of the run: quiet zone and bearer bar.
  std::int64_t ITF14EndPixels() const;
  std::int64_t ITF14BearerPixels() const;
  // Draws the bars and the bearer frame from the run-start edge of the area; returns the
  // frame's rectangle (quiet zones included).
  TRect DrawITF14(TCanvas& canvas, const TRect& area);
  std::int32_t InterleavedCheckDigit(std::string_view digits) const;
  std::string EncodeUPCE();
  void EncodeAddOn();
  bool MainSymbolDrawable() const;
  void PrepareCanvas(TCanvas& canvas, int guardDivisor);

  TBarcodeStyle FStyle = bsCode39;
  TBarcodeRotation FRotation = br0;
  std::string FText;
  bool FTextUnencodable = false;
  std::string FCode;
  double FHeightMM = 20.0;
  TColor FColorBar = clBlack;
  TColor FColorBK = clWhite;
  std::unique_ptr<TFont> FFont;
  std::int32_t FDensity = 1;
  TBarcodeOptions FOptions;
  TAlignment FAlignment = taCenter;
  double FBarWidthMM = 0.2;
  std::string FEncoded;
  std::string FAddOn;
  bool FAddOnUnencodable = false;
  std::string FAddOnEncoded;
  std::int32_t FAddOnWidth = 0;
  std::int32_t FCharWidth = 0;
  std::int32_t FCharHeight = 0;
  std::int32_t FTokenLen = 0;
  std::int32_t FPatternLen = 0;
  std::int32_t FSymbolHigh = 0;
  const TBarSymbol* FSymbols = nullptr;
  const TNameIndex* FNameIndex = nullptr;  // follows FSymbols
  std::int32_t FMargin = 0;
  std::int32_t FGuardExtra = 0;
  TPlatform* FPlatform = nullptr;
  bool FDrewSymbol = false;
  bool FBearerBars = true;
  bool FGS1Strict = false;
  std::string FRefusal;
  std::vector<std::string> FWarnings;
};

}  // namespace zimbrel
