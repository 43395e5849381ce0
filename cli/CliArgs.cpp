/*
 * Parses zimbrel-cli's command line into a TCliArgs in two passes. ParseArgs first sorts the words
 * into positional texts and a map of values keyed by long option name, using the Options table. It
 * then checks each value with the Parse* helpers and applies the rules that tie options together.
 * Any word it cannot read, and any request for PDF or --verify, ends with the default NeedsQt
 * outcome so the Qt part can parse the line again; failed checks are thrown as TUsageError and
 * caught once, at the end, as UsageError. The UTF-8 helpers decode text into code points, with
 * U+FFFD for each bad byte, and feed both the Latin-1 conversion and the escaped forms used in
 * messages.
 */
#include "CliArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>

#include "Design.h"
#include "HelpText.h"
#include "ZplSymbol.h"

namespace zimbrel::cli {

namespace {

// The same bounds as the Qt part's parser (CliOptions.cpp).
constexpr int MaxDensity = 1000;
constexpr double MaxHeightMM = 10000.0;
constexpr int MaxDpi = 10000;
constexpr int MaxFontSize = 1000;
constexpr double MaxBarWidthMM = 100.0;
constexpr double MaxPositionMM = 10000.0;
// Also caps hardware_concurrency in EffectiveJobs when --jobs is absent.
constexpr int MaxJobs = 256;
// Used by EffectiveDpi for every format but ZPL when no --dpi is given.
constexpr int DefaultBitmapDpi = 96;

// One row of the Options table: a value-taking option gets its value from after '=' in the long
// form, or else from the next word.
struct TOption {
  const char* Short;  // nullptr: none
  const char* Long;
  bool TakesValue;
};

// Every option but the labels' ones, which only the Qt part reads.
constexpr TOption Options[] = {
    {"o", "output", true},   {"s", "style", true},     {"a", "addon", true},      {"d", "density", true},
    {"H", "height", true},   {"r", "rotation", true},  {nullptr, "align", true},  {nullptr, "bar-color", true},
    {nullptr, "bg-color", true}, {nullptr, "font", true}, {nullptr, "font-size", true}, {nullptr, "dpi", true},
    {nullptr, "left", true}, {nullptr, "top", true},   {nullptr, "bar-width", true}, {nullptr, "batch", true},
    {nullptr, "out-dir", true}, {nullptr, "format", true}, {nullptr, "jobs", true},
    {nullptr, "no-text", false}, {nullptr, "no-check", false}, {nullptr, "no-bearer", false},
    {nullptr, "gs1-strict", false}, {nullptr, "explain", false}, {nullptr, "verify", false},
    {nullptr, "zpl-graphic", false}, {"h", "help", false}, {nullptr, "help-all", false}, {"v", "version", false},
};

// Thrown by the Parse* helpers and by ParseArgs' checks; only the catch at the end of ParseArgs
// handles it, so it never leaves this file.
struct TUsageError {
  std::string Message;
};

// Strips the C whitespace set from both ends; an empty or all-space string gives an empty string,
// which the callers' emptiness checks then treat as missing.
std::string Trimmed(const std::string& s) {
  const char* space = " \t\n\v\f\r";
  const std::size_t first = s.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Lowers ASCII only and involves no locale; bytes above 0x7F, UTF-8 included, stay as they are, so
// "PNG" matches "png".
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// %g gives a short form for messages, e.g. 10000.0 prints as 10000 and 0.0 as 0.
std::string G(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

int ParseInt(const std::string& option, const std::string& value, int low, int high) {
  const std::string t = Trimmed(value);
  bool ok = !t.empty();
  // Only digits, with one leading sign when more follows: "+5" and "-3" pass, while "-" alone,
  // "1.5" and "5x" fail before strtoll sees them.
  for (std::size_t i = 0; i < t.size() && ok; ++i)
    ok = (t[i] >= '0' && t[i] <= '9') || (i == 0 && (t[i] == '+' || t[i] == '-') && t.size() > 1);
  long long n = 0;
  if (ok) {
    // strtoll sets ERANGE on overflow, so a value beyond long long fails here instead of being
    // clamped; smaller values outside int are caught by the range check.
    errno = 0;
    n = std::strtoll(t.c_str(), nullptr, 10);
    ok = errno == 0;
  }
  if (!ok || n < low || n > high)
    throw TUsageError{"--" + option + " must be a whole number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", not \"" + value + "\""};
  return static_cast<int>(n);
}

double ParseDouble(const std::string& option, const std::string& value, double low, double high, bool lowIncluded) {
  const std::string t = Trimmed(value);
  char* end = nullptr;
  // strtod would also read hexadecimal floats such as "0x1p3", so any x makes the value NaN; end
  // then stays null, as it does for an empty value, and ok is false.
  const double d = t.empty() || t.find_first_of("xX") != std::string::npos ? NAN : std::strtod(t.c_str(), &end);
  const bool ok = end != nullptr && *end == '\0';
  // lowIncluded decides whether the low bound itself passes: --height 0 fails while --left 0
  // passes. NaN, inf and trailing text such as "2mm" fail at the next test.
  const bool aboveLow = lowIncluded ? d >= low : d > low;
  if (!ok || !std::isfinite(d) || !aboveLow || d > high)
    throw TUsageError{"--" + option + " must be a number " + (lowIncluded ? "of at least" : "above") + " " + G(low) +
                      " and at most " + G(high) + ", not \"" + value + "\""};
  return d;
}

TColor ParseColor(const std::string& option, const std::string& value) {
  std::string hex = Trimmed(value);
  if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
  // Exactly six hex digits after an optional '#', so three-digit shorthand fails.
  bool ok = hex.size() == 6;
  for (const char c : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
  if (!ok) throw TUsageError{"--" + option + " must be six hex digits RRGGBB, not \"" + value + "\""};
  // Example: "#FF8000" gives 0xFF8000, split into red 255, green 128 and blue 0.
  const unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
  return RGBToColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Matches each format's extension without regard to case; an empty or unknown name gives None.
TArgsFormat FormatFromName(const std::string& name) {
  const std::string n = Lower(name);
  for (TArgsFormat f : {TArgsFormat::Bmp, TArgsFormat::Png, TArgsFormat::Svg, TArgsFormat::Pdf, TArgsFormat::Zpl})
    if (n == ArgsFormatExtension(f)) return f;
  return TArgsFormat::None;
}

// The extension of a path's file name, as the Qt part reads it: after the last dot.
std::string Suffix(const std::string& path) {
  // Only '/' separates directories, and a dot in a directory name is ignored: "out.v2/a.PNG" gives
  // "PNG", and "out.v2/a" gives an empty suffix.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::vector<char32_t> CodePoints(const std::string& text, bool* valid = nullptr) {
  std::vector<char32_t> out;
  if (valid != nullptr) *valid = true;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // n is the number of continuation bytes the lead byte announces, or -1 for a stray
    // continuation byte or a lead byte longer than four bytes.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    // A sequence needs its n continuation bytes before the end of the text; for ASCII the added 1
    // makes this test always pass.
    bool ok = n >= 0 && i + static_cast<std::size_t>(n) < text.size() + (n == 0 ? 1 : 0);
    for (int k = 1; ok && k <= n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    // The least code point each length may encode. Overlong forms, values above U+10FFFF and
    // surrogates are refused, and the array is only indexed when ok is true, so n is never -1
    // there.
    static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < Least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    // On any failure only one byte is consumed and replaced. For example, bytes C0 80 give C0 as
    // an overlong form and then 80 as a stray byte: two U+FFFD.
    if (!ok) {
      if (valid != nullptr) *valid = false;
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(n) + 1;
  }
  return out;
}

// Writes one code point as one to four bytes. The callers here pass only CodePoints' output or
// Latin-1 byte values, so surrogates and values above U+10FFFF never reach it.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Printable(const std::vector<char32_t>& text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char32_t c : text) {
    // C0 controls, DEL and U+0080–U+009F are written as \xNN from their low byte, e.g. a tab
    // becomes \x09 and U+0085 becomes \x85; everything else, U+FFFD included, goes back out as
    // UTF-8.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      out += "\\x";
      out += Hex[(c >> 4) & 0xF];
      out += Hex[c & 0xF];
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

std::string PrintableUtf8(const std::string& text) { return Printable(CodePoints(text)); }

std::vector<char32_t> Utf8CodePoints(const std::string& text) { return CodePoints(text); }

// Decodes the whole text only for the flag: a single bad byte makes it false.
bool Utf8Valid(const std::string& text) {
  bool valid = true;
  CodePoints(text, &valid);
  return valid;
}

bool IsFormatCharacter(char32_t c) {
  // Unicode's format characters (category Cf): invisible, yet they change how text shows.
  static constexpr std::pair<char32_t, char32_t> Ranges[] = {
      {0xAD, 0xAD},         {0x600, 0x605},       {0x61C, 0x61C},       {0x6DD, 0x6DD},     {0x70F, 0x70F},
      {0x890, 0x891},       {0x8E2, 0x8E2},       {0x180E, 0x180E},     {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x2060, 0x2064},     {0x2066, 0x206F},     {0xFEFF, 0xFEFF},     {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
      {0x110CD, 0x110CD},   {0x13430, 0x1343F},   {0x1BCA0, 0x1BCA3},   {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  // A linear scan of inclusive ranges, so both ends count, e.g. 0x200B and 0x200F.
  for (const auto& [low, high] : Ranges)
    if (c >= low && c <= high) return true;
  return false;
}

std::string PrintableLatin1(const std::string& bytes) {
  std::vector<char32_t> text;
  // Each byte becomes the code point of the same value, so 0x80–0x9F are escaped and 0xA0–0xFF
  // come out as two-byte UTF-8.
  for (const char b : bytes) text.push_back(static_cast<unsigned char>(b));
  return Printable(text);
}

std::optional<std::string> Utf8ToLatin1(const std::string& text) {
  std::string bytes;
  for (const char32_t c : CodePoints(text)) {
    // Bytes that are not UTF-8 decode to U+FFFD, which is above 0xFF, so malformed input also
    // gives nullopt.
    if (c > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

std::string ArgsFormatExtension(TArgsFormat format) {
  switch (format) {
    case TArgsFormat::Bmp: return "bmp";
    case TArgsFormat::Png: return "png";
    case TArgsFormat::Svg: return "svg";
    case TArgsFormat::Pdf: return "pdf";
    case TArgsFormat::Zpl: return "zpl";
    case TArgsFormat::None: break;
  }
  return {};
}

// An explicit --dpi wins for every format; otherwise ZPL uses labels::DefaultZplDpi and the other
// formats use 96.
int TCliArgs::EffectiveDpi(TArgsFormat format) const {
  if (Dpi) return *Dpi;
  if (format == TArgsFormat::Zpl) return labels::DefaultZplDpi;
  return DefaultBitmapDpi;
}

int TCliArgs::EffectiveJobs() const {
  if (Jobs > 0) return Jobs;
  // Jobs stays 0 unless --jobs set it. hardware_concurrency may report 0, which the clamp raises
  // to 1, and counts above 256 are capped.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxJobs);
}

std::string HelpText(const std::string& program) {
  std::string text = HelpTextTemplate;
  const std::string mark = "<executable_name>";
  // Only the first "<executable_name>" mark is replaced.
  if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), program);
  return text;
}

TArgsOutcome ParseArgs(const std::vector<std::string>& arguments) {
  // Kind starts as NeedsQt, so every early return hands the line to the Qt part, with Message set
  // only for an unknown option or a value given to a flag.
  TArgsOutcome outcome;
  // Reading the words as the Qt part's parser reads them; anything else is left to it.
  std::map<std::string, std::vector<std::string>> values;  // by long name
  std::vector<std::string> positional;
  bool optionsEnd = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // A lone "-" is a text, as is every word after "--".
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    const bool isLong = arg[1] == '-';
    // Grouped short flags such as "-hv" are not read here: NeedsQt with no message.
    if (!isLong && arg.size() != 2) return outcome;  // compacted short options
    std::string name = isLong ? arg.substr(2) : arg.substr(1);
    std::optional<std::string> inlineValue;
    if (isLong) {
      // Only the long form takes "=value", and it splits at the first '=', so "--font=a=b" gives
      // the value "a=b".
      if (const std::size_t eq = name.find('='); eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name.erase(eq);
      }
    }
    const TOption* option = nullptr;
    for (const TOption& o : Options)
      if (isLong ? name == o.Long : (o.Short != nullptr && name == o.Short)) option = &o;
    if (option == nullptr) {  // labels, or not an option at all: the Qt part says
      outcome.Message = "Unknown option '" + name + "'.";
      return outcome;
    }
    if (!option->TakesValue) {
      if (inlineValue) {
        outcome.Message = "Unexpected value after '--" + name + "'.";
        return outcome;
      }
      // A flag is stored as an empty value, so isSet sees it and repeating it does no harm.
      values[option->Long].push_back({});
      continue;
    }
    if (!inlineValue) {
      // A value option as the last word gives NeedsQt without a message.
      if (i + 1 >= arguments.size()) return outcome;
      // The next word is taken even when it starts with a dash, so "-o --help" names an output
      // file "--help".
      inlineValue = arguments[++i];
    }
    values[option->Long].push_back(*inlineValue);
  }
  const auto isSet = [&values](const char* name) { return values.count(name) != 0; };
  // Gives the last value given; the duplicate check below leaves only one value for each value
  // option.
  const auto value = [&values](const char* name) { return values.count(name) ? values[name].back() : std::string(); };
  // Help and version win over every other option and over bad values, which are not checked yet.
  if (isSet("help") || isSet("help-all")) return outcome.Kind = TArgsOutcome::Help, outcome;
  if (isSet("version")) return outcome.Kind = TArgsOutcome::Version, outcome;
  // What only the Qt part draws or reads back.
  if (isSet("verify")) return outcome;
  // A batch as PDF, one symbol written to a .pdf file, or "-o - --format pdf" all belong to the Qt
  // part.
  if (isSet("batch") && Lower(Trimmed(value("format"))) == "pdf") return outcome;
  if (!isSet("batch") && isSet("output")) {
    const bool toStdout = value("output") == "-";
    const std::string format = toStdout ? (isSet("format") ? Trimmed(value("format")) : "zpl") : Suffix(value("output"));
    if (FormatFromName(format) == TArgsFormat::Pdf) return outcome;
  }

  try {
    // Value options may be given once only; flags may repeat.
    for (const TOption& o : Options)
      if (o.TakesValue && values.count(o.Long) && values[o.Long].size() > 1)
        throw TUsageError{std::string("--") + o.Long + " is given more than once"};
    const std::string styles = labels::StyleNames();
    TCliArgs& o = outcome.Args;
    if (isSet("style")) {
      const auto s = labels::StyleFromName(value("style"));
      if (!s) throw TUsageError{"unknown style \"" + value("style") + "\"; one of: " + styles};
      o.Style = *s;
    }
    if (isSet("addon")) {
      const std::string digits = value("addon");
      bool allDigits = !digits.empty();
      for (const char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
      if (!allDigits || (digits.size() != 2 && digits.size() != 5))
        throw TUsageError{"--addon must be 2 or 5 digits, not \"" + digits + "\""};
      // The style is settled above before this check whatever the order on the command line, so
      // "--addon 12 --style ean13" passes.
      if (o.Style != bsEAN13 && o.Style != bsUPCA) throw TUsageError{"--addon applies to the ean13 and upca styles only"};
      o.AddOn = digits;
    }
    if (isSet("density")) o.Density = ParseInt("density", value("density"), 1, MaxDensity);
    if (isSet("height")) o.HeightMM = ParseDouble("height", value("height"), 0.0, MaxHeightMM, false);
    if (isSet("rotation")) {
      const std::string r = Trimmed(value("rotation"));
      if (r == "0") o.Rotation = br0;
      else if (r == "90") o.Rotation = br90;
      else if (r == "180") o.Rotation = br180;
      else if (r == "270") o.Rotation = br270;
      else throw TUsageError{"--rotation must be 0, 90, 180 or 270, not \"" + value("rotation") + "\""};
    }
    if (isSet("align")) {
      const std::string a = Lower(value("align"));
      if (a == "left") o.Alignment = taLeftJustify;
      else if (a == "center" || a == "centre") o.Alignment = taCenter;
      else if (a == "right") o.Alignment = taRightJustify;
      else throw TUsageError{"--align must be left, center or right, not \"" + value("align") + "\""};
    }
    o.ShowText = !isSet("no-text");
    o.Check = !isSet("no-check");
    o.BearerBars = !isSet("no-bearer");
    // Style defaults to bsCode39, so --no-bearer without --style itf14 is an error.
    if (!o.BearerBars && o.Style != bsITF14) throw TUsageError{"--no-bearer applies to the itf14 style only"};
    o.GS1Strict = isSet("gs1-strict");
    if (o.GS1Strict && o.Style != bsGS1_128) throw TUsageError{"--gs1-strict applies to the gs1-128 style only"};
    if (isSet("bar-color")) o.BarColor = ParseColor("bar-color", value("bar-color"));
    if (isSet("bg-color")) o.BackgroundColor = ParseColor("bg-color", value("bg-color"));
    if (isSet("font")) {
      const std::string family = Trimmed(value("font"));
      o.FontFamily = Utf8ToLatin1(family);
      // Refused when the trimmed name is empty or has characters beyond Latin-1, which includes
      // bad UTF-8.
      if (family.empty() || !o.FontFamily)
        throw TUsageError{"--font must name a font family in Latin-1 characters, not \"" + value("font") + "\""};
    }
    if (isSet("font-size")) o.FontSize = ParseInt("font-size", value("font-size"), 1, MaxFontSize);
    if (isSet("dpi")) o.Dpi = ParseInt("dpi", value("dpi"), 1, MaxDpi);
    // The page position matters to PDF alone, but is checked as for every output.
    if (isSet("left")) ParseDouble("left", value("left"), 0.0, MaxPositionMM, true);
    if (isSet("top")) ParseDouble("top", value("top"), 0.0, MaxPositionMM, true);
    // Unlike --height, a bar width of exactly 0 passes this bound check.
    if (isSet("bar-width")) o.BarWidthMM = ParseDouble("bar-width", value("bar-width"), 0.0, MaxBarWidthMM, true);
    o.Explain = isSet("explain");
    o.ZplGraphic = isSet("zpl-graphic");

    // A batch returns Run here, skipping the TEXT and --output checks that follow; its texts come
    // from BatchFile, where "-" means standard input.
    if (isSet("batch")) {
      o.BatchFile = value("batch");
      if (o.BatchFile.empty()) throw TUsageError{"--batch needs a file name, or - for standard input"};
      if (!positional.empty()) throw TUsageError{"--batch takes its texts from the file, not the command line"};
      if (!isSet("out-dir") || value("out-dir").empty()) throw TUsageError{"--batch needs --out-dir DIR"};
      if (isSet("output")) throw TUsageError{"--output does not go with --batch; use --out-dir and --format"};
      if (o.Explain) throw TUsageError{"--explain does not go with --batch"};
      if (o.ZplGraphic) throw TUsageError{"--zpl-graphic does not go with --batch"};
      o.OutDir = value("out-dir");
      if (isSet("jobs")) o.Jobs = ParseInt("jobs", value("jobs"), 1, MaxJobs);
      if (isSet("format")) {
        // BatchFormat stays Png when --format is not given.
        o.BatchFormat = FormatFromName(Trimmed(value("format")));
        if (o.BatchFormat == TArgsFormat::Zpl)
          throw TUsageError{"--format zpl is not for batches: a ZPL file holds many labels; use "
                            "--labels --batch FILE -o FILE.zpl"};
        if (o.BatchFormat == TArgsFormat::None)
          throw TUsageError{"--format must be bmp, png, svg or pdf, not \"" + value("format") + "\""};
      }
      return outcome.Kind = TArgsOutcome::Run, outcome;
    }

    // Writing to "-" is the only case where --format is allowed without --batch.
    const bool toStdout = isSet("output") && value("output") == "-";
    if (isSet("out-dir") || (isSet("format") && !toStdout))
      throw TUsageError{"--out-dir and --format go with --batch (or --format with -o -); for one symbol use --output FILE"};
    if (isSet("jobs")) throw TUsageError{"--jobs goes with --batch"};
    if (positional.empty()) throw TUsageError{"no TEXT given"};
    if (positional.size() > 1)
      throw TUsageError{"one TEXT only, got " + std::to_string(positional.size()) + " (quote a text with spaces)"};
    o.Text = positional.front();
    // Not an error at this point: TextBytes stays nullopt when the text has characters outside
    // Latin-1.
    o.TextBytes = Utf8ToLatin1(o.Text);
    if (isSet("output")) {
      o.Output = value("output");
      if (o.Output.empty()) throw TUsageError{"--output needs a file name"};
      // E.g. "-o label.ZPL" gives Zpl from the suffix, while "-o -" takes --format and defaults to
      // Zpl.
      o.Format = toStdout ? (isSet("format") ? FormatFromName(Trimmed(value("format"))) : TArgsFormat::Zpl)
                          : FormatFromName(Suffix(o.Output));
      if (toStdout && o.Format == TArgsFormat::None)
        throw TUsageError{"--format must be bmp, png, svg, pdf or zpl, not \"" + value("format") + "\""};
      if (o.Format == TArgsFormat::None)
        throw TUsageError{"cannot tell the format of \"" + o.Output + "\": use .bmp, .png, .svg, .pdf or .zpl"};
      if (o.Format == TArgsFormat::Zpl) {
        // Checks the ZPL resolution from --dpi or labels::DefaultZplDpi; an empty problem string
        // means it is acceptable.
        if (const std::string problem = labels::ZplDpiProblem(o.EffectiveDpi(o.Format)); !problem.empty())
          throw TUsageError{problem};
      }
    }
    // Without --output, Format stays None, so --zpl-graphic on its own is also refused.
    if (o.ZplGraphic && o.Format != TArgsFormat::Zpl)
      throw TUsageError{"--zpl-graphic goes with ZPL output (-o FILE.zpl)"};
    outcome.Kind = TArgsOutcome::Run;
  } catch (const TUsageError& e) {
    outcome.Kind = TArgsOutcome::UsageError;
    outcome.Message = e.Message;
  }
  return outcome;
}

}  // namespace zimbrel::cli
