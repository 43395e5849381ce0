/*
 * Describes and checks label layouts on sheets and rolls. It parses the option values for a page
 * size, a pair of millimetre numbers and a grid, and checks that every label lies on its page. It
 * also holds the table of built-in layouts and its printed listing, and converts cell positions
 * from millimetres to device dots. FormatMm writes the millimetre numbers every message shows.
 */
#include "LabelLayout.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zimbrel::labels {

namespace {

// Far beyond any printer's paper; keeps every position a small number of dots.
constexpr double MaxPageMM = 10000.0;
// The limit for both columns and rows.
constexpr int MaxGrid = 1000;
// Rounding in a layout's own numbers (4.7625 + 2 x 69.85 ...) must not refuse a sheet that
// fits exactly.
constexpr double FitTolerance = 1e-6;

// A grid of labels on an A4 or Letter page.
TLabelLayout Sheet(const char* name, bool a4, double w, double h, int cols, int rows, double left,
                   double top, double px, double py) {
  TLabelLayout l;
  l.Name = name;
  l.PageWidth = a4 ? A4Width : LetterWidth;
  l.PageHeight = a4 ? A4Height : LetterHeight;
  l.LabelWidth = w;
  l.LabelHeight = h;
  l.Columns = cols;
  l.Rows = rows;
  l.Left = left;
  l.Top = top;
  l.PitchX = px;
  l.PitchY = py;
  return l;
}

// A roll label is its own page: page size, label size and pitch are all the label's size.
TLabelLayout Roll(const char* name, double w, double h) {
  TLabelLayout l;
  l.Name = name;
  l.PageWidth = l.LabelWidth = l.PitchX = w;
  l.PageHeight = l.LabelHeight = l.PitchY = h;
  return l;
}

// Only spaces and tabs are trimmed.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// from_chars always uses a dot for decimals and refuses a leading '+'. The whole trimmed text must
// be a number: "70" passes, while "70mm" and "+70" fail.
bool ToDouble(std::string_view text, double& value) {
  const std::string s = Trimmed(text);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Only ASCII letters change.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void Require(bool ok, const std::string& message) {
  if (!ok) throw ELabelUsage(message);
}

void RequireSize(double value, const char* what) {
  // NaN and infinity fail isfinite before the range is checked.
  Require(std::isfinite(value) && value > 0 && value <= MaxPageMM,
          std::string(what) + " must be a number above 0 and at most " + FormatMm(MaxPageMM) +
              " mm, not " + FormatMm(value));
}

}  // namespace

// Six decimals, then trailing zeros and a bare dot are dropped: 66.675 prints as "66.675" and 70
// as "70".
std::string FormatMm(double mm) {
  if (!std::isfinite(mm)) return std::isnan(mm) ? "nan" : (mm > 0 ? "inf" : "-inf");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", mm);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative number rounds to "-0.000000", which trims to "-0" and is shown as "0".
  if (s == "-0") s = "0";
  return s;
}

std::string TLabelLayout::PageName() const {
  // Exact equality: "a4" and "letter" in ParsePageSize set exactly these constants.
  if (PageWidth == A4Width && PageHeight == A4Height) return "A4";
  if (PageWidth == LetterWidth && PageHeight == LetterHeight) return "Letter";
  return FormatMm(PageWidth) + " x " + FormatMm(PageHeight) + " mm";
}

void ValidateLayout(const TLabelLayout& l) {
  RequireSize(l.PageWidth, "the page width");
  RequireSize(l.PageHeight, "the page height");
  RequireSize(l.LabelWidth, "the label width");
  RequireSize(l.LabelHeight, "the label height");
  Require(l.Columns >= 1 && l.Columns <= MaxGrid && l.Rows >= 1 && l.Rows <= MaxGrid,
          "the grid must have 1 to " + std::to_string(MaxGrid) + " columns and rows, not " +
              std::to_string(l.Columns) + " x " + std::to_string(l.Rows));
  // A position may be 0, unlike a size.
  const auto position = [](double v, const char* what) {
    Require(std::isfinite(v) && v >= 0 && v <= MaxPageMM,
            std::string(what) + " must be a number from 0 to " + FormatMm(MaxPageMM) + " mm, not " +
                FormatMm(v));
  };
  position(l.Left, "the left edge of the first label");
  position(l.Top, "the top edge of the first label");
  // The pitch matters only with more than one column, so a single column ignores it.
  if (l.Columns > 1) {
    RequireSize(l.PitchX, "the horizontal pitch");
    Require(l.PitchX + FitTolerance >= l.LabelWidth, "the horizontal pitch " + FormatMm(l.PitchX) +
                                                         " mm is smaller than the label width " +
                                                         FormatMm(l.LabelWidth) + " mm");
  }
  if (l.Rows > 1) {
    RequireSize(l.PitchY, "the vertical pitch");
    Require(l.PitchY + FitTolerance >= l.LabelHeight, "the vertical pitch " + FormatMm(l.PitchY) +
                                                          " mm is smaller than the label height " +
                                                          FormatMm(l.LabelHeight) + " mm");
  }
  // The far edge of the last label: 4.7625 + 2 x 69.85 + 66.675 = 211.1375 mm for the 3-column
  // Letter sheet.
  const double right = l.Left + (l.Columns - 1) * (l.Columns > 1 ? l.PitchX : 0) + l.LabelWidth;
  const double bottom = l.Top + (l.Rows - 1) * (l.Rows > 1 ? l.PitchY : 0) + l.LabelHeight;
  // The tolerance lets a sheet that fits exactly pass despite rounding in these sums.
  Require(right <= l.PageWidth + FitTolerance, "the labels reach " + FormatMm(right) +
                                                   " mm across, beyond the page width " +
                                                   FormatMm(l.PageWidth) + " mm");
  Require(bottom <= l.PageHeight + FitTolerance, "the labels reach " + FormatMm(bottom) +
                                                     " mm down, beyond the page height " +
                                                     FormatMm(l.PageHeight) + " mm");
}

const std::vector<TLabelLayout>& BuiltInLayouts() {
  // Parts: sheets whose published template has these numbers to within 0.05 mm.
  const auto with = [](TLabelLayout l, const char* parts) {
    l.Parts = parts;
    return l;
  };
  // Built once and returned by reference, so the pointers FindLayout returns stay valid.
  static const std::vector<TLabelLayout> layouts{
      with(Sheet("a4-3x8-70x37", true, 70, 37, 3, 8, 0, 0.5, 70, 37), "Igepa EA-700x370"),
      with(Sheet("a4-3x7-63.5x38.1", true, 63.5, 38.1, 3, 7, 7.2, 15.15, 66.0, 38.1),
           "Endisch 6406338x"),
      with(Sheet("a4-2x7-99.1x38.1", true, 99.1, 38.1, 2, 7, 4.65, 15.15, 101.6, 38.1),
           "Endisch 6409938x, Rayfilm 0810"),
      Sheet("a4-5x13-38.1x21.2", true, 38.1, 21.2, 5, 13, 4.75, 10.7, 40.6, 21.2),
      with(Sheet("a4-2x4-99.1x67.7", true, 99.1, 67.7, 2, 4, 4.67, 13.04, 101.64, 67.73),
           "Avery L7165, J8165"),
      with(Sheet("a4-4x11-48.3x25.4", true, 48.3, 25.4, 4, 11, 8.5, 8.5, 48.3, 25.4),
           "Herma 4102, 4608"),
      with(Sheet("a4-3x9-63.5x29.6", true, 63.5, 29.6, 3, 9, 7.8, 15.5, 66.5, 29.6),
           "Herma 4098, 4222"),
      with(Sheet("a4-1x1-210x297", true, 210, 297, 1, 1, 0, 0, 210, 297),
           "Igepa EA-2100x2970, Rayfilm 1123"),
      with(Sheet("letter-3x10-66.7x25.4", false, 66.675, 25.4, 3, 10, 4.7625, 12.7, 69.85, 25.4),
           "Worldlabel WL-875, SheetLabels SL100"),
      // The 5161 family: 4 x 1 in, two columns 4.1875 in apart.
      with(
          Sheet("letter-2x10-101.6x25.4", false, 101.6, 25.4, 2, 10, 3.96875, 12.7, 106.3625, 25.4),
          "Avery 5161, 5261, 8161"),
      with(Sheet("letter-2x5-101.6x50.8", false, 101.6, 50.8, 2, 5, 4.1275, 12.7, 106.3625, 50.8),
           "Avery 5163, 5263, 8163"),
      Sheet("letter-4x20-44.5x12.7", false, 44.45, 12.7, 4, 20, 7.62, 12.7, 52.07, 12.7),
      with(Sheet("letter-1x1-215.9x279.4", false, 215.9, 279.4, 1, 1, 0, 0, 215.9, 279.4),
           "Avery 5165, 8165"),
      Roll("roll-50x25", 50, 25),
      Roll("roll-57x32", 57, 32),
      Roll("roll-62x29", 62, 29),
      Roll("roll-100x50", 100, 50),
      Roll("roll-100x150", 100, 150),
      // The 4 x 6 in shipping label of thermal printers.
      Roll("roll-101.6x152.4", 101.6, 152.4),
  };
  return layouts;
}

const TLabelLayout* FindLayout(std::string_view name) {
  // Built-in names are lowercase, so the lookup ignores case and surrounding blanks.
  const std::string wanted = Lower(Trimmed(name));
  for (const TLabelLayout& l : BuiltInLayouts())
    if (l.Name == wanted) return &l;
  // Null when no built-in layout has that name.
  return nullptr;
}

std::string LayoutTable() {
  // snprintf cuts off anything past this buffer instead of overrunning it.
  char line[300];
  std::snprintf(line, sizeof line, "%-24s %-18s %-16s %-7s %-17s %-17s %s\n", "name", "page",
                "label", "grid", "left, top", "pitch", "matches");
  std::string out = line;
  for (const TLabelLayout& l : BuiltInLayouts()) {
    // A roll shows no page size or pitch of its own.
    const std::string page = l.IsRoll() ? "the label itself" : l.PageName();
    const std::string label = FormatMm(l.LabelWidth) + " x " + FormatMm(l.LabelHeight);
    const std::string grid = std::to_string(l.Columns) + " x " + std::to_string(l.Rows);
    const std::string corner = FormatMm(l.Left) + ", " + FormatMm(l.Top);
    const std::string pitch = l.IsRoll() ? "-" : FormatMm(l.PitchX) + " x " + FormatMm(l.PitchY);
    std::snprintf(line, sizeof line, "%-24s %-18s %-16s %-7s %-17s %-17s %s\n", l.Name.c_str(),
                  page.c_str(), label.c_str(), grid.c_str(), corner.c_str(), pitch.c_str(),
                  l.Parts.empty() ? "-" : l.Parts.c_str());
    out += line;
  }
  out +=
      "Sizes in millimetres; left, top is the first label's corner; the pitch is the distance "
      "between label corners.\n";
  return out;
}

void ParseNumberPair(std::string_view option, std::string_view value, double& first,
                     double& second) {
  // Lowercased so "70X37" is read like "70x37".
  const std::string v = Lower(value);
  std::size_t sep = v.find('x');
  // A comma is taken only when there is no x, so "70,37" works; "63,5x38,1" splits at the x, and
  // "63,5" then fails as a number.
  if (sep == std::string::npos) sep = v.find(',');
  double a = 0;
  double b = 0;
  if (sep == std::string::npos || !ToDouble(std::string_view(v).substr(0, sep), a) ||
      !ToDouble(std::string_view(v).substr(sep + 1), b)) {
    throw ELabelUsage("--" + std::string(option) +
                      " must be two numbers in millimetres such as 70x37, not \"" +
                      std::string(value) + "\"");
  }
  // The outputs change only when both numbers parsed.
  first = a;
  second = b;
}

void ParsePageSize(std::string_view option, std::string_view value, double& width, double& height) {
  const std::string v = Lower(Trimmed(value));
  if (v == "a4") {
    width = A4Width;
    height = A4Height;
  } else if (v == "letter") {
    width = LetterWidth;
    height = LetterHeight;
  } else {
    // The untrimmed value is passed on; the pair parser lowercases it, and each number is trimmed
    // as it is read.
    ParseNumberPair(option, value, width, height);
  }
}

void ParseGrid(std::string_view option, std::string_view value, int& columns, int& rows) {
  double c = 0;
  double r = 0;
  ParseNumberPair(option, value, c, r);
  // Each count must be a whole number from 1 to MaxGrid: "3x8" passes, "2.5x8" and "0x8" are
  // refused, and a parsed NaN fails every comparison.
  const auto whole = [](double d) { return d >= 1 && d <= MaxGrid && d == std::floor(d); };
  if (!whole(c) || !whole(r)) {
    throw ELabelUsage("--" + std::string(option) +
                      " must be COLUMNSxROWS, each a whole number from 1 to " +
                      std::to_string(MaxGrid) + ", not \"" + std::string(value) + "\"");
  }
  columns = static_cast<int>(c);
  rows = static_cast<int>(r);
}

long long MmToDots(double mm, int dpi) {
  // The same rounding as the drawer's Dots, to the nearest dot.
  return std::llround(mm * dpi / MmPerInch);
}

TCellDots CellDots(const TLabelLayout& layout, int index, int dpi) {
  const double left = layout.CellLeft(index);
  const double top = layout.CellTop(index);
  // Each edge is rounded from millimetres on its own, so cells that touch in millimetres share
  // their dot edge, and cell widths may differ by one dot.
  return {MmToDots(left, dpi), MmToDots(top, dpi), MmToDots(left + layout.LabelWidth, dpi),
          MmToDots(top + layout.LabelHeight, dpi)};
}

}  // namespace zimbrel::labels
