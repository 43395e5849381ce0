#include "RasterBitmap.h"

#include <new>
#include <stdexcept>

#include "ImageFiles.h"
#include "PlatformErrors.h"

namespace zimbrel {

namespace {

// A bound on one picture: the memory is reserved, not merely promised, before any barcode
// gets this large, and far beyond what a printable symbol needs. A caller may ask for the
// picture as 32-bit pixels, so the bound counts four bytes a pixel.
constexpr long long MaxBitmapBytes = 512LL * 1024 * 1024;

std::string FileErrorText(const std::string& fileName, const std::string& reason) {
  return "Can't save the bitmap to \"" + fileName + "\": " + reason;
}

}  // namespace

TRasterBitmap::TRasterBitmap(int dpiX, int dpiY, TTextCache* cache) : FCanvas(dpiX, dpiY, cache) {
  FPicture.DpiX = dpiX;
  FPicture.DpiY = dpiY;
}

TRasterBitmap::~TRasterBitmap() = default;

void TRasterBitmap::SetSize(int width, int height) {
  FCanvas.SetPicture(nullptr);
  PictureReset();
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

const TRasterPicture& TRasterBitmap::Picture() {
  FCanvas.Flush();
  return FPicture;
}

void TRasterBitmap::SaveToFile(const std::string& fileName) {
  const TRasterPicture& picture = Picture();
  if (picture.Empty()) throw EFileError(FileErrorText(fileName, "the bitmap is empty"));
  const std::string problem = WriteFile(fileName, EncodeBmp(picture), true);
  if (!problem.empty()) throw EFileError(FileErrorText(fileName, problem));
}

const TRasterPicture& BitmapPicture(TBitmap& bitmap) {
  auto* raster = dynamic_cast<TRasterBitmap*>(&bitmap);
  if (raster == nullptr) throw std::invalid_argument("The bitmap is not a raster bitmap");
  return raster->Picture();
}

}  // namespace zimbrel
