// The command line of zimbrel-cli and the lines of a batch file, parsed into plain values.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

#include "Types.h"

namespace zimbrel::cli {

struct TLabelsRequest;

enum class TOutputFormat { None, Bmp, Png, Svg, Pdf, Zpl };

// The file extension of a format, without the dot.
QString FormatExtension(TOutputFormat format);
// The format named by an extension or a --format value (case-insensitive); None when unknown.
TOutputFormat FormatFromName(const QString& name);

// Style names as the command line spells them: code39, code128a, ... upce, code128,
// gs1-128, itf14.
QString StyleName(TBarcodeStyle style);
std::optional<TBarcodeStyle> StyleFromName(const QString& name);

// Everything one run does. Numbers are already checked; Dpi is unset when the caller gave
// none, because bitmaps and prints have different defaults.
struct TCliOptions {
  // The text as given, for messages; TextBytes is what the engine gets. A text with a
  // character outside Latin-1 has no bytes: it cannot be encoded in any style.
  QString Text;
  std::optional<std::string> TextBytes;

  TBarcodeStyle Style = bsCode39;
  std::string AddOn;
  int Density = 1;
  double HeightMM = 20.0;
  TBarcodeRotation Rotation = br0;
  TAlignment Alignment = taCenter;
  bool ShowText = true;
  bool Check = true;
  bool BearerBars = true;  // itf14
  bool GS1Strict = false;  // gs1-128: a missing companion identifier refuses the text
  TColor BarColor = clBlack;
  TColor BackgroundColor = clWhite;
  std::optional<std::string> FontFamily;  // Latin-1
  std::optional<int> FontSize;
  std::optional<int> Dpi;
  double LeftMM = 10.0;
  double TopMM = 10.0;
  double BarWidthMM = 0.2;

  QString Output;
  TOutputFormat Format = TOutputFormat::None;
  bool Explain = false;
  bool Verify = false;
  // ZPL: every symbol as a graphic field of our raster instead of the printer's own command.
  bool ZplGraphic = false;

  QString BatchFile;  // "-" is standard input
  QString OutDir;
  TOutputFormat BatchFormat = TOutputFormat::Png;
  int Jobs = 0;  // symbols drawn at once in a batch; 0: one per processor core

  // Set for --labels and --list-layouts.
  std::shared_ptr<const TLabelsRequest> Labels;

  bool IsBatch() const { return !BatchFile.isEmpty(); }
  // The resolution of the output: the printer's for PDF and ZPL, the bitmap's otherwise.
  int EffectiveDpi(TOutputFormat format) const;
  int EffectiveJobs() const;
};

struct TParseOutcome {
  enum TKind { Run, Help, Version, UsageError };
  TKind Kind = UsageError;
  TCliOptions Options;
  QString Message;  // the usage error, one line
  QString HelpText;
};

inline constexpr int DefaultBitmapDpi = 96;
inline constexpr int DefaultPrinterDpi = 600;

// The text with control characters written as \xNN, for messages that echo input.
QString Printable(const QString& text);

// Parses a command line; arguments.first() is the program's name.
TParseOutcome ParseCommandLine(const QStringList& arguments);

// The Latin-1 bytes of a text, or nothing when a character lies outside Latin-1.
std::optional<std::string> ToLatin1(const QString& text);

// One line of a batch file: "TEXT" or "TEXT<TAB>NAME", without its line end.
struct TBatchLine {
  QString Text;
  std::optional<std::string> TextBytes;
  QString Name;      // empty when the line gives none
  QString Error;     // why the line cannot be used; empty when it can
  bool Blank = false;  // nothing on the line: skipped, not an error
};
TBatchLine ParseBatchLine(const QByteArray& line);

// Why a NAME cannot be a plain file name inside the output directory, or an empty string
// when it can.
QString FileNameProblem(const QString& name);

}  // namespace zimbrel::cli
