/*
 * Grades how well a scanner can tell bars from background by comparing the linear reflectance of
 * the two colours twice: once on the red channel alone and once as relative luminance.
 * GradeContrast fills a TContrast using Linear, Luminance and ContrastGrade. ContrastWarning reads
 * that result back and checks red first, then luminance, then inversion.
 */
#include "Contrast.h"

#include <cmath>

namespace zimbrel {

namespace {

// An sRGB channel as the light it reflects, 0 to 1.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

}  // namespace

char ContrastGrade(double percent) {
  if (percent >= 70) return 'A';
  if (percent >= 55) return 'B';
  if (percent >= 40) return 'C';
  if (percent >= 20) return 'D';
  return 'F';
}

TContrast GradeContrast(const QColor& bars, const QColor& background) {
  const QColor b = bars.toRgb();
  const QColor s = background.toRgb();
  TContrast c;
  const double redBars = Linear(b.red());
  const double redSpace = Linear(s.red());
  // Black bars (0) on white (255) give Linear values 0 and 1, so 100 %, grade A.
  c.RedPercent = 100.0 * std::abs(redSpace - redBars);
  c.LuminancePercent = 100.0 * std::abs(Luminance(s) - Luminance(b));
  c.RedGrade = ContrastGrade(c.RedPercent);
  c.LuminanceGrade = ContrastGrade(c.LuminancePercent);
  // Inverted is set if either measure finds the bars reflecting more, even when the other measure
  // does not.
  c.Inverted = Luminance(b) > Luminance(s) || redBars > redSpace;
  return c;
}

QString ContrastWarning(const TContrast& c) {
  // The grades are letters in the order A < B < C < D < F, so anything above 'C' means D or F.
  const auto below = [](char grade) { return grade > 'C'; };
  if (below(c.RedGrade))
    return QStringLiteral("low contrast under a scanner's red light: grade %1 (%2 %)")
        .arg(QChar::fromLatin1(c.RedGrade))
        .arg(std::lround(c.RedPercent));
  if (below(c.LuminanceGrade))
    return QStringLiteral("low contrast: grade %1 (%2 %)")
        .arg(QChar::fromLatin1(c.LuminanceGrade))
        .arg(std::lround(c.LuminancePercent));
  if (c.Inverted)
    return QStringLiteral("bars lighter than the background: many scanners read dark bars only");
  return {};
}

}  // namespace zimbrel
