// zimbrel-cli: draws barcode symbols from the command line, without a display. Bitmaps, SVG
// and ZPL are drawn by the core alone; a command that needs Qt (PDF, --verify, labels) opens
// the program's Qt module and hands it the whole command line.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CliArgs.h"
#include "CliModule.h"
#include "CoreBatch.h"
#include "CoreRender.h"

using namespace zimbrel::cli;

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "zimbrel-cli: %s\n", message.c_str()); }

// What the engine accepted with a warning (a GS1 element without its companion): said on
// standard error, the symbol still made.
void Warn(const zimbrel::TQuorvBarcode& barcode) {
  for (const std::string& w : barcode.LastWarnings()) std::fprintf(stderr, "zimbrel-cli: warning: %s\n", w.c_str());
}

int RunInQt(int argc, char** argv) {
  TQtEntry entry = nullptr;
  try {
    entry = LoadQtModule();
  } catch (const std::exception& e) {
    Fail(e.what());
    return CoreExitFailed;
  }
  return entry(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  const TArgsOutcome parsed = ParseArgs(arguments);
  switch (parsed.Kind) {
    case TArgsOutcome::NeedsQt: return RunInQt(argc, argv);
    case TArgsOutcome::Help: std::fputs(HelpText(arguments.empty() ? "zimbrel-cli" : arguments.front()).c_str(), stdout); return CoreExitOk;
    case TArgsOutcome::Version: std::printf("zimbrel-cli %s\n", ZIMBREL_VERSION); return CoreExitOk;
    case TArgsOutcome::UsageError: Fail(parsed.Message + " (see --help)"); return CoreExitUsage;
    case TArgsOutcome::Run: break;
  }
  const TCliArgs& args = parsed.Args;
  if (args.IsBatch()) return RunCoreBatch(args, stderr);

  TCoreRenderer renderer(args);
  if (args.Format == TArgsFormat::None) {
    std::string lines;
    const TCoreOutcome explained = renderer.Explain(args.Text, args.TextBytes, lines);
    if (explained.Code != CoreExitOk) {
      Fail(explained.Message);
      return explained.Code;
    }
    if (args.Explain) std::fputs(lines.c_str(), stdout);
    Warn(renderer.Component());
    return CoreExitOk;
  }
  const TCoreOutcome rendered = renderer.Render(args.Text, args.TextBytes, args.Output, args.Format);
  // What was drawn is worth explaining even when writing it failed.
  if (args.Explain && renderer.Component().LastRenderingDrewSymbol())
    std::fputs(renderer.ExplainLastRendering().c_str(), stdout);
  if (rendered.Code != CoreExitOk) Fail(rendered.Message);
  else Warn(renderer.Component());
  return rendered.Code;
}
