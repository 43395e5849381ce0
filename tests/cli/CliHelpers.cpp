/*
 * Runs the built command-line program as a child process and turns the files it writes back into
 * pictures for the test decoder. RunCli only collects the exit code and both outputs. LoadOutput
 * picks a loader by file suffix, and DecodeOutput pads that picture and hands it to Decode. SVG is
 * painted here from its rectangles, and PDF is rasterised by the external pdftoppm tool.
 */
#include "CliHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zimbrel::test {

TCliRun RunCli(const QStringList& arguments, const QString& directory, const QByteArray& input) {
  QProcess process;
  process.setWorkingDirectory(directory);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(ZIMBREL_CLI_PATH), arguments);
  TCliRun run;
  // If the program never starts or runs past 30 seconds, ExitCode stays -1 and Out and Err stay
  // empty. A crash also gives -1.
  if (!process.waitForStarted(10000)) return run;
  if (!input.isEmpty()) process.write(input);
  // Standard input is closed even when nothing was written, so a batch read from "-" reaches end
  // of file.
  process.closeWriteChannel();
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

namespace {

// Paints the top-level rectangles of an SVG file; the text is left out.
QImage PaintSvgRects(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString svg = QString::fromUtf8(file.readAll());
  // The picture size comes from the viewBox, and a file without one in exactly this form gives a
  // null image.
  const QRegularExpression viewBox(QStringLiteral("viewBox=\"0 0 (\\d+) (\\d+)\""));
  const auto box = viewBox.match(svg);
  if (!box.hasMatch()) return {};
  QImage image(box.captured(1).toInt(), box.captured(2).toInt(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Only rect elements with their attributes in this order and a lowercase six-digit fill are
  // painted.
  const QRegularExpression rect(QStringLiteral(
      "<rect x=\"(-?\\d+)\" y=\"(-?\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\" fill=\"(#[0-9a-f]{6})\"/>"));
  for (auto it = rect.globalMatch(svg); it.hasNext();) {
    const auto m = it.next();
    painter.fillRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                     QColor(m.captured(5)));
  }
  return image;
}

QImage RenderPdf(const QString& fileName) {
  QTemporaryDir scratch;
  const QString prefix = scratch.filePath(QStringLiteral("page"));
  QProcess process;
  // At 300 dots per inch, 1772 pixels are about 150 mm. -singlefile names the output prefix plus
  // .png, which is loaded before the scratch directory goes away.
  process.start(QStringLiteral("pdftoppm"),
                {"-png", "-singlefile", "-r", "300", "-x", "0", "-y", "0", "-W", "1772", "-H", "1772", fileName, prefix});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QImage(prefix + QStringLiteral(".png"));
}

}  // namespace

QImage LoadOutput(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == u"svg") return PaintSvgRects(fileName);
  if (suffix == u"pdf") return RenderPdf(fileName);
  return QImage(fileName);
}

TDecoded DecodeOutput(const QString& fileName, bool addOn) {
  const QImage image = LoadOutput(fileName);
  if (image.isNull()) {
    TDecoded none;
    none.Error = "cannot read " + fileName.toStdString();
    return none;
  }
  TDecodeOptions options;
  options.AddOn = addOn;
  // The padding takes the colour of the top-left pixel, so the added quiet zone matches a
  // background that is not white.
  return Decode(Pad(image, 20, image.pixelColor(0, 0)), options);
}

}  // namespace zimbrel::test
