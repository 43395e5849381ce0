#include "ScanCheck.h"

#include <QPainter>

#include "GS1.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace zimbrel {

namespace {

// Room around the picture for readers that want a wide quiet zone.
constexpr int QuietBorder = 24;

std::string SymbologyName(ZXing::BarcodeFormat format) {
  switch (format) {
    case ZXing::BarcodeFormat::Code39: return "Code 39";
    case ZXing::BarcodeFormat::Code128: return "Code 128";
    case ZXing::BarcodeFormat::ITF: return "Interleaved 2 of 5";
    case ZXing::BarcodeFormat::Codabar: return "Codabar";
    case ZXing::BarcodeFormat::EAN8: return "EAN-8";
    case ZXing::BarcodeFormat::EAN13: return "EAN-13";
    case ZXing::BarcodeFormat::UPCA: return "UPC-A";
    case ZXing::BarcodeFormat::UPCE: return "UPC-E";
    default: return ZXing::ToString(format);
  }
}

// A reading for the status line: control characters (the GS between GS1 elements, say) as
// \xNN, which a label would not show.
QString Latin1(const std::string& s) {
  QString out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) out += QStringLiteral("\\x") + QStringLiteral("%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    else out += QChar(u);
  }
  return out;
}

// Readers cannot tell ITF-14 from other Interleaved 2 of 5 symbols of 14 digits.
bool SameSymbology(const std::string& read, const std::string& expected) {
  return read == expected || (expected == "ITF-14" && read == "Interleaved 2 of 5");
}

}  // namespace

TScanResult ScanImage(const QImage& image, bool readAddOn) {
  TScanResult result;
  if (image.isNull()) return result;
  QImage sheet(image.width() + 2 * QuietBorder, image.height() + 2 * QuietBorder,
               QImage::Format_RGB32);
  sheet.fill(image.pixel(0, 0));
  {
    QPainter painter(&sheet);
    painter.drawImage(QuietBorder, QuietBorder, image);
  }
  const ZXing::ImageView view(sheet.constBits(), sheet.width(), sheet.height(),
                              ZXing::ImageFormat::BGRX, static_cast<int>(sheet.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::LinearCodes);
  hints.setTryHarder(false);
  hints.setTryRotate(true);
  hints.setReturnCodabarStartEnd(true);
  hints.setEanAddOnSymbol(readAddOn ? ZXing::EanAddOnSymbol::Read : ZXing::EanAddOnSymbol::Ignore);
  const ZXing::Result read = ZXing::ReadBarcode(view, hints);
  if (!read.isValid()) return result;
  result.Found = true;
  result.Symbology = SymbologyName(read.format());
  std::string text;
  if (read.format() == ZXing::BarcodeFormat::Code128) {
    // Code 128 carries bytes (128 to 255 through FNC4): taken as they are, not as the
    // reader's guess of a character set. A leading FNC1 marks GS1-128.
    if (read.symbologyIdentifier() == "]C1") result.Symbology = "GS1-128";
    const ZXing::ByteArray& bytes = read.bytes();
    text.assign(bytes.begin(), bytes.end());
  } else {
    // The reader gives the text as UTF-8; the engine's texts are Latin-1.
    text = read.text();
    const QByteArray latin1 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLatin1();
    text.assign(latin1.constData(), static_cast<std::size_t>(latin1.size()));
  }
  if (readAddOn) {
    const std::size_t space = text.find(' ');
    if (space != std::string::npos) {
      result.AddOn = text.substr(space + 1);
      text.resize(space);
    }
  }
  result.Text = text;
  return result;
}

bool ScanMatches(const TScanResult& result, const TScanExpectation& expected) {
  return result.Found && SameSymbology(result.Symbology, expected.Symbology) && result.Text == expected.Text &&
         result.AddOn == expected.AddOn;
}

namespace {

// GS1 data as a person reads it, "(01) 09501101530003 (10) ABC", rather than the run of
// digits and separators a reader sends.
QString Shown(const std::string& symbology, const std::string& text) {
  if (symbology == "GS1-128") {
    const std::string bracketed = GS1BracketedScan(text);
    if (!bracketed.empty()) return Latin1(bracketed);
  }
  return Latin1(text);
}

}  // namespace

QString ScanStatusText(const TScanResult& result, const TScanExpectation& expected) {
  if (!result.Found) return QStringLiteral("Does not scan: no reader finds a symbol in this picture");
  const bool matches = ScanMatches(result, expected);
  const std::string& symbology = matches ? expected.Symbology : result.Symbology;
  QString line = QStringLiteral("Scans as %1: %2").arg(Latin1(symbology), Shown(symbology, result.Text));
  if (!result.AddOn.empty()) line += QStringLiteral(" + ") + Latin1(result.AddOn);
  if (!matches) {
    line += QStringLiteral(" (expected %1: %2").arg(Latin1(expected.Symbology), Shown(expected.Symbology, expected.Text));
    if (!expected.AddOn.empty()) line += QStringLiteral(" + ") + Latin1(expected.AddOn);
    line += QLatin1Char(')');
  }
  return line;
}

}  // namespace zimbrel
