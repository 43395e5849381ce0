// Feeds arbitrary bytes to the command line's parsers. The first byte chooses what is
// parsed: a command line (the rest split into arguments at zero bytes) or one batch line.
// Parsing never raises, never accepts a number out of its range, and never lets a batch
// NAME reach outside the output folder.
#include <QDir>
#include <QGuiApplication>

#include <cmath>
#include <cstdint>

#include "CliOptions.h"

using namespace zimbrel;
using namespace zimbrel::cli;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  if (data[0] % 2 == 0) {
    QStringList arguments{QStringLiteral("zimbrel-cli")};
    for (const QByteArray& part : rest.split('\0')) arguments << QString::fromUtf8(part);
    const TParseOutcome outcome = ParseCommandLine(arguments);
    if (outcome.Kind == TParseOutcome::UsageError && outcome.Message.isEmpty()) __builtin_trap();
    if (outcome.Kind == TParseOutcome::Run) {
      const TCliOptions& o = outcome.Options;
      if (o.Density < 1 || !std::isfinite(o.HeightMM) || o.HeightMM <= 0) __builtin_trap();
      if (o.Dpi && *o.Dpi < 1) __builtin_trap();
      if (!std::isfinite(o.LeftMM) || !std::isfinite(o.TopMM) || !std::isfinite(o.BarWidthMM)) __builtin_trap();
    }
  } else {
    const TBatchLine line = ParseBatchLine(rest);
    if (line.Error.isEmpty() && !line.Name.isEmpty()) {
      // The file must land directly inside the output folder.
      const QString path = QDir::cleanPath(QStringLiteral("/out/") + line.Name);
      if (!path.startsWith(QStringLiteral("/out/")) || path.mid(5).contains(QLatin1Char('/'))) __builtin_trap();
      if (line.Name.startsWith(QLatin1Char('.'))) __builtin_trap();
    }
  }
  return 0;
}
