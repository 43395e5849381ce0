/*
 * Wraps two barcode readers for tests. Read hands a QImage to ZXing-cpp, with hints taken from
 * TDecodeOptions, and turns each result into a TDecoded. DecodeAll allows up to 255 symbols, while
 * Decode allows one and prefers a valid reading. Pad adds a solid border to give the symbol a
 * quiet zone. ZbarDecode saves the image as a PNG and runs zbarimg on it, collecting one output
 * line per symbol.
 */
#include "Decoder.h"

#include <QDir>
#include <QPainter>
#include <QProcess>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace zimbrel::test {

namespace {

std::vector<TDecoded> Read(const QImage& image, const TDecodeOptions& options, int maxSymbols) {
  // Converting first gives the 4-byte layout the BGRX view below expects, whatever format the
  // caller passed.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  // Format_RGB32 is 0xffRRGGBB in native order: B, G, R, X bytes on little-endian machines.
  const ZXing::ImageView view(rgb.constBits(), rgb.width(), rgb.height(), ZXing::ImageFormat::BGRX,
                              static_cast<int>(rgb.bytesPerLine()));
  ZXing::DecodeHints hints;
  // Trying rotations lets symbols drawn at 90, 180 or 270 degrees be read.
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  hints.setValidateCode39CheckSum(options.Code39Check);
  hints.setValidateITFCheckSum(options.ItfCheck);
  hints.setReturnCodabarStartEnd(options.CodabarStartStop);
  // Require counts an EAN or UPC reading only with its add-on, and Ignore drops add-ons.
  hints.setEanAddOnSymbol(options.AddOn ? ZXing::EanAddOnSymbol::Require : ZXing::EanAddOnSymbol::Ignore);
  // Unreadable symbols come back as invalid results carrying their error, which Decode can then
  // report.
  hints.setReturnErrors(true);
  // The count is cast to uint8_t, so 255 is the largest value that fits.
  hints.setMaxNumberOfSymbols(static_cast<uint8_t>(maxSymbols));
  std::vector<TDecoded> found;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    TDecoded decoded;
    decoded.Format = ZXing::ToString(result.format());
    decoded.Text = result.text();
    decoded.Bytes.assign(result.bytes().begin(), result.bytes().end());
    decoded.SymbologyIdentifier = result.symbologyIdentifier();
    decoded.Valid = result.isValid();
    if (!decoded.Valid) decoded.Error = ToString(result.error());
    found.push_back(std::move(decoded));
  }
  return found;
}

}  // namespace

std::vector<TDecoded> DecodeAll(const QImage& image, const TDecodeOptions& options) {
  return Read(image, options, 255);
}

TDecoded Decode(const QImage& image, const TDecodeOptions& options) {
  // One symbol only: besides being quicker, this keeps clear of an assertion in the
  // reader's merging of several readings of one linear symbol (ZXing-cpp 1.4).
  const std::vector<TDecoded> found = Read(image, options, 1);
  for (const TDecoded& decoded : found)
    if (decoded.Valid) return decoded;
  // When nothing is valid, the first invalid reading is returned with its error.
  if (!found.empty()) return found.front();
  TDecoded none;
  none.Error = "no symbol found";
  return none;
}

QImage Pad(const QImage& image, int border, const QColor& color) {
  // For example, a 100x50 image with border 10 becomes 120x70, always in RGB32.
  QImage padded(image.width() + 2 * border, image.height() + 2 * border, QImage::Format_RGB32);
  padded.fill(color);
  QPainter painter(&padded);
  painter.drawImage(border, border, image);
  return padded;
}

TZbarResult ZbarDecode(const QImage& image, const QString& directory, const QString& name,
                       const std::vector<QString>& extraArgs) {
  TZbarResult result;
  // Each file is named after the given name, so callers pass distinct names to avoid overwriting
  // earlier images.
  const QString file = QDir(directory).filePath(name + QStringLiteral(".png"));
  if (!image.save(file, "PNG")) {
    result.Errors = "can't write " + file.toStdString();
    return result;
  }
  QStringList args{QStringLiteral("-q")};
  for (const QString& arg : extraArgs) args << arg;
  args << file;
  QProcess zbar;
  // With a null stdin, zbarimg cannot block waiting for input.
  zbar.setStandardInputFile(QProcess::nullDevice());
  zbar.start(QStringLiteral("zbarimg"), args);
  // The process gets 10 s to start and 30 s to finish; otherwise it is killed, briefly reaped, and
  // Ran stays false.
  if (!zbar.waitForStarted(10000) || !zbar.waitForFinished(30000)) {
    zbar.kill();
    zbar.waitForFinished(1000);
    result.Errors = "zbarimg did not run: " + zbar.errorString().toStdString();
    return result;
  }
  // Ran only means a normal exit, and the exit code is kept separately.
  result.Ran = zbar.exitStatus() == QProcess::NormalExit;
  result.ExitCode = zbar.exitCode();
  result.Errors = zbar.readAllStandardError().toStdString();
  const QList<QByteArray> lines = zbar.readAllStandardOutput().split('\n');
  // Blank lines are skipped, and each remaining line is one "TYPE:data" symbol.
  for (const QByteArray& line : lines)
    if (!line.trimmed().isEmpty()) result.Symbols.push_back(line.trimmed().toStdString());
  return result;
}

}  // namespace zimbrel::test
