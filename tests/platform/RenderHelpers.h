/*
 * Turns one set of symbol settings into a rendered test image. Apply copies each field of
 * TSymbolSettings onto a TQuorvBarcode through its setters. RenderBitmap builds a fresh barcode
 * bound to the given platform, applies the settings, and returns GetBitmap's picture as a QImage.
 */
#pragma once

#include <QImage>

#include <string>

#include "QtPlatform.h"
#include "QuorvBarcode.h"

namespace zimbrel::test {

// One symbol's settings, as the main window would set them.
struct TSymbolSettings {
  TBarcodeStyle Style = bsCode39;
  std::string Text;
  std::string AddOn;
  bool Check = false;
  bool ShowText = true;
  TBarcodeRotation Rotation = br0;
  int Density = 1;
  TColor Bar = clBlack;
  TColor Background = clWhite;
  int FontSize = 0;  // points; 0 keeps the component's default font
};

inline void Apply(TQuorvBarcode& barcode, const TSymbolSettings& s) {
  barcode.SetStyle(s.Style);
  barcode.SetText(s.Text);
  barcode.SetAddOn(s.AddOn);
  // The options start empty, so text display and check validation are each switched on only when
  // the settings ask for them.
  TBarcodeOptions options;
  if (s.ShowText) options = options.With(boShowText);
  if (s.Check) options = options.With(boCheckCRC);
  barcode.SetOptions(options);
  barcode.SetRotation(s.Rotation);
  barcode.SetDensity(s.Density);
  barcode.SetColorBar(s.Bar);
  barcode.SetColorBK(s.Background);
  // A FontSize of 0 or less leaves the component's font untouched.
  if (s.FontSize > 0) {
    TFont font = barcode.Font();
    font.Size = s.FontSize;
    barcode.SetFont(font);
  }
}

// The picture GetBitmap makes for the settings.
inline QImage RenderBitmap(TQtPlatform& platform, const TSymbolSettings& s) {
  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  Apply(barcode, s);
  std::unique_ptr<TBitmap> bitmap = barcode.GetBitmap();
  // copy() makes a deep copy, so the returned image does not depend on the bitmap, which is freed
  // when this function returns.
  return BitmapImage(*bitmap).copy();
}

}  // namespace zimbrel::test
