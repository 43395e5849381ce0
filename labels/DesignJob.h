// A job of a label design: records from a source, each a label of the design's objects, on
// pages into a PDF file (complete or not at all), onto a print queue as one job, or into a
// preview picture of a page or of one label.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "Design.h"
#include "DesignDrawer.h"
#include "LabelJob.h"
#include "ZplWriter.h"

class QSvgRenderer;

namespace zimbrel::labels {

class TPdfDocument;

struct TDesignJob {
  TDesign Design;  // Design.Stock is the layout of the pages
  int Dpi = DefaultLabelDpi;
  int Skip = 0;    // labels of the first page left as they are (a part-used sheet)
  int Copies = 1;  // labels per record, one after the other
  // Leave the label of a record that cannot be used empty and go on, instead of stopping.
  bool SkipBadRecords = false;
};

// Refuses what no record can mend: the design (ValidateDesign), a skip beyond the sheet,
// copies or a resolution out of range. Throws ELabelUsage.
void ValidateDesignJob(const TDesignJob& job);

// The pictures of a design read with Qt: PNG, JPEG and the other formats Qt reads, and SVG
// (drawn at the page's resolution). Each file is read once per job.
class TQtDesignImages final : public TDesignImages {
 public:
  TQtDesignImages();
  ~TQtDesignImages() override;
  std::pair<int, int> Size(const std::string& path) override;
  void Draw(TCanvas& canvas, const std::string& path, const TRect& box) override;
  // The PDF document whose pages are drawn on now: pictures are written into it once.
  void SetDocument(TPdfDocument* document);

 private:
  // The picture at a size in pixels (an SVG drawn at that size, a bitmap as it is).
  const QImage& Picture(const std::string& path, int width, int height);

  struct TFile;
  std::map<std::string, std::unique_ptr<TFile>> FFiles;
  TPdfDocument* FDocument = nullptr;
  std::map<std::tuple<std::string, int, int>, int> FPdfImages;  // in FDocument
};

// Checks that every field the design uses comes with the source's records, then draws the
// job into a PDF written to a device. A record that cannot be used throws ELabelData naming
// it and the object (unless skipped); then the device holds a part of a document.
TJobResult WriteDesignPdf(const TDesignJob& job, TRecordSource& source, QIODevice& out,
                          const TJobCallbacks& callbacks = {});

// The PDF file appears complete, or not at all (nor an earlier file at that name changed) when
// anything fails or the job is cancelled. Throws ELabelOutput when the file cannot be written.
TJobResult ExportDesignPdf(const TDesignJob& job, TRecordSource& source, const QString& fileName,
                           const TJobCallbacks& callbacks = {});

// Sends the whole job to a print queue (the default queue when none is named) as one job,
// once every record has been drawn. Throws ELabelOutput when the queue does not take it.
TJobResult PrintDesign(const TDesignJob& job, TRecordSource& source, const QString& queue,
                       const TJobCallbacks& callbacks = {});

// The job as ZPL II: one ^XA ... ^XZ block per label at the label's size (labels of a sheet
// become one block each), copies as ^PQ, skipped labels fed blank. Symbols the printer draws
// natively go as its barcode commands, text as its scalable font, boxes and straight lines as
// its boxes; turned text, pictures, slanted lines and symbols it cannot draw exactly go as a
// graphic field of our drawing (all of the label with settings.Graphic), said once by
// settings.Note. Throws as WriteDesignPdf does, and ELabelUsage for a resolution that is not a
// ZPL printer's.
TJobResult WriteDesignZpl(const TDesignJob& job, TRecordSource& source, QIODevice& out,
                          const TZplSettings& settings, const TJobCallbacks& callbacks = {});
// Into a file, complete or not at all; "-" is standard output (ExportZplFile).
TJobResult ExportDesignZpl(const TDesignJob& job, TRecordSource& source, const QString& fileName,
                           const TZplSettings& settings, const TJobCallbacks& callbacks = {});
// Onto a ZPL queue as one raw job (PrintZpl).
TJobResult PrintDesignZpl(const TDesignJob& job, TRecordSource& source, const QString& queue,
                          bool forceZpl, const TZplSettings& settings,
                          const TJobCallbacks& callbacks = {});

// For the designer.
//
// One label of the design with a record's fields, at a resolution (dots per inch; the
// picture is the label's size at it), white with the real symbols. An object that cannot be
// drawn is left out and its reason ("objects[1] (barcode): ...") goes to errors; a design
// that cannot be used at all (ValidateDesign) gives a blank label and its reason. Never throws
// for bad data.
QImage RenderDesignLabel(const TDesign& design, const TFieldValues& values, int dpi,
                         QStringList* errors = nullptr);

// Page `page` (0 is the first) of the job as it will print: the cells' outlines in grey, the
// first job.Skip cells of page 0 left empty, each record's label with its real symbols.
// Records before that page are read and passed over (not drawn); records after it are not
// read. A record that cannot be used shows as an empty label and its reason goes to errors.
// `pages`, when given, receives the number of pages the job fills so far (at least page + 1
// when the records reach it; it reads on only to the end of the page asked for).
QImage PreviewDesignPage(const TDesignJob& job, TRecordSource& source, int page, int dpi,
                         QStringList* errors = nullptr, bool* moreRecords = nullptr);

// The number of pages a job fills: labels = records x copies after the skipped cells.
int DesignPageCount(const TDesignJob& job, long long records);

}  // namespace zimbrel::labels
