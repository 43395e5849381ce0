// The part of zimbrel-cli that needs Qt (PDF, --verify, labels, printing), opened by the
// program only for a command that needs it.
#include <QGuiApplication>

#include <cstdio>
#include <memory>

#include "CliOptions.h"
#include "CliRender.h"
#include "CliModule.h"
#include "LabelsCommand.h"

using namespace zimbrel::cli;

namespace {

// Qt's own notes about the environment (no runtime directory and the like) are not the
// user's concern; the program's errors are its own messages.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

void Fail(const QString& message) { std::fprintf(stderr, "zimbrel-cli: %s\n", message.toLocal8Bit().constData()); }

// What the engine accepted with a warning (a GS1 element without its companion): said on
// standard error, the symbol still made.
void Warn(const zimbrel::TQuorvBarcode& barcode) {
  for (const std::string& w : barcode.LastWarnings()) std::fprintf(stderr, "zimbrel-cli: warning: %s\n", w.c_str());
}

}  // namespace

extern "C" int ZIMBREL_CLI_QT_ENTRY(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("ZIMBREL_QT_DEBUG")) qInstallMessageHandler(QuietQtNotes);
  QCoreApplication::setApplicationName(QStringLiteral("zimbrel-cli"));
  QCoreApplication::setApplicationVersion(QStringLiteral(ZIMBREL_VERSION));
  // Help, the version, usage errors and --explain draw nothing: they start no GUI stack.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const TParseOutcome parsed = ParseCommandLine(arguments);
  const bool labels = parsed.Options.Labels && !parsed.Options.Labels->ListLayouts;
  const bool draws = parsed.Kind == TParseOutcome::Run &&
                     (parsed.Options.IsBatch() || parsed.Options.Format != TOutputFormat::None || labels);
  // Fonts need a GUI application; the offscreen platform gives one without a display. It gets
  // the program's name only: the command line is ours, and Qt would otherwise take options
  // such as --style as its own.
  int qtArgc = 1;
  std::unique_ptr<QGuiApplication> app;
  if (draws) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(qtArgc, argv);
  }

  switch (parsed.Kind) {
    case TParseOutcome::Help: std::fputs(parsed.HelpText.toLocal8Bit().constData(), stdout); return ExitOk;
    case TParseOutcome::Version: std::printf("zimbrel-cli %s\n", ZIMBREL_VERSION); return ExitOk;
    case TParseOutcome::UsageError: Fail(parsed.Message + QStringLiteral(" (see --help)")); return ExitUsage;
    case TParseOutcome::Run: break;
  }
  const TCliOptions& options = parsed.Options;
  if (options.Labels) return RunLabels(options, stdout, stderr);
  if (options.IsBatch()) return RunBatch(options, stderr);

  TRenderer renderer(options);
  if (options.Format == TOutputFormat::None) {
    std::string lines;
    const TOutcome explained = renderer.Explain(options.Text, options.TextBytes, lines);
    if (explained.Code != ExitOk) {
      Fail(explained.Message);
      return explained.Code;
    }
    if (options.Explain) std::fputs(lines.c_str(), stdout);
    Warn(renderer.Component());
    return ExitOk;
  }
  const TOutcome rendered = renderer.Render(options.Text, options.TextBytes, options.Output, options.Format);
  // What was drawn is worth explaining even when writing or reading it back failed.
  if (options.Explain && renderer.Component().LastRenderingDrewSymbol())
    std::fputs(renderer.ExplainLastRendering().c_str(), stdout);
  if (rendered.Code != ExitOk) Fail(rendered.Message);
  else Warn(renderer.Component());
  return rendered.Code;
}
