#pragma once

#include <QImage>
#include <QString>
#include <string>

#include "QuorvBarcode.h"

namespace zimbrel {

// What the built-in reader (ZXing-cpp) finds in a picture.
struct TScanResult {
  bool Found = false;
  std::string Symbology;  // in the engine's names: "EAN-13", "Code 128", ...
  std::string Text;
  std::string AddOn;
};

// Reads the first linear symbol in the image, in any quarter turn. The picture is read as
// if it lay on a sheet of its corner pixel's colour, so the symbol's quiet zone may run past
// the picture's edge as it does on paper.
TScanResult ScanImage(const QImage& image, bool readAddOn);

// Whether a reading is the expected one (symbology, text and add-on).
bool ScanMatches(const TScanResult& result, const TScanExpectation& expected);

// A line for the user: "Scans as EAN-13: 8690504511113" (with " + 12" for an add-on), or
// why it does not scan.
QString ScanStatusText(const TScanResult& result, const TScanExpectation& expected);

}  // namespace zimbrel
