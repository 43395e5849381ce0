// A label job from start to end: records from a source, labels on pages, pages into a PDF file
// (complete or not at all), onto a print queue as one job, or into a preview picture.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

#include "LabelDrawer.h"
#include "LabelLayout.h"
#include "QtCanvas.h"
#include "RecordSource.h"

namespace zimbrel::labels {

// The file or the print queue did not take the job.
class ELabelOutput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user stopped the job; nothing was written or printed.
class ELabelCancelled : public std::runtime_error {
 public:
  ELabelCancelled() : std::runtime_error("cancelled") {}
};

inline constexpr int DefaultLabelDpi = 600;
inline constexpr int MaxCopies = 10000;

struct TLabelJob {
  TLabelLayout Layout;
  TLabelLook Look;
  int Dpi = DefaultLabelDpi;
  int Skip = 0;    // labels of the first page left as they are (a part-used sheet)
  int Copies = 1;  // labels per record, one after the other
  // Leave the label of a record that cannot be used empty and go on, instead of stopping.
  bool SkipBadRecords = false;
};

// Refuses what no record can mend: the layout, a skip beyond the sheet, copies out of range.
// Throws ELabelUsage.
void ValidateJob(const TLabelJob& job);

struct TJobProgress {
  long long Records = 0;
  long long Labels = 0;
  int Pages = 0;
};

struct TJobCallbacks {
  // Called after each record; returning false cancels the job.
  std::function<bool(const TJobProgress&)> Progress;
  // A record left out under SkipBadRecords: "line 4: the reason".
  std::function<void(const std::string&)> Skipped;
  // A record printed with a warning of its symbol: "line 4: (10) AB: needs (01), ...".
  std::function<void(const std::string&)> Warned;
};

// Passes a printed record's warnings on, each naming the record.
inline void ReportWarnings(const TJobCallbacks& callbacks, const std::string& where,
                           const std::vector<std::string>& warnings) {
  if (!callbacks.Warned) return;
  for (const std::string& w : warnings) callbacks.Warned(where + ": " + w);
}

struct TJobResult {
  long long Records = 0;
  long long Labels = 0;
  long long Skipped = 0;
  int Pages = 0;
  long long Bytes = 0;  // of the PDF
};

// Draws the job into a PDF written to a device. A record that cannot be used throws
// ELabelData naming it (unless skipped); then the device holds a part of a document.
TJobResult WriteLabelsPdf(const TLabelJob& job, TRecordSource& source, QIODevice& out,
                          const TJobCallbacks& callbacks = {}, TTextCache* cache = nullptr);

// The PDF file appears complete, or not at all (nor an earlier file at that name changed) when
// anything fails or the job is cancelled. Throws ELabelOutput when the file cannot be written.
TJobResult ExportLabelsPdf(const TLabelJob& job, TRecordSource& source, const QString& fileName,
                           const TJobCallbacks& callbacks = {});

// Sends the whole job to a print queue (the default queue when none is named) as one job,
// once every record has been drawn. Throws ELabelOutput when the queue does not take it.
TJobResult PrintLabels(const TLabelJob& job, TRecordSource& source, const QString& queue,
                       const TJobCallbacks& callbacks = {});

// What ExportLabelsPdf and PrintLabels do around the drawing: a file (PDF or ZPL) that appears
// whole or not at all; for a PDF, one print job, refused before drawing when the queue cannot
// take it, of pages of the layout's paper, never scaled.
TJobResult ExportWholeFile(const QString& fileName,
                           const std::function<TJobResult(QIODevice&)>& write);
TJobResult PrintPdf(const TLabelLayout& layout, const QString& queue,
                    const std::function<TJobResult(QIODevice&)>& write);

// The first page with the real symbols, at a resolution (records after that page are not
// read). A record that cannot be used shows as an empty label; the reason goes to errors.
// What a drawn record's symbol was accepted with goes to warnings.
QImage PreviewFirstPage(const TLabelJob& job, TRecordSource& source, int dpi,
                        QStringList* errors = nullptr, QStringList* warnings = nullptr);

}  // namespace zimbrel::labels
