#pragma once

#include <QFont>
#include <QRawFont>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "Types.h"

namespace zimbrel {

// One font at one resolution, made ready for drawing Latin-1 text into bitmaps without Qt:
// the glyph of every byte, its advance and the kerning between pairs, taken from the font
// once. Pen positions are those Qt lays out for the same text; glyph pixels are those Qt's
// painter draws. Masks are drawn on first use; after Complete the table is read-only and
// may be shared between threads.
class TFontTable {
public:
  // A run of ink on one row of a glyph, from its origin on the baseline: columns [X0, X1).
  struct TRun {
    int Y, X0, X1;
  };
  // A glyph's pixels, one byte each (1 = ink), placed relative to its origin on the baseline,
  // and the same ink as runs along its rows.
  struct TGlyph {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
    std::vector<TRun> Runs;
  };

  TFontTable(const QFont& font, int dpiY);

  const QFont& Font() const { return FFont; }
  const QRawFont& Raw() const { return FRaw; }
  bool Valid() const { return FValid; }
  int Height() const { return FHeight; }
  int Ascent() const { return FAscent; }
  // Underlined or struck-out text is drawn by the painter; no table covers the lines.
  bool Decorated() const { return FFont.underline() || FFont.strikeOut(); }

  // The width of the text laid out on one line: the sum of its kerned advances, rounded.
  int Width(std::string_view text) const;
  // Calls put(byte, penX) for each byte of the text, penX its glyph's origin in whole pixels.
  template <typename TPut>
  void Layout(std::string_view text, TPut&& put) const {
    double x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      put(c, static_cast<long>(std::lround(x)));
      x += FAdvance[c];
      if (i + 1 < text.size() && FKernsFrom[c]) x += Kerning(c, static_cast<unsigned char>(text[i + 1]));
    }
  }
  // The pixels of a byte's glyph.
  const TGlyph& Glyph(unsigned char c);
  // Draws every glyph now, so that the table never changes again.
  void Complete();

private:
  double Kerning(unsigned char left, unsigned char right) const;

  QFont FFont;
  QRawFont FRaw;
  bool FValid = false;
  int FHeight = 0;
  int FAscent = 0;
  std::array<quint32, 256> FIndex{};
  std::array<double, 256> FAdvance{};
  std::array<bool, 256> FKernsFrom{};
  // Pairs with kerning, sorted by left byte * 256 + right byte.
  std::vector<std::pair<std::uint16_t, double>> FKerning;
  std::array<TGlyph, 256> FGlyphs;
  std::array<std::atomic<bool>, 256> FDrawn{};
  std::mutex FDrawing;
};

// The QFont for a font description at a vertical resolution: the size in points becomes a
// pixel size, so measurement and drawing agree on every device, screen or not.
QFont ToQFont(const TFont& font, int dpiY);

}  // namespace zimbrel
