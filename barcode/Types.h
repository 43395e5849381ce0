#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zimbrel {

enum TBarcodeStyle : int {
  bsCode39,
  bsCode128A,
  bsCode128B,
  bsCode128C,
  bsCode25Interleaved,
  bsCodabar,
  bsEAN8,
  bsEAN13,
  bsUPCA,
  bsUPCE,
  // The symbologies of shipping labels, after the ten of the original design.
  bsCode128,  // Code 128 with the code sets chosen for the shortest symbol
  bsGS1_128,
  bsITF14,
};
inline constexpr int BarcodeStyleCount = 13;

// Quarter turns counter-clockwise.
enum TBarcodeRotation : int { br0, br90, br180, br270 };

enum TBarcodeOption : int { boShowText = 0, boCheckCRC = 1 };

// A set of TBarcodeOption; bit 0 is boShowText, bit 1 boCheckCRC.
class TBarcodeOptions {
public:
  constexpr TBarcodeOptions() = default;
  constexpr TBarcodeOptions(std::initializer_list<TBarcodeOption> options) {
    for (TBarcodeOption o : options) FBits |= Bit(o);
  }
  static constexpr TBarcodeOptions FromBits(unsigned bits) {
    TBarcodeOptions result;
    result.FBits = bits & 3u;
    return result;
  }
  constexpr bool Contains(TBarcodeOption o) const { return (FBits & Bit(o)) != 0; }
  constexpr TBarcodeOptions With(TBarcodeOption o) const { return FromBits(FBits | Bit(o)); }
  constexpr TBarcodeOptions Without(TBarcodeOption o) const { return FromBits(FBits & ~Bit(o)); }
  constexpr unsigned Bits() const { return FBits; }
  friend constexpr bool operator==(TBarcodeOptions a, TBarcodeOptions b) = default;

private:
  static constexpr unsigned Bit(TBarcodeOption o) { return 1u << static_cast<unsigned>(o); }
  unsigned FBits = 0;
};

// A text from a source whose characters may have no byte (a window's Unicode text): its
// Latin-1 bytes, with '?' for each character that has none, and whether there was one. Such a
// text is refused by every rendering, whatever the style and options: never a silent
// substitute. The mark lives beside the bytes, so every byte of a text is data.
struct TSourceText {
  std::string Bytes;
  bool Unencodable = false;
};

enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };

// A platform colour: 0x00BBGGRR. Values with the top byte 0x80 name a system colour.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindowText = 0x80000008;
// No colour: a brush of it leaves the background as it is (text over a label's box or fill).
inline constexpr TColor clNone = 0x1FFFFFFF;

inline constexpr TColor RGBToColor(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr unsigned ColorRed(TColor c) { return c & 0xFF; }
inline constexpr unsigned ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline constexpr unsigned ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TRect&, const TRect&) = default;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;

// A font description, copied by value. Size is in points; Height, when not 0, is the pixel
// height the font had on the screen it was chosen on (informational: targets scale Size).
struct TFont {
  std::string Name = "Times New Roman";
  int Size = 9;
  int Height = 0;
  TColor Color = clWindowText;
  unsigned Style = 0;  // TFontStyle bits
  int Charset = DEFAULT_CHARSET;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// Errors the engine raises. Bad symbol content is never an exception: it renders as "Error".
class EBarcodeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An integer size or position that does not fit 32 bits.
class EBarcodeOverflow : public EBarcodeError {
public:
  using EBarcodeError::EBarcodeError;
};

// A floating-point value (millimetres, positions) that is not finite or cannot become pixels.
class EBarcodeRange : public EBarcodeError {
public:
  using EBarcodeError::EBarcodeError;
};

// A bitmap that would be too large to allocate.
class EBarcodeTooLarge : public EBarcodeError {
public:
  using EBarcodeError::EBarcodeError;
};

// No printer is available.
class EPrinterError : public EBarcodeError {
public:
  using EBarcodeError::EBarcodeError;
};

}  // namespace zimbrel
