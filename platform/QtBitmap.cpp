#include "QtBitmap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

#include "FileOutput.h"
#include "PlatformErrors.h"

namespace zimbrel {

namespace {

// A bound on one picture: the memory is reserved, not merely promised, before any barcode
// gets this large, and far beyond what a printable symbol needs.
constexpr long long MaxBitmapBytes = 512LL * 1024 * 1024;

int DotsPerMeter(int dpi) { return static_cast<int>(std::lround(dpi / 0.0254)); }

void SetResolution(QImage& image, int dpiX, int dpiY) {
  image.setDotsPerMeterX(DotsPerMeter(dpiX));
  image.setDotsPerMeterY(DotsPerMeter(dpiY));
}

std::string FileErrorText(const QString& fileName, const QString& reason) {
  return QStringLiteral("Can't save the bitmap to \"%1\": %2").arg(fileName, reason).toStdString();
}

}  // namespace

TQtBitmap::TQtBitmap(int dpiX, int dpiY, TTextCache* widthCache)
    : FCanvas(dpiX, dpiY, widthCache) {
  // Fonts are sized in pixels for the resolution, so text measures the same with or without
  // a picture: one picture per bitmap is all that is allocated.
  FCanvas.SetDevice(nullptr, true);
}

TQtBitmap::~TQtBitmap() { FCanvas.End(); }

void TQtBitmap::SetSize(int width, int height) {
  FCanvas.End();
  FCanvas.SetDevice(nullptr, true);
  if (width <= 0 || height <= 0) {
    FImage = QImage();
    return;
  }
  const bool tooLarge = static_cast<long long>(width) * height > MaxBitmapBytes / 4;
  QImage image = tooLarge ? QImage() : QImage(width, height, QImage::Format_RGB32);
  if (image.isNull()) {
    FImage = QImage();
    throw EBarcodeTooLarge("Can't make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels: it is too large for the memory available");
  }
  image.fill(Qt::white);
  SetResolution(image, FCanvas.DpiX(), FCanvas.DpiY());
  FImage = std::move(image);
  FCanvas.SetDevice(&FImage, true);
}

const QImage& TQtBitmap::Image() {
  // A painter still open on the picture would keep writing into a copy handed out here.
  FCanvas.End();
  return FImage;
}

void TQtBitmap::SaveToFile(const QString& fileName) {
  const QImage& image = Image();
  if (image.isNull()) throw EFileError(FileErrorText(fileName, QStringLiteral("the bitmap is empty")));
  const QByteArray bytes = EncodeBmp(image);
  const QFileInfo target(fileName);
  if (target.exists() && !target.isFile() && !target.isDir()) {
    const QString problem = WriteToDevice(fileName, bytes);
    if (!problem.isEmpty()) throw EFileError(FileErrorText(fileName, problem));
    return;
  }
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw EFileError(FileErrorText(fileName, file.errorString()));
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("write error");
    file.cancelWriting();
    throw EFileError(FileErrorText(fileName, reason));
  }
  if (!file.commit()) throw EFileError(FileErrorText(fileName, file.errorString()));
}

const QImage& BitmapImage(TBitmap& bitmap) {
  auto* qtBitmap = dynamic_cast<TQtBitmap*>(&bitmap);
  if (qtBitmap == nullptr) throw std::invalid_argument("The bitmap was not made by the Qt platform");
  return qtBitmap->Image();
}

}  // namespace zimbrel
