// A design's labels as ZPL II. Each object goes the way a thermal printer draws it best: the
// printer's own barcode commands, its scalable font and its boxes where they give the same
// result as our drawing, and one graphic field of our drawing for the rest of the label.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "DesignJob.h"
#include "ZplGraphic.h"

namespace zimbrel::labels {

namespace {

std::string Num(long long n) {
  return std::to_string(n);
}

// The design on a roll of its label: every label is drawn in cell 0 and is one ZPL block.
TDesign OneLabel(const TDesign& design) {
  // Clearing the name and making page equal pitch equal label lets cell 0 cover the whole label,
  // so each ZPL block is one label's size whatever sheet the design uses.
  TDesign single = design;
  TLabelLayout& l = single.Stock;
  l.Name.clear();
  l.PageWidth = l.PitchX = l.LabelWidth;
  l.PageHeight = l.PitchY = l.LabelHeight;
  l.Columns = l.Rows = 1;
  l.Left = l.Top = 0;
  return single;
}

class TDesignZpl {
 public:
  // Members are built in their order of declaration: FCache, FCanvas and FImages come before
  // FDrawer, so the pointers handed on refer to objects that already exist, and reordering the
  // members would break that.
  TDesignZpl(const TDesignJob& job, const TZplSettings& settings)
      : FDpi(job.Dpi),
        FSettings(settings),
        FCanvas(job.Dpi, job.Dpi, &FCache),
        FDrawer(OneLabel(job.Design), job.Dpi, &FImages),
        FBars(job.Design.Objects.size()) {
    const TCellDots c = CellDots(FDrawer.Design().Stock, 0, FDpi);
    FWidth = static_cast<int>(c.Right - c.Left);
    FHeight = static_cast<int>(c.Bottom - c.Top);
    // A label wider than ZplHeadDots only gives a note; the job goes on.
    if (FWidth > ZplHeadDots(FDpi))
      Note("the label is " + Num(FWidth) + " dots wide; a 4-inch printer's head prints " +
           Num(ZplHeadDots(FDpi)) + " at " + Num(FDpi) + " dpi, so its right part may not print");
  }

  // A label with nothing between its header and footer, so the printer feeds one blank label per
  // copy.
  void AppendBlank(std::string& out, int copies) {
    Header(out);
    Footer(out, copies);
  }

  // Throws ELabelData or EBarcodeError when the record cannot become a label; `out` is then
  // as it was.
  const std::vector<std::string>& Warnings() const { return FPlaced.Warnings; }

  // The label is built in a local string and appended only at the end, so a throw from Place or
  // from the native commands leaves out unchanged. Each placed object goes either native or into
  // FGraphic, and with settings.Graphic every object goes to the graphic.
  void AppendLabel(std::string& out, const TFieldValues& values, int copies) {
    FDrawer.Place(FCanvas, values, 0, FPlaced);
    std::string label;
    Header(label);
    FGraphic.Objects.clear();
    for (const TPlacedObject& p : FPlaced.Objects) {
      if (FSettings.Graphic || !AppendNative(label, p)) FGraphic.Objects.push_back(p);
    }
    AppendGraphic(label);
    Footer(label, copies);
    out += label;
  }

 private:
  void Note(const std::string& note) {
    // FNotes keeps each note text once per writer, so a reason met on many records reaches
    // settings.Note only the first time.
    if (FNotes.insert(note).second && FSettings.Note) FSettings.Note(note);
  }
  void Fallback(const std::string& what) {
    Note("ZPL: " + what + " cannot be drawn by the printer's own commands; such objects are " +
         "sent as graphics");
  }

  void Header(std::string& out) const {
    // ^CI28 selects UTF-8 for field data, which is why text lines are converted from Latin-1; ^PW
    // and ^LL set the label's width and length in dots.
    out += "^XA\n^CI28^PW" + Num(FWidth) + "^LL" + Num(FHeight) + "\n";
  }
  static void Footer(std::string& out, int copies) {
    // ^PQ is sent only for more than one copy.
    if (copies > 1) out += "^PQ" + Num(copies) + "\n";
    out += "^XZ\n";
  }

  // The object in the printer's own commands; false when only our drawing gives it exactly.
  bool AppendNative(std::string& out, const TPlacedObject& p) {
    const TDesignObject& o = FDrawer.Design().Objects[p.Index];
    const TRect& b = p.Box;
    switch (p.Type) {
      case TDesignObjectType::Barcode: {
        // ZplNativeSymbol returns no command, with its reason in why, when it cannot give this
        // symbol exactly. FBars keeps, per object, where a symbol of a shape has its bars, across
        // records.
        TQuorvBarcode& symbol = FDrawer.PreparedSymbol(FCanvas, p);
        std::string why;
        const std::optional<std::string> native =
            ZplNativeSymbol(symbol, FCanvas, p.Symbol, p.Module, 0, 0, &FBars[p.Index], why);
        if (!native) {
          // An empty reason falls back to naming the style, so the note still says what went as
          // graphics.
          Fallback(why.empty() ? "a symbol of " + StyleName(p.Style) : why);
          return false;
        }
        out += *native;
        return true;
      }
      case TDesignObjectType::Text: {
        if (p.Rotation != 0) {
          Fallback("turned text");
          return false;
        }
        if (o.Italic) {
          Fallback("italic text");
          return false;
        }
        // Returning true counts the object as handled, so it is not drawn into the graphic either.
        if (p.Color == clWhite) return true;  // white on a thermal label prints nothing
        // Points to dots, with at least 1. Example: 10 pt at 203 dpi is 10 * 203 / 72 = 28.2,
        // which rounds to 28.
        const int height = std::max(1, static_cast<int>(std::lround(o.Size * FDpi / 72.0)));
        // The printer's font is not ours: each line gets the room the alignment allows, up to
        // the label's edges, so that it stays aligned where our drawing has it.
        for (const TPlacedLine& line : p.Lines) {
          if (line.Text.empty()) continue;
          // Left-aligned text runs from the box's left to the label's right edge, and
          // right-aligned text from 0 to the box's right. Centred text gets the widest span around
          // the box's centre that stays on the label. Example: a box from 100 to 300 on an 800-dot
          // label has centre 200 and half min(200, 600) = 200, so the span is 0..400.
          long long x = b.Left, width = FWidth - b.Left;
          TZplAlign align = TZplAlign::Left;
          if (o.Align == TTextAlign::Right) {
            align = TZplAlign::Right;
            x = 0, width = b.Right;
          } else if (o.Align == TTextAlign::Center) {
            align = TZplAlign::Center;
            const long long centre = (static_cast<long long>(b.Left) + b.Right) / 2;
            const long long half = std::max(0LL, std::min<long long>(centre, FWidth - centre));
            x = centre - half, width = 2 * half;
          }
          // line.Y is the line's top as placed with our font, so the printer's line starts at the
          // same height.
          AppendZplText(out, x, line.Y, width, height, align, Latin1ToUtf8(line.Text));
        }
        return true;
      }
      case TDesignObjectType::Box: {
        const long long w = b.Right - b.Left, h = b.Bottom - b.Top;
        // A fill is a box whose border is as thick as its shorter side, which fills it solid; a
        // white fill is left out because it prints nothing.
        if (p.Fill && *p.Fill != clWhite) AppendZplBox(out, b.Left, b.Top, w, h, std::min(w, h));
        if (p.LineDots > 0 && p.Color != clWhite)
          AppendZplBox(out, b.Left, b.Top, w, h,
                       std::min<long long>({p.LineDots, (w + 1) / 2, (h + 1) / 2}));
        return true;
      }
      case TDesignObjectType::Line: {
        // A line with both a width and a height is slanted; only horizontal and vertical lines
        // become boxes.
        if (o.Width > 0 && o.Height > 0) {
          Fallback("a slanted line");
          return false;
        }
        if (p.Color == clWhite) return true;
        // A thickness of 0 still prints 1 dot. A vertical line is t dots wide over the box's
        // height, and a horizontal one the box's width by t dots tall.
        const long long t = std::max(1, p.LineDots);
        if (o.Height > 0)
          AppendZplBox(out, b.Left, b.Top, t, b.Bottom - b.Top, t);
        else
          AppendZplBox(out, b.Left, b.Top, b.Right - b.Left, t, t);
        return true;
      }
      case TDesignObjectType::Image:
        return false;  // always our drawing; no note, as there is no other way
    }
    // Reached only for a type value outside the cases above.
    return false;
  }

  // The objects left for our drawing, drawn at the printer's dots and sent as one graphic field
  // over the part of the label they cover: every colour but white prints.
  void AppendGraphic(std::string& out) {
    // No graphic field when no object falls back.
    if (FGraphic.Objects.empty()) return;
    // The union of the fallback objects' boxes, clipped to the label; when the union has no area
    // on the label, nothing is sent.
    long long left = FWidth, top = FHeight, right = 0, bottom = 0;
    for (const TPlacedObject& p : FGraphic.Objects) {
      left = std::min<long long>(left, p.Box.Left);
      top = std::min<long long>(top, p.Box.Top);
      right = std::max<long long>(right, p.Box.Right);
      bottom = std::max<long long>(bottom, p.Box.Bottom);
    }
    left = std::max(0LL, left), top = std::max(0LL, top);
    right = std::min<long long>(FWidth, right), bottom = std::min<long long>(FHeight, bottom);
    if (right <= left || bottom <= top) return;
    // The full-label image is reused between labels and reallocated only when the label size
    // changes; it is cleared to white every time.
    if (FImage.width() != FWidth || FImage.height() != FHeight)
      FImage = QImage(FWidth, FHeight, QImage::Format_RGB32);
    FImage.fill(Qt::white);
    // The fallback objects are drawn at their real positions on the full label, then the image is
    // detached so the next Place uses the canvas with no device, as the first one did.
    FCanvas.SetDevice(&FImage, true);
    FDrawer.Draw(FCanvas, FGraphic);
    FCanvas.End();
    FCanvas.SetDevice(nullptr, true);
    const int w = static_cast<int>(right - left);
    const int h = static_cast<int>(bottom - top);
    // One bit per dot, with each row padded to whole bytes. Example: w = 13 gives 2 bytes per row.
    const int bytesPerRow = (w + 7) / 8;
    FBits.assign(static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(h), '\0');
    for (int y = 0; y < h; ++y) {
      const auto* row =
          reinterpret_cast<const QRgb*>(FImage.constScanLine(static_cast<int>(top) + y)) + left;
      auto* bits = reinterpret_cast<unsigned char*>(FBits.data()) +
                   static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerRow);
      for (int x = 0; x < w; ++x)
        if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu)
          bits[x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
    }
    // ^FO sets the field at the union's top-left, so only the part of the label the fallback
    // objects cover is sent.
    out += "^FO" + Num(left) + "," + Num(top);
    FEncoder.AppendField(out, FBits, bytesPerRow);
    out += "^FS\n";
  }

  int FDpi;
  TZplSettings FSettings;
  TTextCache FCache;
  TQtCanvas FCanvas;
  TQtDesignImages FImages;
  TDesignDrawer FDrawer;
  std::vector<TBarsCache> FBars;  // by object: where a symbol of a shape has its bars
  int FWidth = 0;
  int FHeight = 0;
  TPlacedDesignLabel FPlaced;
  TPlacedDesignLabel FGraphic;
  QImage FImage;
  std::string FBits;
  TGraphicEncoder FEncoder;
  std::set<std::string> FNotes;
};

void ValidateZplJob(const TDesignJob& job, const TRecordSource& source) {
  ValidateDesignJob(job);
  // Refuses a resolution that ZplDpiProblem rejects, and checks the source's fields, before
  // anything is written.
  if (const std::string problem = ZplDpiProblem(job.Dpi); !problem.empty())
    throw ELabelUsage(problem);
  CheckDesignFields(job.Design, source.FieldNames());
}

}  // namespace

TJobResult WriteDesignZpl(const TDesignJob& job, TRecordSource& source, QIODevice& out,
                          const TZplSettings& settings, const TJobCallbacks& callbacks) {
  ValidateZplJob(job, source);
  source.SetWantFields(true);
  TDesignZpl writer(job, settings);
  TJobResult result;
  std::string chunk;
  // Output is written in chunks once it passes 64 KiB. A short write becomes ELabelOutput, and
  // Bytes counts only what was written.
  const auto flush = [&]() {
    if (chunk.empty()) return;
    if (out.write(chunk.data(), static_cast<qint64>(chunk.size())) !=
        static_cast<qint64>(chunk.size()))
      throw ELabelOutput(out.errorString().toStdString());
    result.Bytes += static_cast<long long>(chunk.size());
    chunk.clear();
  };
  // The skipped cells are fed as blank labels, one block each, before the first record.
  for (int i = 0; i < job.Skip; ++i) writer.AppendBlank(chunk, 1);
  TLabelRecord record;
  while (source.Next(record)) {
    ++result.Records;
    std::string problem = record.Error;
    if (problem.empty()) {
      try {
        // AppendLabel leaves chunk unchanged when it throws, so a bad record adds only the blank
        // labels below.
        writer.AppendLabel(chunk, record.Fields, job.Copies);
        // The copies go as one block with ^PQ, but Labels counts every copy.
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
      // With SkipBadRecords, the record's copies are fed blank so that later labels keep their
      // place on the roll.
      writer.AppendBlank(chunk, job.Copies);
    }
    if (chunk.size() > (1u << 16)) flush();
    // ZPL has no pages, so the page count passed to Progress is 0.
    if (callbacks.Progress && !callbacks.Progress({result.Records, result.Labels, 0}))
      throw ELabelCancelled();
  }
  // With no records, the Skip blanks are still in chunk and unwritten when this throws.
  if (result.Records == 0) throw ELabelData("there are no records to print");
  flush();
  return result;
}

TJobResult ExportDesignZpl(const TDesignJob& job, TRecordSource& source, const QString& fileName,
                           const TZplSettings& settings, const TJobCallbacks& callbacks) {
  // Validation comes before ExportZplFile is called, so a refused job never reaches the file.
  ValidateZplJob(job, source);
  return ExportZplFile(fileName, [&](QIODevice& out) {
    return WriteDesignZpl(job, source, out, settings, callbacks);
  });
}

TJobResult PrintDesignZpl(const TDesignJob& job, TRecordSource& source, const QString& queue,
                          bool forceZpl, const TZplSettings& settings,
                          const TJobCallbacks& callbacks) {
  // The same checks run before PrintZpl is called, so a refused job never reaches the queue.
  ValidateZplJob(job, source);
  return PrintZpl(queue, forceZpl, [&](QIODevice& out) {
    return WriteDesignZpl(job, source, out, settings, callbacks);
  });
}

}  // namespace zimbrel::labels
