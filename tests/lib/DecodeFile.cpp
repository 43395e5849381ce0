// Prints what ZXing-cpp reads in a picture file, one "FORMAT:TEXT" line per symbol, for the
// tests that run outside a test program (the installed tree, Python).
#include <QImage>
#include <cstdio>

#include "Decoder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) return 1;
  zimbrel::test::TDecodeOptions options;
  const auto found = zimbrel::test::DecodeAll(zimbrel::test::Pad(image, 20, Qt::white), options);
  for (const auto& d : found)
    if (d.Valid) std::printf("%s:%s\n", d.Format.c_str(), d.Text.c_str());
  return found.empty() ? 1 : 0;
}
