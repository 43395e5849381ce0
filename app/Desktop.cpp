/*
 * Connects the program to the desktop: TDesktop::Standard fills each hook with a real Qt dialog,
 * message box, URL opener or settings file, so the rest of the program goes through these function
 * members. The free functions give the program's title and name, its web address (an environment
 * variable, else the build's default), the form font, a caption widened to fit its text, and a
 * handler run with any exception shown in an error box.
 */
#include "Desktop.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>

#include <stdexcept>

namespace zimbrel {

namespace {

// Set in the build, where the package takes its home page from.
constexpr char DefaultWebSite[] = ZIMBREL_HOMEPAGE;
constexpr char WebSiteVariable[] = "ZIMBREL_WEB_SITE";

// Only an absolute http or https address with a host counts.
bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

TDesktop TDesktop::Standard() {
  TDesktop d;
  d.ShowError = [](QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text, QMessageBox::Ok);
  };
  // Returns exec()'s result code unchanged.
  d.RunModal = [](QDialog& dialog) { return dialog.exec(); };
  d.RunColorDialog = [](QColorDialog& dialog) -> std::optional<QColor> {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
  };
  d.RunFontDialog = [](QFontDialog& dialog) -> std::optional<QFont> {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFont();
  };
  d.RunFileDialog = [](QFileDialog& dialog) -> QString {
    if (dialog.exec() != QDialog::Accepted) return {};
    // Empty on cancel, and also when the dialog returns no file.
    return dialog.selectedFiles().value(0);
  };
  d.OpenUrl = [](const QUrl& address) {
    // Thrown so that a caller running this through RunGuarded shows the reason.
    if (!QDesktopServices::openUrl(address))
      throw std::runtime_error(QStringLiteral("No web browser could be started to open %1. Open the address in a "
                                              "browser of your choice.")
                                   .arg(address.toDisplayString())
                                   .toStdString());
  };
  // The user's configuration folder (XDG_CONFIG_HOME, else ~/.config), zimbrel/zimbrel.conf.
  d.OpenSettings = [] {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zimbrel"),
                                       QStringLiteral("zimbrel"));
  };
  return d;
}

QString ApplicationTitle() { return QStringLiteral("Varnok Zimbrle"); }

QString ProgramName() { return QStringLiteral("Varnok Zimbrel"); }

QUrl WebSiteAddress() {
  // A value that is not a valid http or https address in strict parsing falls back to the default.
  const QString custom = qEnvironmentVariable(WebSiteVariable).trimmed();
  if (!custom.isEmpty()) {
    const QUrl url(custom, QUrl::StrictMode);
    if (IsWebAddress(url)) return url;
  }
  return QUrl(QString::fromLatin1(DefaultWebSite));
}

QFont FormFont() {
  QFont face;
  // Families are tried in this order.
  face.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  face.setStyleHint(QFont::SansSerif);
  face.setPixelSize(11);
  return face;
}

void FitCaption(QLabel* label) {
  const int needed = label->fontMetrics().horizontalAdvance(label->text());
  const QRect box = label->geometry();
  if (needed <= box.width()) return;
  const int extra = needed - box.width();
  const bool right = (label->alignment() & Qt::AlignRight) != 0;
  // Grows toward the side away from the alignment: needing 80 px in a 60 px box, a right-aligned
  // caption moves its left edge 20 px left.
  label->setGeometry(box.adjusted(right ? -extra : 0, 0, right ? 0 : extra, 0));
}

// noexcept: every exception from the handler is caught and shown; with no ShowError hook it is
// dropped.
void RunGuarded(const TDesktop& desktop, QWidget* parent, const std::function<void()>& handler,
                const QString& caption) noexcept {
  QString message;
  try {
    handler();
    return;
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  } catch (...) {
    message = QStringLiteral("An unexpected error occurred.");
  }
  try {
    // An empty caption takes the program's name.
    if (desktop.ShowError) desktop.ShowError(parent, caption.isEmpty() ? ProgramName() : caption, message);
  } catch (...) {
    // The error box itself failed; there is no one left to tell.
  }
}

}  // namespace zimbrel
