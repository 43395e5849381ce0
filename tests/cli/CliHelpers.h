// Running the built zimbrel-cli and reading back what it wrote, independently of its own
// scan check.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "Decoder.h"

namespace zimbrel::test {

struct TCliRun {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// Runs the program with these arguments in the directory, feeding it the input.
TCliRun RunCli(const QStringList& arguments, const QString& directory, const QByteArray& input = {});

// The picture in an output file: BMP and PNG as they are, SVG by painting its rectangles,
// PDF through pdftoppm (the top-left 150 mm of the page at 300 dots per inch). Null when the
// file cannot be read.
QImage LoadOutput(const QString& fileName);

// Decodes with a quiet zone added around the picture.
TDecoded DecodeOutput(const QString& fileName, bool addOn);

}  // namespace zimbrel::test
