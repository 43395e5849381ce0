#pragma once

#include <string>

#include "Platform.h"
#include "RasterCanvas.h"

namespace zimbrel {

// The engine's bitmap: a raster picture of palette indices at a given resolution, drawn by
// the raster canvas. The window, the command line and the library all draw through it.
class TRasterBitmap : public TBitmap {
public:
  // Fonts are shared through the cache when one is given (not owned).
  TRasterBitmap(int dpiX, int dpiY, TTextCache* cache = nullptr);
  ~TRasterBitmap() override;

  TCanvas& Canvas() override { return FCanvas; }
  int Width() const override { return FPicture.Width; }
  int Height() const override { return FPicture.Height; }
  // Makes a new picture of that size, white, keeping the canvas' pen, brush, font and angle.
  // A size of 0 (or less) on either axis gives an empty bitmap. Raises EBarcodeTooLarge when
  // the picture cannot be allocated.
  void SetSize(int width, int height) override;

  // The picture as drawn so far.
  const TRasterPicture& Picture();
  // Writes the picture as a BMP file, whatever the name's extension. The file appears
  // complete or not at all; an existing file is replaced only by a finished one. Raises
  // EFileError naming the file and the reason.
  void SaveToFile(const std::string& fileName);

  TRasterCanvas& RasterCanvas() { return FCanvas; }

protected:
  // Called whenever the picture is made anew, for a caller that keeps a copy of it.
  virtual void PictureReset() {}

private:
  TRasterPicture FPicture;
  TRasterCanvas FCanvas;
};

// The picture of a raster bitmap; raises when the bitmap is of another kind.
const TRasterPicture& BitmapPicture(TBitmap& bitmap);

}  // namespace zimbrel
