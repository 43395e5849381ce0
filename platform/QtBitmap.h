#pragma once

#include <QImage>
#include <QString>

#include "Platform.h"
#include "QtCanvas.h"

namespace zimbrel {

// The engine's bitmap over a QImage (32-bit RGB) at a given resolution.
class TQtBitmap final : public TBitmap {
public:
  // Text widths are shared through the cache when one is given (not owned).
  TQtBitmap(int dpiX, int dpiY, TTextCache* widthCache = nullptr);
  ~TQtBitmap() override;

  TCanvas& Canvas() override { return FCanvas; }
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  // Makes a new picture of that size, white, keeping the canvas' pen, brush, font and angle.
  // A size of 0 (or less) on either axis gives an empty bitmap. Raises EBarcodeTooLarge when
  // the picture cannot be allocated.
  void SetSize(int width, int height) override;

  // The picture as drawn so far (empty when the bitmap has no size).
  const QImage& Image();
  // Writes the picture as a BMP file, whatever the name's extension. The file appears
  // complete or not at all; an existing file is replaced only by a finished one. Raises
  // EFileError naming the file and the reason.
  void SaveToFile(const QString& fileName);

  TQtCanvas& QtCanvas() { return FCanvas; }

private:
  QImage FImage;
  TQtCanvas FCanvas;
};

// The picture of a bitmap made by this platform; raises when the bitmap is of another kind.
const QImage& BitmapImage(TBitmap& bitmap);

}  // namespace zimbrel
