// ZPL II for one symbol and the pieces every ZPL label is made of, without Qt: what the command
// line writes for one symbol, and what the label writers build on.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "LabelLayout.h"
#include "QuorvBarcode.h"
#include "RasterCanvas.h"
#include "ZplGraphic.h"

namespace zimbrel::labels {

inline constexpr int DefaultZplDpi = 203;

// The resolutions that ZPL printers' heads have.
bool IsZplDpi(int dpi);
// Why a resolution cannot be a ZPL printer's, or an empty text.
std::string ZplDpiProblem(int dpi);
// The widest label a 4-inch printer head prints at a resolution, in dots (832 at 203 dpi).
int ZplHeadDots(int dpi);

// Where a drawing's bars lie, by module, width and height (see TZplWriter).
using TBarsKey = std::array<int, 3>;
struct TBarsBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int ShortestBar = 0;
};
using TBarsCache = std::map<TBarsKey, TBarsBox>;

struct TZplSettings {
  // Every label as a graphic field: the printed dots are exactly our raster.
  bool Graphic = false;
  // Told once for each distinct note: a symbol sent as a graphic instead of the printer's own
  // barcode command, a label wider than the printer's head.
  std::function<void(const std::string&)> Note;
};

// The pieces a ZPL label is made of, in dots from the label home; a design's objects map onto
// them (symbols, text in the printer's scalable font, boxes and lines, pictures as graphics).
enum class TZplAlign { Left, Center, Right };
// One line of UTF-8 text in the scalable font ^A0, `height` dots tall, aligned in a block of
// `width` dots (^FB); the data hex-escaped.
void AppendZplText(std::string& out, long long x, long long y, long long width, int height,
                   TZplAlign align, std::string_view utf8);
// A frame of a thickness (^GB); a thickness of half the smaller side or more fills it, and a box
// one dot high or wide is a line.
void AppendZplBox(std::string& out, long long x, long long y, long long width, long long height,
                  long long thickness);
// A picture as a graphic field: every colour but white and the background prints.
void AppendZplGraphic(std::string& out, long long x, long long y, const TRasterPicture& picture,
                      TColor background, TGraphicEncoder& encoder, std::string& scratch);
// The symbol prepared in the component, drawn in `symbol` (dots of the label), as the printer's
// own barcode command with the module in dots and the same symbol characters. Nothing, with the
// reason in `why`, when ZPL cannot draw exactly this symbol (then send it as a graphic).
std::optional<std::string> ZplNativeSymbol(TQuorvBarcode& b, TCanvas& measure, const TRect& symbol,
                                           int module, int homeX, int homeY, TBarsCache* cache,
                                           std::string& why);

// One symbol as a ZPL label the size of its drawing. The component holds the symbol (text,
// style, density in dots, rotation); it is drawn at the resolution. Empty when the text gives
// no symbol (the component says why). Notes as for labels.
std::string SymbolZpl(TQuorvBarcode& barcode, int dpi, const TZplSettings& settings);

// Shared with the label writers.
std::string Num(long long n);
void PackBits(const TRasterPicture& picture, TColor background, std::string& bits, int& bytesPerRow);
void NewPicture(TRasterPicture& picture, int width, int height, int dpi);
TLabelLayout OneLabel(const TLabelLayout& layout);
std::string FallbackNote(const std::string& why);
int Dots(double mm, int dpi);

}  // namespace zimbrel::labels
