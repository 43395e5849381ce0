#pragma once

#include <QImage>
#include <QString>

#include "Platform.h"
#include "RasterBitmap.h"

namespace zimbrel {

// A raster picture as a 32-bit QImage carrying its resolution, for the window's preview and
// the clipboard. Empty for an empty picture; raises EBarcodeTooLarge when it cannot be made.
QImage PictureImage(const TRasterPicture& picture);

// The core's raster bitmap with a QImage kept for callers that ask for one.
class TQtBitmap final : public TRasterBitmap {
public:
  using TRasterBitmap::TRasterBitmap;

  // The picture as a 32-bit QImage (empty when the bitmap has no size).
  const QImage& Image();
  using TRasterBitmap::SaveToFile;
  void SaveToFile(const QString& fileName) { SaveToFile(fileName.toStdString()); }

protected:
  void PictureReset() override { FImage = QImage(); }

private:
  QImage FImage;
};

class TSvgBitmap;
// A recording for vector output as a picture, drawn as its bitmap would be.
QImage RenderToImage(const TSvgBitmap& bitmap);

// The picture of a raster bitmap as a QImage; raises when the bitmap is of another kind.
QImage BitmapImage(TBitmap& bitmap);

}  // namespace zimbrel
