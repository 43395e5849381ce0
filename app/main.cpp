// Start-up: the application's title, the main window, the hidden about box, the event loop.
#include <QApplication>

#include "Main.h"
#include "hakkinda.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Varnok Zimbrle"));
  QApplication::setApplicationDisplayName(QStringLiteral("Varnok Zimbrle"));
  QApplication::setDesktopFileName(QStringLiteral(ZIMBREL_APP_ID));

  zimbrel::TFormMain formMain;
  zimbrel::Tabout about;
  formMain.SetAboutBox(&about);
  formMain.show();
  return QApplication::exec();
}
