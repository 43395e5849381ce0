/*
 * Puts a QPrinter, aimed at a queue or at a PDF file, behind the engine's canvas. The canvas
 * starts at 96 dpi and takes the printer's logical resolution in Init, on Canvas() while no job is
 * open, and again at BeginDoc, so measuring before a job matches the printed job. BeginDoc first
 * asks the print service whether the queue exists and accepts jobs, because Qt itself reports no
 * refusal. EndDoc closes the job and turns a failed end or an error state into EPrinterError.
 */
#include "QtPrinter.h"

#include "CupsLibrary.h"

namespace zimbrel {

namespace {

// Why the print service would refuse a job on the queue now, or an empty text. The job
// itself goes through Qt, which does not report a refused job.
QString QueueProblem(const QString& queue) {
  std::string error;
  const TCupsLibrary* cups = CupsLibrary(&error);
  if (cups == nullptr) return QString::fromStdString(error);
  const QByteArray name = queue.toUtf8();
  cups_dest_t* dest = cups->GetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
  if (dest == nullptr) return QStringLiteral("the queue is not known to the print service");
  const char* accepting = cups->GetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  // A missing option counts as accepting; only "false" or "0" refuse.
  const bool refuses = accepting != nullptr && (qstrcmp(accepting, "false") == 0 || qstrcmp(accepting, "0") == 0);
  cups->FreeDests(1, dest);
  return refuses ? QStringLiteral("the queue is not accepting jobs") : QString();
}

}  // namespace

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
  // A dpi of 0 or less keeps QPrinter's high-resolution default.
  if (dpi > 0) FPrinter->setResolution(dpi);
  Init();
}

TQtPrinter::~TQtPrinter() { FCanvas.End(); }

void TQtPrinter::Init() {
  FPrinter->setFullPage(false);
  FPrinter->setDocName(QStringLiteral("Zimbrel barcode"));
  FCanvas.SetDevice(FPrinter.get(), false);
  FCanvas.SetResolution(FPrinter->logicalDpiX(), FPrinter->logicalDpiY());
}

TCanvas& TQtPrinter::Canvas() {
  // During a job the canvas keeps the resolution taken at BeginDoc; it is read again only while
  // nothing is being printed.
  if (!Printing()) FCanvas.SetResolution(FPrinter->logicalDpiX(), FPrinter->logicalDpiY());
  return FCanvas;
}

void TQtPrinter::BeginDoc() {
  const QString what = FIsPdfFile ? QStringLiteral("the PDF file \"%1\"").arg(FTargetName)
                                  : QStringLiteral("the printer \"%1\"").arg(FTargetName);
  if (Printing()) throw EPrinterError(QStringLiteral("A print job is already open on %1").arg(what).toStdString());
  // A PDF file has no queue, so the print service is not asked.
  if (!FIsPdfFile) {
    const QString problem = QueueProblem(FTargetName);
    if (!problem.isEmpty())
      throw EPrinterError(QStringLiteral("Can't start printing on %1: %2").arg(what, problem).toStdString());
  }
  FCanvas.SetResolution(FPrinter->logicalDpiX(), FPrinter->logicalDpiY());
  if (!FCanvas.Begin()) {
    const QString reason = FIsPdfFile ? QStringLiteral("the file can't be written")
                                      : QStringLiteral("the queue did not accept the job");
    throw EPrinterError(QStringLiteral("Can't start printing on %1: %2").arg(what, reason).toStdString());
  }
}

void TQtPrinter::EndDoc() {
  // Calling EndDoc with no open job does nothing, so it can be called more than once.
  if (!Printing()) return;
  const bool ended = FCanvas.End();
  // The printer's error state is checked even when End succeeded, because a job can fail after the
  // painter has closed.
  if (!ended || FPrinter->printerState() == QPrinter::Error) {
    const QString what = FIsPdfFile ? QStringLiteral("the PDF file \"%1\"").arg(FTargetName)
                                    : QStringLiteral("the printer \"%1\"").arg(FTargetName);
    throw EPrinterError(QStringLiteral("Can't finish the print job on %1").arg(what).toStdString());
  }
}

}  // namespace zimbrel
