#pragma once

#include <QImage>
#include <QString>

#include "Platform.h"
#include "RasterCanvas.h"

namespace zimbrel {

// The engine's bitmap: a raster picture of palette indices at a given resolution. A QImage
// is made only for a caller that asks for one (the window's preview, the clipboard).
class TQtBitmap final : public TBitmap {
public:
  // Fonts are shared through the cache when one is given (not owned).
  TQtBitmap(int dpiX, int dpiY, TTextCache* cache = nullptr);
  ~TQtBitmap() override;

  TCanvas& Canvas() override { return FCanvas; }
  int Width() const override { return FPicture.Width; }
  int Height() const override { return FPicture.Height; }
  // Makes a new picture of that size, white, keeping the canvas' pen, brush, font and angle.
  // A size of 0 (or less) on either axis gives an empty bitmap. Raises EBarcodeTooLarge when
  // the picture cannot be allocated.
  void SetSize(int width, int height) override;

  // The picture as drawn so far.
  const TRasterPicture& Picture();
  // The picture as a 32-bit QImage (empty when the bitmap has no size).
  const QImage& Image();
  // Writes the picture as a BMP file, whatever the name's extension. The file appears
  // complete or not at all; an existing file is replaced only by a finished one. Raises
  // EFileError naming the file and the reason.
  void SaveToFile(const QString& fileName);

  TRasterCanvas& RasterCanvas() { return FCanvas; }

private:
  TRasterPicture FPicture;
  TRasterCanvas FCanvas;
  QImage FImage;
};

// The picture of a bitmap made by this platform; raises when the bitmap is of another kind.
const TRasterPicture& BitmapPicture(TBitmap& bitmap);
const QImage& BitmapImage(TBitmap& bitmap);

}  // namespace zimbrel
