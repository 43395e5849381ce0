#pragma once

#include <QString>

#include <memory>

#include "Platform.h"
#include "QtBitmap.h"
#include "QtPrinter.h"

namespace zimbrel {

// The engine's services on Qt. Fonts need a QGuiApplication; make one (the offscreen
// platform will do) before rendering.
class TQtPlatform final : public TPlatform {
public:
  TQtPlatform();
  ~TQtPlatform() override;

  // The primary screen's logical resolution, or 96 dots per inch when there is no screen.
  // The offscreen platform's screen reports 96 as well, so headless output matches a
  // standard desktop.
  static int ScreenDpi(bool horizontal);

  int ScreenDpiX() const override { return ScreenDpi(true); }
  int ScreenDpiY() const override { return ScreenDpi(false); }
  std::unique_ptr<TBitmap> NewBitmap() override;
  // The PDF file when one is set, else the system's default print queue (the first queue
  // when none is marked default), else nullptr.
  TPrinter* CurrentPrinter() override;

  // Sends printing to a PDF file at the given resolution instead of a queue.
  void SetPdfOutput(const QString& fileName, int dpi);
  void ClearPdfOutput();

private:
  std::unique_ptr<TQtPrinter> FPdfPrinter;
  std::unique_ptr<TQtPrinter> FQueuePrinter;
  TTextCache FWidthCache;
};

}  // namespace zimbrel
