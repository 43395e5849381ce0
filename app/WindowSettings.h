// What the main window keeps between runs, read back with every value checked: a value that
// is missing, of the wrong kind or out of range gives the default, never a broken window.
#pragma once

#include <QString>

#include "QuorvBarcode.h"

class QSettings;

namespace zimbrel {

struct TWindowSettings {
  TBarcodeStyle Style = bsEAN13;
  QString Value = QStringLiteral("8690504511113");
  QString AddOn;
  int Density = 2;
  int Height = 15;
  bool ShowText = true;
  bool CheckCRC = true;
  bool GS1Strict = false;
  TBarcodeRotation Rotation = br0;
  TAlignment Alignment = taCenter;
  TFont Font = DefaultWindowFont();
  TColor BarColor = 0;
  TColor BackgroundColor = 0xFFFFFF;
  double BarWidthMM = 0.2;
  // The folders of the last Save and Export PDF; empty for the dialogs' own choice.
  QString SaveFolder;
  QString PdfFolder;

  // The window's font at start: Times New Roman of 9 points, as the form has it.
  static TFont DefaultWindowFont();
};

// The longest value the value field holds.
inline constexpr int MaxValueLength = 32767;

TWindowSettings LoadWindowSettings(const QSettings& settings);
void StoreWindowSettings(QSettings& settings, const TWindowSettings& values);

}  // namespace zimbrel
