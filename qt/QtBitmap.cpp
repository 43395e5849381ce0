#include "QtBitmap.h"

#include <cmath>
#include <new>

#include "FileOutput.h"
#include "PlatformErrors.h"

namespace zimbrel {

namespace {

// A bound on one picture: the memory is reserved, not merely promised, before any barcode
// gets this large, and far beyond what a printable symbol needs. A caller may ask for the
// picture as 32-bit pixels, so the bound counts four bytes a pixel.
constexpr long long MaxBitmapBytes = 512LL * 1024 * 1024;

int DotsPerMeter(int dpi) { return static_cast<int>(std::lround(dpi / 0.0254)); }

std::string FileErrorText(const QString& fileName, const QString& reason) {
  return QStringLiteral("Can't save the bitmap to \"%1\": %2").arg(fileName, reason).toStdString();
}

}  // namespace

TQtBitmap::TQtBitmap(int dpiX, int dpiY, TTextCache* cache) : FCanvas(dpiX, dpiY, cache) {
  FPicture.DpiX = dpiX;
  FPicture.DpiY = dpiY;
}

TQtBitmap::~TQtBitmap() = default;

void TQtBitmap::SetSize(int width, int height) {
  FCanvas.SetPicture(nullptr);
  FImage = QImage();
  FPicture.Width = FPicture.Height = 0;
  FPicture.Palette.clear();
  if (width <= 0 || height <= 0) {
    FPicture.Pixels.reset();
    return;
  }
  const long long pixels = static_cast<long long>(width) * height;
  std::unique_ptr<std::uint8_t[]> bytes;
  if (pixels <= MaxBitmapBytes / 4) bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(pixels)]);
  if (!bytes) {
    FPicture.Pixels.reset();
    throw EBarcodeTooLarge("Can't make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels: it is too large for the memory available");
  }
  FPicture.Pixels = std::move(bytes);
  FPicture.Width = width;
  FPicture.Height = height;
  FCanvas.SetPicture(&FPicture);
}

const TRasterPicture& TQtBitmap::Picture() {
  FCanvas.Flush();
  return FPicture;
}

const QImage& TQtBitmap::Image() {
  const TRasterPicture& picture = Picture();
  if (picture.Empty()) {
    FImage = QImage();
    return FImage;
  }
  QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
  if (image.isNull()) throw EBarcodeTooLarge("Can't make a picture of the bitmap: it is too large for the memory available");
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* from = picture.Row(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width; ++x) to[x] = picture.Palette[from[x]];
  }
  image.setDotsPerMeterX(DotsPerMeter(picture.DpiX));
  image.setDotsPerMeterY(DotsPerMeter(picture.DpiY));
  FImage = std::move(image);
  return FImage;
}

void TQtBitmap::SaveToFile(const QString& fileName) {
  const TRasterPicture& picture = Picture();
  if (picture.Empty()) throw EFileError(FileErrorText(fileName, QStringLiteral("the bitmap is empty")));
  const QByteArray bytes = EncodeBmp(picture);
  const QString problem = WriteFile(fileName, bytes, true);
  if (!problem.isEmpty()) throw EFileError(FileErrorText(fileName, problem));
}

const TRasterPicture& BitmapPicture(TBitmap& bitmap) {
  auto* qtBitmap = dynamic_cast<TQtBitmap*>(&bitmap);
  if (qtBitmap == nullptr) throw std::invalid_argument("The bitmap was not made by the Qt platform");
  return qtBitmap->Picture();
}

const QImage& BitmapImage(TBitmap& bitmap) {
  auto* qtBitmap = dynamic_cast<TQtBitmap*>(&bitmap);
  if (qtBitmap == nullptr) throw std::invalid_argument("The bitmap was not made by the Qt platform");
  return qtBitmap->Image();
}

}  // namespace zimbrel
