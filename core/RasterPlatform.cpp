/*
 * Makes this platform's bitmaps: SVG recordings in vector mode, raster bitmaps otherwise.
 */
#include "RasterPlatform.h"

#include "RasterBitmap.h"
#include "SvgCanvas.h"

namespace zimbrel {

std::unique_ptr<TBitmap> TRasterPlatform::NewBitmap() {
  if (FVector) return std::make_unique<TSvgBitmap>(FDpi, FCache);
  return std::make_unique<TRasterBitmap>(FDpi, FDpi, FCache);
}

}  // namespace zimbrel
