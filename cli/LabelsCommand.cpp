/*
 * Adds the --labels options to a Qt command-line parser, turns what was given into a
 * TLabelsRequest, and runs it. ParseLabelsOptions checks repeats, conflicts and ranges in a fixed
 * order and returns the first problem as a message. It stores the request in the options only when
 * every check passes, or at once for --list-layouts. RunLabels opens the record source and chooses
 * among printing and writing ZPL or PDF, with a design or a plain job. It turns the label
 * library's exceptions into exit codes. Messages go to the error stream with the program's name; a
 * progress bar is drawn only on a terminal and cleared before any other message.
 */
#include "LabelsCommand.h"

#include <unistd.h>

#include <QCommandLineOption>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <iostream>
#include <memory>

#include "CliOptions.h"
#include "CliRender.h"
#include "DesignJob.h"
#include "StockCatalogue.h"
#include "ZplWriter.h"

namespace zimbrel::cli {

namespace {

using namespace zimbrel::labels;

// A null Value makes AddLabelsOptions add a switch, and only options with a Value are checked for
// being given twice.
struct TOptionText {
  const char* Name;
  const char* Value;  // nullptr for a switch
  const char* Help;
};

// The labels' own options; --batch, --style, --height, --dpi and the look of the symbol are
// shared with single symbols.
constexpr TOptionText LabelOptions[] = {
    {"labels", nullptr,
     "Print labels: one symbol per record on sheets or rolls, into a PDF file (-o FILE.pdf) or "
     "onto a print "
     "queue (--print). Records come from --batch FILE (TEXT or TEXT<TAB>CAPTION per line), --csv "
     "FILE or "
     "--sequence. -o FILE.zpl (or - for standard output) writes ZPL II for thermal label printers, "
     "one label per block. --dpi is the printer's resolution: 600 by default, 203 for ZPL (152, "
     "203, 300 or 600)."},
    {"list-layouts", nullptr,
     "Print the built-in label layouts and the commercial stock they match, and exit; with the "
     "label template collection installed (glabels-data), --layout also takes its sheets by brand "
     "and part number, such as avery-l7160."},
    {"design", "FILE",
     "Labels: a label design (JSON): text, symbols, boxes, lines and pictures filled in from each "
     "record: {column} of --csv, {record} of --batch, {seq} of --sequence. --layout and the other "
     "layout options change its stock. Written as PDF or, with -o FILE.zpl, as ZPL II: the "
     "printer's own barcodes, font and boxes, and a graphic for turned text, pictures and "
     "what it cannot draw itself (all of it with --zpl-graphic)."},
    {"check", nullptr,
     "Labels: add the data check character of Code 39, Code 128 A and B, Codabar and Interleaved 2 "
     "of 5, which the caption then shows (EAN/UPC and the other styles always have theirs)."},
    {"layout", "NAME",
     "Labels: a built-in layout (see --list-layouts) or a sheet of the label template collection "
     "(brand-part, such as avery-l7160); the options below change its numbers."},
    {"page", "SIZE", "Labels: the page, A4, Letter or WxH in mm (default: A4)."},
    {"label", "WxH", "Labels: the label's size in mm."},
    {"grid", "CxR", "Labels: columns x rows of labels on a page (default: 1x1)."},
    {"origin", "LEFT,TOP",
     "Labels: the first label's top-left corner on the page, in mm (default: 0,0)."},
    {"pitch", "XxY",
     "Labels: from one label's corner to the next, in mm (default: the label's size)."},
    {"offset", "DX,DY", "Labels: move the symbol from the label's centre, in mm (default: 0,0)."},
    {"skip", "N", "Labels: leave the first N labels of the first sheet as they are (default: 0)."},
    {"copies", "N", "Labels: labels per record (default: 1)."},
    {"module", "MM",
     "Labels: the module width, rounded to whole printer dots (default: the widest that fits the "
     "label with "
     "the quiet zones)."},
    {"caption", "TEXT",
     "Labels: a line of text under every symbol whose record brings no caption."},
    {"csv", "FILE",
     "Labels: records from a CSV file (- for standard input); its first row is the header."},
    {"column", "NAME|N",
     "Labels: the CSV column of the values, by header name or number (1 is the first)."},
    {"caption-column", "NAME|N", "Labels: the CSV column of the captions."},
    {"delimiter", "CHAR",
     "Labels: what separates the CSV fields: , ; or tab (default: the one the header uses "
     "most)."},
    {"sequence", "RANGE",
     "Labels: records numbered by RANGE, START:COUNT[:STEP]: START, START+STEP, ... (for EAN/UPC "
     "the data digits; the check digit is added; a START with it too must have it right)."},
    {"width", "N", "Labels: zero-pad sequence numbers to N digits."},
    {"prefix", "TEXT", "Labels: text before each sequence number."},
    {"suffix", "TEXT", "Labels: text after each sequence number."},
    {"on-error", "stop|skip",
     "Labels: a record that cannot be printed stops the job before anything is written (stop, the "
     "default), or "
     "is reported and its label left empty (skip; the exit code is then 1)."},
    {"print", nullptr, "Labels: send the labels to a print queue as one job instead of a file."},
    {"printer", "NAME",
     "Labels: the print queue for --print (default: the system's default queue). A queue whose "
     "make and model names a ZPL printer gets ZPL II as a raw job."},
    {"zpl", nullptr,
     "Labels: --print sends ZPL II as a raw job, for a queue that takes ZPL whatever its make and "
     "model says."},
};

QString Name(const TOptionText& o) {
  return QLatin1String(o.Name);
}

// toStdString converts to UTF-8.
std::string Utf8(const QString& s) {
  return s.toStdString();
}

// Thrown by the parsing helpers below and caught in ParseLabelsOptions, which returns its message
// as the problem.
class TBadOption {
 public:
  explicit TBadOption(QString message) : FMessage(std::move(message)) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// Surrounding spaces are ignored. With --skip " 12 " the result is 12, while "12.5", "-1" or a
// value above high throws and quotes the value as given.
int WholeNumber(const QCommandLineParser& parser, const char* option, int low, int high) {
  bool ok = false;
  const QString value = parser.value(QLatin1String(option));
  const int n = value.trimmed().toInt(&ok);
  if (!ok || n < low || n > high)
    throw TBadOption(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                         .arg(QLatin1String(option))
                         .arg(low)
                         .arg(high)
                         .arg(value));
  return n;
}

// Accepts a finite number above 0 and up to 10000. A larger value is refused with the same
// message, which names only the lower bound.
double Millimetres(const QCommandLineParser& parser, const char* option) {
  bool ok = false;
  const QString value = parser.value(QLatin1String(option));
  const double d = value.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(d) || d <= 0 || d > 10000)
    throw TBadOption(QStringLiteral("--%1 must be a number of millimetres above 0, not \"%2\"")
                         .arg(QLatin1String(option), value));
  return d;
}

// Throws when the value has a character that ToLatin1 cannot map.
std::string Latin1(const QCommandLineParser& parser, const char* option) {
  const QString value = parser.value(QLatin1String(option));
  const std::optional<std::string> bytes = ToLatin1(value);
  if (!bytes)
    throw TBadOption(QStringLiteral("--%1 has a character outside Latin-1: \"%2\"")
                         .arg(QLatin1String(option), value));
  return *bytes;
}

// A bar on standard error while a long job runs; only on a terminal.
class TProgressLine {
 public:
  // Whether the error stream is a terminal is decided once, here.
  TProgressLine(std::FILE* err, long long total)
      : FErr(err), FTotal(total), FOn(isatty(fileno(err)) != 0) {}
  ~TProgressLine() { Clear(); }
  void Update(const TJobProgress& p) {
    // Nothing is drawn before record 200, then only on every 50th record, so short jobs show no
    // bar.
    if (!FOn || p.Records < 200 || p.Records % 50 != 0) return;
    if (FTotal > 0) {
      // Example: a total of 1000 at record 250 gives 25 percent, 25 × 30 / 100 = 7 filled cells
      // and 23 blank ones. A record count above the total is held at 100 percent.
      const int percent = static_cast<int>(std::min<long long>(100, p.Records * 100 / FTotal));
      const int filled = percent * 30 / 100;
      std::fprintf(FErr, "\r[%s%s] %3d%% %lld/%lld labels, %d pages",
                   std::string(static_cast<std::size_t>(filled), '#').c_str(),
                   std::string(static_cast<std::size_t>(30 - filled), ' ').c_str(), percent,
                   p.Records, FTotal, p.Pages);
    } else {
      // With no known total, which is the case for every source except a sequence, only the counts
      // are shown.
      std::fprintf(FErr, "\r%lld records, %d pages", p.Records, p.Pages);
    }
    std::fflush(FErr);
    FDrawn = true;
  }
  // Does nothing when no bar is on screen, so callbacks can call it before every message. The
  // escape returns to the line's start and erases to its end.
  void Clear() {
    if (!FDrawn) return;
    std::fputs("\r\033[K", FErr);
    FDrawn = false;
  }

 private:
  std::FILE* FErr;
  long long FTotal;
  bool FOn;
  bool FDrawn = false;
};

void Say(std::FILE* err, const std::string& message) {
  std::fprintf(err, "zimbrel-cli: %s\n", message.c_str());
}

// The style whose digits a sequence fills: that of the first symbol whose data is "{seq}".
TBarcodeStyle SequenceStyle(const TDesign& design) {
  // A symbol whose data is "{seq}" but whose style name is unknown is passed over, and the search
  // goes on to the next object.
  for (const TDesignObject& o : design.Objects)
    if (o.Type == TDesignObjectType::Barcode && o.Data == "{seq}")
      if (const auto style = labels::StyleFromName(o.Style)) return *style;
  // With no usable "{seq}" symbol, the sequence checks its numbers as Code 128 B.
  return bsCode128B;
}

std::string Count(long long n, const char* one, const char* many) {
  // For example, 1 gives "1 label" and 0 gives "0 labels".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void AddLabelsOptions(QCommandLineParser& parser) {
  for (const TOptionText& o : LabelOptions) {
    if (o.Value != nullptr)
      parser.addOption(
          QCommandLineOption(Name(o), QString::fromUtf8(o.Help), QLatin1String(o.Value)));
    else
      parser.addOption(QCommandLineOption(Name(o), QString::fromUtf8(o.Help)));
  }
}

bool WantsLabels(const QCommandLineParser& parser) {
  return parser.isSet(QStringLiteral("labels")) || parser.isSet(QStringLiteral("list-layouts"));
}

// Returns the first label option found set, as a message, or an empty string when none is set.
QString StrayLabelsOption(const QCommandLineParser& parser) {
  for (const TOptionText& o : LabelOptions)
    if (parser.isSet(Name(o))) return QStringLiteral("--%1 goes with --labels").arg(Name(o));
  return {};
}

QString ParseLabelsOptions(const QCommandLineParser& parser, TCliOptions& o) {
  // The request is built on the side, so a problem returned or thrown on the way leaves o.Labels
  // untouched.
  auto request = std::make_shared<TLabelsRequest>();
  try {
    // Repeats are refused before anything else, even before --list-layouts.
    for (const TOptionText& t : LabelOptions)
      if (t.Value != nullptr && parser.values(Name(t)).size() > 1)
        throw TBadOption(QStringLiteral("--%1 is given more than once").arg(Name(t)));
    // --list-layouts ends the parse at once, ignoring every other option.
    if (parser.isSet(QStringLiteral("list-layouts"))) {
      request->ListLayouts = true;
      o.Labels = request;
      return {};
    }
    // What a single symbol has and a label does not.
    for (const char* single : {"rotation", "left", "top", "bar-width", "out-dir", "format",
                               "explain", "verify", "density"})
      if (parser.isSet(QLatin1String(single)))
        return QStringLiteral("--%1 does not go with --labels").arg(QLatin1String(single));
    // Texts given on the command line are refused; records come only from a file or a sequence.
    if (!parser.positionalArguments().isEmpty())
      return QStringLiteral(
          "--labels takes its texts from --batch, --csv or --sequence, not the command line");

    TLabelJob& job = request->Job;
    TLabelLayout& l = job.Layout;
    const auto isSet = [&parser](const char* name) { return parser.isSet(QLatin1String(name)); };
    const auto value = [&parser](const char* name) {
      return Utf8(parser.value(QLatin1String(name)));
    };
    const bool design = isSet("design");
    // The design is loaded first so that its stock can serve as the layout when --layout is not
    // given.
    if (design) request->Design = LoadDesign(value("design"));
    // Precedence: a named layout, then the design's stock. Without either, --label is needed to
    // describe a layout from scratch.
    if (isSet("layout")) {
      const std::optional<TLabelLayout> named = FindStock(value("layout"));
      if (!named)
        throw TBadOption(QStringLiteral("unknown layout \"%1\" (see --list-layouts)")
                             .arg(parser.value(QStringLiteral("layout"))));
      l = *named;
    } else if (design) {
      l = request->Design->Stock;
    } else if (!isSet("label")) {
      return QStringLiteral(
          "--labels needs --layout NAME, or --label WxH for a layout of your own");
    }
    const bool custom =
        isSet("page") || isSet("label") || isSet("grid") || isSet("origin") || isSet("pitch");
    // Any geometry option turns the layout into a custom one, so its stock name is cleared.
    if (custom) l.Name.clear();
    if (isSet("page")) ParsePageSize("page", value("page"), l.PageWidth, l.PageHeight);
    if (isSet("label")) {
      ParseNumberPair("label", value("label"), l.LabelWidth, l.LabelHeight);
      // Without --layout, the pitch follows the label's size; --label 50x30 gives a pitch of
      // 50,30. A --pitch given as well is parsed after this and overrides it.
      if (!isSet("layout")) l.PitchX = l.LabelWidth, l.PitchY = l.LabelHeight;
    }
    if (isSet("grid")) ParseGrid("grid", value("grid"), l.Columns, l.Rows);
    if (isSet("origin")) ParseNumberPair("origin", value("origin"), l.Left, l.Top);
    if (isSet("pitch")) ParseNumberPair("pitch", value("pitch"), l.PitchX, l.PitchY);
    ValidateLayout(l);
    if (design) {
      // What the design's objects say for themselves.
      for (const char* own : {"style", "addon", "module", "caption", "offset", "column",
                              "caption-column", "check", "no-text", "height", "font", "font-size"})
        if (parser.isSet(QLatin1String(own)))
          return QStringLiteral("--%1 does not go with --design: the design's objects say it")
              .arg(QLatin1String(own));
      // The design is checked against the stock again only when the layout options changed that
      // stock. Its usage error is reported as a misfit.
      if (isSet("layout") || custom) {
        request->Design->Stock = l;
        request->Design->StockName = l.Name;
        try {
          ValidateDesign(*request->Design, value("design"));
        } catch (const ELabelUsage& e) {
          throw TBadOption(QStringLiteral("the design does not fit the layout: %1")
                               .arg(QString::fromStdString(e.what())));
        }
      }
    }
    // --check conflicts with a shared option setting that turned the check off.
    if (isSet("check") && !o.Check)
      return QStringLiteral("--check and --no-check do not go together");

    TLabelLook& look = job.Look;
    look.Style = o.Style;
    look.AddOn = o.AddOn;
    // Labels scan as their record: the optional check characters only when asked.
    look.Options = o.Check ? LabelBarcodeOptions(o.Style, o.ShowText, isSet("check"))
                           : LabelBarcodeOptions(o.Style, o.ShowText, false).Without(boCheckCRC);
    if (o.FontFamily) look.Font.Name = *o.FontFamily;
    if (o.FontSize) look.Font.Size = *o.FontSize;
    look.BarColor = o.BarColor;
    look.BackgroundColor = o.BackgroundColor;
    look.BearerBars = o.BearerBars;
    look.GS1Strict = o.GS1Strict;
    if (isSet("height")) look.HeightMM = o.HeightMM;
    if (isSet("module")) look.ModuleMM = Millimetres(parser, "module");
    if (isSet("caption")) look.Caption = Latin1(parser, "caption");
    if (isSet("offset")) ParseNumberPair("offset", value("offset"), look.OffsetX, look.OffsetY);
    // Uses the shared --dpi or the label default; ZPL output may replace the default further down.
    job.Dpi = o.Dpi.value_or(DefaultLabelDpi);
    // --skip may be 0 to 1000000, --copies 1 to MaxCopies.
    if (isSet("skip")) job.Skip = WholeNumber(parser, "skip", 0, 1000000);
    if (isSet("copies")) job.Copies = WholeNumber(parser, "copies", 1, MaxCopies);
    if (isSet("on-error")) {
      // Case and surrounding spaces are ignored, so " Skip " selects skip.
      const QString e = parser.value(QStringLiteral("on-error")).trimmed().toLower();
      if (e != u"stop" && e != u"skip")
        throw TBadOption(QStringLiteral("--on-error must be stop or skip, not \"%1\"")
                             .arg(parser.value(QStringLiteral("on-error"))));
      job.SkipBadRecords = e == u"skip";
    }
    ValidateJob(job);

    // Exactly one record source is allowed; zero or two return the same message.
    const int sources =
        (isSet("batch") ? 1 : 0) + (isSet("csv") ? 1 : 0) + (isSet("sequence") ? 1 : 0);
    if (sources != 1)
      return QStringLiteral(
          "--labels needs one source of records: --batch FILE, --csv FILE or --sequence");
    if (!isSet("csv") && (isSet("column") || isSet("caption-column") || isSet("delimiter")))
      return QStringLiteral("--column, --caption-column and --delimiter go with --csv");
    if (!isSet("sequence") && (isSet("width") || isSet("prefix") || isSet("suffix")))
      return QStringLiteral("--width, --prefix and --suffix go with --sequence");
    if (isSet("batch")) {
      request->Source = TLabelsRequest::List;
      request->DataFile = parser.value(QStringLiteral("batch"));
    } else if (isSet("csv")) {
      request->Source = TLabelsRequest::Csv;
      request->DataFile = parser.value(QStringLiteral("csv"));
      // A design names its fields itself, so --column is needed only without one.
      if (!isSet("column") && !design)
        return QStringLiteral("--csv needs --column NAME or --column N");
      if (!design) request->Column = value("column");
      if (isSet("caption-column")) request->CaptionColumn = value("caption-column");
      if (isSet("delimiter")) {
        const QString d = parser.value(QStringLiteral("delimiter"));
        // Takes "tab" or a literal tab, or else a single printable ASCII character other than
        // space and the double quote. ";" is accepted, while "ab" or "\"" is refused.
        if (d == u"tab" || d == u"\t")
          request->Delimiter = '\t';
        else if (d.size() == 1 && d[0].unicode() > 0x20 && d[0].unicode() < 0x7F && d != u"\"")
          request->Delimiter = static_cast<char>(d[0].unicode());
        else
          return QStringLiteral("--delimiter must be one character such as , or ; (or tab), not \"%1\"").arg(d);
      }
    } else {
      request->Source = TLabelsRequest::Sequence;
      request->Numbers = ParseSequence(value("sequence"));
      if (isSet("width")) request->Numbers.Width = WholeNumber(parser, "width", 1, 40);
      if (isSet("prefix")) request->Numbers.Prefix = Latin1(parser, "prefix");
      if (isSet("suffix")) request->Numbers.Suffix = Latin1(parser, "suffix");
      request->SequenceStyle = design ? SequenceStyle(*request->Design) : look.Style;
      // Built only so that its constructor refuses a bad run before anything is written; the
      // object is then dropped.
      TSequenceSource check(request->Numbers, request->SequenceStyle);  // refuses a bad run now
    }
    // An empty file name is refused; "-" reads standard input.
    if ((request->Source != TLabelsRequest::Sequence) && request->DataFile.isEmpty())
      return QStringLiteral("the records' file needs a name, or - for standard input");

    request->Print = isSet("print");
    request->ForceZpl = isSet("zpl");
    request->ZplGraphic = o.ZplGraphic;
    request->DpiGiven = o.Dpi.has_value();
    if (request->ForceZpl && !request->Print) return QStringLiteral("--zpl goes with --print");
    if (isSet("printer")) {
      if (!request->Print) return QStringLiteral("--printer goes with --print");
      request->Printer = parser.value(QStringLiteral("printer"));
    }
    // Printing and an output file are exclusive.
    if (request->Print && parser.isSet(QStringLiteral("output")))
      return QStringLiteral("--print and --output do not go together");
    if (!request->Print) {
      if (!parser.isSet(QStringLiteral("output")) ||
          parser.value(QStringLiteral("output")).isEmpty())
        return QStringLiteral("--labels needs --output FILE.pdf, --output FILE.zpl or --print");
      request->Output = parser.value(QStringLiteral("output"));
      // The suffix decides the format, case aside: "out.PDF" is PDF. "-" always means ZPL on
      // standard output.
      const QString suffix = QFileInfo(request->Output).suffix().toLower();
      request->Zpl = suffix == u"zpl" || request->Output == u"-";
      if (suffix != u"pdf" && !request->Zpl)
        return QStringLiteral(
                   "labels are written as PDF or ZPL: name the file FILE.pdf or FILE.zpl, not "
                   "\"%1\"")
            .arg(request->Output);
      if (request->ZplGraphic && !request->Zpl)
        return QStringLiteral("--zpl-graphic goes with ZPL output (-o FILE.zpl)");
    }
    // ZPL takes the ZPL default resolution unless --dpi was given, and the resolution must be one
    // that ZPL accepts.
    if (request->Zpl || request->ForceZpl) {
      if (!request->DpiGiven) job.Dpi = DefaultZplDpi;
      if (const std::string problem = ZplDpiProblem(job.Dpi); !problem.empty())
        return QString::fromStdString(problem);
    }
  } catch (const TBadOption& e) {
    return e.Message();
  } catch (const ELabelUsage& e) {
    return QString::fromStdString(e.what());
  }
  o.Labels = request;
  return {};
}

int RunLabels(const TCliOptions& options, std::FILE* out, std::FILE* err) {
  const TLabelsRequest& r = *options.Labels;
  // Lists the layouts and ends without opening any source.
  if (r.ListLayouts) {
    std::fputs(LayoutTable().c_str(), out);
    if (const std::size_t n = CatalogueStock().size(); n > 0)
      std::fprintf(out,
                   "Also %zu sheets and rolls of the label template collection (%s), by brand and "
                   "part: --layout avery-l7160.\n",
                   n, CatalogueFolder().c_str());
    return ExitOk;
  }
  std::unique_ptr<std::ifstream> file;
  std::istream* in = &std::cin;
  // Files are opened in binary mode; a sequence or "-" reads nothing from a file.
  if (r.Source != TLabelsRequest::Sequence && r.DataFile != u"-") {
    file = std::make_unique<std::ifstream>(QFile::encodeName(r.DataFile).toStdString(),
                                           std::ios::binary);
    // A directory can pass the stream test, so it is checked for separately. The reason is
    // inferred: a path that exists and is not a directory is reported as "permission denied".
    if (!*file || QFileInfo(r.DataFile).isDir()) {
      Say(err,
          "cannot read \"" + Utf8(r.DataFile) + "\": " +
              (QFileInfo::exists(r.DataFile)
                   ? (QFileInfo(r.DataFile).isDir() ? "it is a directory" : "permission denied")
                   : "no such file") +
              " (see --help)");
      return ExitUsage;
    }
    in = file.get();
  }
  // Only a sequence knows its count in advance; -1 makes the bar show counts without a percentage.
  long long total = -1;
  try {
    std::unique_ptr<TRecordSource> source;
    switch (r.Source) {
      case TLabelsRequest::List:
        source = std::make_unique<TListSource>(*in);
        break;
      case TLabelsRequest::Csv:
        if (r.Design)
          source = std::make_unique<TCsvSource>(*in, r.Delimiter);
        else
          source = std::make_unique<TCsvSource>(*in, r.Column, r.CaptionColumn, r.Delimiter);
        break;
      case TLabelsRequest::Sequence:
        source = std::make_unique<TSequenceSource>(r.Numbers, r.SequenceStyle);
        total = r.Numbers.Count;
        break;
    }
    // Declared inside the try, so its destructor clears the line before any handler prints its
    // message.
    TProgressLine bar(err, total);
    TJobCallbacks callbacks;
    // The callback returns true every time.
    callbacks.Progress = [&bar](const TJobProgress& p) {
      bar.Update(p);
      return true;
    };
    callbacks.Skipped = [&bar, err](const std::string& message) {
      bar.Clear();
      Say(err, message + "; its label is left empty");
    };
    callbacks.Warned = [&bar, err](const std::string& message) {
      bar.Clear();
      Say(err, "warning: " + message);
    };
    TJobResult result;
    TZplSettings zpl;
    zpl.Graphic = r.ZplGraphic;
    zpl.Note = [&bar, err](const std::string& note) {
      bar.Clear();
      Say(err, note);
    };
    // ZPL goes to the queue when it is forced, when a graphic is asked for, or when the queue
    // reports a ZPL printer.
    const bool printZpl = r.Print && (r.ForceZpl || r.ZplGraphic || QueueTakesZpl(r.Printer));
    int dpi = r.Job.Dpi;
    // Repeats for printing the resolution choice the parse made for ZPL files, which it could not
    // make before knowing the queue.
    if (printZpl && !r.DpiGiven) dpi = DefaultZplDpi;
    if (printZpl) {
      if (const std::string problem = ZplDpiProblem(dpi); !problem.empty())
        throw ELabelUsage(problem);
    }
    // The destinations are tried in order: ZPL print, print, ZPL file, PDF file.
    if (r.Design) {
      TDesignJob job;
      job.Design = *r.Design;
      job.Dpi = dpi;
      job.Skip = r.Job.Skip;
      job.Copies = r.Job.Copies;
      job.SkipBadRecords = r.Job.SkipBadRecords;
      result = printZpl  ? PrintDesignZpl(job, *source, r.Printer, r.ForceZpl, zpl, callbacks)
               : r.Print ? PrintDesign(job, *source, r.Printer, callbacks)
               : r.Zpl   ? ExportDesignZpl(job, *source, r.Output, zpl, callbacks)
                         : ExportDesignPdf(job, *source, r.Output, callbacks);
    } else {
      // A copy, because the request is const and the resolution may differ from the one parsed.
      TLabelJob job = r.Job;
      job.Dpi = dpi;
      result = printZpl  ? PrintLabelsZpl(job, *source, r.Printer, r.ForceZpl, zpl, callbacks)
               : r.Print ? PrintLabels(job, *source, r.Printer, callbacks)
               : r.Zpl   ? ExportLabelsZpl(job, *source, r.Output, zpl, callbacks)
                         : ExportLabelsPdf(job, *source, r.Output, callbacks);
    }
    bar.Clear();
    // A person at a terminal sees what the job made; scripts get no chatter.
    if (isatty(fileno(err)) != 0)
      Say(err, Count(result.Labels, "label", "labels") + " on " +
                   Count(result.Pages, "page", "pages") +
                   (r.Print ? " sent to the print queue" : " written to " + Utf8(r.Output)));
    // Skipped records make the exit code 1 even though the output was written.
    if (result.Skipped > 0) {
      Say(err, std::to_string(result.Skipped) + " of " + std::to_string(result.Records) +
                   " records were left out; their labels are empty");
      return ExitFailed;
    }
    return ExitOk;
  } catch (const ELabelUsage& e) {
    // Usage errors get exit code 2 and a hint to read --help.
    Say(err, std::string(e.what()) + " (see --help)");
    return ExitUsage;
  } catch (const ELabelData& e) {
    // Data and engine errors stop the job before anything is written or printed, so exit code 1
    // says so.
    Say(err, std::string(e.what()) + "; nothing was " + (r.Print ? "printed" : "written"));
    return ExitFailed;
  } catch (const ELabelOutput& e) {
    // Output errors get exit code 3.
    Say(err, e.what());
    return ExitOutput;
  } catch (const EBarcodeError& e) {
    Say(err, std::string(e.what()) + "; nothing was " + (r.Print ? "printed" : "written"));
    return ExitFailed;
  }
}

}  // namespace zimbrel::cli
