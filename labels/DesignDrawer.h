// A design's label laid out in whole printer dots for one record, and drawn onto a page's
// canvas. The layout (TPlacedDesignLabel) is plain data, so every output (PDF, preview, print,
// thermal printer languages) places the objects where the others do.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Design.h"
#include "LabelDrawer.h"
#include "Platform.h"
#include "QuorvBarcode.h"

namespace zimbrel::labels {

// The largest module an EAN/UPC symbol may have: 200 % of its nominal 0.33 mm.
inline constexpr double MaxEanModuleMM = 0.66;

// Pictures for a design's image objects; the Qt side reads PNG and SVG files. The core draws
// no pictures itself.
class TDesignImages {
 public:
  virtual ~TDesignImages() = default;
  // The picture's size in pixels, for its aspect; throws ELabelUsage with the reason when the
  // file cannot be read as a picture.
  virtual std::pair<int, int> Size(const std::string& path) = 0;
  // Draws the picture scaled into a box of the page's canvas.
  virtual void Draw(TCanvas& canvas, const std::string& path, const TRect& box) = 0;
};

struct TPlacedLine {
  std::string Text;  // Latin-1
  int X = 0;         // TextOut's reference point: the text cell's top-left, before the turn
  int Y = 0;
};

// One object of a label as placed on the page, in dots of the page's canvas.
struct TPlacedObject {
  std::size_t Index = 0;  // in TDesign::Objects
  TDesignObjectType Type = TDesignObjectType::Text;
  TRect Box;  // what it covers, turned as drawn
  TColor Color = clBlack;

  // Barcode: the engine's drawing rectangle, the module and the human-readable font (its
  // size follows the module). The bars start QuietLeft modules inside Box.
  TRect Symbol;
  TRect Bars;  // the bars' extent
  std::int32_t Module = 0;
  TFont Font;
  std::string Data;     // Latin-1, the record's text
  std::string Encoded;  // what the engine encodes: Data with a check character it added
  std::string AddOn;
  double HeightMM = 0;  // the engine's height for the drawing (bars and text)
  TBarcodeStyle Style = bsCode128B;
  int Rotation = 0;  // clockwise degrees, as in the design

  // Text: its lines, in Font, turned by Rotation.
  std::vector<TPlacedLine> Lines;

  // Box and line: thickness in dots and the fill (boxes).
  std::int32_t LineDots = 0;
  std::optional<TColor> Fill;

  // Image: the picture file, absolute or relative to the working folder.
  std::string ImagePath;
};

struct TPlacedDesignLabel {
  std::vector<TPlacedObject> Objects;
  // What the symbols were accepted with, each naming its object.
  std::vector<std::string> Warnings;
};

// The human-readable line of a symbol at a module: the point size that the symbology's
// guidance gives (9 pt at the nominal 0.33 mm, in proportion), made smaller until the digits
// fit between the guard bars (EAN/UPC) or the text fits the symbol's width. 0 when even 4 pt
// does not fit.
int HumanReadableSize(TCanvas& canvas, TQuorvBarcode& barcode, const TFont& font,
                      std::int32_t module, std::int64_t symbolWidth);

// Why an EAN/UPC symbol's digits at this font do not fit between its guard bars and into its
// quiet zones at a module of so many dots; empty when they fit.
std::string DigitsProblem(TCanvas& canvas, TBarcodeStyle style, const TFont& font,
                          std::int32_t module);

// Whether the engine adds a check character for a style on a label: for Code 39, Code 128 A
// and B, Codabar and Interleaved 2 of 5 only when asked; the others always have theirs.
TBarcodeOptions LabelBarcodeOptions(TBarcodeStyle style, bool showText, bool check);

class TDesignDrawer {
 public:
  // Checks the design (ValidateDesign) and reads the pictures' sizes; throws ELabelUsage.
  // images may be nullptr when the design has no image objects.
  TDesignDrawer(const TDesign& design, int dpi, TDesignImages* images);

  // Lays out the label of a record in the cell on a canvas of the page (which measures the
  // text). Throws ELabelData naming the object: a field the record lacks, a text that cannot
  // be encoded, an object that does not fit the label.
  void Place(TCanvas& canvas, const TFieldValues& values, int cell, TPlacedDesignLabel& out);
  // Draws what Place placed, on the same canvas, in the design's order.
  void Draw(TCanvas& canvas, const TPlacedDesignLabel& label);

  // The component of a placed barcode object, prepared for its record: what Draw draws.
  TQuorvBarcode& PreparedSymbol(TCanvas& canvas, const TPlacedObject& placed);

  const TDesign& Design() const { return FDesign; }
  int Dpi() const { return FDpi; }

 private:
  struct TInk {
    TRect Bars;
    TRect All;
  };
  std::int32_t Dots(double mm) const;
  void PlaceBarcode(TCanvas& canvas, std::size_t index, const TFieldValues& values,
                    const TCellDots& cell, TPlacedObject& out);
  void PlaceText(TCanvas& canvas, std::size_t index, const TFieldValues& values,
                 const TCellDots& cell, TPlacedObject& out);
  // What the prepared symbol of an object inks, drawn at (0, 0) in a w x h rectangle.
  TInk Ink(TCanvas& canvas, std::size_t index, std::int32_t w, std::int32_t h);

  TDesign FDesign;
  int FDpi;
  TDesignImages* FImages;
  std::vector<std::string> FNames;                        // ObjectName of each object
  std::vector<std::unique_ptr<TQuorvBarcode>> FBarcodes;  // by object; null for others
  std::vector<std::string> FImagePaths;
  std::vector<std::pair<int, int>> FImageSizes;
  // By object, module, drawing size and font size: the records of a job mostly share one shape.
  std::map<std::tuple<std::size_t, std::int32_t, std::int32_t, std::int32_t, int>, TInk> FInk;
  // By object, room along and across, and the record's shape: the module, font size and
  // drawing height worked out for it.
  using TShapeKey = std::tuple<std::size_t, std::int64_t, std::int64_t, std::int64_t>;
  struct TShape {
    std::int32_t Module = 0;
    int FontSize = 0;
    std::int32_t HeightDots = 0;
  };
  std::map<TShapeKey, TShape> FShapes;
  // By object and module: the human-readable size of a fixed-length style.
  std::map<std::pair<std::size_t, std::int32_t>, int> FFontSizes;
};

}  // namespace zimbrel::labels
