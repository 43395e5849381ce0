#include "PrintCheck.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Decoder.h"

namespace zimbrel::test {

QPoint PrintableOrigin(QPrinter& printer) {
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
  return (printable.topLeft() - paper.topLeft()).toPoint();
}

namespace {

// The part `region` (paper pixels) of the PDF's first page at `dpi`, rendered sharp-edged.
QImage RenderRegion(const QString& pdf, int dpi, const QRect& region, std::string& error) {
  QTemporaryDir dir;
  const QString prefix = QDir(dir.path()).filePath(QStringLiteral("page"));
  QProcess pdftoppm;
  pdftoppm.setStandardInputFile(QProcess::nullDevice());
  pdftoppm.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-aa"),
                  QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"),
                  QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-x"),
                  QString::number(region.x()), QStringLiteral("-y"), QString::number(region.y()),
                  QStringLiteral("-W"), QString::number(region.width()), QStringLiteral("-H"),
                  QString::number(region.height()), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                  prefix});
  if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitStatus() != QProcess::NormalExit ||
      pdftoppm.exitCode() != 0) {
    error = "pdftoppm failed: " + pdftoppm.errorString().toStdString() + " " +
            pdftoppm.readAllStandardError().toStdString();
    return {};
  }
  QImage image(prefix + QStringLiteral(".png"));
  if (image.isNull()) error = "pdftoppm wrote no image";
  return image.convertToFormat(QImage::Format_RGB32);
}

bool Dark(QRgb p) { return qGray(p) < 128; }

}  // namespace

void CheckPrintedSymbol(const TPrintedSymbol& e) {
  SCOPED_TRACE(e.PdfFile.toStdString());
  const double dpmm = e.Dpi / 25.4;
  EXPECT_EQ(e.Drawn.Left, std::lround(e.Left * dpmm));
  EXPECT_EQ(e.Drawn.Top, std::lround(e.Top * dpmm));
  // Render the symbol's rectangle with a border of 2 mm around it.
  const int border = static_cast<int>(2 * dpmm);
  const QRect region(e.PrintableOrigin.x() + e.Drawn.Left - border, e.PrintableOrigin.y() + e.Drawn.Top - border,
                     e.Drawn.Right - e.Drawn.Left + 2 * border, e.Drawn.Bottom - e.Drawn.Top + 2 * border);
  std::string error;
  const QImage image = RenderRegion(e.PdfFile, e.Dpi, region, error);
  ASSERT_FALSE(image.isNull()) << error;

  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Dark(image.pixel(x, y))) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty()) << "the page is blank near the symbol";

  // The first bar starts after the engine's 10-pixel border (no outside digits in this
  // style), so that is where the ink must begin: left and top mm from the printable area.
  const double inkLeftMM = (region.x() + ink.left() - e.PrintableOrigin.x() - 10) / dpmm;
  const double inkTopMM = (region.y() + ink.top() - e.PrintableOrigin.y() - 10) / dpmm;
  EXPECT_NEAR(inkLeftMM, e.Left, 0.5);
  EXPECT_NEAR(inkTopMM, e.Top, 0.5);

  // The narrowest bar along a line through the middle of the bars is one module.
  const int y = ink.top() + std::max(1, ink.height() / 4);
  int narrowest = INT32_MAX, run = 0;
  for (int x = ink.left(); x <= ink.right() + 1; ++x) {
    if (x <= ink.right() && Dark(image.pixel(x, y))) {
      ++run;
    } else if (run > 0) {
      narrowest = std::min(narrowest, run);
      run = 0;
    }
  }
  EXPECT_EQ(narrowest, e.Module);

  const TDecoded decoded = Decode(image);
  EXPECT_TRUE(decoded.Valid) << decoded.Error;
  EXPECT_EQ(decoded.Format, e.Format);
  EXPECT_EQ(decoded.Text, e.Text);
}

}  // namespace zimbrel::test
