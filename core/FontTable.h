#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Types.h"

namespace zimbrel {

// The face file a family, weight and slant resolve to, as the system's font configuration
// chooses it: "Arial" becomes its metric-compatible substitute, an unknown family the
// default sans face.
struct TFontFace {
  std::string Family;  // the family of the face chosen
  std::string File;
  int Index = 0;  // the face within the file
  friend bool operator==(const TFontFace&, const TFontFace&) = default;
};

// Resolves through fontconfig once per process and key. The answer is kept in a small file
// under the user's cache directory, checked against the font file and the configuration's
// files and font folders, so a later process opens the face without starting fontconfig.
// ZIMBREL_FONT_CACHE=0 keeps the file out of it. Never throws: with no face at all, File is
// empty.
TFontFace ResolveFontFace(const std::string& family, bool bold, bool italic);

namespace fontcache {
// The cache file used, or empty when the cache is off or no cache directory is known.
std::string CacheFile();
// One resolution against the given cache file (empty: none), without the in-process memory;
// hit tells whether the file answered.
TFontFace Resolve(const std::string& family, bool bold, bool italic, const std::string& cacheFile, bool* hit);
}  // namespace fontcache

// One font at one resolution, made ready for drawing Latin-1 text into bitmaps: the glyph of
// every byte, its advance and the kerning between pairs, taken from the face once through
// FreeType, laid out and drawn as Qt's font engine lays out and draws the same font (whole-
// pixel hinted advances, monochrome glyphs). Masks are drawn on first use; after Complete
// the table is read-only and may be shared between threads.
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
  // The rows [Top, Top + Height) of the text cell that a decoration line covers, across the
  // whole width of the text.
  struct TLine {
    int Top = 0;
    int Height = 0;
  };

  TFontTable(const TFont& font, int dpiY);
  ~TFontTable();
  TFontTable(const TFontTable&) = delete;
  TFontTable& operator=(const TFontTable&) = delete;

  // False only when no face at all could be loaded: then text has no width and no pixels.
  bool Valid() const { return FValid; }
  // The face drawn with (the default sans face when the font asked for could not be loaded).
  const TFontFace& Face() const { return FFace; }
  int PixelSize() const { return FPixelSize; }
  int Height() const { return FHeight; }
  int Ascent() const { return FAscent; }
  bool Underline() const { return FUnderline; }
  bool StrikeOut() const { return FStrikeOut; }
  // Where the underline and strike-out lines of this font lie in a text cell.
  TLine UnderlineLine() const { return FUnderlineLine; }
  TLine StrikeOutLine() const { return FStrikeOutLine; }

  // The width of the text laid out on one line: the sum of its kerned advances.
  int Width(std::string_view text) const;
  // Calls put(byte, penX) for each byte of the text, penX its glyph's origin in whole pixels.
  template <typename TPut>
  void Layout(std::string_view text, TPut&& put) const {
    long x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      put(c, x);
      x += Advance(c);
      if (i + 1 < text.size() && FKernsFrom[c]) x += Kerning(c, static_cast<unsigned char>(text[i + 1]));
    }
  }
  // The advance of a byte's glyph and the kerning Qt adds between two bytes, in pixels.
  int Advance(unsigned char c) const {
    return FAdvanceKnown[c].load(std::memory_order_acquire) ? FAdvance[c] : LoadAdvance(c);
  }
  int Kerning(unsigned char left, unsigned char right) const;
  // The pixels of a byte's glyph.
  const TGlyph& Glyph(unsigned char c);
  // Draws every glyph now, so that the table never changes again.
  void Complete();

private:
  struct TState;
  void Draw(unsigned char c, TGlyph& mask);
  // A byte's advance, loaded on first use: a text needs a few of the 256, and loading a hinted
  // glyph runs the font's instructions.
  int LoadAdvance(unsigned char c) const;

  std::unique_ptr<TState> FState;  // the face and its size, for drawing glyphs on demand
  TFontFace FFace;
  bool FValid = false;
  int FPixelSize = 0;
  int FHeight = 0;
  int FAscent = 0;
  bool FUnderline = false;
  bool FStrikeOut = false;
  TLine FUnderlineLine;
  TLine FStrikeOutLine;
  std::array<std::uint32_t, 256> FIndex{};
  mutable std::array<int, 256> FAdvance{};
  mutable std::array<std::atomic<bool>, 256> FAdvanceKnown{};
  std::array<bool, 256> FKernsFrom{};
  // Pairs with kerning, sorted by left byte * 256 + right byte.
  std::vector<std::pair<std::uint16_t, int>> FKerning;
  std::array<TGlyph, 256> FGlyphs;
  std::array<std::atomic<bool>, 256> FDrawn{};
  mutable std::mutex FDrawing;  // glyphs and advances loaded on demand
};

// The pixel size a font of the given points gets at a vertical resolution (the same for the
// table and for Qt's painter).
int FontPixelSize(const TFont& font, int dpiY);

}  // namespace zimbrel
