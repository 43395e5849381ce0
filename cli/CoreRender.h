// Rendering for zimbrel-cli without Qt: BMP, PNG, SVG and ZPL through the drawing core.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CliArgs.h"
#include "QuorvBarcode.h"
#include "RasterPlatform.h"

namespace zimbrel::cli {

enum TCoreExit : int { CoreExitOk = 0, CoreExitFailed = 1, CoreExitUsage = 2, CoreExitOutput = 3 };

// How one symbol went: the exit code it calls for and, unless all went well, a message
// without the program's name.
struct TCoreOutcome {
  int Code = CoreExitOk;
  std::string Message;
  bool DiskFull = false;  // the file system had no room: a batch stops there
};

// One component and one platform, reused for every symbol; draws as the Qt part's renderer
// does, byte for byte.
class TCoreRenderer {
public:
  explicit TCoreRenderer(const TCliArgs& args);

  TCoreOutcome Render(const std::string& text, const std::optional<std::string>& bytes, const std::string& fileName,
                      TArgsFormat format);
  TCoreOutcome Explain(const std::string& text, const std::optional<std::string>& bytes, std::string& lines);
  std::string ExplainLastRendering() const;

  TQuorvBarcode& Component() { return FBarcode; }
  void SetDurable(bool durable) { FDurable = durable; }
  void SetRefuseLinks(bool refuse) { FRefuseLinks = refuse; }
  void SetTextCache(TTextCache* cache) { FPlatform.SetTextCache(cache); }
  // Keeps what would be written (the file name then unused) and the notes that would go to
  // standard error, for a caller that renders into memory; nullptr writes files again.
  void SetCapture(std::string* bytes, std::vector<std::string>* notes) {
    FCapture = bytes;
    FNotes = notes;
  }

private:
  TCoreOutcome CannotEncode(const std::string& text, const std::string& reason = {}) const;
  bool Encodable(std::string& encoded);
  TCoreOutcome NotDrawn(const std::string& text);
  TCoreOutcome WriteRaster(const std::string& text, const std::string& fileName, TArgsFormat format);
  TCoreOutcome WriteSvg(const std::string& text, const std::string& fileName);
  TCoreOutcome WriteZpl(const std::string& text, const std::string& fileName);
  TCoreOutcome Store(const std::string& fileName, std::string data);

  const TCliArgs& FArgs;
  TRasterPlatform FPlatform;
  TQuorvBarcode FBarcode;
  bool FDurable = true;
  bool FRefuseLinks = false;
  std::string* FCapture = nullptr;
  std::vector<std::string>* FNotes = nullptr;
};

// Writes a file completely or not at all ("-": standard output).
TCoreOutcome SaveWhole(const std::string& fileName, const std::string& data, bool durable = true,
                       bool refuseLinks = false);

}  // namespace zimbrel::cli
