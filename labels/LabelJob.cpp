/*
 * Drives a whole label job. RunLabels reads each record and places its copies in successive slots,
 * on pages that a callback opens and that can stop the job by returning nullptr. WriteLabelsPdf
 * feeds it PDF pages, ExportWholeFile commits a file only when its writer succeeds, and PrintPdf
 * checks the queue and then spools one scratch PDF. PreviewFirstPage runs the same loop onto a
 * single image. Record failures become ELabelData or skipped-record reports, and PDF write
 * failures become ELabelOutput.
 */
#include "LabelJob.h"

#include <QFileInfo>
#include <QPainter>
#include <QTemporaryFile>

#include "CupsLibrary.h"
#include "PdfDocument.h"
#include "SafeFileDevice.h"

namespace zimbrel::labels {

namespace {

// Runs the records through the drawer onto the pages that newPage gives (nullptr: stop).
template <class TNewPage>
TJobResult RunLabels(const TLabelJob& job, TRecordSource& source, TNewPage newPage,
                     const TJobCallbacks& callbacks) {
  ValidateJob(job);
  TLabelDrawer drawer(job.Layout, job.Look, job.Dpi);
  const int perPage = job.Layout.LabelsPerPage();
  TJobResult result;
  // Slots count across pages from Skip, so the first Skip cells of page 0 stay untouched.
  long long slot = job.Skip;
  TCanvas* canvas = nullptr;
  // The canvas of the page a slot is on; pages start in order, an empty one included.
  const auto canvasFor = [&](long long s) -> TCanvas* {
    // Opens pages until the slot's page exists: with 24 labels a page, slot 24 needs page index 1,
    // so a second page is opened once one exists.
    while (result.Pages <= s / perPage) {
      canvas = newPage(result.Pages);
      // A null page ends the job quietly with the partial result; the preview relies on this after
      // its one page.
      if (canvas == nullptr) return nullptr;
      ++result.Pages;
    }
    return canvas;
  };
  TLabelRecord record;
  while (source.Next(record)) {
    ++result.Records;
    // An error the source attached to the record counts as a problem for every copy.
    std::string problem = record.Error;
    // The slot advances even for a failed copy, so a bad record leaves its cells empty.
    for (int copy = 0; copy < job.Copies; ++copy, ++slot) {
      TCanvas* page = canvasFor(slot);
      if (page == nullptr) return result;
      if (problem.empty()) {
        try {
          const TPlacedLabel placed =
              drawer.Place(*page, record.Text, record.Caption, static_cast<int>(slot % perPage));
          drawer.Draw(*page, placed);
          ++result.Labels;
          // Warnings are reported once per record, not once per copy.
          if (copy == 0) ReportWarnings(callbacks, record.Where, placed.Warnings);
          continue;
        } catch (const ELabelData& e) {
          problem = e.what();
        } catch (const EBarcodeError& e) {
          problem = e.what();
        }
      }
      // Without skipping, the first failure stops the job and names the record.
      if (!job.SkipBadRecords) throw ELabelData(record.Where + ": " + problem);
      // A skipped record is counted and reported once, though each of its copies leaves a cell
      // empty.
      if (copy == 0) {
        ++result.Skipped;
        if (callbacks.Skipped) callbacks.Skipped(record.Where + ": " + problem);
      }
    }
    // Progress runs after each record; a false return cancels with ELabelCancelled.
    if (callbacks.Progress && !callbacks.Progress({result.Records, result.Labels, result.Pages}))
      throw ELabelCancelled();
  }
  // Reached only once the source is exhausted, so an early stop through a null page never raises
  // this.
  if (result.Records == 0) throw ELabelData("there are no records to print");
  return result;
}

QString Quoted(const QString& s) {
  return QStringLiteral("\"%1\"").arg(s);
}

}  // namespace

void ValidateJob(const TLabelJob& job) {
  ValidateLayout(job.Layout);
  const int perPage = job.Layout.LabelsPerPage();
  // With 24 labels a sheet, Skip may be 0 to 23.
  if (job.Skip < 0 || job.Skip >= perPage)
    throw ELabelUsage("--skip " + std::to_string(job.Skip) + " is beyond the sheet: it has " +
                      std::to_string(perPage) + " labels, so at most " +
                      std::to_string(perPage - 1) + " can be skipped");
  if (job.Copies < 1 || job.Copies > MaxCopies)
    throw ELabelUsage("--copies must be from 1 to " + std::to_string(MaxCopies) + ", not " +
                      std::to_string(job.Copies));
  if (job.Dpi < 1 || job.Dpi > 10000)
    throw ELabelUsage("the resolution must be from 1 to 10000 dots per inch, not " +
                      std::to_string(job.Dpi));
}

TJobResult WriteLabelsPdf(const TLabelJob& job, TRecordSource& source, QIODevice& out,
                          const TJobCallbacks& callbacks, TTextCache* cache) {
  // The caller's text cache is used when one is given; otherwise this one lives for the call.
  TTextCache ownCache;
  try {
    TPdfDocument document(out, job.Layout.PageWidth, job.Layout.PageHeight, job.Dpi,
                          cache ? cache : &ownCache);
    TJobResult result = RunLabels(
        job, source, [&document](int) { return &document.NewPage(); }, callbacks);
    // Reached only when drawing succeeded; an exception leaves the device with part of a document.
    document.Finish();
    result.Bytes = document.BytesWritten();
    return result;
  } catch (const EPdfWrite& e) {
    // Only PDF write errors are translated; data errors pass through unchanged.
    throw ELabelOutput(e.what());
  }
}

TJobResult ExportWholeFile(const QString& fileName,
                           const std::function<TJobResult(QIODevice&)>& write) {
  const auto failed = [&fileName](const QString& reason) {
    return ELabelOutput(
        QStringLiteral("cannot write %1: %2").arg(Quoted(fileName), reason).toStdString());
  };
  TSafeFileDevice file(fileName, true);
  if (!file.Open()) throw failed(file.errorString());
  TJobResult result;
  try {
    // Any failure discards the file. Output errors are rewrapped with the file name, and others,
    // cancellation included, are rethrown as they are.
    result = write(file);
  } catch (const ELabelOutput& e) {
    file.Discard();
    throw failed(QString::fromStdString(e.what()));
  } catch (...) {
    file.Discard();
    throw;
  }
  // The result is returned only once the commit succeeded.
  if (!file.Commit()) throw failed(file.errorString());
  return result;
}

TJobResult ExportLabelsPdf(const TLabelJob& job, TRecordSource& source, const QString& fileName,
                           const TJobCallbacks& callbacks) {
  // Checked before ExportWholeFile opens the file, so a usage error leaves nothing behind.
  ValidateJob(job);
  return ExportWholeFile(fileName,
                       [&](QIODevice& out) { return WriteLabelsPdf(job, source, out, callbacks); });
}

TJobResult PrintPdf(const TLabelLayout& l, const QString& queue,
                    const std::function<TJobResult(QIODevice&)>& write) {
  // The queue first: a job with no place to go is refused before any drawing.
  const TQueueState state = QueueState(queue.toStdString());
  switch (state.Kind) {
    case TQueueState::Ready:
    case TQueueState::Stopped:
      break;
    case TQueueState::Unknown:
      // A queue that cannot be found with no name given gets a hint to name one.
      throw ELabelOutput(queue.isEmpty() ? state.Problem + "; name one with --printer" : state.Problem);
    case TQueueState::NoService:
    case TQueueState::Rejecting:
      throw ELabelOutput(state.Problem);
  }
  const std::string name = state.Name;
  std::string error;
  // Gives null with a message in error when the library is not available.
  const TCupsLibrary* cups = CupsLibrary(&error);
  if (cups == nullptr) throw ELabelOutput(error);

  // The whole PDF is written to a scratch file first, so a failed drawing sends nothing and the
  // queue receives one complete job.
  QTemporaryFile scratch;
  if (!scratch.open())
    throw ELabelOutput("cannot make a scratch file: " + scratch.errorString().toStdString());
  TJobResult result = write(scratch);
  // Flushed so the print call, which reads the file by path, sees every byte.
  if (!scratch.flush())
    throw ELabelOutput("cannot write a scratch file: " + scratch.errorString().toStdString());

  // Labels are placed to the dot: the pages go to the paper as they are, never scaled.
  const std::string media = l.PageName() == "A4"       ? "A4"
                            : l.PageName() == "Letter" ? "Letter"
                                                       : "Custom." + FormatMm(l.PageWidth) + "x" +
                                                             FormatMm(l.PageHeight) + "mm";
  cups_option_t* options = nullptr;
  // Each call returns the new option count, which the next call and the free need.
  int count = cups->AddOption("print-scaling", "none", 0, &options);
  count = cups->AddOption("media", media.c_str(), count, &options);
  const QByteArray path = QFile::encodeName(scratch.fileName());
  // An id of 0 means the queue did not accept the job.
  const int id = cups->PrintFile(name.c_str(), path.constData(), "Zimbrel labels", count, options);
  cups->FreeOptions(count, options);
  if (id == 0)
    throw ELabelOutput("the print queue \"" + name +
                       "\" did not take the job: " + cups->LastErrorString());
  // Taken but held: nothing reaches the paper until someone starts the queue.
  if (state.Kind == TQueueState::Stopped) throw ELabelOutput(HeldJobMessage(name));
  return result;
}

TJobResult PrintLabels(const TLabelJob& job, TRecordSource& source, const QString& queue,
                       const TJobCallbacks& callbacks) {
  // Checked before the queue is asked or any drawing starts.
  ValidateJob(job);
  return PrintPdf(job.Layout, queue,
                  [&](QIODevice& out) { return WriteLabelsPdf(job, source, out, callbacks); });
}

QImage PreviewFirstPage(const TLabelJob& job, TRecordSource& source, int dpi, QStringList* errors,
                        QStringList* warnings) {
  // A copy, so the caller's job keeps its own resolution and skipping setting; skipping is forced
  // so one bad record does not blank the preview.
  TLabelJob preview = job;
  preview.Dpi = dpi;
  preview.SkipBadRecords = true;
  const TLabelLayout& l = preview.Layout;
  ValidateJob(preview);
  const auto side = [dpi](double mm) {
    // Every side gets at least one pixel.
    return static_cast<int>(std::max<long long>(1, MmToDots(mm, dpi)));
  };
  QImage image(side(l.PageWidth), side(l.PageHeight), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The cells' outlines, as on a sheet of labels.
    QPainter painter(&image);
    painter.setPen(QColor(0xC8, 0xC8, 0xC8));
    for (int i = 0; i < l.LabelsPerPage(); ++i) {
      const TCellDots c = CellDots(l, i, dpi);
      // One pixel less on each side keeps QPainter's outline, which reaches one pixel past the
      // rectangle's width and height, inside the cell.
      painter.drawRect(QRect(static_cast<int>(c.Left), static_cast<int>(c.Top),
                             static_cast<int>(c.Right - c.Left - 1),
                             static_cast<int>(c.Bottom - c.Top - 1)));
    }
  }
  TTextCache cache;
  TQtCanvas canvas(dpi, dpi, &cache);
  canvas.SetDevice(&image, true);
  TJobCallbacks callbacks;
  callbacks.Skipped = [errors](const std::string& message) {
    if (errors != nullptr) errors->append(QString::fromStdString(message));
  };
  callbacks.Warned = [warnings](const std::string& message) {
    if (warnings != nullptr) warnings->append(QString::fromStdString(message));
  };
  try {
    RunLabels(
        preview, source,
        [&canvas](int page) { return page == 0 ? static_cast<TCanvas*>(&canvas) : nullptr; },
        callbacks);
  } catch (const ELabelData& e) {
    if (errors != nullptr) errors->append(QString::fromStdString(e.what()));
  }
  // The canvas is ended before the image is returned, so all drawing is in it.
  canvas.End();
  return image;
}

}  // namespace zimbrel::labels
