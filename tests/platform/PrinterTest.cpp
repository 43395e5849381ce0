// Printing through the engine onto a PDF file target, no print service involved.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "PrintCheck.h"
#include "QtPlatform.h"

namespace zimbrel::test {
namespace {

TEST(PdfPrinter, PrintsAtTheMillimetresGivenWithTheModuleOfItsResolution) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TQtPlatform platform;
  const QString pdf = dir.filePath("symbol.pdf");
  platform.SetPdfOutput(pdf, 600);
  auto* printer = dynamic_cast<TQtPrinter*>(platform.CurrentPrinter());
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->Canvas().DpiX(), 600);
  EXPECT_EQ(printer->Canvas().DpiY(), 600);

  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  barcode.SetStyle(bsCode128B);
  barcode.SetText("Zimbrel");
  barcode.SetOptions({boShowText});
  barcode.SetBarWidthMM(0.2);
  const TRect drawn = barcode.PrintBarcode(10, 15);
  EXPECT_EQ(barcode.Density(), 1) << "printing leaves the screen module as it was";
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_FALSE(printer->Printing());

  TPrintedSymbol expected;
  expected.PdfFile = pdf;
  expected.Dpi = 600;
  expected.PrintableOrigin = PrintableOrigin(printer->Printer());
  expected.Drawn = drawn;
  expected.Left = 10;
  expected.Top = 15;
  expected.Module = 1 + 5;  // Density + round(0.2 mm x 23.62 dots/mm)
  expected.Format = "Code128";
  expected.Text = "Zimbrel";
  CheckPrintedSymbol(expected);
}

TEST(PdfPrinter, AFileThatCannotBeWrittenStopsTheJobWithAClearMessage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("no/such/dir/symbol.pdf");
  TQtPrinter printer(pdf, 300);
  try {
    printer.BeginDoc();
    ADD_FAILURE() << "began";
  } catch (const EPrinterError& e) {
    EXPECT_NE(std::string(e.what()).find(pdf.toStdString()), std::string::npos) << e.what();
  }
  EXPECT_FALSE(printer.Printing());
  printer.EndDoc();  // nothing open: nothing happens

  // Through the engine the error reaches the caller, and the screen module is kept.
  TQtPlatform platform;
  platform.SetPdfOutput(pdf, 300);
  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  barcode.SetDensity(2);
  EXPECT_THROW(barcode.PrintBarcode(0, 0), EPrinterError);
  EXPECT_EQ(barcode.Density(), 2);
}

TEST(PdfPrinter, ARefusedTextPrintsAnEmptyPage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TQtPlatform platform;
  const QString pdf = dir.filePath("empty.pdf");
  platform.SetPdfOutput(pdf, 300);
  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  barcode.SetText("a");  // Code 39 has no lower case; with the check option it is refused
  barcode.PrintBarcode(10, 10);
  EXPECT_TRUE(QFile::exists(pdf)) << "one page, empty";
}

}  // namespace
}  // namespace zimbrel::test
