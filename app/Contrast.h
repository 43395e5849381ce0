// The symbol contrast of two colours as a scanner sees them, graded A to F.
#pragma once

#include <QColor>
#include <QString>

namespace zimbrel {

struct TContrast {
  // Reflectance difference of background and bars, in percent: under red light (about
  // 660 nm, read from the red channel), as most scanners light a symbol, and as luminance,
  // as cameras see it.
  double RedPercent = 0;
  double LuminancePercent = 0;
  char RedGrade = 'F';
  char LuminanceGrade = 'F';
  // Bars lighter than the background: scanners look for dark bars.
  bool Inverted = false;
};

// The grade of a symbol contrast in percent: A from 70, B from 55, C from 40, D from 20,
// else F.
char ContrastGrade(double percent);

TContrast GradeContrast(const QColor& bars, const QColor& background);

// What the status line says about the contrast: nothing at grade C or better.
QString ContrastWarning(const TContrast& contrast);

}  // namespace zimbrel
