// One symbol drawn into a complete picture, ours against libzint's, timed in pairs: a batch
// of our renderings, then a batch of libzint's of the same symbol (the order swapped every
// round), the ratio taken pair by pair, min / median / max over the rounds. Both sides run
// under the same allocator settings, set once for the whole process, and the page faults
// per call are counted so that a side paying the kernel per call shows.
//
// Usage: zimbrel_pairs [--rounds N] [--ms M | --calls N] [--filter TEXT]
// A fixed --calls gives instruction counts under callgrind: the difference of two runs with
// different --calls, over the difference in calls, is one rendering.
#include <malloc.h>
#include <sys/resource.h>
#include <zint.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "QtBitmap.h"
#include "QtPlatform.h"
#include "QuorvBarcode.h"

using namespace zimbrel;

namespace {

struct TCase {
  const char* Name;
  TBarcodeStyle Style;
  std::string Text;
  int ZintSymbology;
  std::string ZintText;  // what libzint is given for the same symbol
};

const TCase Cases[] = {
    {"EAN13", bsEAN13, "869050451111", BARCODE_EANX, "869050451111"},
    {"UPCA", bsUPCA, "03600029145", BARCODE_UPCA, "03600029145"},
    {"Code128B_20", bsCode128B, "Zimbrel label 000001", BARCODE_CODE128B, "Zimbrel label 000001"},
    {"Code39_10", bsCode39, "ZIMBREL123", BARCODE_CODE39, "ZIMBREL123"},
    {"ITF_14", bsCode25Interleaved, "1234567890123", BARCODE_C25INTER, "12345678901231"},
    {"Codabar", bsCodabar, "A40156B", BARCODE_CODABAR, "A40156B"},
};

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

long Faults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

volatile unsigned Sink = 0;

// Ours: the whole GetBitmap, and the picture taken, so that bars still gathered are laid down.
struct TOurs {
  TQuorvBarcode Barcode;
  int Width = 0, Height = 0;
  TOurs(TPlatform* platform, const TCase& c, int density, TBarcodeRotation rotation, bool text) {
    Barcode.SetPlatform(platform);
    Barcode.SetStyle(c.Style);
    Barcode.SetText(c.Text);
    Barcode.SetDensity(density);
    Barcode.SetRotation(rotation);
    if (!text) Barcode.SetOptions(Barcode.Options().Without(boShowText));
  }
  void Run() {
    auto bitmap = Barcode.GetBitmap();
    const TRasterPicture& picture = BitmapPicture(*bitmap);
    Width = picture.Width, Height = picture.Height;
    Sink = Sink + picture.Pixels[static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) / 2];
  }
};

// libzint: one symbol kept, cleared between calls (as our component is kept), its settings
// put back each call. 2 x scale pixels a module; the height counts modules.
struct TTheirs {
  zint_symbol* Symbol = ZBarcode_Create();
  const TCase& Case;
  int Density, Angle;
  bool Text;
  int Width = 0, Height = 0;
  std::string Error;
  TTheirs(const TCase& c, int density, int angle, bool text) : Case(c), Density(density), Angle(angle), Text(text) {}
  ~TTheirs() { ZBarcode_Delete(Symbol); }
  TTheirs(const TTheirs&) = delete;
  TTheirs& operator=(const TTheirs&) = delete;
  void Run() {
    ZBarcode_Clear(Symbol);
    Symbol->symbology = Case.ZintSymbology;
    Symbol->scale = 0.5f * static_cast<float>(Density);
    Symbol->height = 76.0f / static_cast<float>(Density);
    Symbol->show_hrt = Text ? 1 : 0;
    const int error = ZBarcode_Encode_and_Buffer(Symbol, reinterpret_cast<const unsigned char*>(Case.ZintText.data()),
                                                 static_cast<int>(Case.ZintText.size()), Angle);
    if (error >= ZINT_ERROR) Error = Symbol->errtxt;
    Width = Symbol->bitmap_width, Height = Symbol->bitmap_height;
    if (Symbol->bitmap != nullptr) Sink = Sink + Symbol->bitmap[0];
  }
};

struct TBatch {
  double NsPerCall;
  double FaultsPerCall;
};

template <typename TSide>
TBatch TimeBatch(TSide& side, int calls) {
  const long faults = Faults();
  const double start = ThreadCpuNs();
  for (int i = 0; i < calls; ++i) side.Run();
  const double ns = ThreadCpuNs() - start;
  return {ns / calls, static_cast<double>(Faults() - faults) / calls};
}

// Calls per batch so that one batch takes about `ms` milliseconds of CPU.
template <typename TSide>
int Calibrate(TSide& side, double ms) {
  for (int i = 0; i < 20; ++i) side.Run();  // warm-up: fonts, tables, the heap's first growth
  const TBatch probe = TimeBatch(side, 50);
  return std::max(10, static_cast<int>(ms * 1e6 / std::max(probe.NsPerCall, 1.0)));
}

struct TSpread {
  double Min, Median, Max;
};

TSpread Spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  // Both sides under one allocator setting: no request is served by its own mapping and the
  // heap is never given back, so neither side maps and trims memory on every call.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
  mallopt(M_TOP_PAD, 16 * 1024 * 1024);

  int rounds = 15;
  double ms = 4;
  int fixedCalls = 0;
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--ms" && i + 1 < argc) ms = std::max(0.1, std::atof(argv[++i]));
    else if (arg == "--calls" && i + 1 < argc) fixedCalls = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--filter" && i + 1 < argc) filter = argv[++i];
    else {
      std::fprintf(stderr, "usage: zimbrel_pairs [--rounds N] [--ms M | --calls N] [--filter TEXT]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  TQtPlatform platform;

  std::printf("%d paired rounds of about %.1f ms a side; CPU time per call; ratio = ours / libzint, pair by pair\n",
              rounds, ms);
  std::printf("%-26s %-9s %-9s %-23s %-23s %-17s %s\n", "symbol/density/rotation", "ours px", "zint px",
              "ours us min/med/max", "libzint us min/med/max", "ratio min/med/max", "faults/call o z");
  double worst = 0;
  for (const TCase& c : Cases) {
    for (int density : {1, 2}) {
      for (TBarcodeRotation rotation : {br0, br90}) {
        // libzint draws no text at density 1 (scale 0.5): there both sides draw none.
        for (bool text : {false, true}) {
          if (text && density == 1) continue;
          const std::string name = std::string(c.Name) + "/d" + std::to_string(density) + "/r" +
                                   std::to_string(rotation * 90) + (text ? "/text" : "/notext");
          if (!filter.empty() && name.find(filter) == std::string::npos) continue;
          TOurs ours(&platform, c, density, rotation, text);
          TTheirs theirs(c, density, rotation * 90, text);
          int oursCalls = Calibrate(ours, ms);
          int theirsCalls = Calibrate(theirs, ms);
          if (fixedCalls > 0) oursCalls = theirsCalls = fixedCalls;
          if (!theirs.Error.empty()) {
            std::printf("%-26s libzint: %s\n", name.c_str(), theirs.Error.c_str());
            continue;
          }
          std::vector<double> oursNs, theirsNs, ratios, oursFaults, theirsFaults;
          for (int r = 0; r < rounds; ++r) {
            TBatch a{}, b{};
            if (r % 2 == 0) {
              a = TimeBatch(ours, oursCalls);
              b = TimeBatch(theirs, theirsCalls);
            } else {
              b = TimeBatch(theirs, theirsCalls);
              a = TimeBatch(ours, oursCalls);
            }
            oursNs.push_back(a.NsPerCall / 1000), theirsNs.push_back(b.NsPerCall / 1000);
            ratios.push_back(a.NsPerCall / b.NsPerCall);
            oursFaults.push_back(a.FaultsPerCall), theirsFaults.push_back(b.FaultsPerCall);
          }
          const TSpread o = Spread(oursNs), t = Spread(theirsNs), q = Spread(ratios);
          worst = std::max(worst, q.Median);
          char oursPx[32], theirsPx[32];
          std::snprintf(oursPx, sizeof oursPx, "%dx%d", ours.Width, ours.Height);
          std::snprintf(theirsPx, sizeof theirsPx, "%dx%d", theirs.Width, theirs.Height);
          std::printf("%-26s %-9s %-9s %6.2f/%6.2f/%7.2f  %6.2f/%6.2f/%7.2f  %4.2f/%4.2f/%5.2f  %.3f %.3f\n",
                      name.c_str(), oursPx, theirsPx, o.Min, o.Median, o.Max, t.Min, t.Median, t.Max, q.Min,
                      q.Median, q.Max, Spread(oursFaults).Max, Spread(theirsFaults).Max);
          std::fflush(stdout);
        }
      }
    }
  }
  std::printf("worst median ratio: %.2f (goal: at most 0.5)\n", worst);
  return 0;
}
