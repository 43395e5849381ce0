/*
 * Turns zimbrel-cli's argument list into a checked TCliOptions, and vets the lines of a batch
 * file. ParseCommandLine declares every option on one QCommandLineParser and returns early on a
 * parse error, help or version. It then converts each value through the bounded helpers; a broken
 * rule is thrown as a TUsageError inside one try block and comes back as a UsageError outcome with
 * its message. After the shared options the path splits three ways: labels requests go to the
 * labels parser, --batch fills the batch fields, and otherwise one positional TEXT and an optional
 * output file are checked against the format, --verify and ZPL rules.
 */
#include "CliOptions.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <thread>
#include <cmath>
#include <utility>

#include "Design.h"
#include "LabelsCommand.h"
#include "ZplWriter.h"

namespace zimbrel::cli {

namespace {


// Bounds that keep every value drawable in reasonable time and memory; far beyond any
// printable symbol.
constexpr int MaxDensity = 1000;
constexpr double MaxHeightMM = 10000.0;
constexpr int MaxDpi = 10000;
constexpr int MaxFontSize = 1000;
constexpr double MaxBarWidthMM = 100.0;
constexpr double MaxPositionMM = 10000.0;
// MaxJobs also caps the default that EffectiveJobs takes from the processor count.
constexpr int MaxJobs = 256;
// Longer names than this are refused by common file systems anyway.
constexpr int MaxNameBytes = 200;

// Thrown by the parse helpers and by the checks in ParseCommandLine, all of which run inside its
// try block, so a usage problem comes back as an outcome rather than an escaping exception; it
// holds only the finished message.
class TUsageError {
public:
  explicit TUsageError(QString message) : FMessage(std::move(message)) {}
  const QString& Message() const { return FMessage; }

private:
  QString FMessage;
};

// Trims, then reads base 10; toInt fails on trailing junk or on a value beyond int, so "12px" and
// "99999999999" both get the message. Both bounds are inclusive: with 1 to 1000, "1" and "1000"
// pass while "0" and "1001" do not.
int ParseInt(const QString& option, const QString& value, int low, int high) {
  bool ok = false;
  const int n = value.trimmed().toInt(&ok, 10);
  if (!ok || n < low || n > high) {
    throw TUsageError(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                          .arg(option)
                          .arg(low)
                          .arg(high)
                          .arg(value));
  }
  return n;
}

// lowIncluded chooses between >= and >: --height passes false, so 0 is refused and 0.01 accepted,
// while --left passes true and accepts 0. Infinite values and NaN are refused with the rest, and
// the message reads, for example, "--height must be a number above 0 and at most 10000".
double ParseDouble(const QString& option, const QString& value, double low, double high, bool lowIncluded) {
  bool ok = false;
  const double d = value.trimmed().toDouble(&ok);
  const bool aboveLow = lowIncluded ? d >= low : d > low;
  if (!ok || !std::isfinite(d) || !aboveLow || d > high) {
    throw TUsageError(QStringLiteral("--%1 must be a number %2 %3 and at most %4, not \"%5\"")
                          .arg(option, lowIncluded ? QStringLiteral("of at least") : QStringLiteral("above"))
                          .arg(low)
                          .arg(high)
                          .arg(value));
  }
  return d;
}

// Accepts an optional leading '#', then exactly six hex digits in either case; each character is
// checked first, so the conversion below always succeeds. For "#1A2B3C" the value 0x1A2B3C splits
// into red 0x1A, green 0x2B and blue 0x3C.
TColor ParseColor(const QString& option, const QString& value) {
  QString hex = value.trimmed();
  if (hex.startsWith(QLatin1Char('#'))) hex.remove(0, 1);
  bool ok = hex.size() == 6;
  for (const QChar c : hex) ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
  if (!ok) throw TUsageError(QStringLiteral("--%1 must be six hex digits RRGGBB, not \"%2\"").arg(option, value));
  const unsigned rgb = hex.toUInt(nullptr, 16);
  return RGBToColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

// Escapes C0 controls, DEL and the C1 range as \x with two upper-case hex digits, so a tab becomes
// "\x09" and U+0085 becomes "\x85". Every other character is copied, including those beyond
// Latin-1, which keeps an echoed input on one visible line.
QString Printable(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
      out += QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    else
      out += c;
  }
  return out;
}

namespace {

// Builds the suffix appended to help texts, such as " (default: 20)"; the value is read as
// Latin-1.
QString DefaultNote(const char* value) { return QStringLiteral(" (default: %1)").arg(QLatin1String(value)); }

}  // namespace

// None yields an empty string; FormatFromName tries only the five real formats, so it returns None
// only when nothing matches.
QString FormatExtension(TOutputFormat format) {
  switch (format) {
    case TOutputFormat::Bmp: return QStringLiteral("bmp");
    case TOutputFormat::Png: return QStringLiteral("png");
    case TOutputFormat::Svg: return QStringLiteral("svg");
    case TOutputFormat::Pdf: return QStringLiteral("pdf");
    case TOutputFormat::Zpl: return QStringLiteral("zpl");
    case TOutputFormat::None: break;
  }
  return {};
}

// Lower-cases the name before comparing, so "PNG" and "png" both give Png. A file name without a
// suffix passes an empty name and gets None, which the callers in this file turn into a usage
// error.
TOutputFormat FormatFromName(const QString& name) {
  const QString n = name.toLower();
  for (TOutputFormat f : {TOutputFormat::Bmp, TOutputFormat::Png, TOutputFormat::Svg, TOutputFormat::Pdf,
                          TOutputFormat::Zpl})
    if (n == FormatExtension(f)) return f;
  return TOutputFormat::None;
}

// The names are the labels' table, so that a design file and the command line agree.
QString StyleName(TBarcodeStyle style) {
  return QString::fromStdString(labels::StyleName(style));
}

std::optional<TBarcodeStyle> StyleFromName(const QString& name) {
  return labels::StyleFromName(name.toStdString());
}

// An explicit --dpi wins for every format, ZPL included. Otherwise ZPL takes the labels default,
// PDF takes the printer's 600, and BMP, PNG, SVG and None take the bitmap's 96.
int TCliOptions::EffectiveDpi(TOutputFormat format) const {
  if (Dpi) return *Dpi;
  if (format == TOutputFormat::Zpl) return labels::DefaultZplDpi;
  return format == TOutputFormat::Pdf ? DefaultPrinterDpi : DefaultBitmapDpi;
}

// hardware_concurrency may report 0 when the count is unknown; the clamp turns that into 1 and
// caps a large machine at MaxJobs.
int TCliOptions::EffectiveJobs() const {
  if (Jobs > 0) return Jobs;
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxJobs);
}

// Works per UTF-16 unit, so any character above U+00FF, including each half of a surrogate pair,
// refuses the whole text. For example, "café" gives four bytes ending in 0xE9, while "5€" gives
// nullopt. An empty text gives an empty string, not nullopt.
std::optional<std::string> ToLatin1(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    if (c.unicode() > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(c.unicode()));
  }
  return bytes;
}

// Kind starts as UsageError, so a return before it is set, such as on a parser error, reports a
// usage error with Message filled.
TParseOutcome ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Draws a linear barcode symbol (or one per line of a batch file) as BMP, PNG, SVG or PDF,\n"
      "or --labels: sheets and rolls of labels from a list, a CSV file or a sequence.\n"
      "Exit codes: 0 done; 1 a text cannot be encoded, an engine error or --verify failed;\n"
      "2 a usage error; 3 an output file cannot be written."));
  // addHelpOption also registers --help-all, which is not the option returned here and is
  // therefore tested by name below.
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();

  const QString styles = QString::fromStdString(labels::StyleNames());

  const QCommandLineOption output({"o", "output"},
                                  QStringLiteral("Write the symbol to FILE; the extension picks the format: .bmp, .png, "
                                                 ".svg, .pdf or .zpl (ZPL II for thermal label printers); - writes to "
                                                 "standard output, ZPL unless --format names another (default: nothing is "
                                                 "written)."),
                                  QStringLiteral("FILE"));
  const QCommandLineOption style({"s", "style"}, QStringLiteral("The symbology: %1.").arg(styles) + DefaultNote("code39"),
                                 QStringLiteral("NAME"));
  const QCommandLineOption addOn({"a", "addon"},
                                 QStringLiteral("Two- or five-digit add-on, for ean13 and upca (default: none)."),
                                 QStringLiteral("DIGITS"));
  const QCommandLineOption density({"d", "density"},
                                   QStringLiteral("Module width in pixels, 1 to %1.").arg(MaxDensity) + DefaultNote("1"),
                                   QStringLiteral("N"));
  const QCommandLineOption height({"H", "height"},
                                  QStringLiteral("Bar height in millimetres (labels: as tall as the label allows).") +
                                      DefaultNote("20"),
                                  QStringLiteral("MM"));
  const QCommandLineOption rotation({"r", "rotation"},
                                    QStringLiteral("Quarter turns counter-clockwise: 0, 90, 180 or 270.") + DefaultNote("0"),
                                    QStringLiteral("DEGREES"));
  const QCommandLineOption align(QStringLiteral("align"),
                                 QStringLiteral("Alignment of the text: left, center or right.") + DefaultNote("center"),
                                 QStringLiteral("WHERE"));
  const QCommandLineOption noText(QStringLiteral("no-text"),
                                  QStringLiteral("Leave out the human-readable text (default: shown)."));
  const QCommandLineOption noCheck(QStringLiteral("no-check"),
                                   QStringLiteral("Neither verify nor complete the check character (default: checked)."));
  const QCommandLineOption noBearer(QStringLiteral("no-bearer"),
                                    QStringLiteral("itf14: leave out the frame of bearer bars (default: drawn)."));
  const QCommandLineOption gs1Strict(
      QStringLiteral("gs1-strict"),
      QStringLiteral("gs1-128: refuse an element whose required companion is missing, such as (10) without a GTIN "
                     "(default: drawn, with a warning on standard error). Write \\( for a \"(\" in data and \\\\ "
                     "for a backslash."));
  const QCommandLineOption barColor(QStringLiteral("bar-color"), QStringLiteral("Bar colour.") + DefaultNote("000000"),
                                    QStringLiteral("RRGGBB"));
  const QCommandLineOption bgColor(QStringLiteral("bg-color"), QStringLiteral("Background colour.") + DefaultNote("FFFFFF"),
                                   QStringLiteral("RRGGBB"));
  const QCommandLineOption font(QStringLiteral("font"), QStringLiteral("Font family of the text.") + DefaultNote("Times New Roman"),
                                QStringLiteral("FAMILY"));
  const QCommandLineOption fontSize(QStringLiteral("font-size"), QStringLiteral("Font size in points.") + DefaultNote("9"),
                                    QStringLiteral("PT"));
  const QCommandLineOption dpi(QStringLiteral("dpi"),
                               QStringLiteral("Resolution in dots per inch: the bitmap's (default: %1), or the printer's "
                                              "for PDF and labels (default: %2); a ZPL printer's 152, 203, 300 or 600 (default: %3).")
                                   .arg(DefaultBitmapDpi)
                                   .arg(DefaultPrinterDpi)
                                   .arg(labels::DefaultZplDpi),
                               QStringLiteral("N"));
  const QCommandLineOption left(QStringLiteral("left"), QStringLiteral("PDF: distance from the left edge in millimetres.") + DefaultNote("10"),
                                QStringLiteral("MM"));
  const QCommandLineOption top(QStringLiteral("top"), QStringLiteral("PDF: distance from the top edge in millimetres.") + DefaultNote("10"),
                               QStringLiteral("MM"));
  const QCommandLineOption barWidth(QStringLiteral("bar-width"),
                                    QStringLiteral("PDF: module width in millimetres, added to the density.") + DefaultNote("0.2"),
                                    QStringLiteral("MM"));
  const QCommandLineOption explain(QStringLiteral("explain"),
                                   QStringLiteral("Print the prepared text and the encoded tokens (default: off)."));
  const QCommandLineOption verify(QStringLiteral("verify"),
                                  QStringLiteral("Read back what was written and fail unless it scans as expected (default: off)."));
  const QCommandLineOption batch(QStringLiteral("batch"),
                                 QStringLiteral("One symbol per line of FILE (- for standard input): TEXT or TEXT<TAB>NAME "
                                                "(default: no batch)."),
                                 QStringLiteral("FILE"));
  const QCommandLineOption outDir(QStringLiteral("out-dir"), QStringLiteral("Batch: the directory the files go to (required with --batch)."),
                                  QStringLiteral("DIR"));
  const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("Batch: bmp, png, svg or pdf; with -o -: these or zpl.") + DefaultNote("png"),
                                  QStringLiteral("FORMAT"));
  const QCommandLineOption jobs(QStringLiteral("jobs"),
                                QStringLiteral("Batch: symbols drawn at once, 1 to %1 (default: one per processor core).")
                                    .arg(MaxJobs),
                                QStringLiteral("N"));
  const QCommandLineOption zplGraphic(
      QStringLiteral("zpl-graphic"),
      QStringLiteral(
          "ZPL: send every symbol (a design's whole label) as a graphic of our own raster, so the "
          "printed dots are exactly ours (default: the printer's own barcode commands where it has "
          "the symbology)."));
  // Lists every option that takes a value, and only those. The list both registers them and drives
  // the repeat check, so a new value option belongs here and the array size must grow with it.
  // Flags are left out because repeating one changes nothing.
  const std::array<const QCommandLineOption*, 19> valueOptions{&output, &style,    &addOn, &density,  &height, &rotation,
                                                              &align,  &barColor, &bgColor, &font,   &fontSize, &dpi,
                                                              &left,   &top,      &barWidth, &batch, &outDir,   &format,
                                                              &jobs};
  for (const QCommandLineOption* o : valueOptions) parser.addOption(*o);
  for (const QCommandLineOption* o : {&noText, &noCheck, &noBearer, &gs1Strict, &explain, &verify, &zplGraphic})
    parser.addOption(*o);
  // The labels options join the same parser so that one parse sees the whole line; WantsLabels,
  // ParseLabelsOptions and StrayLabelsOption read them afterwards.
  AddLabelsOptions(parser);
  parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to encode (none with --batch)."));

  TParseOutcome outcome;
  // Taken before parsing so that it is filled on every outcome, usage errors included.
  outcome.HelpText = parser.helpText();
  // Without an application object Qt cannot name the program; the first argument does.
  if (QCoreApplication::instance() == nullptr && !arguments.isEmpty())
    outcome.HelpText.replace(QLatin1String("<executable_name>"), arguments.first());
  if (!parser.parse(arguments)) {
    outcome.Message = parser.errorText();
    return outcome;
  }
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    outcome.Kind = TParseOutcome::Help;
    return outcome;
  }
  if (parser.isSet(version)) {
    outcome.Kind = TParseOutcome::Version;
    return outcome;
  }

  try {
    // A value option given twice is most likely a mistake in a script; refuse rather than
    // guess which one was meant.
    for (const QCommandLineOption* o : valueOptions) {
      // For example, "-d 2 --density 3" counts two values for one option; names().constLast() is
      // the long name, "density", used in the message.
      if (parser.values(*o).size() > 1)
        throw TUsageError(QStringLiteral("--%1 is given more than once").arg(o->names().constLast()));
    }

    TCliOptions& o = outcome.Options;
    // The style is settled before --addon, --no-bearer and --gs1-strict are checked, because those
    // checks read o.Style; checked earlier, they would see the code39 default.
    if (parser.isSet(style)) {
      const auto s = StyleFromName(parser.value(style));
      if (!s) throw TUsageError(QStringLiteral("unknown style \"%1\"; one of: %2").arg(parser.value(style), styles));
      o.Style = *s;
    }
    if (parser.isSet(addOn)) {
      const QString digits = parser.value(addOn);
      // Starts false so that an empty value is refused; "12" and "12345" pass, while "123" and
      // "1a" do not.
      bool allDigits = !digits.isEmpty();
      for (const QChar c : digits) allDigits = allDigits && c >= u'0' && c <= u'9';
      if (!allDigits || (digits.size() != 2 && digits.size() != 5))
        throw TUsageError(QStringLiteral("--addon must be 2 or 5 digits, not \"%1\"").arg(digits));
      if (o.Style != bsEAN13 && o.Style != bsUPCA)
        throw TUsageError(QStringLiteral("--addon applies to the ean13 and upca styles only"));
      o.AddOn = digits.toStdString();
    }
    if (parser.isSet(density)) o.Density = ParseInt(QStringLiteral("density"), parser.value(density), 1, MaxDensity);
    // Strictly above zero, so a bar height of 0 mm is refused.
    if (parser.isSet(height)) o.HeightMM = ParseDouble(QStringLiteral("height"), parser.value(height), 0.0, MaxHeightMM, false);
    if (parser.isSet(rotation)) {
      // Compared as exact strings after trimming, so "90.0", "-90" and "360" are refused.
      const QString r = parser.value(rotation).trimmed();
      if (r == u"0") o.Rotation = br0;
      else if (r == u"90") o.Rotation = br90;
      else if (r == u"180") o.Rotation = br180;
      else if (r == u"270") o.Rotation = br270;
      else throw TUsageError(QStringLiteral("--rotation must be 0, 90, 180 or 270, not \"%1\"").arg(parser.value(rotation)));
    }
    if (parser.isSet(align)) {
      // Case-insensitive, and the British spelling "centre" is taken as well.
      const QString a = parser.value(align).toLower();
      if (a == u"left") o.Alignment = taLeftJustify;
      else if (a == u"center" || a == u"centre") o.Alignment = taCenter;
      else if (a == u"right") o.Alignment = taRightJustify;
      else throw TUsageError(QStringLiteral("--align must be left, center or right, not \"%1\"").arg(parser.value(align)));
    }
    o.ShowText = !parser.isSet(noText);
    o.Check = !parser.isSet(noCheck);
    o.BearerBars = !parser.isSet(noBearer);
    if (!o.BearerBars && o.Style != bsITF14)
      throw TUsageError(QStringLiteral("--no-bearer applies to the itf14 style only"));
    o.GS1Strict = parser.isSet(gs1Strict);
    if (o.GS1Strict && o.Style != bsGS1_128)
      throw TUsageError(QStringLiteral("--gs1-strict applies to the gs1-128 style only"));
    if (parser.isSet(barColor)) o.BarColor = ParseColor(QStringLiteral("bar-color"), parser.value(barColor));
    if (parser.isSet(bgColor)) o.BackgroundColor = ParseColor(QStringLiteral("bg-color"), parser.value(bgColor));
    if (parser.isSet(font)) {
      const QString family = parser.value(font).trimmed();
      o.FontFamily = ToLatin1(family);
      // An empty family after trimming is refused separately, because ToLatin1 gives an empty
      // string, not nullopt, for it.
      if (family.isEmpty() || !o.FontFamily)
        throw TUsageError(QStringLiteral("--font must name a font family in Latin-1 characters, not \"%1\"").arg(parser.value(font)));
    }
    if (parser.isSet(fontSize)) o.FontSize = ParseInt(QStringLiteral("font-size"), parser.value(fontSize), 1, MaxFontSize);
    // Only the general range is checked here; the resolution for ZPL output is checked against the
    // printer values further down.
    if (parser.isSet(dpi)) o.Dpi = ParseInt(QStringLiteral("dpi"), parser.value(dpi), 1, MaxDpi);
    if (parser.isSet(left)) o.LeftMM = ParseDouble(QStringLiteral("left"), parser.value(left), 0.0, MaxPositionMM, true);
    if (parser.isSet(top)) o.TopMM = ParseDouble(QStringLiteral("top"), parser.value(top), 0.0, MaxPositionMM, true);
    if (parser.isSet(barWidth))
      o.BarWidthMM = ParseDouble(QStringLiteral("bar-width"), parser.value(barWidth), 0.0, MaxBarWidthMM, true);
    o.Explain = parser.isSet(explain);
    o.Verify = parser.isSet(verify);
    o.ZplGraphic = parser.isSet(zplGraphic);

    // Labels requests stop here with Run and skip every batch and single-text check below.
    // ParseLabelsOptions applies its own checks and returns a non-empty message when one fails.
    if (WantsLabels(parser)) {
      const QString problem = ParseLabelsOptions(parser, o);
      if (!problem.isEmpty()) throw TUsageError(problem);
      return outcome.Kind = TParseOutcome::Run, outcome;
    }
    // Outside --labels, an option that only labels use is refused with the message
    // StrayLabelsOption returns.
    if (const QString stray = StrayLabelsOption(parser); !stray.isEmpty()) throw TUsageError(stray);

    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(batch)) {
      o.BatchFile = parser.value(batch);
      if (o.BatchFile.isEmpty()) throw TUsageError(QStringLiteral("--batch needs a file name, or - for standard input"));
      if (!positional.isEmpty()) throw TUsageError(QStringLiteral("--batch takes its texts from the file, not the command line"));
      // --out-dir must be present and non-empty, since the files of a batch have nowhere else to
      // go.
      if (!parser.isSet(outDir) || parser.value(outDir).isEmpty())
        throw TUsageError(QStringLiteral("--batch needs --out-dir DIR"));
      if (parser.isSet(output)) throw TUsageError(QStringLiteral("--output does not go with --batch; use --out-dir and --format"));
      if (o.Explain) throw TUsageError(QStringLiteral("--explain does not go with --batch"));
      if (o.ZplGraphic) throw TUsageError(QStringLiteral("--zpl-graphic does not go with --batch"));
      o.OutDir = parser.value(outDir);
      // Left at 0 when absent, which EffectiveJobs turns into one job per core.
      if (parser.isSet(jobs)) o.Jobs = ParseInt(QStringLiteral("jobs"), parser.value(jobs), 1, MaxJobs);
      if (parser.isSet(format)) {
        // Without --format the Png default stays. zpl is refused with a hint towards --labels, and
        // an unknown name comes back as None and is refused.
        o.BatchFormat = FormatFromName(parser.value(format).trimmed());
        if (o.BatchFormat == TOutputFormat::Zpl)
          throw TUsageError(QStringLiteral("--format zpl is not for batches: a ZPL file holds many labels; use "
                                           "--labels --batch FILE -o FILE.zpl"));
        if (o.BatchFormat == TOutputFormat::None)
          throw TUsageError(QStringLiteral("--format must be bmp, png, svg or pdf, not \"%1\"").arg(parser.value(format)));
      }
      return outcome.Kind = TParseOutcome::Run, outcome;
    }

    // Only the exact value "-" means standard output; any other value names a file.
    const bool toStdout = parser.isSet(output) && parser.value(output) == QLatin1String("-");
    // Outside a batch, --format is allowed only with -o -, where it picks the format written to
    // standard output.
    if (parser.isSet(outDir) || (parser.isSet(format) && !toStdout))
      throw TUsageError(QStringLiteral("--out-dir and --format go with --batch (or --format with -o -); for one symbol use --output FILE"));
    if (parser.isSet(jobs)) throw TUsageError(QStringLiteral("--jobs goes with --batch"));
    if (positional.isEmpty()) throw TUsageError(QStringLiteral("no TEXT given"));
    if (positional.size() > 1)
      throw TUsageError(QStringLiteral("one TEXT only, got %1 (quote a text with spaces)").arg(positional.size()));
    o.Text = positional.first();
    // Not refused here: a text with a character outside Latin-1 keeps Text for messages and leaves
    // TextBytes unset.
    o.TextBytes = ToLatin1(o.Text);
    if (parser.isSet(output)) {
      o.Output = parser.value(output);
      if (o.Output.isEmpty()) throw TUsageError(QStringLiteral("--output needs a file name"));
      // "-" is standard output: ZPL for a printer's pipe, or the format --format names.
      o.Format = toStdout ? (parser.isSet(format) ? FormatFromName(parser.value(format).trimmed()) : TOutputFormat::Zpl)
                          : FormatFromName(QFileInfo(o.Output).suffix());
      // With -o -, None can only come from a bad --format value, since the default there is ZPL.
      if (toStdout && o.Format == TOutputFormat::None)
        throw TUsageError(QStringLiteral("--format must be bmp, png, svg, pdf or zpl, not \"%1\"").arg(parser.value(format)));
      if (toStdout && o.Verify) throw TUsageError(QStringLiteral("--verify needs --output FILE, not standard output"));
      if (o.Format == TOutputFormat::None)
        throw TUsageError(
            QStringLiteral("cannot tell the format of \"%1\": use .bmp, .png, .svg, .pdf or .zpl").arg(o.Output));
      // For ZPL, --verify is refused, and the resolution, from --dpi or the labels default, must
      // pass ZplDpiProblem.
      if (o.Format == TOutputFormat::Zpl) {
        if (o.Verify) throw TUsageError(QStringLiteral("--verify does not go with ZPL output"));
        if (const std::string problem = labels::ZplDpiProblem(o.EffectiveDpi(o.Format)); !problem.empty())
          throw TUsageError(QString::fromStdString(problem));
      }
    } else if (o.Verify) {
      throw TUsageError(QStringLiteral("--verify needs --output FILE"));
    }
    // Format is None without -o, so this also refuses --zpl-graphic when no output is given.
    if (o.ZplGraphic && o.Format != TOutputFormat::Zpl)
      throw TUsageError(QStringLiteral("--zpl-graphic goes with ZPL output (-o FILE.zpl)"));
    outcome.Kind = TParseOutcome::Run;
  } catch (const TUsageError& e) {
    outcome.Kind = TParseOutcome::UsageError;
    outcome.Message = e.Message();
  }
  return outcome;
}

// Returns the first problem found, in this order. A leading dot refuses ".", ".." and hidden
// names, and ".." anywhere also refuses "a..b". Both slash kinds are refused, as are control
// characters and Unicode format characters such as invisible or direction-changing marks. Length
// counts UTF-8 bytes: 100 copies of "é" make 200 bytes and pass, while 101 do not.
QString FileNameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("the name is empty");
  if (name.startsWith(QLatin1Char('.'))) return QStringLiteral("a name must not start with a dot");
  if (name.contains(QLatin1String(".."))) return QStringLiteral("a name must not contain \"..\"");
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\') return QStringLiteral("a name must not contain a path separator");
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || c.category() == QChar::Other_Format)
      return QStringLiteral("a name must not contain a control character");
  }
  if (name.toUtf8().size() > MaxNameBytes)
    return QStringLiteral("a name must not be longer than %1 bytes").arg(MaxNameBytes);
  return {};
}

// Takes one line without its '\n'; only a single trailing CR is removed before anything else.
TBatchLine ParseBatchLine(const QByteArray& raw) {
  TBatchLine line;
  QByteArray bytes = raw;
  // Files written on other systems end their lines with CR LF.
  if (bytes.endsWith('\r')) bytes.chop(1);
  // Whitespace alone, tabs included, counts as blank, and such a line is skipped rather than
  // reported.
  if (bytes.trimmed().isEmpty()) {
    line.Blank = true;
    return line;
  }
  // A fresh decoder per line, so hasError reflects only this line's bytes, and invalid UTF-8 makes
  // just this line an error.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (utf8.hasError()) {
    line.Error = QStringLiteral("the line is not valid UTF-8");
    return line;
  }
  // Splits at the first tab, so "ABC\tpart1" gives Text "ABC" and Name "part1". A second tab stays
  // in the name and fails there as a control character. The text is not trimmed, and a line with
  // no tab gets no name check.
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  line.Text = tab < 0 ? text : text.left(tab);
  line.TextBytes = ToLatin1(line.Text);
  if (tab >= 0) {
    line.Name = text.mid(tab + 1);
    const QString problem = FileNameProblem(line.Name);
    // The name is echoed through Printable, so control characters in it show as \xNN.
    if (!problem.isEmpty()) line.Error = QStringLiteral("bad name \"%1\": %2").arg(Printable(line.Name), problem);
  }
  return line;
}

}  // namespace zimbrel::cli
