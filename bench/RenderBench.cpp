// Rendering costs: our GetBitmap against libzint's render of the same symbol in the same
// run, printing into a PDF, and the window's whole refresh.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zint.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstring>
#include <string>

#include "QtBitmap.h"
#include "QtPlatform.h"
#include "QuorvBarcode.h"
#include "ScanCheck.h"

using namespace zimbrel;

namespace {

TQtPlatform* Platform = nullptr;

struct TSymbolCase {
  const char* Name;
  TBarcodeStyle Style;
  std::string Text;
  std::string AddOn;
  int ZintSymbology;
  std::string ZintText;  // what libzint is given for the same symbol
};

const TSymbolCase Cases[] = {
    {"EAN13", bsEAN13, "869050451111", "", BARCODE_EANX, "869050451111"},
    {"EAN13+5", bsEAN13, "869050451111", "52495", BARCODE_EANX, "869050451111+52495"},
    {"UPCA", bsUPCA, "03600029145", "", BARCODE_UPCA, "03600029145"},
    {"Code39_10", bsCode39, "ZIMBREL123", "", BARCODE_CODE39, "ZIMBREL123"},
    {"Code128B_20", bsCode128B, "Zimbrel label 000001", "", BARCODE_CODE128B, "Zimbrel label 000001"},
    {"Code128B_58", bsCode128B, std::string(58, 'x'), "", BARCODE_CODE128B, std::string(58, 'x')},
    // libzint takes at most 60 Code 128 B symbol characters: 200 and 1,000 are measured for
    // our growth only.
    {"Code128B_200", bsCode128B, std::string(200, 'x'), "", BARCODE_CODE128B, ""},
    {"Code128B_1000", bsCode128B, std::string(1000, 'x'), "", BARCODE_CODE128B, ""},
    {"ITF_14", bsCode25Interleaved, "1234567890123", "", BARCODE_C25INTER, "12345678901231"},
    {"Codabar", bsCodabar, "A40156B", "", BARCODE_CODABAR, "A40156B"},
};

void Configure(TQuorvBarcode& bc, const TSymbolCase& c, int density, TBarcodeRotation rotation) {
  bc.SetPlatform(Platform);
  bc.SetStyle(c.Style);
  bc.SetText(c.Text);
  bc.SetAddOn(c.AddOn);
  bc.SetDensity(density);
  bc.SetRotation(rotation);
}

void BM_GetBitmap(benchmark::State& state, const TSymbolCase& c, int density,
                  TBarcodeRotation rotation, bool text) {
  TQuorvBarcode bc;
  Configure(bc, c, density, rotation);
  if (!text) bc.SetOptions(bc.Options().Without(boShowText));
  for (auto _ : state) {
    auto bitmap = bc.GetBitmap();
    // Taking the picture lays down the bars still gathered: the picture is then complete.
    benchmark::DoNotOptimize(BitmapPicture(*bitmap).Pixels.get());
  }
}

// libzint draws 2 pixels per module at scale 1; its height counts modules. At scale 0.5
// (density 1) it draws no text whatever show_hrt says, so density 1 is also measured against
// our rendering with the text off.
// The symbol is kept and cleared between calls, as our component is kept.
void BM_Zint(benchmark::State& state, const TSymbolCase& c, int density, int rotation) {
  zint_symbol* symbol = ZBarcode_Create();
  for (auto _ : state) {
    ZBarcode_Clear(symbol);
    symbol->symbology = c.ZintSymbology;
    symbol->scale = 0.5f * static_cast<float>(density);
    symbol->height = 76.0f / static_cast<float>(density);
    symbol->show_hrt = 1;
    const int error = ZBarcode_Encode_and_Buffer(
        symbol, reinterpret_cast<const unsigned char*>(c.ZintText.data()),
        static_cast<int>(c.ZintText.size()), rotation);
    if (error >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
    benchmark::DoNotOptimize(symbol->bitmap);
  }
  ZBarcode_Delete(symbol);
}

void BM_PrintPdf(benchmark::State& state) {
  QTemporaryDir dir;
  TQuorvBarcode bc;
  Configure(bc, Cases[0], 1, br0);
  Platform->SetPdfOutput(dir.filePath("bench.pdf"), 600);
  for (auto _ : state) benchmark::DoNotOptimize(bc.PrintBarcode(10, 10));
  Platform->ClearPdfOutput();
}

// What the window does on every keystroke: render, make the preview picture, scan it.
void BM_WindowRefresh(benchmark::State& state) {
  TQuorvBarcode bc;
  Configure(bc, Cases[0], 1, br0);
  for (auto _ : state) {
    auto bitmap = bc.GetBitmap();
    const QImage& image = BitmapImage(*bitmap);
    QPixmap preview = QPixmap::fromImage(image);
    const TScanResult scan = ScanImage(image, false);
    benchmark::DoNotOptimize(preview);
    if (!ScanMatches(scan, bc.ExpectedScan())) state.SkipWithError("the preview does not scan");
  }
}

void RegisterAll() {
  for (const TSymbolCase& c : Cases) {
    for (int density : {1, 2}) {
      for (TBarcodeRotation rotation : {br0, br90}) {
        const std::string suffix = std::string(c.Name) + "/d" + std::to_string(density) + "/r" +
                                   std::to_string(rotation * 90);
        benchmark::RegisterBenchmark(("Zimbrel/" + suffix).c_str(), BM_GetBitmap, c, density, rotation, true);
        if (density == 1)
          benchmark::RegisterBenchmark(("ZimbrelNoText/" + suffix).c_str(), BM_GetBitmap, c, density, rotation, false);
        if (!c.ZintText.empty())
          benchmark::RegisterBenchmark(("Zint/" + suffix).c_str(), BM_Zint, c, density, rotation * 90);
      }
    }
  }
  // Cost with the pixels: EAN-13 at density 8 (16 times the pixels of density 2).
  for (TBarcodeRotation rotation : {br0, br90}) {
    const std::string suffix = "EAN13/d8/r" + std::to_string(rotation * 90);
    benchmark::RegisterBenchmark(("Zimbrel/" + suffix).c_str(), BM_GetBitmap, Cases[0], 8, rotation, true);
    benchmark::RegisterBenchmark(("Zint/" + suffix).c_str(), BM_Zint, Cases[0], 8, rotation * 90);
  }
  benchmark::RegisterBenchmark("PrintPdf600/EAN13", BM_PrintPdf);
  benchmark::RegisterBenchmark("WindowRefresh/EAN13", BM_WindowRefresh);
}

}  // namespace

int main(int argc, char** argv) {
  // One allocator setting for every benchmark: without it each call's large blocks are mapped
  // and trimmed anew, a cost of the process rather than of either drawing.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TOP_PAD, 16 * 1024 * 1024);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  TQtPlatform platform;
  Platform = &platform;
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
