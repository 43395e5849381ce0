// Writes an EAN-13 symbol twice, through the component and through the C API, and says
// whether they are the same picture: consumer OUT.png
#include <zimbrel/QuorvBarcode.h>
#include <zimbrel/Render.h>
#include <zimbrel/zimbrel.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  zimbrel::TQuorvBarcode barcode;
  barcode.SetStyle(zimbrel::bsEAN13);
  barcode.SetText("400638133393");
  barcode.SetDensity(2);
  const std::string png = zimbrel::RenderSymbol(barcode, "png");

  unsigned char* out = nullptr;
  std::size_t size = 0;
  if (zimbrel_render("ean13", "400638133393", 12, "png", "density=2", &out, &size, nullptr) !=
      ZIMBREL_OK)
    return 1;
  const bool same = std::string(reinterpret_cast<char*>(out), size) == png;
  zimbrel_free(out);
  std::ofstream(argv[1], std::ios::binary) << png;
  std::printf("%s %zu bytes, %s\n", zimbrel_version(), png.size(), same ? "same" : "different");
  return same ? 0 : 1;
}
