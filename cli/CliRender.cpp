#include "CliRender.h"

#include "FileOutput.h"
#include "SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <thread>
#include <unistd.h>

#include "PlatformErrors.h"
#include "QtBitmap.h"
#include "QtPrinter.h"
#include "ScanCheck.h"
#include "SvgCanvas.h"
#include "ZplWriter.h"

namespace zimbrel::cli {

namespace {

QString EngineMessage(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Texts longer than this cannot become a symbol that fits a bitmap or a page anyway; the
// bound keeps one bad batch line from costing memory.
constexpr qint64 MaxLineBytes = 64 * 1024;
constexpr int ProgressAfterLines = 100;
constexpr int PdftoppmTimeoutMs = 60 * 1000;

}  // namespace

std::unique_ptr<TBitmap> TCliPlatform::NewBitmap() {
  if (FVector) return std::make_unique<TSvgBitmap>(FDpi, FCache);
  return std::make_unique<TQtBitmap>(FDpi, FDpi, FCache);
}

void TCliPlatform::SetPdfOutput(const QString& fileName, int dpi) {
  FQt.SetPdfOutput(fileName, dpi);
  FPdf = true;
}

void TCliPlatform::ClearPdfOutput() {
  FQt.ClearPdfOutput();
  FPdf = false;
}

TOutcome SaveAtomically(const QString& fileName, const QByteArray& data, bool durable, bool refuseLinks) {
  if (fileName == QLatin1String("-")) {
    std::fflush(stdout);
    const QString problem = WriteToDescriptor(STDOUT_FILENO, data);
    if (problem.isEmpty()) return {};
    return TOutcome{ExitOutput, QStringLiteral("cannot write to standard output: %1").arg(problem)};
  }
  const QString problem = WriteFile(fileName, data, durable, refuseLinks);
  if (problem.isEmpty()) return {};
  return TOutcome{ExitOutput, QStringLiteral("cannot write \"%1\": %2").arg(fileName, problem), DiskFull(problem.toLocal8Bit().toStdString())};
}

TRenderer::TRenderer(const TCliOptions& options) : FOptions(options) {
  FBarcode.SetPlatform(&FPlatform);
  FBarcode.SetStyle(options.Style);
  FBarcode.SetAddOn(options.AddOn);
  FBarcode.SetDensity(options.Density);
  FBarcode.SetHeightMM(options.HeightMM);
  FBarcode.SetRotation(options.Rotation);
  FBarcode.SetAlignment(options.Alignment);
  TBarcodeOptions set;
  if (options.ShowText) set = set.With(boShowText);
  if (options.Check) set = set.With(boCheckCRC);
  FBarcode.SetOptions(set);
  FBarcode.SetColorBar(options.BarColor);
  FBarcode.SetColorBK(options.BackgroundColor);
  TFont font = FBarcode.Font();
  if (options.FontFamily) font.Name = *options.FontFamily;
  if (options.FontSize) font.Size = *options.FontSize;
  FBarcode.SetFont(font);
  FBarcode.SetBarWidthMM(options.BarWidthMM);
  FBarcode.SetBearerBars(options.BearerBars);
  FBarcode.SetGS1Strict(options.GS1Strict);
}

TOutcome TRenderer::CannotEncode(const QString& text, const std::string& reason) const {
  QString message = QStringLiteral("cannot encode \"%1\" as %2").arg(Printable(text), StyleName(FOptions.Style));
  if (!reason.empty())
    message += QStringLiteral(": ") + Printable(QString::fromLatin1(reason.data(), static_cast<qsizetype>(reason.size())));
  return {ExitFailed, message};
}

bool TRenderer::Encodable(std::string& encoded) {
  FBarcode.PrepareText();
  if (FBarcode.HoldsUnencodable() || !FBarcode.VerifyCheckChar()) return false;
  encoded = FBarcode.EncodeText();
  return !encoded.empty() && FBarcode.PatternWidth(encoded) > 0;
}

// The engine draws no symbol for a refused text, and also for one whose symbol has no size.
TOutcome TRenderer::NotDrawn(const QString& text) {
  std::string encoded;
  if (!Encodable(encoded)) return CannotEncode(text, FBarcode.LastRefusal());
  return {ExitFailed, QStringLiteral("\"%1\" gives a symbol with no size at this height and resolution").arg(Printable(text))};
}

TOutcome TRenderer::Explain(const QString& text, const std::optional<std::string>& bytes, std::string& lines) {
  if (!bytes) return CannotEncode(text);
  try {
    FBarcode.SetText(*bytes);
    std::string encoded;
    if (!Encodable(encoded)) return CannotEncode(text, FBarcode.LastRefusal());
    lines = "text: " + ExplainText(FBarcode.Code()) + "\ntokens: " + ExplainTokens(FBarcode.NamedTokens(encoded)) +
            "\naddon: " + ExplainTokens(FBarcode.SplitTokens(FBarcode.AddOnEncoded())) + "\n";
  } catch (const EBarcodeError& e) {
    return {ExitFailed, EngineMessage(e)};
  }
  return {};
}

std::string TRenderer::ExplainLastRendering() const {
  return "text: " + ExplainText(FBarcode.Code()) + "\ntokens: " + ExplainTokens(FBarcode.NamedTokens(FBarcode.Encoded())) +
         "\naddon: " + ExplainTokens(FBarcode.SplitTokens(FBarcode.AddOnEncoded())) + "\n";
}

TOutcome TRenderer::Render(const QString& text, const std::optional<std::string>& bytes, const QString& fileName,
                           TOutputFormat format) {
  if (!bytes) return CannotEncode(text);
  try {
    FBarcode.SetText(*bytes);
    switch (format) {
      case TOutputFormat::Bmp:
      case TOutputFormat::Png: return WriteRaster(text, fileName, format);
      case TOutputFormat::Svg: return WriteSvg(text, fileName);
      case TOutputFormat::Pdf: return WritePdf(text, fileName);
      case TOutputFormat::Zpl: return WriteZpl(text, fileName);
      case TOutputFormat::None: break;
    }
    return {ExitUsage, QStringLiteral("no output format")};
  } catch (const EFileError& e) {
    return {ExitOutput, EngineMessage(e)};
  } catch (const EBarcodeError& e) {
    return {ExitFailed, EngineMessage(e)};
  }
}

TOutcome TRenderer::WriteRaster(const QString& text, const QString& fileName, TOutputFormat format) {
  FPlatform.SetVector(false);
  FPlatform.SetDpi(FOptions.EffectiveDpi(format));
  std::unique_ptr<TBitmap> bitmap = FBarcode.GetBitmap();
  if (!FBarcode.LastRenderingDrewSymbol()) return NotDrawn(text);
  // Encoded here and saved like every other format: complete or not at all.
  const char* kind = format == TOutputFormat::Bmp ? "BMP" : "PNG";
  const TRasterPicture& picture = BitmapPicture(*bitmap);
  const QByteArray encoded = ToQByteArray(format == TOutputFormat::Bmp ? EncodeBmp(picture) : EncodePng(picture));
  if (encoded.isEmpty()) return {ExitOutput, QStringLiteral("cannot encode the picture as %1").arg(QLatin1String(kind))};
  const TOutcome saved = SaveAtomically(fileName, encoded, FDurable, FRefuseLinks);
  if (saved.Code != ExitOk) return saved;
  if (!FOptions.Verify) return {};
  const QImage written(fileName, kind);
  return VerifyImage(fileName, written);
}

TOutcome TRenderer::WriteSvg(const QString& text, const QString& fileName) {
  FPlatform.SetVector(true);
  FPlatform.SetDpi(FOptions.EffectiveDpi(TOutputFormat::Svg));
  std::unique_ptr<TBitmap> bitmap = FBarcode.GetBitmap();
  if (!FBarcode.LastRenderingDrewSymbol()) return NotDrawn(text);
  const auto& drawing = dynamic_cast<TSvgBitmap&>(*bitmap);
  const TOutcome saved = SaveAtomically(fileName, ToQByteArray(zimbrel::WriteSvg(drawing)), FDurable, FRefuseLinks);
  if (saved.Code != ExitOk || !FOptions.Verify) return saved;
  return VerifyImage(fileName, RenderToImage(drawing));
}

TOutcome TRenderer::WritePdf(const QString& text, const QString& fileName) {
  // The printer writes its file as it goes; it prints into a scratch file, which then
  // replaces the target in one step.
  QTemporaryDir scratch;
  if (!scratch.isValid())
    return {ExitOutput, QStringLiteral("cannot make a scratch directory: %1").arg(scratch.errorString())};
  const QString printed = scratch.filePath(QStringLiteral("print.pdf"));
  const int dpi = FOptions.EffectiveDpi(TOutputFormat::Pdf);
  FPlatform.SetPdfOutput(printed, dpi);
  TRect symbol;
  try {
    if (auto* printer = dynamic_cast<TQtPrinter*>(FPlatform.CurrentPrinter())) {
      const QRect page = printer->Printer().paperRect(QPrinter::DevicePixel).toRect();
      const QRect area = printer->Printer().pageRect(QPrinter::DevicePixel).toRect();
      FPdfPageOffset = area.topLeft() - page.topLeft();
    }
    symbol = FBarcode.PrintBarcode(FOptions.LeftMM, FOptions.TopMM);
  } catch (const EPrinterError& e) {
    FPlatform.ClearPdfOutput();
    return {ExitOutput, EngineMessage(e)};
  } catch (...) {
    FPlatform.ClearPdfOutput();
    throw;
  }
  FPlatform.ClearPdfOutput();
  if (!FBarcode.LastRenderingDrewSymbol()) return NotDrawn(text);
  QFile file(printed);
  if (!file.open(QIODevice::ReadOnly))
    return {ExitOutput, QStringLiteral("cannot read the printed PDF back: %1").arg(file.errorString())};
  const QByteArray pdf = file.readAll();
  // The printer does not report a write that failed: a scratch file without its end is cut.
  if (!PdfComplete(pdf))
    return {ExitOutput, QStringLiteral("cannot print the PDF completely: the scratch folder's disk may be full (%1)")
                            .arg(QDir::tempPath())};
  const TOutcome saved = SaveAtomically(fileName, pdf, FDurable, FRefuseLinks);
  if (saved.Code != ExitOk || !FOptions.Verify) return saved;
  return VerifyPdf(fileName, symbol);
}

TOutcome TRenderer::WriteZpl(const QString& text, const QString& fileName) {
  // The module the PDF has at this resolution: the density plus the bar width in dots.
  const int dpi = FOptions.EffectiveDpi(TOutputFormat::Zpl);
  const std::int32_t density = FBarcode.Density();
  FBarcode.SetDensity(density + static_cast<std::int32_t>(std::lround(FOptions.BarWidthMM * dpi / 25.4)));
  labels::TZplSettings settings;
  settings.Graphic = FOptions.ZplGraphic;
  settings.Note = [](const std::string& note) { std::fprintf(stderr, "zimbrel-cli: %s\n", note.c_str()); };
  std::string zpl;
  try {
    zpl = labels::SymbolZpl(FBarcode, dpi, settings);
  } catch (...) {
    FBarcode.SetDensity(density);
    throw;
  }
  FBarcode.SetDensity(density);
  if (zpl.empty()) return NotDrawn(text);
  const QByteArray bytes(zpl.data(), static_cast<qsizetype>(zpl.size()));
  if (fileName == u"-") {
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
            static_cast<std::size_t>(bytes.size()) ||
        std::fflush(stdout) != 0)
      return {ExitOutput, QStringLiteral("cannot write standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))};
    return {};
  }
  return SaveAtomically(fileName, bytes, FDurable, FRefuseLinks);
}

TOutcome TRenderer::VerifyImage(const QString& fileName, const QImage& image) const {
  const TScanExpectation expected = FBarcode.ExpectedScan();
  if (image.isNull()) return {ExitFailed, QStringLiteral("verify: cannot read \"%1\" back").arg(fileName)};
  const TScanResult read = ScanImage(image, !expected.AddOn.empty());
  if (ScanMatches(read, expected)) return {};
  return {ExitFailed, QStringLiteral("verify failed for \"%1\": %2").arg(fileName, ScanStatusText(read, expected))};
}

TOutcome TRenderer::VerifyPdf(const QString& fileName, const TRect& symbol) const {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty())
    return {ExitFailed, QStringLiteral("verify: pdftoppm is not installed (package poppler-utils)")};
  // Only the symbol and a quiet zone around it, at three pixels a module or a few more: enough
  // for the reader, and small whatever the page size and the printer's resolution.
  const int dpi = FOptions.EffectiveDpi(TOutputFormat::Pdf);
  const double module = FBarcode.Density() + std::nearbyint(FOptions.BarWidthMM * dpi / 25.4);
  // Where a module is a few dots, whole pixels per dot: every edge then lands on a pixel edge
  // and no bar or quiet zone loses width to smoothing (ITF-14 has exactly the quiet zone
  // readers ask for). Wider modules are read at three pixels a module.
  const double wholePixels = std::ceil(3.0 / std::max(module, 1.0));
  const double scale = module * wholePixels <= 24 ? wholePixels : 3.0 / module;  // pixels per printer dot
  const double quiet = 20 * module;
  auto px = [scale](double dots) { return static_cast<long long>(std::floor(dots * scale)); };
  const long long x0 = std::max(0LL, px(FPdfPageOffset.x() + symbol.Left - quiet));
  const long long y0 = std::max(0LL, px(FPdfPageOffset.y() + symbol.Top - quiet));
  const long long x1 = px(FPdfPageOffset.x() + symbol.Right + quiet) + 1;
  const long long y1 = px(FPdfPageOffset.y() + symbol.Bottom + quiet) + 1;

  QTemporaryDir scratch;
  if (!scratch.isValid()) return {ExitFailed, QStringLiteral("verify: cannot make a scratch directory")};
  const QString prefix = scratch.filePath(QStringLiteral("page"));
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                           QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-r"), QString::number(scale * dpi, 'f', 6),
                           QStringLiteral("-x"), QString::number(x0), QStringLiteral("-y"), QString::number(y0),
                           QStringLiteral("-W"), QString::number(x1 - x0), QStringLiteral("-H"), QString::number(y1 - y0),
                           QFileInfo(fileName).absoluteFilePath(), prefix});
  if (!process.waitForFinished(PdftoppmTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    process.kill();
    return {ExitFailed, QStringLiteral("verify: pdftoppm could not render \"%1\": %2")
                            .arg(fileName, QString::fromLocal8Bit(process.readAll()).trimmed())};
  }
  return VerifyImage(fileName, QImage(prefix + QStringLiteral(".png")));
}

namespace {

// A bar on standard error while a long batch runs; only on a terminal.
class TProgress {
public:
  TProgress(std::FILE* err, qint64 total) : FErr(err), FTotal(total), FOn(isatty(fileno(err)) != 0) {}
  ~TProgress() { Clear(); }
  void Update(qint64 done) {
    if (!FOn || (FTotal >= 0 && FTotal <= ProgressAfterLines) || done <= ProgressAfterLines) return;
    if (FTotal > 0) {
      const int percent = static_cast<int>(std::min<qint64>(100, done * 100 / FTotal));
      if (percent == FShown) return;
      FShown = percent;
      const int filled = percent * 30 / 100;
      std::fprintf(FErr, "\r[%s%s] %3d%% %lld/%lld", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                   std::string(static_cast<std::size_t>(30 - filled), ' ').c_str(), percent,
                   static_cast<long long>(done), static_cast<long long>(FTotal));
    } else {
      if (done % 100 != 0) return;
      std::fprintf(FErr, "\r%lld lines", static_cast<long long>(done));
    }
    std::fflush(FErr);
    FDrawn = true;
  }
  // Takes the bar off the line so that a message starts at the left edge.
  void Clear() {
    if (!FDrawn) return;
    std::fputs("\r\033[K", FErr);
    FDrawn = false;
    FShown = -1;
  }

private:
  std::FILE* FErr;
  qint64 FTotal;  // -1 when the input cannot be counted beforehand
  bool FOn;
  bool FDrawn = false;
  int FShown = -1;
};

// Lines in a file that can be read twice; -1 for a pipe or a terminal.
qint64 CountLines(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return -1;
  qint64 lines = 0;
  char last = '\n';
  QByteArray chunk;
  while (!(chunk = file.read(1 << 16)).isEmpty()) {
    lines += chunk.count('\n');
    last = chunk.back();
  }
  return lines + (last != '\n' ? 1 : 0);
}

void Report(std::FILE* err, TProgress& progress, const QString& message) {
  progress.Clear();
  std::fprintf(err, "zimbrel-cli: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

namespace {

// One line of a batch on its way through the workers.
struct TBatchItem {
  qint64 Number = 0;
  TOutcome Outcome;  // set beforehand for a line that cannot be drawn
  QString Text;
  std::optional<std::string> TextBytes;
  QString Target;
  std::vector<std::string> Warnings;  // what the engine accepted with a warning
  bool Done = false;  // false for a line left undrawn once the disk was full
};

void RenderItems(TRenderer& renderer, std::vector<TBatchItem>& items, std::atomic<std::size_t>& next,
                 TOutputFormat format, std::atomic<bool>& diskFull) {
  for (std::size_t i = next++; i < items.size(); i = next++) {
    TBatchItem& item = items[i];
    if (diskFull) continue;
    item.Done = true;
    if (item.Outcome.Code != ExitOk) continue;
    try {
      item.Outcome = renderer.Render(item.Text, item.TextBytes, item.Target, format);
      if (item.Outcome.Code == ExitOk) item.Warnings = renderer.Component().LastWarnings();
    } catch (const std::exception& e) {
      item.Outcome = {ExitFailed, EngineMessage(e)};
    }
    if (item.Outcome.DiskFull) diskFull = true;
  }
}

// Worker threads that live for the whole batch; each chunk is shared among them and the
// calling thread, which returns once every line of the chunk is done.
class TWorkerPool {
public:
  TWorkerPool(std::vector<std::unique_ptr<TRenderer>>& renderers, TOutputFormat format, std::atomic<bool>& diskFull)
      : FRenderers(renderers), FFormat(format), FDiskFull(diskFull) {
    for (std::size_t t = 1; t < renderers.size(); ++t) FThreads.emplace_back(&TWorkerPool::Work, this, t);
  }
  ~TWorkerPool() {
    {
      const std::lock_guard lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    for (std::thread& thread : FThreads) thread.join();
  }
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  void Run(std::vector<TBatchItem>& items) {
    if (FThreads.empty() || items.size() < 2) {
      std::atomic<std::size_t> next{0};
      RenderItems(*FRenderers.front(), items, next, FFormat, FDiskFull);
      return;
    }
    {
      const std::lock_guard lock(FMutex);
      FItems = &items;
      FNext = 0;
      FBusy = FThreads.size();
      ++FGeneration;
    }
    FWake.notify_all();
    RenderItems(*FRenderers.front(), items, FNext, FFormat, FDiskFull);
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [this] { return FBusy == 0; });
    FItems = nullptr;
  }

private:
  void Work(std::size_t index) {
    unsigned seen = 0;
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [&] { return FQuit || FGeneration != seen; });
      if (FQuit) return;
      seen = FGeneration;
      std::vector<TBatchItem>& items = *FItems;
      lock.unlock();
      RenderItems(*FRenderers[index], items, FNext, FFormat, FDiskFull);
      lock.lock();
      if (--FBusy == 0) FDone.notify_one();
    }
  }

  std::vector<std::unique_ptr<TRenderer>>& FRenderers;
  TOutputFormat FFormat;
  std::atomic<bool>& FDiskFull;
  std::vector<std::thread> FThreads;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::condition_variable FDone;
  std::vector<TBatchItem>* FItems = nullptr;
  std::atomic<std::size_t> FNext{0};
  std::size_t FBusy = 0;
  unsigned FGeneration = 0;
  bool FQuit = false;
};

}  // namespace

int RunBatch(const TCliOptions& options, std::FILE* err) {
  QFile input;
  const bool fromStdin = options.BatchFile == u"-";
  const bool opened = fromStdin ? input.open(stdin, QIODevice::ReadOnly)
                                : (input.setFileName(options.BatchFile), input.open(QIODevice::ReadOnly));
  if (!opened) {
    std::fprintf(err, "zimbrel-cli: cannot read the batch file \"%s\": %s (see --help)\n",
                 options.BatchFile.toLocal8Bit().constData(), input.errorString().toLocal8Bit().constData());
    return ExitUsage;
  }
  // A missing output directory is made, parents and all, as mkdir -p does.
  if (!QFileInfo::exists(options.OutDir) && !QFileInfo(options.OutDir).isSymLink() && !QDir().mkpath(options.OutDir)) {
    std::fprintf(err, "zimbrel-cli: cannot make the directory \"%s\": %s\n", options.OutDir.toLocal8Bit().constData(),
                 std::strerror(errno));
    return ExitOutput;
  }
  const QFileInfo dirInfo(options.OutDir);
  if (!dirInfo.isDir() || !dirInfo.isWritable()) {
    std::fprintf(err, "zimbrel-cli: cannot write into the directory \"%s\": %s\n",
                 options.OutDir.toLocal8Bit().constData(),
                 dirInfo.exists() ? (dirInfo.isDir() ? "permission denied" : "not a directory") : "no such directory");
    return ExitOutput;
  }
  const QString dir = QDir(dirInfo.absoluteFilePath()).absolutePath();
  const QString extension = FormatExtension(options.BatchFormat);

  // Bitmaps are drawn by the engine and the raster canvas alone, which threads may share once
  // the font's table is complete; SVG measures and PDF prints through Qt, one at a time.
  const bool raster = options.BatchFormat == TOutputFormat::Bmp || options.BatchFormat == TOutputFormat::Png;
  const int jobs = raster ? std::max(1, options.EffectiveJobs()) : 1;
  TTextCache fonts;
  std::vector<std::unique_ptr<TRenderer>> renderers;
  for (int i = 0; i < jobs; ++i) {
    renderers.push_back(std::make_unique<TRenderer>(options));
    renderers.back()->SetDurable(false);
    renderers.back()->SetRefuseLinks(true);
    renderers.back()->SetTextCache(&fonts);
  }
  if (jobs > 1) fonts.Table(renderers.front()->Component().Font(), options.EffectiveDpi(options.BatchFormat))->Complete();

  TProgress progress(err, isatty(fileno(err)) && !fromStdin ? CountLines(options.BatchFile) : -1);
  std::atomic<bool> diskFull{false};
  TWorkerPool pool(renderers, options.BatchFormat, diskFull);
  qint64 written = 0;
  qint64 fullAt = 0;
  int worst = ExitOk;
  qint64 number = 0;
  // Lines go to the workers a chunk at a time, and their messages come out in line order:
  // memory stays flat however long the batch.
  const std::size_t chunkLines = jobs == 1 ? 1 : 64 * static_cast<std::size_t>(jobs);
  std::vector<TBatchItem> chunk;
  std::vector<char> line(static_cast<std::size_t>(MaxLineBytes) + 2);
  bool atEnd = false;
  while (!atEnd) {
    chunk.clear();
    while (chunk.size() < chunkLines) {
      // Into one buffer for the whole batch: a line's bound is far more than a line needs.
      qint64 length = input.readLine(line.data(), static_cast<qint64>(line.size()));
      if (length <= 0) {  // the end, or a read error reported below
        atEnd = true;
        break;
      }
      ++number;
      bool tooLong = false;
      const auto endsLine = [&line](qint64 n) { return n > 0 && line[static_cast<std::size_t>(n - 1)] == '\n'; };
      if (!endsLine(length) && !input.atEnd()) {
        // Drop the rest of the line without keeping it.
        tooLong = true;
        qint64 rest = 0;
        do rest = input.readLine(line.data(), static_cast<qint64>(line.size()));
        while (rest > 0 && !endsLine(rest));
      }
      if (!tooLong && endsLine(length)) --length;
      QByteArray raw(line.data(), tooLong ? 0 : length);
      TBatchItem item;
      item.Number = number;
      if (tooLong) {
        item.Outcome = {ExitFailed, QStringLiteral("the line is longer than %1 bytes").arg(MaxLineBytes)};
        chunk.push_back(std::move(item));
        continue;
      }
      TBatchLine parsed = ParseBatchLine(raw);
      if (parsed.Blank) continue;
      if (!parsed.Error.isEmpty()) {
        item.Outcome = {ExitFailed, parsed.Error};
        chunk.push_back(std::move(item));
        continue;
      }
      const QString name =
          parsed.Name.isEmpty() ? QString::number(number).rightJustified(6, QLatin1Char('0')) : parsed.Name;
      // Joined by hand: QDir::filePath takes a name starting with ":" for a resource path.
      item.Target = dir + QLatin1Char('/') + name + QLatin1Char('.') + extension;
      item.Text = std::move(parsed.Text);
      item.TextBytes = std::move(parsed.TextBytes);
      chunk.push_back(std::move(item));
    }

    pool.Run(chunk);
    for (const TBatchItem& item : chunk) {
      if (!item.Done) continue;
      progress.Update(item.Number);
      if (item.Outcome.Code == ExitOk) {
        ++written;
        for (const std::string& w : item.Warnings)
          Report(err, progress, QStringLiteral("warning: line %1: %2").arg(item.Number).arg(QString::fromStdString(w)));
        continue;
      }
      // Lines drawn at once may all meet the full disk; the first one tells.
      if (item.Outcome.DiskFull && fullAt != 0) continue;
      Report(err, progress, QStringLiteral("line %1: ").arg(item.Number) + item.Outcome.Message);
      worst = std::max(worst, item.Outcome.Code);
      if (item.Outcome.DiskFull) fullAt = item.Number;
    }
    if (diskFull) {
      // Every other line would fail the same way: one message, then what was done.
      Report(err, progress,
             QStringLiteral("stopped at line %1 because the disk is full: %2 files were written, each one whole")
                 .arg(fullAt)
                 .arg(written));
      break;
    }
  }
  progress.Clear();
  if (input.error() != QFileDevice::NoError) {
    Report(err, progress, QStringLiteral("reading the batch stopped: %1").arg(input.errorString()));
    worst = std::max<int>(worst, ExitFailed);
  }
  return worst;
}

}  // namespace zimbrel::cli
