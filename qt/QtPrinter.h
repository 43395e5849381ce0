#pragma once

#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include <memory>

#include "Platform.h"
#include "QtCanvas.h"

namespace zimbrel {

// The engine's printer over a QPrinter at the device's high resolution. Canvas coordinates
// are device pixels with the origin at the top-left corner of the printable area.
class TQtPrinter final : public TPrinter {
public:
  // A print queue of the system.
  explicit TQtPrinter(const QPrinterInfo& queue);
  // A PDF file written at the given resolution instead of a queue.
  TQtPrinter(const QString& pdfFileName, int dpi);
  ~TQtPrinter() override;

  // Raises EPrinterError when the queue or the file does not accept the job.
  void BeginDoc() override;
  // Sends the page; raises EPrinterError when the job could not be finished, or when a
  // stopped queue took it and holds it.
  void EndDoc() override;
  TCanvas& Canvas() override;

  bool Printing() const { return FCanvas.IsPainting(); }
  // The queue name, or the PDF file's name.
  const QString& TargetName() const { return FTargetName; }
  bool IsPdfFile() const { return FIsPdfFile; }
  QPrinter& Printer() { return *FPrinter; }

private:
  void Init();

  std::unique_ptr<QPrinter> FPrinter;
  TQtCanvas FCanvas;
  QString FTargetName;
  bool FIsPdfFile;
  QString FHeldBy;  // the stopped queue the open job goes to
};

// Why there is no print queue at all when the print service itself is out of reach ("the
// print service is not running ..."); empty when it answers.
QString PrintServiceProblem();

}  // namespace zimbrel
