// The font table still reads its fonts through Qt, which needs a GUI application: a program
// without one (the command line) gets an offscreen one at its first font. Goes away with the
// FreeType table, and with it this file.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zimbrel {

namespace {

void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

void EnsureFontSystem() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance() != nullptr) return;
    if (qEnvironmentVariableIsEmpty("ZIMBREL_QT_DEBUG")) qInstallMessageHandler(QuietQtNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "zimbrel-cli";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives as long as the program
  });
}

}  // namespace zimbrel
