// Start-up: the application's title, the main window, the hidden about box, the event loop.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "Desktop.h"
#include "Main.h"
#include "hakkinda.h"

namespace {

// Qt aborts when it finds no display to connect to; say what to do instead.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "zimbrel: no display: set DISPLAY, or use zimbrel-cli to write symbols without windows\n");
    return 1;
  }
  QApplication app(argc, argv);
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
