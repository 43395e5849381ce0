// The engine's services for the windows: the Qt platform, with the printer and paper chosen
// in "Print Setup..." in place of the default queue.
#pragma once

#include <QString>
#include <memory>

#include "QtPlatform.h"

namespace zimbrel {

class TWindowPlatform final : public TPlatform {
 public:
  explicit TWindowPlatform(TQtPlatform& qt) : FQt(qt) {}

  int ScreenDpiX() const override { return FQt.ScreenDpiX(); }
  int ScreenDpiY() const override { return FQt.ScreenDpiY(); }
  std::unique_ptr<TBitmap> NewBitmap() override { return FQt.NewBitmap(); }
  // A PDF file when one is set; else the queue chosen in Print Setup while it exists; else
  // the system's default queue.
  TPrinter* CurrentPrinter() override;

  // The printer Print Setup starts from: the chosen one, else one for the default queue;
  // nullptr when there is no queue at all.
  TQtPrinter* SetupPrinter();
  // Keeps the queue and the paper of the printer Print Setup confirmed.
  void ChooseQueue(const QPrinter& setup);
  // The chosen queue, or an empty text for the default.
  QString ChosenQueue() const;

 private:
  TQtPlatform& FQt;
  std::unique_ptr<TQtPrinter> FChosen;
};

}  // namespace zimbrel
