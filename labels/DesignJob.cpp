/*
 * Runs a design job through Qt: records from a source are placed and drawn by a TDesignDrawer onto
 * PDF pages, a print job or preview pictures, all through the one RunDesign walk. TQtDesignImages
 * reads a picture file into a TFile the first time it is asked and keeps it in FFiles. It
 * rasterises SVGs per pixel size and, once SetDocument has named the PDF document, adds a picture
 * to that document only once per key. The PDF writers validate the job and the source's fields
 * before any record is read. The two previews clamp the resolution, catch exceptions and report
 * their messages instead of throwing.
 */
#include "DesignJob.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "PdfDocument.h"

namespace zimbrel::labels {

// One picture file as read. A file with an svg suffix fills Svg and leaves Bitmap null; any other
// file fills Bitmap. Drawn keeps each rasterised size, so a box size seen before is not rendered
// again.
struct TQtDesignImages::TFile {
  QImage Bitmap;                                // a bitmap file as read
  std::unique_ptr<QSvgRenderer> Svg;            // or a drawing
  std::map<std::pair<int, int>, QImage> Drawn;  // the drawing at sizes in pixels
};

namespace {

// A page's labels: records through the drawer onto the pages that newPage gives (nullptr:
// stop). The same walk for the PDF, the print job and the previews.
template <class TNewPage>
TJobResult RunDesign(const TDesignJob& job, TDesignDrawer& drawer, TRecordSource& source,
                     TNewPage newPage, const TJobCallbacks& callbacks, int firstPage = 0) {
  // slot counts cells from the first cell of page 0, so job.Skip part-used cells shift every
  // label. Example: 10 per page, Skip 3, Copies 2: the first record fills slots 3 and 4, and the
  // fifth record fills slots 11 and 12, which are cells 1 and 2 of page 1.
  const int perPage = job.Design.Stock.LabelsPerPage();
  TJobResult result;
  long long slot = job.Skip;
  TCanvas* canvas = nullptr;
  TLabelRecord record;
  TPlacedDesignLabel placed;
  while (source.Next(record)) {
    ++result.Records;
    // A record that the source already marks with an Error is not placed; each of its copies goes
    // the bad-record way below.
    std::string problem = record.Error;
    for (int copy = 0; copy < job.Copies; ++copy, ++slot) {
      const long long pageIndex = slot / perPage;
      // In a preview of a later page, labels before firstPage are counted but not drawn. Pages
      // still advances, so the loop below opens only the page asked for.
      if (pageIndex < firstPage) {
        result.Pages = static_cast<int>(pageIndex) + 1;  // a page passed over (a preview)
        continue;
      }
      // Pages start in order, an empty one included.
      while (result.Pages <= pageIndex) {
        // newPage receives the page's index and may return nullptr to end the walk early, as the
        // preview does past its page; the result then counts only the records read so far.
        canvas = newPage(result.Pages);
        if (canvas == nullptr) return result;
        ++result.Pages;
      }
      TCanvas* page = canvas;
      if (problem.empty()) {
        try {
          // The cell within the page is slot modulo perPage.
          drawer.Place(*page, record.Fields, static_cast<int>(slot % perPage), placed);
          drawer.Draw(*page, placed);
          ++result.Labels;
          // Warnings are reported only on a record's first copy, since every copy places the same
          // fields.
          if (copy == 0) ReportWarnings(callbacks, record.Where, placed.Warnings);
          // continue skips the bad-record handling below.
          continue;
        } catch (const ELabelData& e) {
          problem = e.what();
        } catch (const EBarcodeError& e) {
          problem = e.what();
        }
      }
      // Without SkipBadRecords, the first unusable record ends the whole job, with its location as
      // a prefix. With it, the record counts once as skipped however many copies it has, and its
      // cells are passed by.
      if (!job.SkipBadRecords) throw ELabelData(record.Where + ": " + problem);
      if (copy == 0) {
        ++result.Skipped;
        if (callbacks.Skipped) callbacks.Skipped(record.Where + ": " + problem);
      }
    }
    // Progress is asked after every record, skipped ones included; a false return cancels the job
    // by throwing ELabelCancelled.
    if (callbacks.Progress && !callbacks.Progress({result.Records, result.Labels, result.Pages}))
      throw ELabelCancelled();
  }
  // An empty source is refused rather than giving an empty document.
  if (result.Records == 0) throw ELabelData("there are no records to print");
  return result;
}

void CheckFields(const TDesignJob& job, const TRecordSource& source) {
  // Refuses the job when the design uses a field that is not among the source's FieldNames, before
  // any record is read.
  CheckDesignFields(job.Design, source.FieldNames());
}

}  // namespace

void ValidateDesignJob(const TDesignJob& job) {
  // A plain TLabelJob built from the design's stock lets the shared layout checks for skip, copies
  // and dpi apply to design jobs too.
  ValidateDesign(job.Design);
  TLabelJob labels;
  labels.Layout = job.Design.Stock;
  labels.Dpi = job.Dpi;
  labels.Skip = job.Skip;
  labels.Copies = job.Copies;
  ValidateJob(labels);
}

TQtDesignImages::TQtDesignImages() = default;
TQtDesignImages::~TQtDesignImages() = default;

void TQtDesignImages::SetDocument(TPdfDocument* document) {
  FDocument = document;
  FPdfImages.clear();
}

std::pair<int, int> TQtDesignImages::Size(const std::string& path) {
  // operator[] creates an empty entry on first use, and the entry is filled only once the file has
  // been read. A failing file therefore leaves a null entry and is read again on the next call.
  auto& file = FFiles[path];
  if (!file) {
    auto f = std::make_unique<TFile>();
    const QString name = QString::fromStdString(path);
    const QFileInfo info(name);
    if (!info.exists()) throw ELabelUsage("cannot read the picture \"" + path + "\": no such file");
    if (info.isDir())
      throw ELabelUsage("cannot read the picture \"" + path + "\": it is a directory");
    // The suffix alone picks the reader: a file named .svg is parsed as SVG whatever its content.
    if (info.suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0) {
      f->Svg = std::make_unique<QSvgRenderer>(name);
      if (!f->Svg->isValid())
        throw ELabelUsage("cannot read the picture \"" + path + "\": it is no SVG drawing");
    } else {
      QImageReader reader(name);
      f->Bitmap = reader.read();
      if (f->Bitmap.isNull())
        throw ELabelUsage("cannot read the picture \"" + path +
                          "\": " + reader.errorString().toStdString());
    }
    file = std::move(f);
  }
  if (file->Svg) {
    const QSize s = file->Svg->defaultSize();
    // An SVG without a default size reports at least 1 x 1, so neither side of the size is zero.
    return {std::max(1, s.width()), std::max(1, s.height())};
  }
  return {file->Bitmap.width(), file->Bitmap.height()};
}

const QImage& TQtDesignImages::Picture(const std::string& path, int width, int height) {
  // Loads the file, throwing as Size does, before FFiles[path] is dereferenced.
  Size(path);
  TFile& f = *FFiles[path];
  // A bitmap is returned at its own size for the canvas to scale; only an SVG is rasterised at the
  // box's pixels, and each size is cached.
  if (!f.Svg) return f.Bitmap;
  QImage& drawn = f.Drawn[{width, height}];
  if (drawn.isNull()) {
    drawn = QImage(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    f.Svg->render(&painter);
  }
  return drawn;
}

void TQtDesignImages::Draw(TCanvas& canvas, const std::string& path, const TRect& box) {
  const int w = box.Right - box.Left;
  const int h = box.Bottom - box.Top;
  if (w < 1 || h < 1) return;
  // On a PDF canvas with a document set, the picture is added to the document once and referenced
  // on later labels. A bitmap is keyed by its path alone, with size 0, 0, because its pixels do
  // not depend on the box.
  if (auto* pdf = dynamic_cast<TPdfCanvas*>(&canvas); pdf != nullptr && FDocument != nullptr) {
    const bool svg = FFiles.count(path) != 0 && FFiles[path]->Svg != nullptr;
    const auto key = std::make_tuple(path, svg ? w : 0, svg ? h : 0);
    auto found = FPdfImages.find(key);
    if (found == FPdfImages.end())
      found = FPdfImages.emplace(key, FDocument->AddImage(Picture(path, w, h))).first;
    pdf->DrawImage(found->second, box);
  } else if (auto* qt = dynamic_cast<TQtCanvas*>(&canvas); qt != nullptr) {
    qt->DrawImage(box, Picture(path, w, h));
  }
}

TJobResult WriteDesignPdf(const TDesignJob& job, TRecordSource& source, QIODevice& out,
                          const TJobCallbacks& callbacks) {
  ValidateDesignJob(job);
  CheckFields(job, source);
  source.SetWantFields(true);
  TQtDesignImages images;
  TDesignDrawer drawer(job.Design, job.Dpi, &images);
  TTextCache cache;
  TPdfDocument document(out, job.Design.Stock.PageWidth, job.Design.Stock.PageHeight, job.Dpi,
                        &cache);
  // The images must know the document before the walk, so that pictures are written into it.
  // EPdfWrite becomes ELabelOutput below, while data errors and cancellation pass through
  // unchanged.
  images.SetDocument(&document);
  try {
    TJobResult result = RunDesign(
        job, drawer, source, [&document](int) { return &document.NewPage(); }, callbacks);
    document.Finish();
    result.Bytes = document.BytesWritten();
    return result;
  } catch (const EPdfWrite& e) {
    throw ELabelOutput(e.what());
  }
}

TJobResult ExportDesignPdf(const TDesignJob& job, TRecordSource& source, const QString& fileName,
                           const TJobCallbacks& callbacks) {
  // These checks run before ExportWholeFile is called, so a job refused here never reaches the
  // file; WriteDesignPdf repeats them inside.
  ValidateDesignJob(job);
  CheckFields(job, source);
  return ExportWholeFile(fileName,
                       [&](QIODevice& out) { return WriteDesignPdf(job, source, out, callbacks); });
}

TJobResult PrintDesign(const TDesignJob& job, TRecordSource& source, const QString& queue,
                       const TJobCallbacks& callbacks) {
  ValidateDesignJob(job);
  CheckFields(job, source);
  return PrintPdf(job.Design.Stock, queue,
                  [&](QIODevice& out) { return WriteDesignPdf(job, source, out, callbacks); });
}

namespace {

int Side(double mm, int dpi) {
  // Dots along one side of a preview picture, kept between 1 and 20000 so that a zero or huge size
  // cannot make an empty or oversized QImage. Example: 50 mm at 203 dpi gives about 400.
  return static_cast<int>(std::clamp<long long>(MmToDots(mm, dpi), 1, 20000));
}

}  // namespace

QImage RenderDesignLabel(const TDesign& design, const TFieldValues& values, int dpi,
                         QStringList* errors) {
  dpi = std::clamp(dpi, 10, 2400);
  const TLabelLayout& l = design.Stock;
  // A label size of 0 or less falls back to 10 mm, so the picture still has a size.
  QImage image(Side(l.LabelWidth > 0 ? l.LabelWidth : 10, dpi),
               Side(l.LabelHeight > 0 ? l.LabelHeight : 10, dpi), QImage::Format_RGB32);
  image.fill(Qt::white);
  const auto report = [errors](const std::string& message) {
    if (errors != nullptr) errors->append(QString::fromStdString(message));
  };
  // One label alone: a roll of that label, so that cell 0 is the picture.
  TDesign single = design;
  // With the page equal to the pitch and no margins, cell 0 starts at the picture's top-left
  // corner, so the canvas needs no offset.
  single.Stock.PageWidth = single.Stock.PitchX = l.LabelWidth;
  single.Stock.PageHeight = single.Stock.PitchY = l.LabelHeight;
  single.Stock.Columns = single.Stock.Rows = 1;
  single.Stock.Left = single.Stock.Top = 0;
  TQtDesignImages images;
  std::unique_ptr<TDesignDrawer> drawer;
  try {
    // A design that the drawer's checks refuse gives back the blank white label with the reason.
    drawer = std::make_unique<TDesignDrawer>(single, dpi, &images);
  } catch (const std::exception& e) {
    report(e.what());
    return image;
  }
  TTextCache cache;
  TQtCanvas canvas(dpi, dpi, &cache);
  canvas.SetDevice(&image, true);
  // Object by object, so that one bad object leaves the others drawn.
  TPlacedDesignLabel placed;
  // Everything is placed and drawn in one pass first. If any object throws, each object is then
  // placed and drawn again by a drawer of its own, so objects already drawn are drawn a second
  // time at the same place.
  try {
    drawer->Place(canvas, values, 0, placed);
    drawer->Draw(canvas, placed);
  } catch (const std::exception&) {
    TDesign one = single;
    for (std::size_t i = 0; i < design.Objects.size(); ++i) {
      one.Objects = {single.Objects[i]};
      try {
        // A drawer per object means that a failure ends only that object's pass.
        TDesignDrawer alone(one, dpi, &images);
        alone.Place(canvas, values, 0, placed);
        alone.Draw(canvas, placed);
      } catch (const std::exception& e) {
        // The message names objects[0]: name the object by its place in the design.
        std::string message = e.what();
        const std::string own = ObjectName(one, 0);
        // The lone drawer names its object objects[0]. When the message starts with that name, the
        // prefix is swapped for the object's real position, for example objects[0] (barcode)
        // becoming objects[2] (barcode).
        if (message.rfind(own, 0) == 0)
          message = ObjectName(design, i) + message.substr(own.size());
        report(message);
      }
    }
  }
  // Drawing onto the image is finished before the image is returned.
  canvas.End();
  return image;
}

int DesignPageCount(const TDesignJob& job, long long records) {
  const long long perPage = std::max(1, job.Design.Stock.LabelsPerPage());
  const long long labels = job.Skip + records * std::max(1, job.Copies);
  // Rounds up and gives at least one page; copies and labels per page count as at least 1.
  // Example: Skip 3, 5 records, 2 copies and 10 per page make 13 labels, which fill 2 pages.
  return static_cast<int>(std::max<long long>(1, (labels + perPage - 1) / perPage));
}

QImage PreviewDesignPage(const TDesignJob& job, TRecordSource& source, int page, int dpi,
                         QStringList* errors, bool* moreRecords) {
  dpi = std::clamp(dpi, 10, 1200);
  page = std::max(0, page);
  TDesignJob preview = job;
  preview.Dpi = dpi;
  // An unusable record shows as an empty cell with its reason reported, instead of ending the
  // preview.
  preview.SkipBadRecords = true;
  const TLabelLayout& l = preview.Design.Stock;
  const auto report = [errors](const std::string& message) {
    if (errors != nullptr) errors->append(QString::fromStdString(message));
  };
  if (moreRecords != nullptr) *moreRecords = false;
  QImage image(Side(l.PageWidth > 0 ? l.PageWidth : 10, dpi),
               Side(l.PageHeight > 0 ? l.PageHeight : 10, dpi), QImage::Format_RGB32);
  image.fill(Qt::white);
  try {
    ValidateDesignJob(preview);
  } catch (const std::exception& e) {
    report(e.what());
    return image;
  }
  {
    // The grey outlines are painted before any label, so the labels draw over them. Each rectangle
    // is one dot smaller because QPainter's drawRect outline covers width plus one pixel.
    QPainter painter(&image);
    painter.setPen(QColor(0xC8, 0xC8, 0xC8));
    for (int i = 0; i < l.LabelsPerPage(); ++i) {
      const TCellDots c = CellDots(l, i, dpi);
      painter.drawRect(QRect(static_cast<int>(c.Left), static_cast<int>(c.Top),
                             static_cast<int>(c.Right - c.Left - 1),
                             static_cast<int>(c.Bottom - c.Top - 1)));
    }
  }
  TQtDesignImages images;
  TTextCache cache;
  TQtCanvas canvas(dpi, dpi, &cache);
  canvas.SetDevice(&image, true);
  try {
    CheckFields(preview, source);
    source.SetWantFields(true);
    TDesignDrawer drawer(preview.Design, dpi, &images);
    TJobCallbacks callbacks;
    callbacks.Skipped = report;
    // The walk starts at page and passes over earlier labels. The first request for a later page
    // sets moreRecords and stops the walk, so the record that reached that page is the last one
    // read.
    const TJobResult result = RunDesign(
        preview, drawer, source,
        [&canvas, page, moreRecords](int p) -> TCanvas* {
          if (p == page) return &canvas;
          if (moreRecords != nullptr) *moreRecords = true;
          return nullptr;
        },
        callbacks, page);
    (void)result;
  } catch (const std::exception& e) {
    // Any failure, the lack of records included, is reported rather than thrown, and whatever was
    // already drawn stays on the page.
    report(e.what());
  }
  canvas.End();
  return image;
}

}  // namespace zimbrel::labels
