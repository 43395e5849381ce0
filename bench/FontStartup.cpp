// One process that draws one line of text the way the command line does: a font table for
// Liberation Sans 10 pt at 96 dpi and "0123456789" drawn on a byte-a-pixel picture. Timed from
// outside (bench/fonts.sh) with the resolution cache cold, warm and off; the program prints the
// time spent from its first line to the drawn text.
#include <chrono>
#include <cstdio>

#include "RasterCanvas.h"

int main() {
  using namespace zimbrel;
  const auto start = std::chrono::steady_clock::now();
  TRasterPicture picture;
  picture.Width = 200;
  picture.Height = 40;
  picture.Pixels.reset(new std::uint8_t[200 * 40]);
  TRasterCanvas canvas(96, 96);
  canvas.SetPicture(&picture);
  TFont font;
  font.Name = "Liberation Sans";
  font.Size = 10;
  font.Color = clBlack;
  canvas.SetFont(font);
  canvas.TextOut(2, 2, "0123456789");
  canvas.Flush();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  int ink = 0;
  for (int i = 0; i < 200 * 40; ++i) ink += picture.Pixels[static_cast<std::size_t>(i)] != 0;
  // The time in the font's own work, apart from loading the program and its libraries.
  std::printf("%d pixels of ink, %lld us\n", ink, static_cast<long long>(micros.count()));
  return ink > 0 ? 0 : 1;
}
