// Feeds arbitrary bytes to the component: they choose the style, options, rotation,
// alignment, module width, height, text and add-on. Each input renders on the recording
// test platform and on a real Qt bitmap, and prints on a test printer. Only the engine's
// documented errors may escape.
#include <QGuiApplication>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "FakePlatform.h"
#include "QtPlatform.h"
#include "QuorvBarcode.h"

using namespace zimbrel;

namespace {

struct TInput {
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Pos = 0;
  std::uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
  std::int32_t Int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return static_cast<std::int32_t>(v);
  }
  std::string Bytes(std::size_t n) {
    n = std::min(n, Size - std::min(Pos, Size));
    std::string s(reinterpret_cast<const char*>(Data + Pos), n);
    Pos += n;
    return s;
  }
  std::string Rest() { return Bytes(Size); }
};

std::int32_t PickDensity(TInput& in) {
  const std::uint8_t b = in.Byte();
  if (b < 200) return static_cast<std::int32_t>(b % 24) - 3;  // -3 .. 20
  switch (b % 6) {
    case 0: return 100000;
    case 1: return std::numeric_limits<std::int32_t>::max();
    case 2: return std::numeric_limits<std::int32_t>::min();
    case 3: return 30000000;
    default: return in.Int32();
  }
}

double PickMillimetres(TInput& in) {
  const double values[] = {20.0, 15.0, 0.0, -1.0, 1.0, 5.0, 1e7, 1e300, -1e300,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 0.2, 200.0, 3000.0};
  return values[in.Byte() % std::size(values)];
}

template <typename F>
void Expect(F render) {
  try {
    render();
  } catch (const EBarcodeOverflow&) {
  } catch (const EBarcodeRange&) {
  } catch (const EBarcodeTooLarge&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TQtPlatform qtPlatform;
  TInput in{data, size};
  TQuorvBarcode bc;
  bc.SetStyle(static_cast<TBarcodeStyle>(in.Byte() % BarcodeStyleCount));
  const std::uint8_t optionBits = in.Byte();
  bc.SetOptions(TBarcodeOptions::FromBits(optionBits));
  bc.SetBearerBars((optionBits & 4u) == 0);  // ITF-14's frame, from a bit the options leave unused
  bc.SetRotation(static_cast<TBarcodeRotation>(in.Byte() % 4));
  bc.SetAlignment(static_cast<TAlignment>(in.Byte() % 3));
  const std::int32_t density = PickDensity(in);
  bc.SetDensity(density);
  bc.SetHeightMM(PickMillimetres(in));
  bc.SetBarWidthMM(PickMillimetres(in));
  bc.SetAddOn(in.Bytes(in.Byte() % 8));
  bc.SetText(in.Rest());

  test::TFakePlatform fake;
  bc.SetPlatform(&fake);
  Expect([&] { bc.GetBitmap(); });
  bc.SetPlatform(&qtPlatform);
  Expect([&] { bc.GetBitmap(); });

  // A print has no size cap: keep the module small enough that a test printer can record
  // every line.
  if (std::abs(static_cast<long long>(bc.Density())) <= 20 && std::isfinite(bc.BarWidthMM()) &&
      std::fabs(bc.BarWidthMM()) <= 5) {
    fake.Printer = std::make_unique<test::TFakePrinter>(600, 300);
    bc.SetPlatform(&fake);
    const std::int32_t before = bc.Density();
    Expect([&] { bc.PrintBarcode(10, 10); });
    if (bc.Density() != before) __builtin_trap();
    if (fake.Printer->Begun != fake.Printer->Ended) __builtin_trap();
  }
  return 0;
}
