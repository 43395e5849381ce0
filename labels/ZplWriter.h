// Labels as ZPL II for thermal label printers: one ^XA ... ^XZ block per label, at the label's
// size in the printer's dots. Symbols the printer knows are sent as its own barcode commands
// with our module in whole dots, so that files stay small and the printer draws the same bars;
// anything else, and everything when asked, as a graphic field of our own raster.
#pragma once

#include <QIODevice>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "LabelDrawer.h"
#include "LabelJob.h"
#include "QtCanvas.h"
#include "RasterCanvas.h"
#include "ZplGraphic.h"
#include "ZplSymbol.h"

namespace zimbrel::labels {


// A label job's labels as ZPL: used by the label job and by a single symbol.
class TZplWriter {
 public:
  // The layout's label size is the ZPL label's size; labels of a sheet become one block each.
  // Throws ELabelUsage for a resolution that is not a ZPL printer's.
  TZplWriter(const TLabelLayout& layout, const TLabelLook& look, int dpi,
             const TZplSettings& settings);
  ~TZplWriter();
  TZplWriter(const TZplWriter&) = delete;
  TZplWriter& operator=(const TZplWriter&) = delete;

  // Appends one record's label, printed `copies` times (^PQ). Throws ELabelData or
  // EBarcodeError when the record cannot become a label.
  void AppendLabel(std::string& out, const std::string& text, const std::string& caption,
                   int copies);
  // Appends an empty label: the printer feeds it blank.
  void AppendBlank(std::string& out, int copies = 1);

  // What the last label's symbol was accepted with.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  int WidthDots() const { return FWidth; }
  int HeightDots() const { return FHeight; }

 private:
  void Note(const std::string& note);
  void Header(std::string& out) const;
  void Footer(std::string& out, int copies) const;
  // The whole label as our raster, in one graphic field.
  void AppendGraphic(std::string& out, const TPlacedLabel& placed);

  TLabelLayout FLayout;  // one label, as a roll of that label
  std::vector<std::string> FWarnings;
  TLabelLook FLook;
  int FDpi;
  TZplSettings FSettings;
  int FWidth = 0;
  int FHeight = 0;
  int FHomeX = 0;  // ^LH: the offset's part that ZPL's label home can carry
  int FHomeY = 0;
  TTextCache FCache;
  TRasterCanvas FCanvas;
  TLabelDrawer FDrawer;
  TRasterPicture FPicture;
  std::string FBits;  // the picture packed one bit a dot
  TGraphicEncoder FEncoder;
  std::set<std::string> FNotes;
  TBarsCache FBars;
};


// The job as ZPL into a device, label by label. A record that cannot be used throws
// ELabelData naming it (unless skipped); skipped labels (--skip) and left-out records are fed
// as blank labels.
TJobResult WriteLabelsZpl(const TLabelJob& job, TRecordSource& source, QIODevice& out,
                          const TZplSettings& settings, const TJobCallbacks& callbacks = {});

// Writes a whole job's ZPL into a device; throws as the job does.
using TZplWrite = std::function<TJobResult(QIODevice&)>;

// A job's ZPL into a file that appears complete, or not at all (nor an earlier file at that
// name changed); "-" writes standard output, only once the whole job has been made. Throws
// ELabelOutput when it cannot be written.
TJobResult ExportZplFile(const QString& fileName, const TZplWrite& write);

// A job's ZPL onto a queue as one raw job, once all of it is made. Refuses a queue that is
// unknown, stopped or not accepting jobs, and one that is not a ZPL printer by its make and
// model unless `forceZpl`, before anything is made. Throws ELabelOutput.
TJobResult PrintZpl(const QString& queue, bool forceZpl, const TZplWrite& write);

// The ZPL file appears complete, or not at all; "-" writes standard output, only once the
// whole job has been made. Throws ELabelOutput when it cannot be written.
TJobResult ExportLabelsZpl(const TLabelJob& job, TRecordSource& source, const QString& fileName,
                           const TZplSettings& settings, const TJobCallbacks& callbacks = {});

// Whether a queue's make and model names a printer that takes ZPL.
bool IsZplMakeAndModel(const std::string& makeAndModel);

// Sends the job's ZPL to a queue as one raw job, once every label has been made. Refuses a
// queue that is unknown, stopped or not accepting jobs, and one that is not a ZPL printer by
// its make and model unless `forceZpl`. Throws ELabelOutput.
TJobResult PrintLabelsZpl(const TLabelJob& job, TRecordSource& source, const QString& queue,
                          bool forceZpl, const TZplSettings& settings,
                          const TJobCallbacks& callbacks = {});

// Whether a queue is a ZPL printer by its make and model; false for an unknown queue.
bool QueueTakesZpl(const QString& queue);
// A queue's make and model; empty for an unknown queue or when the print service is missing.
std::string QueueMakeAndModel(const QString& queue);

}  // namespace zimbrel::labels
