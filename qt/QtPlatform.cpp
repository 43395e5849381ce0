/*
 * Supplies the engine's Qt services: screen resolution, bitmaps that share the platform's text
 * width cache, and the printer to use. CurrentPrinter prefers a PDF target set by SetPdfOutput,
 * then a queue printer still in a job, else the default or first system queue.
 */
#include "QtPlatform.h"

#include "QtCanvas.h"
#include "RasterBitmap.h"
#include "Rgb.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>

#include <cmath>

namespace zimbrel {

namespace {
constexpr int DefaultScreenDpi = 96;
}

// The raster canvas then draws system colours as the window shows them.
TQtPlatform::TQtPlatform() { SetSystemColorSource(QtSystemColor); }
TQtPlatform::~TQtPlatform() = default;

int TQtPlatform::ScreenDpi(bool horizontal) {
  // Without a QGuiApplication there is no screen to ask, so a core application, or none at all,
  // gives 96.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return DefaultScreenDpi;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return DefaultScreenDpi;
  const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
  const long rounded = std::lround(dpi);
  // A rounded value outside 1 to 99999 falls back to 96; for example, 143.7 rounds to 144 and is
  // used.
  return rounded > 0 && rounded < 100000 ? static_cast<int>(rounded) : DefaultScreenDpi;
}

std::unique_ptr<TBitmap> TQtPlatform::NewBitmap() {
  return std::make_unique<TRasterBitmap>(ScreenDpiX(), ScreenDpiY(), &FWidthCache);
}

TPrinter* TQtPlatform::CurrentPrinter() {
  if (FPdfPrinter) return FPdfPrinter.get();
  // A job in progress keeps its printer even if the default queue changes meanwhile.
  if (FQueuePrinter && FQueuePrinter->Printing()) return FQueuePrinter.get();
  QPrinterInfo queue = QPrinterInfo::defaultPrinter();
  if (queue.isNull()) {
    const QList<QPrinterInfo> queues = QPrinterInfo::availablePrinters();
    if (queues.isEmpty()) {
      FQueuePrinter.reset();
      return nullptr;
    }
    queue = queues.first();
  }
  // A new TQtPrinter is made only when the chosen queue's name differs, so repeated calls keep the
  // same QPrinter and its settings.
  if (!FQueuePrinter || FQueuePrinter->TargetName() != queue.printerName())
    FQueuePrinter = std::make_unique<TQtPrinter>(queue);
  return FQueuePrinter.get();
}

void TQtPlatform::SetPdfOutput(const QString& fileName, int dpi) {
  FPdfPrinter = std::make_unique<TQtPrinter>(fileName, dpi);
}

void TQtPlatform::ClearPdfOutput() { FPdfPrinter.reset(); }

}  // namespace zimbrel
