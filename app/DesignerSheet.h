// The designer's sheet preview: the pages of the job as they will print, with the labels that
// the skip leaves alone marked, one page at a time ("Page 1 of 3"). And the job itself: the
// design with its records to PDF or a print queue.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>

#include "DesignJob.h"
#include "DesignerRecords.h"
#include "Desktop.h"

class QLabel;
class QPushButton;

namespace zimbrel {

// What the designer prints: the design, its records, the labels to skip and the copies.
struct TDesignRun {
  labels::TDesign Design;
  TDesignSource Source;
  int Skip = 0;
  int Copies = 1;
};

using TProgress = std::function<bool(const labels::TJobProgress&)>;

// The number of pages the run fills (reads the records through once).
int RunPages(const TDesignRun& run);
// A page of the run, the labels the skip leaves alone shaded. Reasons for labels that cannot
// be drawn go to errors.
QImage RunPage(const TDesignRun& run, int page, int dpi, QStringList* errors);
// The whole run as a PDF file: complete, or no file at all. Throws with the reason.
labels::TJobResult ExportRunPdf(const TDesignRun& run, const QString& fileName,
                                const TProgress& progress);
// The whole run as a ZPL II file at a thermal printer's resolution: complete, or no file at all.
labels::TJobResult ExportRunZpl(const TDesignRun& run, const QString& fileName, int dpi,
                                const TProgress& progress);
// The whole run on a print queue (the default one when none is named), as one job; a queue that
// takes ZPL gets one raw ZPL job at the resolution its make and model names (else 203 dpi).
labels::TJobResult PrintRun(const TDesignRun& run, const QString& queue, const TProgress& progress);

class TDesignerSheet : public QDialog {
  Q_OBJECT

 public:
  TDesignerSheet(TDesignRun run, TDesktop& desktop, QWidget* parent = nullptr);

  void ShowPage(int page);
  int Page() const { return FPage; }
  int Pages() const { return FPages; }
  const QImage& PageImage() const { return FImage; }

  QLabel* Picture = nullptr;
  QLabel* PageLine = nullptr;  // "Page 1 of 3"
  QLabel* Problems = nullptr;
  QPushButton* BPrevious = nullptr;
  QPushButton* BNext = nullptr;

 private:
  TDesignRun FRun;
  TDesktop& FDesktop;
  QImage FImage;
  int FPage = 0;
  int FPages = 1;
};

}  // namespace zimbrel
