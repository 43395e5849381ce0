#include "LabelLayout.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace zimbrel::labels {

namespace {

// Far beyond any printer's paper; keeps every position a small number of dots.
constexpr double MaxPageMM = 10000.0;
constexpr int MaxGrid = 1000;
// Rounding in a layout's own numbers (4.7625 + 2 x 69.85 ...) must not refuse a sheet that
// fits exactly.
constexpr double FitTolerance = 1e-6;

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

TLabelLayout Roll(const char* name, double w, double h) {
  TLabelLayout l;
  l.Name = name;
  l.PageWidth = l.LabelWidth = l.PitchX = w;
  l.PageHeight = l.LabelHeight = l.PitchY = h;
  return l;
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

bool ToDouble(std::string_view text, double& value) {
  const std::string s = Trimmed(text);
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, value);
  return ec == std::errc() && ptr == end;
}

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
  Require(std::isfinite(value) && value > 0 && value <= MaxPageMM,
          std::string(what) + " must be a number above 0 and at most " + FormatMm(MaxPageMM) +
              " mm, not " + FormatMm(value));
}

}  // namespace

std::string FormatMm(double mm) {
  if (!std::isfinite(mm)) return std::isnan(mm) ? "nan" : (mm > 0 ? "inf" : "-inf");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", mm);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string TLabelLayout::PageName() const {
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
  const auto position = [](double v, const char* what) {
    Require(std::isfinite(v) && v >= 0 && v <= MaxPageMM,
            std::string(what) + " must be a number from 0 to " + FormatMm(MaxPageMM) + " mm, not " +
                FormatMm(v));
  };
  position(l.Left, "the left edge of the first label");
  position(l.Top, "the top edge of the first label");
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
  const double right = l.Left + (l.Columns - 1) * (l.Columns > 1 ? l.PitchX : 0) + l.LabelWidth;
  const double bottom = l.Top + (l.Rows - 1) * (l.Rows > 1 ? l.PitchY : 0) + l.LabelHeight;
  Require(right <= l.PageWidth + FitTolerance, "the labels reach " + FormatMm(right) +
                                                   " mm across, beyond the page width " +
                                                   FormatMm(l.PageWidth) + " mm");
  Require(bottom <= l.PageHeight + FitTolerance, "the labels reach " + FormatMm(bottom) +
                                                     " mm down, beyond the page height " +
                                                     FormatMm(l.PageHeight) + " mm");
}

const std::vector<TLabelLayout>& BuiltInLayouts() {
  static const std::vector<TLabelLayout> layouts{
      Sheet("a4-3x8-70x37", true, 70, 37, 3, 8, 0, 0.5, 70, 37),
      Sheet("a4-3x7-63.5x38.1", true, 63.5, 38.1, 3, 7, 7.2, 15.15, 66.0, 38.1),
      Sheet("a4-2x7-99.1x38.1", true, 99.1, 38.1, 2, 7, 4.65, 15.15, 101.6, 38.1),
      Sheet("a4-5x13-38.1x21.2", true, 38.1, 21.2, 5, 13, 4.75, 10.7, 40.6, 21.2),
      Sheet("letter-3x10-66.7x25.4", false, 66.675, 25.4, 3, 10, 4.7625, 12.7, 69.85, 25.4),
      Sheet("letter-2x10-101.6x25.4", false, 101.6, 25.4, 2, 10, 3.96875, 12.7, 104.775, 25.4),
      Sheet("letter-4x20-44.5x12.7", false, 44.45, 12.7, 4, 20, 7.62, 12.7, 52.07, 12.7),
      Roll("roll-50x25", 50, 25),
      Roll("roll-57x32", 57, 32),
      Roll("roll-62x29", 62, 29),
      Roll("roll-100x50", 100, 50),
      Roll("roll-100x150", 100, 150),
  };
  return layouts;
}

const TLabelLayout* FindLayout(std::string_view name) {
  const std::string wanted = Lower(Trimmed(name));
  for (const TLabelLayout& l : BuiltInLayouts())
    if (l.Name == wanted) return &l;
  return nullptr;
}

std::string LayoutTable() {
  char line[200];
  std::snprintf(line, sizeof line, "%-24s %-18s %-16s %-7s %-16s %s\n", "name", "page", "label",
                "grid", "left, top", "pitch");
  std::string out = line;
  for (const TLabelLayout& l : BuiltInLayouts()) {
    const std::string page = l.IsRoll() ? "the label itself" : l.PageName();
    const std::string label = FormatMm(l.LabelWidth) + " x " + FormatMm(l.LabelHeight);
    const std::string grid = std::to_string(l.Columns) + " x " + std::to_string(l.Rows);
    const std::string corner = FormatMm(l.Left) + ", " + FormatMm(l.Top);
    const std::string pitch = l.IsRoll() ? "-" : FormatMm(l.PitchX) + " x " + FormatMm(l.PitchY);
    std::snprintf(line, sizeof line, "%-24s %-18s %-16s %-7s %-16s %s\n", l.Name.c_str(),
                  page.c_str(), label.c_str(), grid.c_str(), corner.c_str(), pitch.c_str());
    out += line;
  }
  out +=
      "Sizes in millimetres; left, top is the first label's corner; the pitch is the distance "
      "between label corners.\n";
  return out;
}

void ParseNumberPair(std::string_view option, std::string_view value, double& first,
                     double& second) {
  const std::string v = Lower(value);
  std::size_t sep = v.find('x');
  if (sep == std::string::npos) sep = v.find(',');
  double a = 0;
  double b = 0;
  if (sep == std::string::npos || !ToDouble(std::string_view(v).substr(0, sep), a) ||
      !ToDouble(std::string_view(v).substr(sep + 1), b)) {
    throw ELabelUsage("--" + std::string(option) +
                      " must be two numbers in millimetres such as 70x37, not \"" +
                      std::string(value) + "\"");
  }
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
    ParseNumberPair(option, value, width, height);
  }
}

void ParseGrid(std::string_view option, std::string_view value, int& columns, int& rows) {
  double c = 0;
  double r = 0;
  ParseNumberPair(option, value, c, r);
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
  return std::llround(mm * dpi / MmPerInch);
}

TCellDots CellDots(const TLabelLayout& layout, int index, int dpi) {
  const double left = layout.CellLeft(index);
  const double top = layout.CellTop(index);
  return {MmToDots(left, dpi), MmToDots(top, dpi), MmToDots(left + layout.LabelWidth, dpi),
          MmToDots(top + layout.LabelHeight, dpi)};
}

}  // namespace zimbrel::labels
