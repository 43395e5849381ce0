/*
 * Runs print jobs on a QPrinter, either a system queue or a PDF file, with a TQtCanvas drawing on
 * it. Both constructors end in Init, which attaches the canvas and gives it the printer's logical
 * resolution. A job is open exactly while the canvas paints: BeginDoc starts it after checking the
 * queue, and EndDoc ends it and raises EPrinterError on failure.
 */
#include "QtPrinter.h"

#include "CupsLibrary.h"

namespace zimbrel {

namespace {

// "the print queue ..." as the start of a sentence.
QString Sentence(const std::string& text) {
  QString s = QString::fromStdString(text);
  // Only the first character is raised; an empty text stays empty.
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}

}  // namespace

QString PrintServiceProblem() {
  // An empty queue name asks about the service alone; only a NoService answer yields a message.
  const TQueueState state = QueueState({});
  return state.Kind == TQueueState::NoService ? QString::fromStdString(state.Problem) : QString();
}

TQtPrinter::TQtPrinter(const QPrinterInfo& queue)
    : FPrinter(std::make_unique<QPrinter>(queue, QPrinter::HighResolution)),
      FCanvas(96, 96),
      FTargetName(queue.printerName()),
      FIsPdfFile(false) {
  Init();
}

TQtPrinter::TQtPrinter(const QString& pdfFileName, int dpi)
    : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      FCanvas(96, 96),
      FTargetName(pdfFileName),
      FIsPdfFile(true) {
  FPrinter->setOutputFormat(QPrinter::PdfFormat);
  FPrinter->setOutputFileName(pdfFileName);
  // A dpi of zero or less keeps QPrinter's high-resolution default.
  if (dpi > 0) FPrinter->setResolution(dpi);
  Init();
}

// Closes any open painting while the QPrinter still exists; the result is ignored, so a failed
// finish raises nothing here.
TQtPrinter::~TQtPrinter() { FCanvas.End(); }

void TQtPrinter::Init() {
  FPrinter->setFullPage(false);
  FPrinter->setDocName(QStringLiteral("Zimbrel barcode"));
  FCanvas.SetDevice(FPrinter.get(), false);
  FCanvas.SetResolution(FPrinter->logicalDpiX(), FPrinter->logicalDpiY());
}

TCanvas& TQtPrinter::Canvas() {
  // The resolution is refreshed only between jobs, so an open job keeps the scale it began with.
  if (!Printing()) FCanvas.SetResolution(FPrinter->logicalDpiX(), FPrinter->logicalDpiY());
  return FCanvas;
}

void TQtPrinter::BeginDoc() {
  const QString what = FIsPdfFile ? QStringLiteral("the PDF file \"%1\"").arg(FTargetName)
                                  : QStringLiteral("the printer \"%1\"").arg(FTargetName);
  if (Printing()) throw EPrinterError(QStringLiteral("A print job is already open on %1").arg(what).toStdString());
  if (!FIsPdfFile) {
    // The job itself goes through Qt, which does not report a refused or held job.
    const TQueueState queue = QueueState(FTargetName.toStdString());
    // A stopped queue still takes the job; its name goes into FHeldBy so EndDoc can report the job
    // as held.
    if (queue.Kind != TQueueState::Ready && queue.Kind != TQueueState::Stopped)
      throw EPrinterError(QStringLiteral("Can't start printing on %1: %2")
                              .arg(what, QString::fromStdString(queue.Problem))
                              .toStdString());
    FHeldBy = queue.Kind == TQueueState::Stopped ? QString::fromStdString(queue.Name) : QString();
  }
  FCanvas.SetResolution(FPrinter->logicalDpiX(), FPrinter->logicalDpiY());
  if (!FCanvas.Begin()) {
    const QString reason = FIsPdfFile ? QStringLiteral("the file can't be written")
                                      : QStringLiteral("the queue did not accept the job");
    throw EPrinterError(QStringLiteral("Can't start printing on %1: %2").arg(what, reason).toStdString());
  }
}

void TQtPrinter::EndDoc() {
  if (!Printing()) return;
  const bool ended = FCanvas.End();
  // The painter can end cleanly while QPrinter still records an error state, so both are checked.
  if (!ended || FPrinter->printerState() == QPrinter::Error) {
    const QString what = FIsPdfFile ? QStringLiteral("the PDF file \"%1\"").arg(FTargetName)
                                    : QStringLiteral("the printer \"%1\"").arg(FTargetName);
    throw EPrinterError(QStringLiteral("Can't finish the print job on %1").arg(what).toStdString());
  }
  // The job is in the queue, but nothing reaches the paper until someone starts it: that is
  // no success to report in silence.
  if (!FHeldBy.isEmpty()) throw EPrinterError(Sentence(HeldJobMessage(FHeldBy.toStdString())).toStdString());
}

}  // namespace zimbrel
