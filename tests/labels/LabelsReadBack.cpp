/*
 * Helpers for end-to-end label tests. RunCli starts the command-line program and collects its exit
 * code and output, Rasterise turns one PDF page into 8-bit grey with pdftoppm, and ZbarAll lists
 * what zbarimg reads in an image file. CheckSheets joins them page by page: it rasterises only the
 * rows the labels reach, then cuts each cell out by CellDots, decodes it and measures its bars.
 * While doing so it stacks one band per label row into a second image for zbarimg. Every PGM file
 * stays in the given directory, and the band image takes the raster's name plus "-bands".
 */
#include "LabelsReadBack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Decoder.h"

namespace zimbrel::labels::test {

namespace {

// The images are 8-bit grey, as pdftoppm -gray writes them.
bool Dark(const QImage& image, int x, int y) {
  // One byte is read per pixel, so the image must be Format_Grayscale8, which Rasterise converts
  // to.
  return image.constScanLine(y)[x] < 128;
}

}  // namespace

TCliRun RunCli(const QStringList& arguments, const QString& directory) {
  QProcess process;
  process.setWorkingDirectory(directory);
  // With standard input on the null device, the program can never wait for input.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(QStringLiteral(ZIMBREL_CLI_PATH), arguments);
  TCliRun run;
  // After two minutes the process is killed, Err says so, and ExitCode stays −1.
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished(1000);
    run.Err = QStringLiteral("zimbrel-cli did not finish");
    return run;
  }
  // A crash gives −1, so it cannot be taken for a real exit code.
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

QImage Rasterise(const QString& pdf, int page, int dpi, double heightMM, const QString& directory,
                 QString* rasterFile) {
  // The page and dpi are in the name, so rasters of one page at two resolutions do not overwrite
  // each other.
  const QString prefix = QDir(directory).filePath(QStringLiteral("page%1-%2").arg(page).arg(dpi));
  QStringList args{QStringLiteral("-gray"), QStringLiteral("-r"),  QString::number(dpi),
                   QStringLiteral("-f"),    QString::number(page), QStringLiteral("-l"),
                   QString::number(page)};
  // -W 100000 is wider than any page, so the full width is kept. -H is the wanted height, in dots
  // at this resolution.
  if (heightMM > 0) {
    // Only the rows that hold labels: a whole 600 dpi page is 35 million pixels.
    args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y")
         << QStringLiteral("0") << QStringLiteral("-W") << QStringLiteral("100000")
         << QStringLiteral("-H") << QString::number(MmToDots(heightMM, dpi));
  }
  // With -singlefile, pdftoppm writes prefix.pgm with no page number added, which is the name read
  // below.
  args << QStringLiteral("-singlefile") << pdf << prefix;
  QProcess process;
  process.start(QStringLiteral("pdftoppm"), args);
  // A timeout or a non-zero exit gives a null image.
  if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
  if (rasterFile != nullptr) *rasterFile = prefix + QStringLiteral(".pgm");
  // A whole A4 page at 600 dpi is more than Qt reads by default.
  QImageReader::setAllocationLimit(512);
  return QImage(prefix + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

std::vector<std::string> ZbarAll(const QString& file) {
  QProcess zbar;
  zbar.setStandardInputFile(QProcess::nullDevice());
  // -q drops zbarimg's summary, leaving one "TYPE:data" line per symbol.
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
  std::vector<std::string> symbols;
  if (!zbar.waitForFinished(120000)) return symbols;
  for (const QByteArray& line : zbar.readAllStandardOutput().split('\n'))
    if (!line.trimmed().isEmpty()) symbols.push_back(line.trimmed().toStdString());
  // Sorting makes the result independent of the order of the scan. A timeout gives an empty list.
  std::sort(symbols.begin(), symbols.end());
  return symbols;
}

std::string WithEanCheck(const std::string& d) {
  int sum = 0;
  // The first twelve digits are weighted 1, 3, 1, … from the left. For 869000000001 the sum is 8 +
  // 18 + 9 + 3 = 38, and (10 − 8) % 10 gives the check digit 2. The outer % 10 turns a sum ending
  // in 0 into a check of 0, not 10.
  for (std::size_t i = 0; i < 12; ++i) sum += (d[i] - '0') * (i % 2 == 0 ? 1 : 3);
  return d + static_cast<char>('0' + (10 - sum % 10) % 10);
}

void CheckSheets(const QString& pdf, const TSheetCheck& check, const QString& directory) {
  const TLabelLayout& l = check.Layout;
  const int perPage = l.LabelsPerPage();
  // Pages are rounded up, so a part-filled last page counts.
  const int pages = static_cast<int>((check.Labels.size() + perPage - 1) / perPage);
  // This is 0.2 mm in dots, about 4.7 at 600 dpi.
  const double tolerance = 0.2 * check.Dpi / MmPerInch;
  for (int page = 0; page < pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const int first = page * perPage;
    const int count = std::min<int>(perPage, static_cast<int>(check.Labels.size()) - first);
    // Down to the last row the labels of this page reach, and one more row to see it blank.
    const int lastRow = std::min(l.Rows - 1, (count - 1) / l.Columns + 1);
    const double height =
        l.IsRoll() ? 0 : std::min(l.PageHeight, l.CellTop(lastRow * l.Columns) + l.LabelHeight);
    QString raster;
    const QImage image = Rasterise(pdf, page + 1, check.Dpi, height, directory, &raster);
    ASSERT_FALSE(image.isNull()) << "pdftoppm could not rasterise page " << page + 1;
    std::vector<std::string> expectedZbar;
    // zbarimg reads a band across each row of labels, stacked: bars are upright, and a whole
    // 600 dpi page would cost it seconds.
    const int band =
        std::max(8, MmToDots(4.0, check.Dpi) > 0 ? static_cast<int>(MmToDots(4.0, check.Dpi)) : 8);
    const int gap = band / 2;
    QImage bands(image.width(), l.Rows * (band + gap), QImage::Format_Grayscale8);
    bands.fill(255);
    int bandRows = 0;
    for (int cell = 0; cell < perPage; ++cell) {
      const TCellDots c = CellDots(l, cell, check.Dpi);
      // Cells run row by row, so the first cell below the cropped raster ends the loop.
      if (c.Bottom > image.height()) break;
      SCOPED_TRACE("label " + std::to_string(cell + 1));
      const QRect rect(static_cast<int>(c.Left), static_cast<int>(c.Top),
                       static_cast<int>(c.Right - c.Left), static_cast<int>(c.Bottom - c.Top));
      const QImage label = image.copy(rect);
      const int slot = first + cell;
      const TExpectedLabel expected = slot < static_cast<int>(check.Labels.size())
                                          ? check.Labels[static_cast<std::size_t>(slot)]
                                          : std::nullopt;
      // The first cell of each row adds one band. It is copied full width from 2/5 down the cell,
      // so it crosses the bars of every label in that row.
      if (cell % l.Columns == 0) {
        const int y = rect.top() + rect.height() * 2 / 5;
        for (int k = 0; k < band; ++k)
          std::memcpy(bands.scanLine(bandRows * (band + gap) + k), image.constScanLine(y + k),
                      static_cast<std::size_t>(image.width()));
        ++bandRows;
      }
      if (!expected) {
        // A blank cell must have no pixel darker than 128.
        int dark = 0;
        for (int y = 0; y < label.height(); ++y)
          for (int x = 0; x < label.width(); ++x) dark += Dark(label, x, y) ? 1 : 0;
        EXPECT_EQ(dark, 0) << "a label that should be empty is not";
        continue;
      }
      expectedZbar.push_back(check.ZbarType + ":" + *expected);
      // The reader scans across: the label's upper middle, where only bars are, is enough.
      const zimbrel::test::TDecoded read = zimbrel::test::Decode(
          label.copy(0, label.height() / 5, label.width(), label.height() / 2));
      EXPECT_TRUE(read.Valid) << read.Error;
      EXPECT_EQ(read.Format, check.ZxingFormat);
      EXPECT_EQ(read.Text, *expected);
      // The bars across a row well inside them.
      const int y = label.height() * 2 / 5;
      int left = -1;
      int right = -1;
      for (int x = 0; x < label.width(); ++x) {
        if (!Dark(label, x, y)) continue;
        if (left < 0) left = x;
        right = x;
      }
      ASSERT_GE(left, 0) << "no bars";
      const double margin = MmToDots(1.0, check.Dpi);
      EXPECT_GE(left, margin);
      EXPECT_LT(right, label.width() - margin);
      // right is inclusive, so the bars' centre is (left + right + 1) / 2.
      EXPECT_NEAR((left + right + 1) / 2.0, label.width() / 2.0, tolerance);
      if (check.BarModules > 0) {
        // A width divisible by the module count means each module took a whole number of dots.
        EXPECT_EQ((right + 1 - left) % check.BarModules, 0)
            << "bars " << right + 1 - left << " dots";
      }
    }
    // zbarimg reports a symbol it reads twice once.
    std::sort(expectedZbar.begin(), expectedZbar.end());
    // A text that repeats on a page is expected once.
    expectedZbar.erase(std::unique(expectedZbar.begin(), expectedZbar.end()), expectedZbar.end());
    const QString bandFile = raster + QStringLiteral("-bands.pgm");
    // Only the bands actually filled are saved.
    ASSERT_TRUE(bands.copy(0, 0, bands.width(), bandRows * (band + gap)).save(bandFile, "PGM"));
    std::vector<std::string> read = ZbarAll(bandFile);
    // ZbarAll has already sorted, so unique drops any repeats.
    read.erase(std::unique(read.begin(), read.end()), read.end());
    EXPECT_EQ(read, expectedZbar);
  }
}

}  // namespace zimbrel::labels::test
