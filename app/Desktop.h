#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QColorDialog;
class QDialog;
class QFileDialog;
class QFontDialog;
class QLabel;
class QSettings;
class QWidget;

namespace zimbrel {

// What the windows ask of the desktop: modal dialogs, error boxes and the web browser. The
// standard answers show the real thing; tests put in their own so that nothing modal blocks.
struct TDesktop {
  // An error box with one OK button.
  std::function<void(QWidget* parent, const QString& caption, const QString& text)> ShowError;
  // Runs a modal dialog; returns its result (QDialog::Accepted or Rejected).
  std::function<int(QDialog& dialog)> RunModal;
  // The colour or font chosen in the dialog, or nothing when the user cancels.
  std::function<std::optional<QColor>(QColorDialog& dialog)> RunColorDialog;
  std::function<std::optional<QFont>(QFontDialog& dialog)> RunFontDialog;
  // The file chosen in a save dialog, or an empty string when the user cancels.
  std::function<QString(QFileDialog& dialog)> RunFileDialog;
  // Opens a web page in the desktop's browser; raises when there is none to start.
  std::function<void(const QUrl& address)> OpenUrl;
  // The settings the main window keeps between runs; without it nothing is read or kept.
  std::function<std::unique_ptr<QSettings>()> OpenSettings;

  static TDesktop Standard();
};

// The application's title: its name for the desktop (the window class). Window captions are
// their own, never followed by this title.
QString ApplicationTitle();

// The program's name as the user reads it in captions: "Varnok Zimbrel".
QString ProgramName();

// The maker's web site, the one address behind the about picture and "Varnok &Web Site".
// The environment variable ZIMBREL_WEB_SITE replaces it when it holds an http or https
// address; anything else there is ignored, so only a web page can ever be opened.
QUrl WebSiteAddress();

// The face of every window: 11 pixels high, the design's face where it exists, else one of
// the same metrics.
QFont FormFont();

// Like a label that sizes itself: a caption wider than its box grows the box away from the
// side it is aligned to, rather than being cut.
void FitCaption(QLabel* label);

// Runs a handler so that no exception reaches Qt's event loop: one that escapes is shown in
// an error box with the caption (what the box is about; the program's name when empty), and
// the program goes on.
void RunGuarded(const TDesktop& desktop, QWidget* parent, const std::function<void()>& handler,
                const QString& caption = {}) noexcept;

}  // namespace zimbrel
