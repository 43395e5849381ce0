// What a print will put on the paper, worked out before anything is printed: the module that
// reaches the paper, the symbol's printed size, and whether it fits the printable area.
#pragma once

#include <QPrinter>
#include <QSizeF>
#include <QString>

#include "Platform.h"
#include "QuorvBarcode.h"

namespace zimbrel {

// A printer's page as the engine prints on it.
struct TPageInfo {
  int DpiX = 0;
  int DpiY = 0;
  QSize Printable;  // device pixels; the engine's origin is its top-left corner
  QSizeF PrintableMM;
  QString PageName;  // "A4", "Letter", ...
};

TPageInfo PageOf(QPrinter& printer);

struct TPrintPlan {
  bool HasSymbol = false;  // the value gives a symbol at all
  int Dpi = 0;             // along the bars' run
  int DensityDots = 0;
  double BarWidthMM = 0;
  int ModuleDots = 0;
  TRect Symbol{};  // printer pixels from the printable area's corner
  QSizeF SymbolMM;
  bool Fits = false;
  bool Across = true;  // the bars' run is horizontal (rotation 0 or 180)
};

// Which value to change first when the plan does not fit: the bar width when the symbol is
// larger than the printable area along the bars' run, else the distance that pushes it off.
enum class TPlanCause { None, Left, Top, BarWidth };
TPlanCause PlanCause(const TPrintPlan& plan, const TPageInfo& page);

// The barcode's properties onto another component; the change handler is not copied.
void CopySettings(const TQuorvBarcode& from, TQuorvBarcode& to);

// Measures the print of the symbol the barcode's settings describe, with the module width
// widthMM, at left and top millimetres, on the page: the engine prints it on a recording
// canvas of the page's resolution, so size and module are the engine's own.
TPrintPlan PlanPrint(const TQuorvBarcode& barcode, const TPageInfo& page, double leftMM,
                     double topMM, double widthMM);

// "module 0.381 mm = 9 dots at 600 dpi: Density 1 + 0.33 mm; symbol 40.4 x 21.2 mm"
QString PlanText(const TPrintPlan& plan);
// Why the plan cannot be printed, naming the size and the page; empty when it can.
QString PlanRefusal(const TPrintPlan& plan, const TPageInfo& page, double leftMM, double topMM);

}  // namespace zimbrel
