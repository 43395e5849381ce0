// Start-up: the application's title, the main window, the hidden about box, the event loop.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Desktop.h"
#include "Main.h"
#include "hakkinda.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt aborts when the platform it is asked for finds no display; say what to do instead.
// QT_QPA_PLATFORM may list several platforms ("wayland;xcb"), each with options after a
// colon; Qt takes the first that starts. Platforms other than X and Wayland (offscreen,
// vnc, eglfs) need no display variable and are left to Qt.
bool HasDisplay(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform" || arg == "-display" || arg == "--display") return true;
  }
  const bool x = IsSet("DISPLAY");
  const bool wayland = IsSet("WAYLAND_DISPLAY");
  const char* platforms = std::getenv("QT_QPA_PLATFORM");
  if (platforms == nullptr || *platforms == '\0') return x || wayland;
  std::string_view rest = platforms;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view name = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    name = name.substr(0, name.find(':'));
    if (name.empty()) continue;
    if (name == "xcb") {
      if (x) return true;
    } else if (name.starts_with("wayland")) {
      if (wayland) return true;
    } else {
      return true;
    }
  }
  return false;
}

QtMessageHandler QtHandler = nullptr;

// While the application starts, Qt's fatal "no platform plugin could be initialized" (a
// display that is named but does not answer) ends the program with a message and status 1,
// as a missing display does, rather than an abort and a core dump.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\nzimbrel: no display could be opened: check DISPLAY (or WAYLAND_DISPLAY), or use "
                         "zimbrel-cli to write symbols without windows\n",
                 message.toLocal8Bit().constData());
    std::_Exit(1);
  }
  if (QtHandler != nullptr) QtHandler(type, context, message);
  else std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!HasDisplay(argc, argv)) {
    std::fprintf(stderr,
                 "zimbrel: no display: set DISPLAY (or WAYLAND_DISPLAY for Wayland), or use "
                 "zimbrel-cli to write symbols without windows\n");
    return 1;
  }
  QtHandler = qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(QtHandler);
  // The application's name is its window class on the desktop; Qt would also append a
  // display name to every window caption, so none is set.
  QApplication::setApplicationName(zimbrel::ApplicationTitle());
  // The installed desktop entry; on Wayland it gives the window its entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(ZIMBREL_APP_ID));

  zimbrel::TFormMain formMain;
  zimbrel::Tabout about;
  formMain.SetAboutBox(&about);
  formMain.show();
  return QApplication::exec();
}
