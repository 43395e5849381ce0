// Rendering for zimbrel-cli: one component and one platform, reused for every symbol.
#pragma once

#include <QString>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "Explain.h"
#include "Platform.h"
#include "QtPlatform.h"
#include "QuorvBarcode.h"

namespace zimbrel::cli {

enum TExitCode : int { ExitOk = 0, ExitFailed = 1, ExitUsage = 2, ExitOutput = 3 };

// The engine's services for the command line: bitmaps at a chosen resolution, raster or
// recording, and printing into a PDF file only, never to a queue of the system.
class TCliPlatform final : public TPlatform {
public:
  void SetDpi(int dpi) { FDpi = dpi; }
  void SetVector(bool vector) { FVector = vector; }
  // Fonts from a cache shared with other renderers (not owned); by default the platform's own.
  void SetTextCache(TTextCache* cache) { FCache = cache != nullptr ? cache : &FWidthCache; }
  int ScreenDpiX() const override { return FDpi; }
  int ScreenDpiY() const override { return FDpi; }
  std::unique_ptr<TBitmap> NewBitmap() override;
  TPrinter* CurrentPrinter() override { return FPdf ? FQt.CurrentPrinter() : nullptr; }
  void SetPdfOutput(const QString& fileName, int dpi);
  void ClearPdfOutput();

private:
  TQtPlatform FQt;
  TTextCache FWidthCache;  // every rendering draws the same font
  TTextCache* FCache = &FWidthCache;
  int FDpi = DefaultBitmapDpi;
  bool FVector = false;
  bool FPdf = false;
};

// How one symbol went: the exit code it calls for and, unless all went well, a message
// without the program's name.
struct TOutcome {
  int Code = ExitOk;
  QString Message;
  bool DiskFull = false;  // the file system had no room: a batch stops there
};


class TRenderer {
public:
  explicit TRenderer(const TCliOptions& options);

  // Draws the text into the file in that format, then reads it back when asked to.
  TOutcome Render(const QString& text, const std::optional<std::string>& bytes, const QString& fileName,
                  TOutputFormat format);
  // The three --explain lines for the text, from the encoding steps alone; Code is
  // ExitFailed when the text cannot be encoded.
  TOutcome Explain(const QString& text, const std::optional<std::string>& bytes, std::string& lines);
  // The same lines for the symbol the last Render drew.
  std::string ExplainLastRendering() const;

  TQuorvBarcode& Component() { return FBarcode; }
  // Whether each file waits for the disk (see SaveAtomically).
  void SetDurable(bool durable) { FDurable = durable; }
  // Batches leave a symbolic link at a file's name alone instead of writing through it.
  void SetRefuseLinks(bool refuse) { FRefuseLinks = refuse; }
  void SetTextCache(TTextCache* cache) { FPlatform.SetTextCache(cache); }

private:
  // The reason, when the engine gives one, is added after a colon.
  TOutcome CannotEncode(const QString& text, const std::string& reason = {}) const;
  // Runs the encoding steps; false when the text is refused or gives no drawable symbol.
  bool Encodable(std::string& encoded);
  TOutcome NotDrawn(const QString& text);
  TOutcome WriteRaster(const QString& text, const QString& fileName, TOutputFormat format);
  TOutcome WriteSvg(const QString& text, const QString& fileName);
  TOutcome WritePdf(const QString& text, const QString& fileName);
  TOutcome WriteZpl(const QString& text, const QString& fileName);
  TOutcome VerifyImage(const QString& fileName, const QImage& image) const;
  TOutcome VerifyPdf(const QString& fileName, const TRect& symbol) const;

  const TCliOptions& FOptions;
  TCliPlatform FPlatform;
  TQuorvBarcode FBarcode;
  QPoint FPdfPageOffset;  // the printable area's corner on the page, in printer dots
  bool FDurable = true;
  bool FRefuseLinks = false;
};

// Writes a file completely or not at all. A durable save also waits until the data is on the
// disk; a batch of thousands of files leaves that to the system, as other tools do.
TOutcome SaveAtomically(const QString& fileName, const QByteArray& data, bool durable = true, bool refuseLinks = false);

// Runs a batch; messages go to err, in the order of the lines whatever the number of jobs.
// Returns the exit code.
int RunBatch(const TCliOptions& options, std::FILE* err);

}  // namespace zimbrel::cli
