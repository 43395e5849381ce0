/*
 * Turns a label job's records into ZPL II text and delivers it to a device, a file, standard
 * output or a print queue. TZplWriter keeps one label's size in dots, its home offset, a raster
 * canvas and a drawer. For each record it appends one ^XA…^XZ block, either with the printer's own
 * barcode command and caption or as one graphic field of the whole label. WriteLabelsZpl feeds it
 * the records in order into a chunk that is written to the device whenever it passes 64 KiB.
 * ExportZplFile and PrintZpl take the writing as a callback, so standard output or the queue gets
 * the job only after all of it is made. The queue helpers read a queue's make, model and state
 * through the print service library, which is loaded at run time.
 */
#include "ZplWriter.h"


#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "CupsLibrary.h"
#include "RecordSource.h"
#include "ZplGraphic.h"

namespace zimbrel::labels {
// FDrawer is given DefaultZplDpi for a resolution ZPL does not know, so the members are all built
// first and the check in the body is what rejects the resolution.
TZplWriter::TZplWriter(const TLabelLayout& layout, const TLabelLook& look, int dpi,
                       const TZplSettings& settings)
    : FLayout(OneLabel(layout)),
      FLook(look),
      FDpi(dpi),
      FSettings(settings),
      FCanvas(dpi, dpi, &FCache),
      FDrawer(FLayout, look, IsZplDpi(dpi) ? dpi : DefaultZplDpi) {
  if (const std::string problem = ZplDpiProblem(dpi); !problem.empty()) throw ELabelUsage(problem);
  // The size comes from the single label's cell, index 0, in dots; for example 50 mm at 203 dpi
  // gives about 400 dots.
  const TCellDots c = CellDots(FLayout, 0, dpi);
  FWidth = static_cast<int>(c.Right - c.Left);
  FHeight = static_cast<int>(c.Bottom - c.Top);
  // ^LH takes only non-negative dots, so a negative offset becomes 0 and is not carried by the
  // label home.
  FHomeX = std::max(0, Dots(look.OffsetX, dpi));
  FHomeY = std::max(0, Dots(look.OffsetY, dpi));
  // For example, a label 1000 dots wide at 203 dpi is more than the 832 dots the head prints, so
  // one note is sent; the label is still written.
  if (FWidth > ZplHeadDots(dpi))
    Note("the label is " + std::to_string(FWidth) + " dots wide; a 4-inch printer's head prints " +
         std::to_string(ZplHeadDots(dpi)) + " at " + std::to_string(dpi) +
         " dpi, so its right part may not print");
}

TZplWriter::~TZplWriter() = default;

// Notes are kept by their text: only the first of equal notes reaches the callback, and notes are
// recorded even when no callback is set.
void TZplWriter::Note(const std::string& note) {
  if (FNotes.insert(note).second && FSettings.Note) FSettings.Note(note);
}

// ^CI28 selects UTF-8 for field data. For example, a 406 by 203 dot label with home 8,0 gives
// "^XA\n^CI28^PW406^LL203^LH8,0\n".
void TZplWriter::Header(std::string& out) const {
  out += "^XA\n^CI28^PW" + Num(FWidth) + "^LL" + Num(FHeight);
  if (FHomeX != 0 || FHomeY != 0) out += "^LH" + Num(FHomeX) + "," + Num(FHomeY);
  out += '\n';
}

void TZplWriter::Footer(std::string& out, int copies) const {
  // ^PQ is written only for two or more copies; 1, 0 or a negative count leaves the printer's
  // default of one.
  if (copies > 1) out += "^PQ" + Num(copies) + "\n";
  out += "^XZ\n";
}

// Header and footer with no field in between, so the printer feeds one empty label for each copy.
void TZplWriter::AppendBlank(std::string& out, int copies) {
  Header(out);
  Footer(out, copies);
}

void TZplWriter::AppendGraphic(std::string& out, const TPlacedLabel& placed) {
  // Each call starts from a new picture of the label's size. The canvas is flushed before it is
  // detached, so that everything drawn lands in FPicture before it is encoded.
  NewPicture(FPicture, FWidth, FHeight, FDpi);
  FCanvas.SetPicture(&FPicture);
  FDrawer.Draw(FCanvas, placed);
  FCanvas.Flush();
  FCanvas.SetPicture(nullptr);
  // The raster is the whole label from its corner, the offset drawn in: no label home.
  if (FHomeX != 0 || FHomeY != 0) out += "^LH0,0";
  AppendZplGraphic(out, 0, 0, FPicture, FLook.BackgroundColor, FEncoder, FBits);
}

void TZplWriter::AppendLabel(std::string& out, const std::string& text, const std::string& caption,
                             int copies) {
  // Warnings are replaced on every label, so Warnings() only describes the last one.
  const TPlacedLabel placed = FDrawer.Place(FCanvas, text, caption, 0);
  FWarnings = placed.Warnings;
  Header(out);
  std::optional<std::string> native;
  if (!FSettings.Graphic) {
    std::string why;
    native = ZplNativeSymbol(FDrawer.Component(), FCanvas, placed.Symbol, placed.Module, FHomeX,
                             FHomeY, &FBars, why);
    // The note is sent once per distinct reason, and the label then falls through to the graphic
    // path below.
    if (!native) Note(FallbackNote(why.empty() ? "this symbol" : why));
  }
  if (native) {
    out += *native;
    if (!placed.Caption.empty()) {
      FCanvas.SetFont(FLook.Font);
      const long long w = FCanvas.TextWidth(placed.Caption);
      // The caption's block is centred on the caption's own centre and narrowed to fit the label.
      // For example, CaptionX 100, width 60, home 10 and label width 400 give centre 120, half
      // min(120, 270) = 120, and a 240-dot block from 0. A centre at 350 gives half 40, a block
      // from 310 to 390.
      const long long centre = placed.CaptionX + w / 2 - FHomeX;
      const long long half = std::max(0LL, std::min(centre, FWidth - FHomeX - centre));
      AppendZplText(out, centre - half, placed.CaptionY - FHomeY, 2 * half,
                    FCanvas.TextHeight(placed.Caption), TZplAlign::Center,
                    Latin1ToUtf8(placed.Caption));
    }
  } else {
    AppendGraphic(out, placed);
  }
  Footer(out, copies);
}


// A bad record either aborts the job or becomes blank labels. The progress callback can cancel the
// job after any record.
TJobResult WriteLabelsZpl(const TLabelJob& job, TRecordSource& source, QIODevice& out,
                          const TZplSettings& settings, const TJobCallbacks& callbacks) {
  ValidateJob(job);
  TZplWriter writer(job.Layout, job.Look, job.Dpi, settings);
  TJobResult result;
  std::string chunk;
  const auto flush = [&]() {
    if (chunk.empty()) return;
    if (out.write(chunk.data(), static_cast<qint64>(chunk.size())) !=
        static_cast<qint64>(chunk.size()))
      throw ELabelOutput(out.errorString().toStdString());
    result.Bytes += static_cast<long long>(chunk.size());
    chunk.clear();
  };
  // Skipped positions are written as single blank labels ahead of the first record, without ^PQ.
  for (int i = 0; i < job.Skip; ++i) writer.AppendBlank(chunk);
  TLabelRecord record;
  while (source.Next(record)) {
    ++result.Records;
    // A record that arrives with an error is treated like one that fails to draw; it is not drawn
    // at all.
    std::string problem = record.Error;
    if (problem.empty()) {
      try {
        writer.AppendLabel(chunk, record.Text, record.Caption, job.Copies);
        result.Labels += job.Copies;
        ReportWarnings(callbacks, record.Where, writer.Warnings());
      } catch (const ELabelData& e) {
        problem = e.what();
      } catch (const EBarcodeError& e) {
        problem = e.what();
      }
    }
    if (!problem.empty()) {
      if (!job.SkipBadRecords) throw ELabelData(record.Where + ": " + problem);
      ++result.Skipped;
      if (callbacks.Skipped) callbacks.Skipped(record.Where + ": " + problem);
      // A left-out record still uses job.Copies blank labels, the same number of labels a good
      // record would take.
      writer.AppendBlank(chunk, job.Copies);
    }
    // The chunk is written only once it passes 65536 bytes, so one write covers many small labels
    // and the memory used stays bounded.
    if (chunk.size() > (1u << 16)) flush();
    if (callbacks.Progress && !callbacks.Progress({result.Records, result.Labels, 0}))
      throw ELabelCancelled();
  }
  // With no records the loop never ran, so the skip blanks are still in the chunk and nothing has
  // reached the device.
  if (result.Records == 0) throw ELabelData("there are no records to print");
  flush();
  return result;
}

TJobResult ExportZplFile(const QString& fileName, const TZplWrite& write) {
  // For "-" the whole job is built in memory first; if the writing throws, standard output gets
  // nothing.
  if (fileName == u"-") {
    // Standard output cannot be taken back: it gets the job only once all of it is made.
    QByteArray all;
    QBuffer buffer(&all);
    buffer.open(QIODevice::WriteOnly);
    TJobResult result = write(buffer);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(all) != all.size() || !out.flush())
      throw ELabelOutput("cannot write standard output: " + out.errorString().toStdString());
    return result;
  }
  return ExportWholeFile(fileName, write);
}

TJobResult ExportLabelsZpl(const TLabelJob& job, TRecordSource& source, const QString& fileName,
                           const TZplSettings& settings, const TJobCallbacks& callbacks) {
  // The job is checked before the output is opened, and again inside WriteLabelsZpl.
  ValidateJob(job);
  return ExportZplFile(fileName, [&](QIODevice& out) {
    return WriteLabelsZpl(job, source, out, settings, callbacks);
  });
}

// Case-insensitive substring match: "Zebra ZD420" and "Generic ZPL Printer" match; an empty text
// does not.
bool IsZplMakeAndModel(const std::string& makeAndModel) {
  std::string lower = makeAndModel;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("zpl") != std::string::npos || lower.find("zebra") != std::string::npos;
}

namespace {

struct TQueueFacts {
  std::string Name;
  std::string MakeAndModel;
  bool Accepting = true;
  bool Stopped = false;
};

// An empty queue name passes nullptr and so asks for the default destination. A missing accepting
// option counts as accepting, and printer-state "5" is IPP's stopped state. Strings are copied out
// before FreeDests releases dest.
TQueueFacts QueueFacts(const TCupsLibrary& cups, const QString& queue) {
  cups_dest_t* dest = cups.GetNamedDest(
      CUPS_HTTP_DEFAULT, queue.isEmpty() ? nullptr : queue.toUtf8().constData(), nullptr);
  if (dest == nullptr)
    throw ELabelOutput(queue.isEmpty()
                           ? std::string("there is no default print queue; name one with --printer")
                           : "the print queue \"" + queue.toStdString() +
                                 "\" is not known to the print service");
  TQueueFacts facts;
  facts.Name = dest->name;
  const auto option = [&](const char* name) {
    const char* v = cups.GetOption(name, dest->num_options, dest->options);
    return std::string(v != nullptr ? v : "");
  };
  facts.MakeAndModel = option("printer-make-and-model");
  const std::string accepting = option("printer-is-accepting-jobs");
  facts.Accepting = accepting != "false" && accepting != "0";
  facts.Stopped = option("printer-state") == "5";
  cups.FreeDests(1, dest);
  return facts;
}

}  // namespace

std::string QueueMakeAndModel(const QString& queue) {
  // A missing library or an unknown queue both give an empty text; no reason is asked for.
  const TCupsLibrary* cups = CupsLibrary(nullptr);
  if (cups == nullptr) return {};
  try {
    return QueueFacts(*cups, queue).MakeAndModel;
  } catch (const ELabelOutput&) {
    return {};
  }
}

bool QueueTakesZpl(const QString& queue) {
  return IsZplMakeAndModel(QueueMakeAndModel(queue));
}

// Everything that can refuse the job is checked before write runs. Then the job goes into a
// temporary file, which is printed raw and deleted when scratch leaves scope.
TJobResult PrintZpl(const QString& queue, bool forceZpl, const TZplWrite& write) {
  std::string error;
  const TCupsLibrary* cups = CupsLibrary(&error);
  if (cups == nullptr) throw ELabelOutput(error);
  // The queue first: a job with no place to go is refused before any label is made.
  const TQueueFacts facts = QueueFacts(*cups, queue);
  if (!forceZpl && !IsZplMakeAndModel(facts.MakeAndModel))
    throw ELabelOutput("the print queue \"" + facts.Name + "\" is not a ZPL printer (" +
                       (facts.MakeAndModel.empty() ? std::string("it names no make and model")
                                                   : "it is a \"" + facts.MakeAndModel + "\"") +
                       "); add --zpl if it takes ZPL");
  if (facts.Stopped)
    throw ELabelOutput("the print queue \"" + facts.Name +
                       "\" is stopped; start it again (cupsenable) and print once more");
  if (!facts.Accepting)
    throw ELabelOutput("the print queue \"" + facts.Name + "\" is not accepting jobs");

  QTemporaryFile scratch;
  if (!scratch.open())
    throw ELabelOutput("cannot make a scratch file: " + scratch.errorString().toStdString());
  TJobResult result = write(scratch);
  // The buffered bytes must be on disk before the print service reads the file by its name.
  if (!scratch.flush())
    throw ELabelOutput("cannot write a scratch file: " + scratch.errorString().toStdString());
  cups_option_t* options = nullptr;
  // The printer reads the commands itself: no filter may touch them.
  const int count = cups->AddOption("raw", "true", 0, &options);
  const QByteArray path = QFile::encodeName(scratch.fileName());
  const int id =
      cups->PrintFile(facts.Name.c_str(), path.constData(), "Zimbrel labels", count, options);
  // The options are freed whatever PrintFile returned; a job id of 0 means the service refused the
  // job.
  cups->FreeOptions(count, options);
  if (id == 0)
    throw ELabelOutput("the print queue \"" + facts.Name +
                       "\" did not take the job: " + cups->LastErrorString());
  return result;
}

TJobResult PrintLabelsZpl(const TLabelJob& job, TRecordSource& source, const QString& queue,
                          bool forceZpl, const TZplSettings& settings,
                          const TJobCallbacks& callbacks) {
  // Checked before the print service is contacted, so a bad job fails without touching a queue.
  ValidateJob(job);
  return PrintZpl(queue, forceZpl, [&](QIODevice& out) {
    return WriteLabelsZpl(job, source, out, settings, callbacks);
  });
}

}  // namespace zimbrel::labels
