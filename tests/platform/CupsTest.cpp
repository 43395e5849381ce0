// Printing through the system's print service onto the default queue, a cups-pdf queue set
// up by scripts/cups-pdf-queue.sh, whose output directory the test is told.
#include <QDateTime>
#include <QDir>
#include <QPrinterInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "PrintCheck.h"
#include "CupsLibrary.h"
#include "QueueOutput.h"
#include "QtPlatform.h"
#include "ScratchQueue.h"

namespace zimbrel::test {
namespace {

QStringList Pdfs(const QDir& dir) { return dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time); }

TEST(Cups, PrintsOnTheDefaultQueue) {
  const QString outDir = qEnvironmentVariable("ZIMBREL_CUPS_OUT");
  ASSERT_FALSE(outDir.isEmpty()) << "ZIMBREL_CUPS_OUT is not set: run this through ctest, whose fixture "
                                    "sets up the queue with scripts/cups-pdf-queue.sh";
  const QDir out(outDir);
  ASSERT_TRUE(out.exists()) << outDir.toStdString();
  const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
  ASSERT_EQ(queue.printerName().toStdString(), "ZimbrelPDF") << "the test queue is not the default queue";
  for (const QString& old : Pdfs(out)) QFile::remove(out.filePath(old));

  TQtPlatform platform;
  auto* printer = dynamic_cast<TQtPrinter*>(platform.CurrentPrinter());
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->TargetName().toStdString(), "ZimbrelPDF");
  const int dpi = printer->Canvas().DpiX();

  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  barcode.SetStyle(bsCode128C);
  barcode.SetText("20261215");
  barcode.SetOptions({boShowText});
  barcode.SetBarWidthMM(0.3);
  const TRect drawn = barcode.PrintBarcode(25, 40);

  // The job passes through the scheduler, filters and the backend before the file appears.
  const QStringList pdfs = WaitForQueuedPdfs(out);
  ASSERT_FALSE(pdfs.isEmpty()) << "no PDF from the queue in " << outDir.toStdString() << " after 60 s";

  TPrintedSymbol expected;
  expected.PdfFile = out.filePath(pdfs.first());
  expected.Dpi = dpi;
  expected.PrintableOrigin = PrintableOrigin(printer->Printer());
  expected.Drawn = drawn;
  expected.Left = 25;
  expected.Top = 40;
  expected.Module = 1 + static_cast<int>(std::nearbyint(0.3 * dpi / 25.4));
  expected.Format = "Code128";
  expected.Text = "20261215";
  CheckPrintedSymbol(expected);
}

// A queue that refuses jobs: the print reports it instead of passing for done.
TEST(Cups, AQueueThatRejectsTheJobIsReported) {
  const QString queue = QStringLiteral("ZimbrelPDF");
  ASSERT_EQ(QProcess::execute(QStringLiteral("cupsreject"), {queue}), 0);
  struct TAcceptAgain {
    QString Queue;
    ~TAcceptAgain() { QProcess::execute(QStringLiteral("cupsaccept"), {Queue}); }
  } acceptAgain{queue};

  TQtPlatform platform;
  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  barcode.SetStyle(bsEAN13);
  barcode.SetText("869050451111");
  try {
    barcode.PrintBarcode(10, 10);
    ADD_FAILURE() << "the rejected job passed for printed";
  } catch (const EPrinterError& e) {
    EXPECT_NE(std::string(e.what()).find("ZimbrelPDF"), std::string::npos) << e.what();
  }
  EXPECT_EQ(barcode.Density(), 1);
}

// A stopped queue takes the job and holds it: the print says so instead of passing for done,
// and the job waits in the queue.
TEST(Cups, AStoppedQueueHoldsTheJobAndSaysSo) {
  TScratchQueue queue(QStringLiteral("ZimbrelStopped"));
  ASSERT_TRUE(queue.Error().isEmpty()) << queue.Error().toStdString();
  ASSERT_TRUE(queue.Stop().isEmpty());
  const TQueueState state = QueueState(queue.Name().toStdString());
  EXPECT_EQ(state.Kind, TQueueState::Stopped) << state.Problem;

  TQtPrinter printer(QPrinterInfo::printerInfo(queue.Name()));
  printer.BeginDoc();
  printer.Canvas().SetBrushColor(0);
  printer.Canvas().FillRect({100, 100, 400, 400});
  try {
    printer.EndDoc();
    ADD_FAILURE() << "the held job passed for printed";
  } catch (const EPrinterError& e) {
    const std::string expected = "The print queue \"" + queue.Name().toStdString() +
                                 "\" is stopped: the job is held there and prints only when the queue is started again "
                                 "(cupsenable " + queue.Name().toStdString() + ")";
    EXPECT_EQ(e.what(), expected);
  }
  EXPECT_FALSE(queue.Jobs().isEmpty()) << "no job waits in the stopped queue";
}

}  // namespace
}  // namespace zimbrel::test
