/*
 * Turns the core's palette-indexed raster pictures into 32-bit QImages that carry the picture's
 * resolution, for a kept bitmap image, a vector recording drawn to a raster, and a bitmap's
 * picture.
 */
#include "QtBitmap.h"

#include <cmath>

#include "PlatformErrors.h"
#include "SvgCanvas.h"

namespace zimbrel {

namespace {

// Dots per inch to dots per metre, rounded: 300 dpi gives 300 / 0.0254, about 11811.
int DotsPerMeter(int dpi) { return static_cast<int>(std::lround(dpi / 0.0254)); }

}  // namespace

QImage PictureImage(const TRasterPicture& picture) {
  if (picture.Empty()) return {};
  QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
  if (image.isNull()) throw EBarcodeTooLarge("Can't make a picture of the bitmap: it is too large for the memory available");
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* from = picture.Row(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Each byte of a row is a palette index, replaced by that entry's colour.
    for (int x = 0; x < picture.Width; ++x) to[x] = picture.Palette[from[x]];
  }
  image.setDotsPerMeterX(DotsPerMeter(picture.DpiX));
  image.setDotsPerMeterY(DotsPerMeter(picture.DpiY));
  return image;
}

const QImage& TQtBitmap::Image() {
  // Rebuilt on every call; the returned reference stays valid until the next call or a picture
  // reset.
  FImage = PictureImage(Picture());
  return FImage;
}

QImage RenderToImage(const TSvgBitmap& bitmap) {
  TRasterBitmap raster(bitmap.Recording().DpiX(), bitmap.Recording().DpiY());
  RenderToBitmap(bitmap, raster);
  return PictureImage(raster.Picture());
}

QImage BitmapImage(TBitmap& bitmap) { return PictureImage(BitmapPicture(bitmap)); }

}  // namespace zimbrel
