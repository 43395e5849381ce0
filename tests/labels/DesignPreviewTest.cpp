// The pictures the designer shows: one label with a record's real symbols, and a page of a
// job with skipped cells, read back by ZXing-cpp.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <sstream>

#include "Decoder.h"
#include "DesignJob.h"
#include "LabelsReadBack.h"

namespace zimbrel::labels::test {
namespace {

// QGuiApplication keeps references to argc and argv, so they are static. The application is a
// function-local static built only when none exists yet, and later calls create nothing.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "labels_tests";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() == nullptr) static QGuiApplication app(argc, argv);
}

// A 70 by 37 mm label: a filled box, a bold name, an EAN-13 from {gtin}, a rule and a centred lot
// line. The barcode is objects[2] in zero-based order.
constexpr const char* Design = R"({"stock": "a4-3x8-70x37", "objects": [
  {"type": "box", "x": 1, "y": 1, "width": 68, "height": 35, "line": 0.3, "fill": "#FFF0C0"},
  {"type": "text", "x": 4, "y": 2.5, "text": "{name}", "size": 9, "bold": true},
  {"type": "barcode", "x": 3, "y": 8, "height": 16, "style": "ean13", "data": "{gtin}"},
  {"type": "line", "x": 3, "y": 26, "width": 64, "line": 0.3},
  {"type": "text", "x": 35, "y": 29, "text": "Lot {lot}", "size": 8, "align": "center", "width": 30}]})";

// Crops one label from a page by converting the cell's millimetre position and the label size to
// dots at dpi. The int cast truncates toward zero.
QImage Cell(const QImage& page, const TLabelLayout& l, int cell, int dpi) {
  const auto px = [dpi](double mm) { return static_cast<int>(MmToDots(mm, dpi)); };
  return page.copy(px(l.CellLeft(cell)), px(l.CellTop(cell)), px(l.LabelWidth), px(l.LabelHeight));
}

// Counts pixels with grey below 100. QRect's bottom and right are inclusive, so a 100 by 40 rect
// scans exactly 4000 pixels.
int DarkPixels(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(image.pixel(x, y)) < 100;
  return n;
}

TEST(DesignPreview, OneLabelWithTheRecordsSymbols) {
  EnsureApplication();
  const TDesign d = ParseDesign(Design, "d.json", "");
  TFieldValues v;
  v.Set("name", "Hex bolt");
  v.Set("gtin", WithEanCheck("869000010000"));
  v.Set("lot", "L7");
  QStringList errors;
  // At 300 dpi the image is the label's 70 by 37 mm in dots, matching the two size checks that
  // follow.
  const QImage label = RenderDesignLabel(d, v, 300, &errors);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(label.width(), MmToDots(70, 300));
  EXPECT_EQ(label.height(), MmToDots(37, 300));
  EXPECT_EQ(zimbrel::test::Decode(label).Text, WithEanCheck("869000010000"));
  // The fill stays behind the text: the box's colour around the name, its ink on top.
  EXPECT_EQ(label.pixelColor(MmToDots(60, 300), MmToDots(4, 300)), QColor(0xFF, 0xF0, 0xC0));
  // More than 100 dark pixels where the name starts shows the text was drawn over the fill, not
  // hidden behind it.
  EXPECT_GT(DarkPixels(label, QRect(MmToDots(4, 300), MmToDots(2.5, 300), 100, 40)), 100);

  // A field the record lacks: that object is left out and named, the others are drawn.
  v.Values.erase(v.Values.begin() + 1);
  errors.clear();
  const QImage partial = RenderDesignLabel(d, v, 300, &errors);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0].toStdString(), "objects[2] (barcode): the data has no field {gtin}");
  EXPECT_GT(DarkPixels(partial, QRect(MmToDots(4, 300), MmToDots(2.5, 300), 100, 40)), 100);
  // With the barcode left out, nothing on the label decodes.
  EXPECT_FALSE(zimbrel::test::Decode(partial).Valid);
}

// With 5 cells skipped and 30 records, page 0 holds records 0 to 18 in cells 5 to 23 (24 cells in
// all). Page 1 holds records 19 to 29 in cells 0 to 10.
TEST(DesignPreview, PagesShowSkippedCellsAndTheirRecords) {
  EnsureApplication();
  TDesignJob job;
  job.Design = ParseDesign(Design, "d.json", "");
  job.Skip = 5;
  std::string csv = "name,gtin,lot\n";
  for (int i = 0; i < 30; ++i)
    csv += "Item " + std::to_string(i) + "," + WithEanCheck(std::to_string(869000010000LL + i)) +
           ",L" + std::to_string(i) + "\n";
  const TLabelLayout& l = job.Design.Stock;
  constexpr int Dpi = 200;
  {
    // Each page request gets a fresh stream and source that start again at the CSV header.
    std::istringstream in(csv);
    TCsvSource source(in);
    QStringList errors;
    bool more = false;
    const QImage page = PreviewDesignPage(job, source, 0, Dpi, &errors, &more);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(more);
    // Cell 4 is the last skipped cell, so it decodes nothing.
    EXPECT_FALSE(zimbrel::test::Decode(Cell(page, l, 4, Dpi)).Valid);  // skipped: empty
    EXPECT_EQ(zimbrel::test::Decode(Cell(page, l, 5, Dpi)).Text, WithEanCheck("869000010000"));
    // Cell 23 holds record 23 - 5 = 18, whose GTIN base is 869000010000 + 18.
    EXPECT_EQ(zimbrel::test::Decode(Cell(page, l, 23, Dpi)).Text, WithEanCheck("869000010018"));
  }
  {
    std::istringstream in(csv);
    TCsvSource source(in);
    bool more = true;
    // errors may be nullptr. more starts true so the test shows the call sets it to false on the
    // last page.
    const QImage page = PreviewDesignPage(job, source, 1, Dpi, nullptr, &more);
    EXPECT_FALSE(more);
    EXPECT_EQ(zimbrel::test::Decode(Cell(page, l, 0, Dpi)).Text, WithEanCheck("869000010019"));
    EXPECT_EQ(zimbrel::test::Decode(Cell(page, l, 10, Dpi)).Text, WithEanCheck("869000010029"));
    // Cell 11 is the first cell past record 29, so it is empty.
    EXPECT_FALSE(zimbrel::test::Decode(Cell(page, l, 11, Dpi)).Valid);
  }
  // 5 skipped plus 30 records fill 35 cells, which takes two pages of 24.
  EXPECT_EQ(DesignPageCount(job, 30), 2);
}

}  // namespace
}  // namespace zimbrel::labels::test
