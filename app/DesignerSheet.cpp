/*
 * Runs a TDesignRun as a job: the free functions copy the run into a TDesignJob, open a fresh
 * record source and hand both to a page count, a page preview, a PDF or ZPL export, or a print.
 * Each opens its records anew, with the file stream in a local declared before the source so it
 * outlives it. The dialog counts pages once when built, then ShowPage renders one page at SheetDpi
 * on each turn.
 */
#include "DesignerSheet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "LabelsZpl.h"

namespace zimbrel {

using namespace labels;

namespace {

// Enough dots that a symbol which fits the label on the printer also fits it here (a module
// of one dot is 0.13 mm); the page is scaled down to show.
constexpr int SheetDpi = 200;
// Minimum picture height in pixels; the width keeps the 210 by 297 ratio, 560 * 210 / 297 = 395 in
// integer arithmetic.
constexpr int SheetHeight = 560;

}  // namespace

namespace {

// Dpi keeps the job's own default; callers that need another resolution set it afterwards.
TDesignJob JobOf(const TDesignRun& run) {
  TDesignJob job;
  job.Design = run.Design;
  job.Skip = run.Skip;
  job.Copies = run.Copies;
  return job;
}

TJobCallbacks Callbacks(const TProgress& progress) {
  TJobCallbacks callbacks;
  callbacks.Progress = progress;
  return callbacks;
}

}  // namespace

int RunPages(const TDesignRun& run) {
  const TDesignJob job = JobOf(run);
  // Checked before any record is opened, so a design fault is reported before the file is read.
  ValidateDesignJob(job);
  // A sequence knows its count; a list or CSV file is read through once, counting every record
  // Next yields.
  long long records = run.Source.Count;
  if (run.Source.Kind != TDesignSourceKind::Sequence) {
    std::unique_ptr<std::istream> stream;
    const std::unique_ptr<TRecordSource> source = OpenDesignRecords(run.Source, stream);
    TLabelRecord record;
    records = 0;
    while (source->Next(record)) ++records;
  }
  return DesignPageCount(job, records);
}

QImage RunPage(const TDesignRun& run, int page, int dpi, QStringList* errors) {
  TDesignJob job = JobOf(run);
  job.Dpi = dpi;
  std::unique_ptr<std::istream> stream;
  const std::unique_ptr<TRecordSource> source = OpenDesignRecords(run.Source, stream);
  QImage image = PreviewDesignPage(job, *source, page, dpi, errors);
  // Only the first page holds the skipped cells, and at most one page's worth of them.
  if (page == 0 && run.Skip > 0) {
    // The labels already used on a part-used sheet: shaded, so the first printed one shows.
    QPainter painter(&image);
    for (int cell = 0; cell < run.Skip && cell < job.Design.Stock.LabelsPerPage(); ++cell) {
      const TCellDots c = CellDots(job.Design.Stock, cell, dpi);
      // Inside the outline, so that the used labels still show one by one.
      const QRect r(static_cast<int>(c.Left) + 1, static_cast<int>(c.Top) + 1,
                    static_cast<int>(c.Right - c.Left) - 2, static_cast<int>(c.Bottom - c.Top) - 2);
      painter.fillRect(r, QColor(0xE4, 0xE4, 0xE4));
      // A light grey fill, then a darker diagonal hatch over it.
      painter.fillRect(r, QBrush(QColor(0xA8, 0xA8, 0xA8), Qt::BDiagPattern));
    }
  }
  return image;
}

TJobResult ExportRunPdf(const TDesignRun& run, const QString& fileName, const TProgress& progress) {
  std::unique_ptr<std::istream> stream;
  const std::unique_ptr<TRecordSource> source = OpenDesignRecords(run.Source, stream);
  return ExportDesignPdf(JobOf(run), *source, fileName, Callbacks(progress));
}

TJobResult ExportRunZpl(const TDesignRun& run, const QString& fileName, int dpi,
                        const TProgress& progress) {
  std::unique_ptr<std::istream> stream;
  const std::unique_ptr<TRecordSource> source = OpenDesignRecords(run.Source, stream);
  TDesignJob job = JobOf(run);
  job.Dpi = dpi;
  return ExportDesignZpl(job, *source, fileName, TZplSettings{}, Callbacks(progress));
}

TJobResult PrintRun(const TDesignRun& run, const QString& queue, const TProgress& progress) {
  std::unique_ptr<std::istream> stream;
  const std::unique_ptr<TRecordSource> source = OpenDesignRecords(run.Source, stream);
  // An empty queue name goes straight to PrintDesign without asking about ZPL.
  if (!queue.isEmpty() && QueueTakesZpl(queue)) {
    TDesignJob job = JobOf(run);
    const int named = ResolutionInMakeAndModel(QString::fromStdString(QueueMakeAndModel(queue)));
    // A resolution read from the make and model is used only when it is one ZPL supports;
    // otherwise DefaultZplDpi.
    job.Dpi = IsZplDpi(named) ? named : DefaultZplDpi;
    return PrintDesignZpl(job, *source, queue, true, TZplSettings{}, Callbacks(progress));
  }
  return PrintDesign(JobOf(run), *source, queue, Callbacks(progress));
}

TDesignerSheet::TDesignerSheet(TDesignRun run, TDesktop& desktop, QWidget* parent)
    : QDialog(parent), FRun(std::move(run)), FDesktop(desktop) {
  setObjectName(QStringLiteral("DesignerSheet"));
  setWindowTitle(QStringLiteral("Sheet Preview"));
  Picture = new QLabel(this);
  Picture->setAlignment(Qt::AlignCenter);
  Picture->setMinimumSize(SheetHeight * 210 / 297, SheetHeight);
  Picture->setStyleSheet(QStringLiteral("background: #909498"));
  PageLine = new QLabel(this);
  PageLine->setAlignment(Qt::AlignCenter);
  Problems = new QLabel(this);
  Problems->setWordWrap(true);
  Problems->setStyleSheet(QStringLiteral("color: #a00000"));
  BPrevious = new QPushButton(QStringLiteral("< &Previous"), this);
  BNext = new QPushButton(QStringLiteral("&Next >"), this);
  auto* nav = new QHBoxLayout;
  nav->addWidget(BPrevious);
  nav->addWidget(PageLine, 1);
  nav->addWidget(BNext);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Picture, 1);
  v->addLayout(nav);
  v->addWidget(Problems);
  v->addWidget(buttons);
  connect(BPrevious, &QPushButton::clicked, this, [this] { ShowPage(FPage - 1); });
  connect(BNext, &QPushButton::clicked, this, [this] { ShowPage(FPage + 1); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  try {
    // At least one page, so the clamp in ShowPage always has a range; when counting throws, FPages
    // stays 1 and the reason is shown, though ShowPage sets the same label again with its own
    // errors.
    FPages = std::max(1, RunPages(FRun));
  } catch (const std::exception& e) {
    Problems->setText(QString::fromUtf8(e.what()));
  }
  ShowPage(0);
}

void TDesignerSheet::ShowPage(int page) {
  QStringList errors;
  try {
    // Previous and Next pass FPage - 1 and FPage + 1 unchecked; the clamp keeps the page within
    // range.
    FPage = std::clamp(page, 0, FPages - 1);
    FImage = RunPage(FRun, FPage, SheetDpi, &errors);
  } catch (const std::exception& e) {
    errors.append(QString::fromUtf8(e.what()));
    // A failed page shows as an empty picture instead of the last one.
    FImage = QImage();
  }
  PageLine->setText(QStringLiteral("Page %1 of %2").arg(FPage + 1).arg(FPages));
  BPrevious->setEnabled(FPage > 0);
  BNext->setEnabled(FPage + 1 < FPages);
  errors.removeDuplicates();
  // Repeated reasons appear once, and at most three lines are shown.
  Problems->setText(errors.mid(0, 3).join(QLatin1Char('\n')));
  // Scaled to the picture's minimum size, not its current size, keeping the page's aspect ratio.
  Picture->setPixmap(FImage.isNull() ? QPixmap()
                                     : QPixmap::fromImage(FImage.scaled(Picture->minimumSize(),
                                                                        Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation)));
}

}  // namespace zimbrel
