/*
 * Turns the barcode's current symbol into the bytes of a file in the format its name says, then
 * writes them. BMP and PNG encode the preview image, SVG renders again through a recording
 * platform at screen dpi, and PDF prints through the Qt platform's PDF output into a scratch file
 * that is then read back. TPlatformSwap restores the barcode's own platform after each rendering,
 * even when the rendering throws. Every format ends in WriteWholeFile, which turns WriteFile's
 * problem text into an EFileError naming the file.
 */
#include "SymbolFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FileOutput.h"
#include "PlatformErrors.h"
#include "PrintPlan.h"
#include "QtPlatform.h"
#include "SvgCanvas.h"

namespace zimbrel {

namespace {

// PDF pages are written at a printer's resolution, so the bars land on whole dots.
constexpr int PdfDpi = 600;

// The SVG recording at the screen's resolution, like the preview.
class TSvgPlatform final : public TPlatform {
 public:
  explicit TSvgPlatform(int dpi) : FDpi(dpi) {}
  int ScreenDpiX() const override { return FDpi; }
  int ScreenDpiY() const override { return FDpi; }
  std::unique_ptr<TBitmap> NewBitmap() override { return std::make_unique<TSvgBitmap>(FDpi); }
  // With no printer, this platform serves only for drawing the bitmap.
  TPrinter* CurrentPrinter() override { return nullptr; }

 private:
  int FDpi;
};

// The barcode draws on another platform for one rendering.
class TPlatformSwap {
 public:
  // Saves the barcode's platform when constructed and puts it back in the destructor; copying is
  // deleted so the restore happens once.
  TPlatformSwap(TQuorvBarcode& barcode, TPlatform* platform)
      : FBarcode(barcode), FSaved(barcode.Platform()) {
    barcode.SetPlatform(platform);
  }
  ~TPlatformSwap() { FBarcode.SetPlatform(FSaved); }
  TPlatformSwap(const TPlatformSwap&) = delete;
  TPlatformSwap& operator=(const TPlatformSwap&) = delete;

 private:
  TQuorvBarcode& FBarcode;
  TPlatform* FSaved;
};

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encoding is raised rather than writing an empty file.
  if (!image.save(&buffer, "PNG")) throw EFileError("The picture can't be encoded as PNG");
  return bytes;
}

QByteArray SvgBytes(TQuorvBarcode& barcode, int dpi) {
  TSvgPlatform platform(dpi);
  std::unique_ptr<TBitmap> bitmap;
  {
    TPlatformSwap swap(barcode, &platform);
    bitmap = barcode.GetBitmap();
  }
  if (!barcode.LastRenderingDrewSymbol()) throw EBarcodeError("The value gives no symbol to save");
  // Casting to a reference raises std::bad_cast for any other bitmap type instead of reading it as
  // SVG.
  return ToQByteArray(WriteSvg(dynamic_cast<TSvgBitmap&>(*bitmap)));
}

// The symbol printed into a scratch PDF file at a position (or, without one, at the printable
// area's corner after checking that it fits), read back whole.
QByteArray PdfBytes(TQuorvBarcode& barcode, TQtPlatform& platform, const double* leftMM = nullptr,
                    const double* topMM = nullptr) {
  // The directory and the scratch file in it are removed when this object goes out of scope, after
  // the bytes have been read.
  QTemporaryDir scratch;
  if (!scratch.isValid()) throw EFileError("Can't make a scratch directory for the PDF file");
  const QString printed = scratch.filePath(QStringLiteral("symbol.pdf"));
  // From here on, the platform's printer writes to the scratch file at 600 dpi until
  // ClearPdfOutput.
  platform.SetPdfOutput(printed, PdfDpi);
  try {
    auto* printer = dynamic_cast<TQtPrinter*>(platform.CurrentPrinter());
    // The fit check runs only when no position is given, as on Save; Export passes a position and
    // prints it as asked. The plan uses the barcode's own bar width at 0, 0, where the print will
    // be placed.
    if (printer != nullptr && leftMM == nullptr) {
      const TPageInfo page = PageOf(printer->Printer());
      const TPrintPlan plan = PlanPrint(barcode, page, 0, 0, barcode.BarWidthMM());
      const QString refusal = PlanRefusal(plan, page, 0, 0);
      if (!refusal.isEmpty()) throw EBarcodeError(refusal.toStdString());
    }
    // Declared inside the try, so it is destroyed, and the platform restored, before the catch
    // block clears the PDF output.
    TPlatformSwap swap(barcode, &platform);
    barcode.PrintBarcode(leftMM != nullptr ? *leftMM : 0, topMM != nullptr ? *topMM : 0);
  } catch (...) {
    platform.ClearPdfOutput();
    throw;
  }
  platform.ClearPdfOutput();
  // Checked only after the output is cleared, so a value without a symbol still leaves the
  // platform as it was.
  if (!barcode.LastRenderingDrewSymbol()) throw EBarcodeError("The value gives no symbol to save");
  QFile file(printed);
  if (!file.open(QIODevice::ReadOnly)) throw EFileError("Can't read the printed PDF file back");
  QByteArray bytes = file.readAll();
  // The printer does not report a write that failed: a scratch file without its end is cut.
  if (!PdfComplete(bytes)) throw EFileError("Can't print the PDF file completely: the scratch folder's disk may be full");
  return bytes;
}

}  // namespace

// The suffix is compared in lower case: "code.PNG" is PNG, while "code" and "code.jpg" are both
// BMP.
TSymbolFileType FileTypeOfName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("png")) return TSymbolFileType::Png;
  if (suffix == QLatin1String("svg")) return TSymbolFileType::Svg;
  if (suffix == QLatin1String("pdf")) return TSymbolFileType::Pdf;
  return TSymbolFileType::Bmp;
}

QStringList SymbolFileFilters() {
  return {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("PNG images (*.png)"),
          QStringLiteral("SVG drawings (*.svg)"), QStringLiteral("PDF files (*.pdf)"),
          QStringLiteral("All files (*.*)")};
}

// The suffix is the text between "(*." and the closing parenthesis: "PNG images (*.png)" gives
// "png", while "All files (*.*)" and a filter without "(*." give an empty string.
QString FilterSuffix(const QString& filter) {
  const qsizetype star = filter.indexOf(QLatin1String("(*."));
  if (star < 0) return {};
  const QString suffix = filter.mid(star + 3).chopped(1);
  return suffix == QLatin1String("*") ? QString() : suffix;
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes, const QString& what) {
  // Builds the exception for the throw below, so every failure names what was saved and where.
  const auto failed = [&](const QString& reason) {
    return EFileError(QStringLiteral("Can't save the %1 to \"%2\": %3")
                          .arg(what, fileName, reason)
                          .toStdString());
  };
  const QString problem = WriteFile(fileName, bytes, true);
  if (!problem.isEmpty()) throw failed(problem);
}

void ExportSymbolPdf(TQuorvBarcode& barcode, TQtPlatform& platform, const QString& fileName, double leftMM,
                     double topMM) {
  // Passing the position skips PdfBytes' fit check.
  WriteWholeFile(fileName, PdfBytes(barcode, platform, &leftMM, &topMM), QStringLiteral("PDF file"));
}

void SaveSymbol(TQuorvBarcode& barcode, TQtPlatform& platform, const QImage& preview,
                const QString& fileName) {
  switch (FileTypeOfName(fileName)) {
    case TSymbolFileType::Bmp:
      WriteWholeFile(fileName, EncodeBmp(preview), QStringLiteral("bitmap"));
      return;
    case TSymbolFileType::Png:
      WriteWholeFile(fileName, PngBytes(preview), QStringLiteral("PNG image"));
      return;
    case TSymbolFileType::Svg:
      // Recorded at the platform's horizontal screen resolution.
      WriteWholeFile(fileName, SvgBytes(barcode, platform.ScreenDpiX()),
                     QStringLiteral("SVG drawing"));
      return;
    case TSymbolFileType::Pdf:
      WriteWholeFile(fileName, PdfBytes(barcode, platform), QStringLiteral("PDF file"));
      return;
  }
}

}  // namespace zimbrel
