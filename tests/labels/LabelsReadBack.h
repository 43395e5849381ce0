// Reading label pages back: the PDF rasterised by pdftoppm, each label cut out by the
// layout's geometry and decoded by ZXing-cpp, each page read whole by zbarimg.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "LabelLayout.h"

namespace zimbrel::labels::test {

struct TCliRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};
TCliRun RunCli(const QStringList& arguments, const QString& directory);

// A page of the PDF in grey at a resolution, only the top `heightMM` of it when given (0 for
// the whole page). Null when pdftoppm fails; the PGM file stays in the directory for zbarimg.
QImage Rasterise(const QString& pdf, int page, int dpi, double heightMM, const QString& directory,
                 QString* rasterFile = nullptr);

// "TYPE:data" for every symbol zbarimg finds in a file, sorted.
std::vector<std::string> ZbarAll(const QString& file);

// What a label should hold: the decoded text, or nothing for a label left empty.
using TExpectedLabel = std::optional<std::string>;

struct TSheetCheck {
  TLabelLayout Layout;
  int Dpi = 600;            // the PDF's and the raster's
  std::string ZxingFormat;  // "EAN-13", "Code128"
  std::string ZbarType;     // "EAN-13", "CODE-128"
  int BarModules = 0;       // the bars' width in modules when known, to check whole dots; 0: any
  // Per label slot from the first of the first page, over as many pages as needed.
  std::vector<TExpectedLabel> Labels;
};

// Checks every page the labels reach: each cell decodes to its text (or is blank), the bars
// lie inside the cell centred within 0.2 mm and, when known, a whole number of dots a module;
// zbarimg finds the same texts on each page. Failures are reported through gtest.
void CheckSheets(const QString& pdf, const TSheetCheck& check, const QString& directory);

// The EAN-13 check digit added to twelve digits.
std::string WithEanCheck(const std::string& twelve);

}  // namespace zimbrel::labels::test
