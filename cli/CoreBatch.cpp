// zimbrel-cli --batch without Qt: one symbol per line of a file, BMP, PNG or SVG.
#include "CoreBatch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CoreRender.h"

namespace zimbrel::cli {

namespace {

// Texts longer than this cannot become a symbol that fits a bitmap or a page anyway; the
// bound keeps one bad batch line from costing memory.
constexpr long long MaxLineBytes = 64 * 1024;
constexpr int ProgressAfterLines = 100;
// Longer names than this are refused by common file systems anyway.
constexpr std::size_t MaxNameBytes = 200;

// mkdir -p; false with errno set.
bool MakePath(const std::string& path) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) return errno = ENOTDIR, false;
  return true;
}

// The path made absolute and cleaned of ".", ".." and doubled slashes, links left as they are.
std::string AbsolutePath(const std::string& path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    std::vector<char> cwd(4096);
    if (::getcwd(cwd.data(), cwd.size()) != nullptr) full = std::string(cwd.data()) + '/' + full;
  }
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= full.size();) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += '/' + part;
  return out.empty() ? "/" : out;
}

// Reads through the next line end, at most line.size() - 1 bytes; the count, 0 at the end.
long long ReadLine(std::FILE* input, std::vector<char>& line) {
  std::size_t n = 0;
  while (n + 1 < line.size()) {
    const int c = getc_unlocked(input);
    if (c == EOF) break;
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  return static_cast<long long>(n);
}

bool AtEnd(std::FILE* input) {
  const int c = std::getc(input);
  if (c == EOF) return true;
  std::ungetc(c, input);
  return false;
}

}  // namespace

std::string FileNameProblem(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name[0] == '.') return "a name must not start with a dot";
  if (name.find("..") != std::string::npos) return "a name must not contain \"..\"";
  for (const char32_t c : Utf8CodePoints(name)) {
    if (c == '/' || c == '\\') return "a name must not contain a path separator";
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || IsFormatCharacter(c))
      return "a name must not contain a control character";
  }
  if (name.size() > MaxNameBytes) return "a name must not be longer than " + std::to_string(MaxNameBytes) + " bytes";
  return {};
}

TCoreBatchLine ParseCoreBatchLine(const std::string& raw) {
  TCoreBatchLine line;
  std::string bytes = raw;
  // Files written on other systems end their lines with CR LF.
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  if (bytes.find_first_not_of(" \t\n\v\f\r") == std::string::npos) {
    line.Blank = true;
    return line;
  }
  if (!Utf8Valid(bytes)) {
    line.Error = "the line is not valid UTF-8";
    return line;
  }
  const std::size_t tab = bytes.find('\t');
  line.Text = tab == std::string::npos ? bytes : bytes.substr(0, tab);
  line.TextBytes = Utf8ToLatin1(line.Text);
  if (tab != std::string::npos) {
    line.Name = bytes.substr(tab + 1);
    const std::string problem = FileNameProblem(line.Name);
    if (!problem.empty()) line.Error = "bad name \"" + PrintableUtf8(line.Name) + "\": " + problem;
  }
  return line;
}

namespace {

// A bar on standard error while a long batch runs; only on a terminal.
class TProgress {
public:
  TProgress(std::FILE* err, long long total) : FErr(err), FTotal(total), FOn(isatty(fileno(err)) != 0) {}
  ~TProgress() { Clear(); }
  void Update(long long done) {
    if (!FOn || (FTotal >= 0 && FTotal <= ProgressAfterLines) || done <= ProgressAfterLines) return;
    if (FTotal > 0) {
      const int percent = static_cast<int>(std::min<long long>(100, done * 100 / FTotal));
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
  long long FTotal;  // -1 when the input cannot be counted beforehand
  bool FOn;
  bool FDrawn = false;
  int FShown = -1;
};

// Lines in a file that can be read twice; -1 for a pipe or a terminal.
long long CountLines(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  long long lines = 0;
  char last = '\n';
  std::vector<char> chunk(1 << 16);
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) {
    lines += std::count(chunk.data(), chunk.data() + n, '\n');
    last = chunk[n - 1];
  }
  std::fclose(file);
  return lines + (last != '\n' ? 1 : 0);
}

void Report(std::FILE* err, TProgress& progress, const std::string& message) {
  progress.Clear();
  std::fprintf(err, "zimbrel-cli: %s\n", message.c_str());
}

}  // namespace

namespace {

// One line of a batch on its way through the workers.
struct TBatchItem {
  long long Number = 0;
  TCoreOutcome Outcome;  // set beforehand for a line that cannot be drawn
  std::string Text;
  std::optional<std::string> TextBytes;
  std::string Target;
  std::vector<std::string> Warnings;
  bool Done = false;  // false for a line left undrawn once the disk was full
};

void RenderItems(TCoreRenderer& renderer, std::vector<TBatchItem>& items, std::atomic<std::size_t>& next,
                 TArgsFormat format, std::atomic<bool>& diskFull) {
  for (std::size_t i = next++; i < items.size(); i = next++) {
    TBatchItem& item = items[i];
    if (diskFull) continue;
    item.Done = true;
    if (item.Outcome.Code != CoreExitOk) continue;
    try {
      item.Outcome = renderer.Render(item.Text, item.TextBytes, item.Target, format);
      if (item.Outcome.Code == CoreExitOk) item.Warnings = renderer.Component().LastWarnings();
    } catch (const std::exception& e) {
      item.Outcome = {CoreExitFailed, e.what()};
    }
    if (item.Outcome.DiskFull) diskFull = true;
  }
}

// Worker threads that live for the whole batch; each chunk is shared among them and the
// calling thread, which returns once every line of the chunk is done.
class TWorkerPool {
public:
  TWorkerPool(std::vector<std::unique_ptr<TCoreRenderer>>& renderers, TArgsFormat format, std::atomic<bool>& diskFull)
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

  std::vector<std::unique_ptr<TCoreRenderer>>& FRenderers;
  TArgsFormat FFormat;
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

int RunCoreBatch(const TCliArgs& options, std::FILE* err) {
  const bool fromStdin = options.BatchFile == "-";
  std::FILE* input = fromStdin ? stdin : std::fopen(options.BatchFile.c_str(), "rb");
  if (input == nullptr) {
    std::fprintf(err, "zimbrel-cli: cannot read the batch file \"%s\": %s (see --help)\n", options.BatchFile.c_str(),
                 std::strerror(errno));
    return CoreExitUsage;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(fromStdin ? nullptr : input, std::fclose);
  // A missing output directory is made, parents and all, as mkdir -p does.
  struct stat info {};
  if (::lstat(options.OutDir.c_str(), &info) != 0 && !MakePath(options.OutDir)) {
    std::fprintf(err, "zimbrel-cli: cannot make the directory \"%s\": %s\n", options.OutDir.c_str(), std::strerror(errno));
    return CoreExitOutput;
  }
  const bool exists = ::stat(options.OutDir.c_str(), &info) == 0;
  const bool isDir = exists && S_ISDIR(info.st_mode);
  if (!isDir || ::access(options.OutDir.c_str(), W_OK) != 0) {
    std::fprintf(err, "zimbrel-cli: cannot write into the directory \"%s\": %s\n", options.OutDir.c_str(),
                 exists ? (isDir ? "permission denied" : "not a directory") : "no such directory");
    return CoreExitOutput;
  }
  const std::string dir = AbsolutePath(options.OutDir);
  const std::string extension = ArgsFormatExtension(options.BatchFormat);

  // Bitmaps are drawn by the engine and the raster canvas alone, which threads may share once
  // the font's table is complete; SVG measures and PDF prints through Qt, one at a time.
  const bool raster = options.BatchFormat == TArgsFormat::Bmp || options.BatchFormat == TArgsFormat::Png;
  const int jobs = raster ? std::max(1, options.EffectiveJobs()) : 1;
  TTextCache fonts;
  std::vector<std::unique_ptr<TCoreRenderer>> renderers;
  for (int i = 0; i < jobs; ++i) {
    renderers.push_back(std::make_unique<TCoreRenderer>(options));
    renderers.back()->SetDurable(false);
    renderers.back()->SetRefuseLinks(true);
    renderers.back()->SetTextCache(&fonts);
  }
  if (jobs > 1) fonts.Table(renderers.front()->Component().Font(), options.EffectiveDpi(options.BatchFormat))->Complete();

  TProgress progress(err, isatty(fileno(err)) && !fromStdin ? CountLines(options.BatchFile) : -1);
  std::atomic<bool> diskFull{false};
  TWorkerPool pool(renderers, options.BatchFormat, diskFull);
  long long written = 0;
  long long fullAt = 0;
  int worst = CoreExitOk;
  long long number = 0;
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
      long long length = ReadLine(input, line);
      if (length <= 0) {  // the end, or a read error reported below
        atEnd = true;
        break;
      }
      ++number;
      bool tooLong = false;
      const auto endsLine = [&line](long long n) { return n > 0 && line[static_cast<std::size_t>(n - 1)] == '\n'; };
      if (!endsLine(length) && !AtEnd(input)) {
        // Drop the rest of the line without keeping it.
        tooLong = true;
        long long rest = 0;
        do rest = ReadLine(input, line);
        while (rest > 0 && !endsLine(rest));
      }
      if (!tooLong && endsLine(length)) --length;
      const std::string raw(line.data(), static_cast<std::size_t>(tooLong ? 0 : length));
      TBatchItem item;
      item.Number = number;
      if (tooLong) {
        item.Outcome = {CoreExitFailed, "the line is longer than " + std::to_string(MaxLineBytes) + " bytes"};
        chunk.push_back(std::move(item));
        continue;
      }
      TCoreBatchLine parsed = ParseCoreBatchLine(raw);
      if (parsed.Blank) continue;
      if (!parsed.Error.empty()) {
        item.Outcome = {CoreExitFailed, parsed.Error};
        chunk.push_back(std::move(item));
        continue;
      }
      std::string name = parsed.Name;
      if (name.empty()) {
        name = std::to_string(number);
        if (name.size() < 6) name.insert(0, 6 - name.size(), '0');
      }
      item.Target = dir + '/' + name + '.' + extension;
      item.Text = std::move(parsed.Text);
      item.TextBytes = std::move(parsed.TextBytes);
      chunk.push_back(std::move(item));
    }

    pool.Run(chunk);
    for (const TBatchItem& item : chunk) {
      if (!item.Done) continue;
      progress.Update(item.Number);
      if (item.Outcome.Code == CoreExitOk) {
        ++written;
        for (const std::string& w : item.Warnings)
          Report(err, progress, "warning: line " + std::to_string(item.Number) + ": " + w);
        continue;
      }
      // Lines drawn at once may all meet the full disk; the first one tells.
      if (item.Outcome.DiskFull && fullAt != 0) continue;
      Report(err, progress, "line " + std::to_string(item.Number) + ": " + item.Outcome.Message);
      worst = std::max(worst, item.Outcome.Code);
      if (item.Outcome.DiskFull) fullAt = item.Number;
    }
    if (diskFull) {
      // Every other line would fail the same way: one message, then what was done.
      Report(err, progress,
             "stopped at line " + std::to_string(fullAt) + " because the disk is full: " + std::to_string(written) +
                 " files were written, each one whole");
      break;
    }
  }
  progress.Clear();
  if (std::ferror(input) != 0) {
    Report(err, progress, std::string("reading the batch stopped: ") + std::strerror(errno));
    worst = std::max<int>(worst, CoreExitFailed);
  }
  return worst;
}

}  // namespace zimbrel::cli
