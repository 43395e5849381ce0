// A label design: several objects (symbols, text, boxes, lines, pictures) placed on one label,
// with fields that each record fills in. Read from and written to a JSON file; plain structs, so
// that the command line, the PDF and ZPL writers and the window's designer share one model.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LabelLayout.h"
#include "RecordSource.h"
#include "Types.h"

namespace zimbrel::labels {

enum class TDesignObjectType { Barcode, Text, Box, Line, Image };

enum class TTextAlign { Left, Center, Right };

// One object of a design. Lengths in millimetres, positions from the label's top-left corner.
// Which members count depends on the type; the others keep their defaults.
struct TDesignObject {
  TDesignObjectType Type = TDesignObjectType::Text;
  double X = 0;
  double Y = 0;
  // Barcode: the width to fit into (0: the label less its margins) and the bar height.
  // Box, line, image: the extent. Text: the width to align in (0: none).
  double Width = 0;
  double Height = 0;
  int Rotation = 0;  // 0, 90, 180 or 270 degrees, clockwise

  // Barcode
  std::string Style;               // as zimbrel-cli names it ("ean13", "code128b", ...)
  std::string Data;                // a template: "{gtin}"
  std::optional<double> ModuleMM;  // unset: the largest whole-dot module that fits
  bool ShowText = true;            // the human-readable line
  bool Check = false;              // data check characters only when asked
  std::string AddOn;               // a template; EAN-13 and UPC-A only
  bool BearerBars = true;          // ITF-14

  // Text
  std::string Text;  // a template: "Lot {lot}"
  std::string Font = "Liberation Sans";
  double Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  TTextAlign Align = TTextAlign::Left;

  // Text colour, or the bars' and lines' colour, as "#RRGGBB".
  std::string Color = "#000000";

  // Box and line
  double Line = 0.2;  // thickness in mm
  std::string Fill;   // "#RRGGBB", empty for none

  // Image: a PNG or SVG file, relative to the design file's folder.
  std::string File;

  // Where the object starts in the design file (1-based), for messages; 0 when made in code.
  int SourceLine = 0;
  int SourceColumn = 0;
};

struct TDesign {
  // A layout name as written in the file ("a4-3x8-70x37"); empty when the stock is given by
  // numbers. Stock always holds the resolved layout.
  std::string StockName;
  TLabelLayout Stock;
  std::vector<TDesignObject> Objects;
  // The design file's folder, for images; empty for a design not read from a file.
  std::string BaseDir;
};

// Reads a design. Throws ELabelUsage with "FILE:LINE:COLUMN: message" naming the key at fault
// (fileName is used for the message only).
TDesign ParseDesign(std::string_view json, const std::string& fileName, const std::string& baseDir);
TDesign LoadDesign(const std::string& path);
// The design as JSON in the file's form (keys as documented, objects in order).
std::string SerializeDesign(const TDesign& design);

// "objects[2] (barcode)": how messages name an object.
std::string ObjectName(const TDesign& design, std::size_t index);

// A template with its fields filled in. Throws ELabelData naming the field and the object
// ("objects[1] (barcode): the data has no field {gtin}") for a field the record lacks, and
// ELabelUsage for a brace that is never closed.
std::string ExpandTemplate(std::string_view text, const TFieldValues& values,
                           const std::string& objectName);

// The names of the fields a template uses, in order, without repeats ("{{" and "}}" are braces).
std::vector<std::string> TemplateFields(std::string_view text);

// Checks a design made or changed in code (the designer, --layout over the design's stock):
// the stock, every object's numbers, style, colour and templates, and that each object lies on
// the label. Throws ELabelUsage naming the object, with "FILE:LINE:COLUMN: " in front when the
// object came from a file (fileName empty: no prefix).
void ValidateDesign(const TDesign& design, const std::string& fileName = {});

// Checks, before any label is drawn, that every field the design uses is one the records
// bring (available: the CSV header, or "record" / "seq"). Throws ELabelUsage naming the field
// and the first object that uses it.
void CheckDesignFields(const TDesign& design, const std::vector<std::string>& available);

// The style a design or zimbrel-cli names ("ean13", "code128b", ...); nullopt when unknown.
std::optional<TBarcodeStyle> StyleFromName(std::string_view name);
std::string StyleName(TBarcodeStyle style);
// "ean13, ean8, ..." for messages.
std::string StyleNames();

// "#RRGGBB" as a colour; nullopt when the text is no such colour.
std::optional<TColor> ParseColor(std::string_view text);
std::string ColorText(TColor color);

// The name of an object type as the file writes it ("barcode").
const char* ObjectTypeName(TDesignObjectType type);

}  // namespace zimbrel::labels
