// zimbrel-cli's command line on standard types, for the commands the program runs without Qt:
// one symbol or a batch as BMP, PNG, SVG or ZPL, --explain, --help and --version. Whatever
// needs Qt (PDF, --verify, labels) is left to the Qt part, which parses the same command line
// again (see CliOptions.h); so is any spelling this parser does not take, so that messages
// stay the Qt part's own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Types.h"

namespace zimbrel::cli {

enum class TArgsFormat { None, Bmp, Png, Svg, Pdf, Zpl };

struct TCliArgs {
  std::string Text;                     // as given (UTF-8), for messages
  std::optional<std::string> TextBytes;  // Latin-1; none when a character lies outside it
  TBarcodeStyle Style = bsCode39;
  std::string AddOn;
  int Density = 1;
  double HeightMM = 20.0;
  TBarcodeRotation Rotation = br0;
  TAlignment Alignment = taCenter;
  bool ShowText = true;
  bool Check = true;
  bool BearerBars = true;
  bool GS1Strict = false;
  TColor BarColor = clBlack;
  TColor BackgroundColor = clWhite;
  std::optional<std::string> FontFamily;  // Latin-1
  std::optional<int> FontSize;
  std::optional<int> Dpi;
  double BarWidthMM = 0.2;
  std::string Output;
  TArgsFormat Format = TArgsFormat::None;
  bool Explain = false;
  bool ZplGraphic = false;
  std::string BatchFile;  // "-" is standard input
  std::string OutDir;
  TArgsFormat BatchFormat = TArgsFormat::Png;
  int Jobs = 0;

  bool IsBatch() const { return !BatchFile.empty(); }
  int EffectiveDpi(TArgsFormat format) const;
  int EffectiveJobs() const;
};

struct TArgsOutcome {
  enum TKind { Run, Help, Version, UsageError, NeedsQt };
  TKind Kind = NeedsQt;
  TCliArgs Args;
  // The usage error, one line; for NeedsQt, what the Qt part will say of an option this
  // parser does not know (for callers without that part).
  std::string Message;
};

// Parses argv (arguments[0] is the program's name).
TArgsOutcome ParseArgs(const std::vector<std::string>& arguments);
// The --help text, the program named as given.
std::string HelpText(const std::string& program);

std::string ArgsFormatExtension(TArgsFormat format);
// The text with control characters written as \xNN, for messages that echo input; UTF-8 in
// and out (bytes that are not UTF-8 are shown as U+FFFD).
std::string PrintableUtf8(const std::string& text);
// UTF-8 decoded, a byte that is not UTF-8 as U+FFFD; whether it is all UTF-8.
std::vector<char32_t> Utf8CodePoints(const std::string& text);
bool Utf8Valid(const std::string& text);
// Whether a character is one of Unicode's invisible format characters (category Cf).
bool IsFormatCharacter(char32_t c);
// Latin-1 bytes shown the same way.
std::string PrintableLatin1(const std::string& bytes);
// The Latin-1 bytes of UTF-8 text, or nothing when a character lies outside Latin-1.
std::optional<std::string> Utf8ToLatin1(const std::string& text);

}  // namespace zimbrel::cli
