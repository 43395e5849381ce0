#include "CliLibrary.h"

#include <pthread.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <csignal>
#include <future>
#include <mutex>
#include <new>
#include <thread>

#include "CliOptions.h"
#include "CliRender.h"
#include "FileOutput.h"
#include "QtBitmap.h"
#include "SvgCanvas.h"

namespace zimbrel {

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

std::string Utf8(const QString& text) {
  return text.toUtf8().toStdString();
}
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Fonts need a QGuiApplication. A program without one gets ours, on a thread of its own that
// lives as long as the process: Qt's main thread must never end under it. It is never
// deleted, since a program may call us until its very end.
void StartQt() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr) {
    if (qobject_cast<QGuiApplication*>(app) == nullptr)
      throw ERenderError(ZIMBREL_ERROR_INTERNAL,
                         "the program's Qt application is no QGuiApplication: fonts need one");
    return;
  }
  std::promise<void> ready;
  std::thread([&ready] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the program's signals are for its own threads
    static int argc = 3;
    static char name[] = "zimbrel", platformOption[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platformOption, offscreen, nullptr};
    if (qEnvironmentVariableIsEmpty("ZIMBREL_QT_DEBUG")) qInstallMessageHandler(QuietQtNotes);
    new QGuiApplication(argc, argv);
    ready.set_value();
    for (;;) pause();
  }).detach();
  ready.get_future().wait();
}

// What every rendering shares: the lock that keeps Qt to one drawing at a time, and the fonts
// measured once for all of them.
struct TSession {
  std::mutex Lock;
  TTextCache Fonts;
};

TSession& Session() {
  static TSession* session = [] {
    StartQt();
    return new TSession;  // never deleted, like the application
  }();
  return *session;
}

int LibraryCode(int exitCode) {
  switch (exitCode) {
    case ExitUsage:
      return ZIMBREL_ERROR_USAGE;
    case ExitFailed:
    case ExitOutput:
      return ZIMBREL_ERROR_RENDER;
    default:
      return ZIMBREL_ERROR_INTERNAL;
  }
}

std::string Render(std::string_view style, const QString& text, std::string_view format,
                   const std::vector<std::pair<std::string, std::string>>& options,
                   std::vector<std::string>* warnings) {
  QStringList arguments{QStringLiteral("zimbrel-cli")};
  if (!style.empty()) arguments << QStringLiteral("--style=") + FromUtf8(style);
  for (const auto& [name, value] : options) {
    for (const std::string_view refused : NotInMemory)
      if (name == refused)
        throw ERenderError(ZIMBREL_ERROR_USAGE,
                           "--" + name + " does not go with rendering into memory");
    // "--name=value" keeps a value that starts with a dash a value.
    arguments << QStringLiteral("--") + FromUtf8(name) +
                     (value.empty() ? QString() : QStringLiteral("=") + FromUtf8(value));
  }
  arguments << QStringLiteral("--output=-") << QStringLiteral("--format=") + FromUtf8(format)
            << QStringLiteral("--") << text;
  const TParseOutcome parsed = ParseCommandLine(arguments);
  if (parsed.Kind != TParseOutcome::Run)
    throw ERenderError(ZIMBREL_ERROR_USAGE, Utf8(parsed.Message + QStringLiteral(" (see --help)")));

  TSession& session = Session();
  const std::lock_guard lock(session.Lock);
  TRenderer renderer(parsed.Options);
  renderer.SetTextCache(&session.Fonts);
  QByteArray bytes;
  std::vector<std::string> notes;
  const TOutcome outcome = renderer.RenderBytes(parsed.Options.Text, parsed.Options.TextBytes,
                                                parsed.Options.Format, bytes, &notes);
  if (outcome.Code != ExitOk) throw ERenderError(LibraryCode(outcome.Code), Utf8(outcome.Message));
  if (warnings != nullptr) {
    warnings->insert(warnings->end(), notes.begin(), notes.end());
    const std::vector<std::string>& engine = renderer.Component().LastWarnings();
    warnings->insert(warnings->end(), engine.begin(), engine.end());
  }
  return bytes.toStdString();
}

// Engine errors the renderer does not turn into an outcome, and memory, keep their message.
template <typename TCall>
std::string Guarded(TCall&& call) {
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

}  // namespace

std::string RenderToMemory(std::string_view style, std::string_view data, std::string_view format,
                           const std::vector<std::pair<std::string, std::string>>& options,
                           std::vector<std::string>* warnings) {
  // Latin-1 is the engine's bytes one to one: the parser turns the text back into the same bytes.
  return Guarded([&] {
    return Render(style, QString::fromLatin1(data.data(), static_cast<qsizetype>(data.size())),
                  format, options, warnings);
  });
}

std::string RenderTextToMemory(std::string_view style, std::string_view utf8Text,
                               std::string_view format,
                               const std::vector<std::pair<std::string, std::string>>& options,
                               std::vector<std::string>* warnings) {
  return Guarded([&] { return Render(style, FromUtf8(utf8Text), format, options, warnings); });
}

std::string RenderComponentToMemory(TQuorvBarcode& barcode, std::string_view format, int dpi) {
  return Guarded([&] {
    const TOutputFormat kind = FormatFromName(FromUtf8(format));
    if (kind != TOutputFormat::Png && kind != TOutputFormat::Bmp && kind != TOutputFormat::Svg)
      throw ERenderError(ZIMBREL_ERROR_USAGE,
                         "the format must be png, bmp or svg, not \"" + std::string(format) + "\"");
    if (dpi < 1 || dpi > 10000)
      throw ERenderError(
          ZIMBREL_ERROR_USAGE,
          "the resolution must be from 1 to 10000 dots per inch, not " + std::to_string(dpi));
    TSession& session = Session();
    const std::lock_guard lock(session.Lock);
    TCliPlatform platform;
    platform.SetTextCache(&session.Fonts);
    platform.SetDpi(dpi);
    platform.SetVector(kind == TOutputFormat::Svg);
    struct TRestore {
      TQuorvBarcode& Barcode;
      TPlatform* Previous;
      ~TRestore() { Barcode.SetPlatform(Previous); }
    } restore{barcode, barcode.Platform()};
    barcode.SetPlatform(&platform);
    const std::unique_ptr<TBitmap> bitmap = barcode.GetBitmap();
    if (!barcode.LastRenderingDrewSymbol()) {
      const std::string& text = barcode.Text();
      std::string message =
          "cannot encode \"" +
          Utf8(Printable(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())))) +
          "\" as " + Utf8(StyleName(barcode.Style()));
      if (!barcode.LastRefusal().empty()) message += ": " + barcode.LastRefusal();
      throw ERenderError(ZIMBREL_ERROR_RENDER, message);
    }
    QByteArray bytes;
    if (kind == TOutputFormat::Svg)
      bytes = WriteSvg(dynamic_cast<const TSvgBitmap&>(*bitmap));
    else if (kind == TOutputFormat::Bmp)
      bytes = EncodeBmp(BitmapPicture(*bitmap));
    else
      bytes = EncodePng(BitmapPicture(*bitmap));
    if (bytes.isEmpty())
      throw ERenderError(ZIMBREL_ERROR_RENDER,
                         "cannot encode the picture as " + std::string(format));
    return bytes.toStdString();
  });
}

std::vector<std::pair<std::string, std::string>> SplitOptionString(std::string_view options) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string name, value, item;
  bool inValue = false;
  const auto finish = [&] {
    // Spaces around a name are the caller's layout ("density=2; no-text"); a value keeps them.
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string()
                                      : name.substr(first, name.find_last_not_of(' ') + 1 - first);
    if (!name.empty() || inValue) {
      if (name.empty())
        throw ERenderError(ZIMBREL_ERROR_USAGE, "an option has no name: \"" + item + "\"");
      pairs.emplace_back(std::move(name), std::move(value));
    }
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
