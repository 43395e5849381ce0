// Where labels sit on a page: page and label sizes, the grid, the first label's corner and the
// pitch, in millimetres; and how a label's place becomes whole printer dots.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zimbrel::labels {

// A layout, an option or a data file that cannot be used; the message names the value.
class ELabelUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record that cannot become a label; the message names the record and the reason.
class ELabelData : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr double MmPerInch = 25.4;
inline constexpr double A4Width = 210.0, A4Height = 297.0;
inline constexpr double LetterWidth = 215.9, LetterHeight = 279.4;

struct TLabelLayout {
  std::string Name;  // a built-in layout's name; empty for one made from numbers
  double PageWidth = A4Width;
  double PageHeight = A4Height;
  double LabelWidth = 0;
  double LabelHeight = 0;
  int Columns = 1;
  int Rows = 1;
  double Left = 0;  // the first label's top-left corner on the page
  double Top = 0;
  double PitchX = 0;  // from one label's corner to the next one's
  double PitchY = 0;
  // The commercial stock a built-in layout matches ("Avery 5161, 8161"); empty for none known.
  std::string Parts;

  int LabelsPerPage() const { return Columns * Rows; }
  // A roll: every page is one label.
  bool IsRoll() const {
    return Columns == 1 && Rows == 1 && PageWidth == LabelWidth && PageHeight == LabelHeight;
  }
  // The top-left corner of the label at an index of the page, row by row.
  double CellLeft(int index) const { return Left + (index % Columns) * PitchX; }
  double CellTop(int index) const { return Top + (index / Columns) * PitchY; }
  // A name for the page size: "A4", "Letter" or "W x H mm".
  std::string PageName() const;
};

// Refuses a layout whose sizes are zero, negative or not finite, whose pitch is smaller than
// its label, or whose labels do not fit the page; the message names the number at fault.
void ValidateLayout(const TLabelLayout& layout);

const std::vector<TLabelLayout>& BuiltInLayouts();
// nullptr when no built-in layout has the name.
const TLabelLayout* FindLayout(std::string_view name);
// The built-in layouts as a table, one line each, with a heading line.
std::string LayoutTable();

// "A4", "Letter" (any case) or "W x H" in millimetres ("210x297"). Throws ELabelUsage naming
// the option.
void ParsePageSize(std::string_view option, std::string_view value, double& width, double& height);
// Two numbers separated by "x" or ",": "70x37", "7.2,15.15". Throws ELabelUsage.
void ParseNumberPair(std::string_view option, std::string_view value, double& first,
                     double& second);
// "CxR" in whole numbers, each 1 to 1000. Throws ELabelUsage.
void ParseGrid(std::string_view option, std::string_view value, int& columns, int& rows);

// A length in millimetres as whole dots at a resolution, rounded to the nearest.
long long MmToDots(double mm, int dpi);
// A number as a user wrote it: no trailing zeros ("66", "38.1", "4.7625").
std::string FormatMm(double mm);

// A label's cell in whole dots of the page: each edge is rounded on its own, so neighbouring
// labels share an edge and never overlap.
struct TCellDots {
  long long Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TCellDots CellDots(const TLabelLayout& layout, int index, int dpi);

}  // namespace zimbrel::labels
