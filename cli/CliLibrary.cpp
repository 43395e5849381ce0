/*
 * Draws one barcode into memory for programs that link the library, by reusing the command line.
 * Render turns a style, text, format and option pairs into an argv, runs ParseArgs over it and
 * hands the result to TCoreRenderer with the output captured in a string. RenderComponentToMemory
 * instead draws an already configured TQuorvBarcode through a temporary TRasterPlatform. Both
 * paths run inside Guarded, which turns exceptions into ERenderError carrying a ZIMBREL_ERROR
 * code, and both use the one text cache that Fonts returns. SplitOptionString reads the
 * "key=value;flag" form into the pairs that Render takes.
 */
#include "CliLibrary.h"

#include <new>

#include "CliArgs.h"
#include "CoreRender.h"
#include "Design.h"
#include "ImageFiles.h"
#include "RasterBitmap.h"
#include "RasterPlatform.h"
#include "SvgCanvas.h"
#include "TextCache.h"

namespace zimbrel {

// Pairs a ZIMBREL_ERROR code with the message that what() returns.
ERenderError::ERenderError(int code, const std::string& message)
    : std::runtime_error(message), FCode(code) {}
ERenderError::~ERenderError() = default;

}  // namespace zimbrel

namespace zimbrel::cli {

namespace {

// Options about files, batches, labels and the program itself: a rendering into memory has
// no use for them.
constexpr std::string_view NotInMemory[] = {
    "o",    "output", "format", "batch",    "out-dir", "jobs", "explain", "verify",
    "help", "h",      "?",      "help-all", "version", "v",    "labels",  "list-layouts"};

// The fonts every rendering of the process shares, measured once (the cache is locked; the
// tables may be read by many threads at once).
TTextCache& Fonts() {
  // A function-local static is set up once even when the first calls come from several threads at
  // once; every renderer and platform in this file gets this same cache.
  static TTextCache* fonts = new TTextCache;  // never deleted: a program may call us until its end
  return *fonts;
}

// Usage problems stay usage errors, failures to draw or to write become render errors, and any
// other core exit code is reported as internal.
int LibraryCode(int exitCode) {
  switch (exitCode) {
    case CoreExitUsage:
      return ZIMBREL_ERROR_USAGE;
    case CoreExitFailed:
    case CoreExitOutput:
      return ZIMBREL_ERROR_RENDER;
    default:
      return ZIMBREL_ERROR_INTERNAL;
  }
}

// text is the command line's TEXT: UTF-8.
std::string Render(std::string_view style, const std::string& text, std::string_view format,
                   const std::vector<std::pair<std::string, std::string>>& options,
                   std::vector<std::string>* warnings) {
  // argv[0], which ParseArgs skips.
  std::vector<std::string> arguments{"zimbrel-cli"};
  // Without a style the parser keeps its default, bsCode39.
  if (!style.empty()) arguments.push_back("--style=" + std::string(style));
  for (const auto& [name, value] : options) {
    // Checked by name before parsing, e.g. the pair {"output", "x.png"} is refused here with a
    // usage error.
    for (const std::string_view refused : NotInMemory)
      if (name == refused)
        throw ERenderError(ZIMBREL_ERROR_USAGE,
                           "--" + name + " does not go with rendering into memory");
    // "--name=value" keeps a value that starts with a dash a value.
    arguments.push_back("--" + name + (value.empty() ? std::string() : "=" + value));
  }
  // Added after the caller's options, which cannot repeat them since output and format are
  // refused: writing to "-" makes ParseArgs take the format from --format, and "--" keeps a text
  // such as "-5" a text.
  arguments.push_back("--output=-");
  arguments.push_back("--format=" + std::string(format));
  arguments.push_back("--");
  arguments.push_back(text);
  const TArgsOutcome parsed = ParseArgs(arguments);
  switch (parsed.Kind) {
    case TArgsOutcome::Run: break;
    case TArgsOutcome::UsageError: throw ERenderError(ZIMBREL_ERROR_USAGE, parsed.Message + " (see --help)");
    case TArgsOutcome::NeedsQt:
      // Args stays at its defaults when the parser stops early, so the requested format name is
      // also tested.
      if (parsed.Args.Format == TArgsFormat::Pdf || format == "pdf")
        throw ERenderError(ZIMBREL_ERROR_USAGE,
                           "the library draws bmp, png, svg and zpl; PDF is zimbrel-cli's (-o FILE.pdf)");
      throw ERenderError(ZIMBREL_ERROR_USAGE,
                         (parsed.Message.empty() ? std::string("this option is zimbrel-cli's own") : parsed.Message) +
                             " (see --help)");
    case TArgsOutcome::Help:
    case TArgsOutcome::Version: throw ERenderError(ZIMBREL_ERROR_USAGE, "nothing to draw");
  }
  TCoreRenderer renderer(parsed.Args);
  renderer.SetTextCache(&Fonts());
  std::string bytes;
  std::vector<std::string> notes;
  // The rendering goes into bytes and its notes into notes instead of a file.
  renderer.SetCapture(&bytes, &notes);
  const TCoreOutcome outcome = renderer.Render(parsed.Args.Text, parsed.Args.TextBytes, "-", parsed.Args.Format);
  if (outcome.Code != CoreExitOk) throw ERenderError(LibraryCode(outcome.Code), outcome.Message);
  // Appended after anything already in warnings: the renderer's notes first, then the engine's
  // last warnings.
  if (warnings != nullptr) {
    warnings->insert(warnings->end(), notes.begin(), notes.end());
    const std::vector<std::string>& engine = renderer.Component().LastWarnings();
    warnings->insert(warnings->end(), engine.begin(), engine.end());
  }
  return bytes;
}

// Engine errors the renderer does not turn into an outcome, and memory, keep their message.
template <typename TCall>
std::string Guarded(TCall&& call) {
  // The order of the handlers matters: ERenderError is a std::runtime_error, so it is rethrown
  // first to keep its code, and EBarcodeError is caught before the general std::exception.
  try {
    return call();
  } catch (const ERenderError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw ERenderError(ZIMBREL_ERROR_MEMORY, "not enough memory to draw the symbol");
  } catch (const EBarcodeError& e) {
    throw ERenderError(ZIMBREL_ERROR_RENDER, e.what());
  } catch (const std::exception& e) {
    throw ERenderError(ZIMBREL_ERROR_INTERNAL, e.what());
  }
}

// Each byte of 0x80 or above becomes two UTF-8 bytes, e.g. 0xE9 gives C3 A9; Utf8ToLatin1 in
// ParseArgs turns them back into 0xE9, so TextBytes always holds the data unchanged.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::string RenderToMemory(std::string_view style, std::string_view data, std::string_view format,
                           const std::vector<std::pair<std::string, std::string>>& options,
                           std::vector<std::string>* warnings) {
  // Latin-1 is the engine's bytes one to one: the parser turns the text back into the same bytes.
  return Guarded([&] { return Render(style, Latin1ToUtf8(data), format, options, warnings); });
}

std::string RenderTextToMemory(std::string_view style, std::string_view utf8Text,
                               std::string_view format,
                               const std::vector<std::pair<std::string, std::string>>& options,
                               std::vector<std::string>* warnings) {
  return Guarded([&] { return Render(style, std::string(utf8Text), format, options, warnings); });
}

std::string RenderComponentToMemory(TQuorvBarcode& barcode, std::string_view format, int dpi) {
  return Guarded([&] {
    const std::string kind(format);
    // Exact lower-case names only, so "PNG" is refused.
    if (kind != "png" && kind != "bmp" && kind != "svg")
      throw ERenderError(ZIMBREL_ERROR_USAGE,
                         "the format must be png, bmp or svg, not \"" + kind + "\"");
    if (dpi < 1 || dpi > 10000)
      throw ERenderError(
          ZIMBREL_ERROR_USAGE,
          "the resolution must be from 1 to 10000 dots per inch, not " + std::to_string(dpi));
    TRasterPlatform platform;
    platform.SetTextCache(&Fonts());
    platform.SetDpi(dpi);
    platform.SetVector(kind == "svg");
    // Declared after platform, so its destructor runs first and gives the barcode its previous
    // platform back before the local one is destroyed, whether the lambda returns or throws.
    struct TRestore {
      TQuorvBarcode& Barcode;
      TPlatform* Previous;
      ~TRestore() { Barcode.SetPlatform(Previous); }
    } restore{barcode, barcode.Platform()};
    barcode.SetPlatform(&platform);
    const std::unique_ptr<TBitmap> bitmap = barcode.GetBitmap();
    // Whether the text could be encoded is read from the component, not from the bitmap.
    if (!barcode.LastRenderingDrewSymbol()) {
      std::string message = "cannot encode \"" + PrintableLatin1(barcode.Text()) + "\" as " +
                            labels::StyleName(barcode.Style());
      if (!barcode.LastRefusal().empty()) message += ": " + barcode.LastRefusal();
      throw ERenderError(ZIMBREL_ERROR_RENDER, message);
    }
    // With SetVector on for svg, the bitmap is expected to be a TSvgBitmap; otherwise the
    // reference dynamic_cast throws std::bad_cast, which Guarded reports as an internal error.
    const std::string bytes = kind == "svg"   ? WriteSvg(dynamic_cast<const TSvgBitmap&>(*bitmap))
                              : kind == "bmp" ? EncodeBmp(BitmapPicture(*bitmap))
                                              : EncodePng(BitmapPicture(*bitmap));
    if (bytes.empty()) throw ERenderError(ZIMBREL_ERROR_RENDER, "cannot encode the picture as " + kind);
    return bytes;
  });
}

// E.g. "density=2; no-text" gives ("density", "2") and ("no-text", ""), and "a= 2" keeps the value
// " 2".
std::vector<std::pair<std::string, std::string>> SplitOptionString(std::string_view options) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string name, value, item;
  bool inValue = false;
  const auto finish = [&] {
    // Spaces around a name are the caller's layout ("density=2; no-text"); a value keeps them.
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string()
                                      : name.substr(first, name.find_last_not_of(' ') + 1 - first);
    // An empty item, such as the one between ";;" or after a trailing ';', is skipped; "=5" has a
    // value but no name and is refused.
    if (!name.empty() || inValue) {
      if (name.empty())
        throw ERenderError(ZIMBREL_ERROR_USAGE, "an option has no name: \"" + item + "\"");
      pairs.emplace_back(std::move(name), std::move(value));
    }
    // item holds the raw text of one entry, escapes included, only for that error message.
    name.clear(), value.clear(), item.clear();
    inValue = false;
  };
  for (std::size_t i = 0; i < options.size(); ++i) {
    char c = options[i];
    if (c == ';') {
      finish();
      continue;
    }
    item += c;
    // A backslash copies the next character into the name or value as it is: "font=A\;B" gives the
    // value "A;B" and "a\=b=c" gives the name "a=b". A backslash at the very end is kept as
    // itself.
    if (c == '\\' && i + 1 < options.size()) {
      c = options[++i];
      item += c;
    } else if (c == '=' && !inValue) {
      inValue = true;
      continue;
    }
    (inValue ? value : name) += c;
  }
  finish();
  return pairs;
}

}  // namespace zimbrel::cli
