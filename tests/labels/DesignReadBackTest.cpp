// zimbrel-cli --labels --design end to end: every symbol of every label read back by ZXing-cpp
// from its own object's band of the page, the text found by pdftotext, bad designs and data
// refused with no file; and the labels job's check characters, font and sequence faults.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "Decoder.h"
#include "LabelsReadBack.h"

namespace zimbrel::labels::test {
namespace {

// Opens the file for writing and fails the calling test if it cannot. ASSERT_TRUE in a void helper
// only returns from the helper, so the test goes on without the file and its later checks report
// the gap.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs pdftotext in layout mode with its output sent to standard output, and returns that text. If
// the tool is absent or has not finished within 60 seconds, the result is empty or partial, and
// the contains checks that use it then fail.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// One CSV record for the product design; its four fields feed the design's {name}, {gtin}, {lot}
// and {price} placeholders.
struct TProduct {
  std::string Name, Gtin, Lot, Price;
};

// Builds n distinct records, cycling through the eight names. For i = 2 the price is "3.90 EUR" (3
// + 2 × 0.45), the lot is "L24014-C" (24000 + 14, 'A' + 2), and the GTIN is 869000010074
// (869000010000 + 74) with its check digit appended by WithEanCheck.
std::vector<TProduct> Products(int n) {
  const char* names[] = {"Hex bolt M8x40", "Wood screw 4x30", "Washer M10",  "Wing nut M6",
                         "Anchor 8 mm",    "Cable tie 200",   "Hinge 60 mm", "Hook 5 kg"};
  std::vector<TProduct> out;
  for (int i = 0; i < n; ++i) {
    char price[16], lot[24];
    std::snprintf(price, sizeof price, "%.2f EUR", 3 + i * 0.45);
    std::snprintf(lot, sizeof lot, "L%d-%c", 24000 + i * 7, 'A' + i % 26);
    out.push_back(
        {names[i % 8], WithEanCheck(std::to_string(869000010000LL + i * 37)), lot, price});
  }
  return out;
}

// The band an object covers on the label, cut from the page, with a white border.
QImage Band(const QImage& page, const TLabelLayout& l, int cell, int dpi, double x, double y,
            double w, double h) {
  // Converts millimetres to dots at the page's resolution, truncating to whole pixels.
  const auto px = [dpi](double mm) { return static_cast<int>(MmToDots(mm, dpi)); };
  // The rectangle starts at the cell's corner plus the object's own offset, so each symbol is
  // decoded from its own area and a neighbouring symbol cannot be read in its place. The 20 white
  // pixels of padding leave light space around bars that sit at the crop's edge.
  const QRect r(px(l.CellLeft(cell) + x), px(l.CellTop(cell) + y), px(w), px(h));
  return zimbrel::test::Pad(page.copy(r), 20, Qt::white);
}

// A frame, a bold name and a right-aligned price, an EAN-13 of {gtin}, a Code 128 of {lot} with
// its caption turned off and a separate "Lot {lot}" text, and a Code 128 turned 90 degrees whose
// data "{{" the test replaces before use.
constexpr const char* ProductDesign = R"({"stock": "a4-3x8-70x37",
 "objects": [
  {"type": "box", "x": 1, "y": 1, "width": 68, "height": 35, "line": 0.3},
  {"type": "text", "x": 4, "y": 2.5, "text": "{name}", "size": 9, "bold": true},
  {"type": "text", "x": 66, "y": 2.5, "text": "{price}", "size": 9, "align": "right"},
  {"type": "barcode", "x": 3, "y": 7.5, "height": 15, "width": 40, "style": "ean13", "data": "{gtin}"},
  {"type": "barcode", "x": 3, "y": 24, "height": 7, "width": 62, "style": "code128", "data": "{lot}", "text": false},
  {"type": "text", "x": 4, "y": 31.5, "text": "Lot {lot}", "size": 7},
  {"type": "barcode", "x": 58, "y": 7, "height": 8, "width": 16, "style": "code128", "data": "{{", "rotation": 90}]})";

TEST(DesignReadBack, ProductLabelsFromThirtyRowsEverySymbolInItsBand) {
  QTemporaryDir dir;
  const std::vector<TProduct> products = Products(30);
  // Names and prices are quoted in the CSV, and the header names the four fields the design uses.
  QByteArray csv = "name,gtin,lot,price\n";
  for (const TProduct& p : products)
    csv += QByteArray::fromStdString("\"" + p.Name + "\"," + p.Gtin + "," + p.Lot + ",\"" +
                                     p.Price + "\"\n");
  WriteFile(dir.filePath("products.csv"), csv);
  // The turned Code 128 object holds a literal brace: it reads "A{1" on every label.
  QByteArray design = ProductDesign;
  // In templates "{{" is a literal brace, so the replaced data "A{{1" expands to "A{1". That value
  // is the same on each label and does not depend on the record.
  design.replace("\"data\": \"{{\"", "\"data\": \"A{{1\"");
  WriteFile(dir.filePath("product.json"), design);
  // --skip 2 leaves the first two cells of the first sheet empty, so the 30 labels fill cells 2 to
  // 23 of page 1 and cells 0 to 7 of page 2.
  const TCliRun run = RunCli({"--labels", "--design", "product.json", "--csv", "products.csv",
                              "--skip", "2", "-o", "products.pdf"},
                             dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();  // no summary off a terminal

  const TLabelLayout& l = *FindLayout("a4-3x8-70x37");
  constexpr int Dpi = 300;
  int eans = 0, lots = 0, turned = 0;
  for (int page = 1; page <= 2; ++page) {
    const QImage image = Rasterise(dir.filePath("products.pdf"), page, Dpi, 0, dir.path());
    ASSERT_FALSE(image.isNull());
    for (int cell = 0; cell < 24; ++cell) {
      // Maps a cell back to its record. Page 1 cell 2 is record 0, and page 2 cell 7 is 24 + 7 − 2
      // = record 29. Cells that fall outside 0 to 29 are the skipped or unused ones.
      const int index = (page - 1) * 24 + cell - 2;
      if (index < 0 || index >= 30) continue;
      const TProduct& p = products[static_cast<std::size_t>(index)];
      SCOPED_TRACE(p.Gtin);
      const zimbrel::test::TDecoded ean =
          zimbrel::test::Decode(Band(image, l, cell, Dpi, 3, 7.5, 40, 15));
      EXPECT_EQ(ean.Format, "EAN-13");
      // Correct reads are counted rather than asserted per label, so the totals below show how
      // many of the 30 records came back right.
      eans += ean.Text == p.Gtin;
      const zimbrel::test::TDecoded lot =
          zimbrel::test::Decode(Band(image, l, cell, Dpi, 3, 24, 62, 7));
      EXPECT_EQ(lot.Text, p.Lot);
      lots += lot.Text == p.Lot;
      // This band swaps the design's 16 mm width and 8 mm height, because the 90 degree turn makes
      // the symbol 8 mm across and 16 mm down.
      const zimbrel::test::TDecoded turnedSymbol =
          zimbrel::test::Decode(Band(image, l, cell, Dpi, 58, 7, 8, 16));
      turned += turnedSymbol.Text == "A{1";
    }
  }
  EXPECT_EQ(eans, 30);
  EXPECT_EQ(lots, 30);
  EXPECT_EQ(turned, 30);
  // The captions must come out as extractable text: each record's name, its "Lot" caption and its
  // price must appear somewhere in the document.
  const QString text = PdfText(dir.filePath("products.pdf"));
  for (const TProduct& p : products) {
    EXPECT_TRUE(text.contains(QString::fromStdString(p.Name))) << p.Name;
    EXPECT_TRUE(text.contains(QString::fromStdString("Lot " + p.Lot))) << p.Lot;
    EXPECT_TRUE(text.contains(QString::fromStdString(p.Price))) << p.Price;
  }
}

TEST(DesignReadBack, SequenceListAndPictureOnARoll) {
  QTemporaryDir dir;
  // The picture is 40 by 20 pixels, a 2:1 shape, so with only its 10 mm width given in the design
  // it is drawn 5 mm high.
  QImage logo(40, 20, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);
  // The temporary QPainter ends painting when this statement ends, before the image is saved.
  QPainter(&logo).fillRect(0, 0, 40, 20, QColor(0, 0, 0));
  ASSERT_TRUE(logo.save(dir.filePath("logo.png")));
  WriteFile(dir.filePath("roll.json"), R"({"stock": "roll-57x32", "objects": [
    {"type": "image", "x": 2, "y": 2, "width": 10, "file": "logo.png"},
    {"type": "text", "x": 14, "y": 2, "text": "No. {seq}", "size": 8},
    {"type": "barcode", "x": 2, "y": 9, "height": 20, "style": "itf14", "data": "{seq}"}]})");
  // Thirteen data digits, a leading zero kept: the check digit follows.
  const TCliRun run = RunCli({"--labels", "--design", "roll.json", "--dpi", "203", "--sequence",
                              "0950110153000:2", "-o", "roll.pdf"},
                             dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  for (int page = 1; page <= 2; ++page) {
    const QImage image = Rasterise(dir.filePath("roll.pdf"), page, 203, 0, dir.path());
    ASSERT_FALSE(image.isNull());
    const zimbrel::test::TDecoded itf =
        zimbrel::test::Decode(zimbrel::test::Pad(image, 20, Qt::white));
    EXPECT_EQ(itf.Format, "ITF");
    // The second label is the start plus one, 0950110153001, followed by its own check digit.
    EXPECT_EQ(itf.Text, page == 1 ? "09501101530003" : "09501101530010");
    // The picture's black fills its box: 10 mm wide, 5 mm high from (2, 2).
    const int x = static_cast<int>(MmToDots(7, 203)), y = static_cast<int>(MmToDots(4.5, 203));
    EXPECT_LT(qGray(image.pixel(x, y)), 60);
    // 7.6 mm down lies below the picture's bottom edge at 7 mm and above the barcode at 9 mm, so
    // the pixel must be white paper. A picture stretched taller would darken it.
    EXPECT_GT(qGray(image.pixel(x, static_cast<int>(MmToDots(7.6, 203)))), 200);
  }
}

TEST(DesignCommandLine, BadDesignsAndDataAreRefusedAndWriteNothing) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("items.csv"), "name,gtin\nBolt,8690000100002\nNut,12345\n");
  WriteFile(dir.filePath("good.json"), ProductDesign);
  // The unknown type sits on the third line, at column 12 where its value "txt" begins.
  WriteFile(dir.filePath("bad.json"),
            "{\"stock\": \"a4-3x8-70x37\",\n \"objects\": [\n  {\"type\": \"txt\"}]}");
  // This design uses only {gtin} and {name}. Its barcode reaches 3 + 15 = 18 mm down, which is too
  // tall for the 12.7 mm labels tried below.
  WriteFile(dir.filePath("ean.json"), R"({"stock": "a4-3x8-70x37", "objects": [
    {"type": "barcode", "x": 3, "y": 3, "height": 15, "style": "ean13", "data": "{gtin}"},
    {"type": "text", "x": 3, "y": 20, "text": "{name}"}]})");
  WriteFile(dir.filePath("logo.json"), R"({"stock": "a4-3x8-70x37", "objects": [
    {"type": "image", "x": 3, "y": 3, "width": 10, "file": "missing.png"}]})");
  struct TRow {
    QStringList Args;
    int Exit;
    const char* Message;
  };
  // Every row writes to out.pdf, so the file's absence after a row shows that nothing was written.
  const QStringList labels{"--labels", "-o", "out.pdf"};
  // Faults in the design or the arguments give exit code 2. Only the row whose record data the
  // symbol refuses gives exit code 1.
  const std::vector<TRow> rows{
      {labels + QStringList{"--design", "bad.json", "--csv", "items.csv"}, 2,
       "bad.json:3:12: objects[0]: unknown object type \"txt\" (barcode, text, box, line or "
       "image)"},
      {labels + QStringList{"--design", "good.json", "--csv", "items.csv"}, 2,
       "objects[2] (text): the data has no field {price}; the records bring {name}, {gtin}"},
      {labels + QStringList{"--design", "ean.json", "--csv", "items.csv"}, 1,
       "line 3: objects[0] (barcode): an EAN-13 text is 12 digits, or 13 with its check digit, "
       "not \"12345\"; nothing was written"},
      {labels + QStringList{"--design", "ean.json", "--batch", "items.csv"}, 2,
       "objects[0] (barcode): the data has no field {gtin}; the records bring {record}"},
      {labels + QStringList{"--design", "ean.json", "--csv", "items.csv", "--layout",
                            "letter-4x20-44.5x12.7"},
       2,
       "the design does not fit the layout: ean.json:2:5: objects[0] (barcode): reaches 18 mm "
       "down, beyond the label's height of 12.7 mm"},
      {labels + QStringList{"--design", "ean.json", "--csv", "items.csv", "-s", "ean8"}, 2,
       "--style does not go with --design"},
      {labels + QStringList{"--design", "logo.json", "--sequence", "1:1"}, 2,
       "objects[0] (image): cannot read the picture"},
      {labels + QStringList{"--design", "nothing.json", "--sequence", "1:1"}, 2,
       "cannot read the design \"nothing.json\""},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Args.join(' ').toStdString());
    const TCliRun run = RunCli(r.Args, dir.path());
    EXPECT_EQ(run.ExitCode, r.Exit);
    EXPECT_TRUE(run.Err.contains(QString::fromUtf8(r.Message))) << run.Err.toStdString();
    // No row removes out.pdf, so each check also relies on every earlier row having written
    // nothing.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
  }
}

// Labels scan as their record: the optional check characters of Code 128 B and Code 39 only
// with --check, and then the caption shows them too.
TEST(LabelsChecks, OptionalCheckCharactersOnlyWhenAsked) {
  QTemporaryDir dir;
  // A single record, so the first page holds the only label.
  WriteFile(dir.filePath("lots.txt"), "LOT100\n");
  struct TRow {
    const char* Style;
    bool Check;
    const char* Decoded;
  };
  const TRow rows[] = {
      {"code128b", false, "LOT100"},
      {"code128b", true, "LOT1008"},
      {"code39", false, "LOT100"},
      {"code39", true, "LOT100W"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(std::string(r.Style) + (r.Check ? " --check" : ""));
    QStringList args{"--labels", "--layout", "roll-100x50", "-s",     r.Style,
                     "--batch",  "lots.txt", "-o",          "lot.pdf"};
    if (r.Check) args << "--check";
    const TCliRun run = RunCli(args, dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QImage image = Rasterise(dir.filePath("lot.pdf"), 1, 300, 0, dir.path());
    // The decoded text must equal the row exactly. A check character that appears without --check,
    // or is missing with it, fails the comparison.
    EXPECT_EQ(zimbrel::test::Decode(image).Text, r.Decoded);
    // The caption must carry the same text as the symbol, check character included.
    EXPECT_TRUE(PdfText(dir.filePath("lot.pdf")).contains(QLatin1String(r.Decoded)));
  }
}

TEST(LabelsFaults, LargeFontsAndCheckDigitStartsGetTheRealCause) {
  QTemporaryDir dir;
  const QStringList ean{"--labels", "--layout", "a4-5x13-38.1x21.2", "-s", "ean13",
                        "-o",       "out.pdf"};
  // A 12-digit start with a font too large for the digits under the bars of a 38.1 by 21.2 mm
  // label.
  TCliRun run =
      RunCli(ean + QStringList{"--sequence", "869000000100:3", "--font-size", "14"}, dir.path());
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Err.contains(
      "--font-size 14 is too large for this label: the digits under the bars need"))
      << run.Err.toStdString();
  // The message must name a largest usable size; the number itself is not checked.
  EXPECT_TRUE(run.Err.contains("a font of at most ")) << run.Err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));

  const std::string first = WithEanCheck("869000000100");
  run = RunCli(ean + QStringList{"--sequence", QString::fromStdString(first) + ":3"}, dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QImage page = Rasterise(dir.filePath("out.pdf"), 1, 300, 35, dir.path());
  const TLabelLayout& l = *FindLayout("a4-5x13-38.1x21.2");
  // The sequence counts over the twelve data digits. Cells 0, 1 and 2 read 869000000100,
  // 869000000101 and 869000000102, each with its own check digit, so the check digit given in the
  // start is not counted as part of the number.
  for (int cell = 0; cell < 3; ++cell)
    EXPECT_EQ(zimbrel::test::Decode(Band(page, l, cell, 300, 0, 0, 38.1, 21.2)).Text,
              WithEanCheck("86900000010" + std::to_string(cell)));

  // Removes the accepted run's file so the next run starts without out.pdf.
  QFile::remove(dir.filePath("out.pdf"));
  std::string wrong = first;
  // Adds one to the last digit modulo 10 (9 becomes 0), so the start's check digit is always
  // wrong.
  wrong.back() = static_cast<char>('0' + (wrong.back() - '0' + 1) % 10);
  run = RunCli(ean + QStringList{"--sequence", QString::fromStdString(wrong) + ":3"}, dir.path());
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Err.contains(QString::fromStdString("the sequence's start " + wrong +
                                                      " has 13 digits, but its last digit")))
      << run.Err.toStdString();
}

}  // namespace
}  // namespace zimbrel::labels::test
