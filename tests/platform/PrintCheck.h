#pragma once

#include <QImage>
#include <QPrinter>
#include <QString>

#include <string>

#include "QuorvBarcode.h"

namespace zimbrel::test {

// What a printed page should show: the symbol PrintBarcode drew at `Left`, `Top` mm.
struct TPrintedSymbol {
  QString PdfFile;
  int Dpi = 0;              // the printer's resolution, which the page is rendered at
  QPoint PrintableOrigin;   // top-left of the printable area on the paper, in device pixels
  TRect Drawn;              // PrintBarcode's result
  double Left = 0, Top = 0; // millimetres from the printable area
  int Module = 0;           // expected width of a module in device pixels
  std::string Format, Text; // what ZXing-cpp should read
};

// The printable area's top-left corner on the paper, in device pixels.
QPoint PrintableOrigin(QPrinter& printer);

// Renders the page of the PDF file near the symbol, reads it and checks its position and
// module width; every problem is reported as a test failure.
void CheckPrintedSymbol(const TPrintedSymbol& expected);

}  // namespace zimbrel::test
