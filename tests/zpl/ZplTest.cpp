// ZPL II output end to end: labels written by zimbrel-cli, rendered by an independent ZPL
// renderer (zpl-renderer-js, run in Node), read back by ZXing-cpp and zbarimg; the printer's
// own barcode commands compared bar for bar with our raster; bad input refused with no file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>

#include "Decoder.h"
#include "LabelJob.h"
#include "LabelsReadBack.h"
#include "RecordSource.h"
#include "ZplGraphic.h"

namespace zimbrel::labels::test {
namespace {

using zimbrel::test::Decode;
using zimbrel::test::TDecodeOptions;

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Every label of a ZPL file as the renderer draws it, in order.
std::vector<QImage> Render(const QString& zpl, int width, int height, int dpi,
                           const QString& directory) {
  QProcess node;
  node.setStandardInputFile(QProcess::nullDevice());
  const QString prefix = directory + QStringLiteral("/rendered");
  node.start(QStringLiteral("node"),
             {QStringLiteral(ZIMBREL_ZPL_RENDER_SCRIPT), QStringLiteral(ZIMBREL_ZPL_MODULES), zpl,
              prefix, QString::number(width), QString::number(height), QString::number(dpi)});
  std::vector<QImage> images;
  if (!node.waitForFinished(60000)) {
    node.kill();
    node.waitForFinished(1000);
    ADD_FAILURE() << "the ZPL renderer did not finish";
    return images;
  }
  if (node.exitCode() != 0) {
    ADD_FAILURE() << "the ZPL renderer failed: " << node.readAllStandardError().toStdString();
    return images;
  }
  const int count = node.readAllStandardOutput().trimmed().toInt();
  for (int i = 1; i <= count; ++i)
    images.emplace_back(QStringLiteral("%1-%2.png").arg(prefix).arg(i));
  return images;
}

bool Ink(const QImage& image, int x, int y) {
  return qGray(image.pixel(x, y)) < 128;
}

// The bars' edges along a row: the x of every change between ink and paper.
std::vector<int> Edges(const QImage& image, int y) {
  std::vector<int> edges;
  bool was = false;
  for (int x = 0; x < image.width(); ++x) {
    const bool ink = Ink(image, x, y);
    if (ink != was) edges.push_back(x);
    was = ink;
  }
  return edges;
}

struct TStyleCase {
  const char* Style;
  std::vector<const char*> Extra;  // options of the style
  std::vector<std::string> Records;
  std::vector<std::string> Expected;  // as ZXing reads each label
  const char* ZbarType;               // nullptr: zbar is not asked
  // The printer's command for the style, as the native file must hold it for the first record,
  // where the renderer does not draw that command (then only the graphic labels are read).
  const char* UndrawnCommand = nullptr;
  // What zbarimg prints, where it is not "ZbarType:Expected" (it names UPC-A and UPC-E by the
  // EAN-13 they expand to).
  std::vector<std::string> Zbar = {};
};

const std::vector<TStyleCase>& StyleCases() {
  static const std::vector<TStyleCase> cases = {
      {"ean13", {}, {"590123412345", "869000000100"}, {"5901234123457", "8690000001002"}, "EAN-13"},
      {"ean8", {}, {"9638507"}, {"96385074"}, "EAN-8", "^B8N,177,Y,N^FD9638507^FS"},
      {"upca",
       {},
       {"03600029145"},
       {"036000291452"},
       "UPC-A",
       "^BUN,177,Y,N,Y^FD03600029145^FS",
       {"EAN-13:0036000291452"}},
      // 0 654321 7: UPC-A 0 65100 00432 7, whose zeros UPC-E suppresses after a last digit 1
      {"upce",
       {},
       {"654321"},
       {"06543217"},
       "UPC-E",
       "^B9N,177,Y,N,Y^FD6510000432^FS",
       {"EAN-13:0065100004327"}},
      {"code39", {"--no-check"}, {"ZIMBREL-42", "A B$%"}, {"ZIMBREL-42", "A B$%"}, "CODE-39"},
      {"itf", {"--no-check"}, {"12345678"}, {"12345678"}, "I2/5"},
      {"itf14", {}, {"0950110153000"}, {"09501101530003"}, "I2/5"},
      {"codabar",
       {"--no-check"},
       {"A40156B"},
       {"A40156B"},
       nullptr,
       "^BKN,N,177,N,N,A,B^FH^FD40156^FS"},
      {"code128b", {"--no-check"}, {"^XZ~JR", "a>b_c"}, {"^XZ~JR", "a>b_c"}, "CODE-128"},
      {"code128c", {"--no-check"}, {"123456"}, {"123456"}, "CODE-128"},
      // Code set C, then B (the renderer does not switch from B to C: see OneBlockPerLabel...)
      {"code128", {}, {"12345678AB", "Zimbrel ^FS"}, {"12345678AB", "Zimbrel ^FS"}, "CODE-128"},
      {"gs1-128", {}, {"(01)09501101530003(10)AB"}, {"010950110153000310AB"}, "CODE-128"},
  };
  return cases;
}

struct TModeResult {
  int Labels = 0;
  int Undrawn = 0;  // native labels whose command the renderer does not draw
  int ZxingRead = 0;
  int ZbarAsked = 0;
  int ZbarRead = 0;
  std::vector<QImage> Images;  // by label, in the order of StyleCases
};

// All styles as 70 x 30 mm labels in one ZPL file (each style's job appended), rendered once.
TModeResult ReadBack(int dpi, bool graphic, const QString& dir) {
  TModeResult result;
  // Every style's job at once: start-up dominates these small jobs.
  std::vector<std::unique_ptr<QProcess>> runs;
  for (const TStyleCase& c : StyleCases()) {
    QByteArray list;
    for (const std::string& r : c.Records) list += QByteArray::fromStdString(r) + "\n";
    WriteFile(dir + "/" + c.Style + ".txt", list);
    QStringList args = {"--labels",
                        "--label",
                        "70x30",
                        "--dpi",
                        QString::number(dpi),
                        "-s",
                        c.Style,
                        "--batch",
                        QStringLiteral("%1.txt").arg(c.Style),
                        "-o",
                        QStringLiteral("%1.zpl").arg(c.Style)};
    for (const char* e : c.Extra) args << e;
    if (graphic) args << "--zpl-graphic";
    auto& run = runs.emplace_back(std::make_unique<QProcess>());
    run->setWorkingDirectory(dir);
    run->setStandardInputFile(QProcess::nullDevice());
    run->start(QStringLiteral(ZIMBREL_CLI_PATH), args);
  }
  QByteArray all;
  std::size_t job = 0;
  for (const TStyleCase& c : StyleCases()) {
    QProcess& run = *runs[job++];
    const bool finished = run.waitForFinished(120000);
    EXPECT_TRUE(finished && run.exitCode() == 0)
        << c.Style << ": " << run.readAllStandardError().toStdString();
    if (!graphic) {
      EXPECT_EQ(run.readAllStandardError(), QByteArray()) << c.Style << " fell back to a graphic";
    }
    const QByteArray zpl = ReadAll(dir + "/" + c.Style + ".zpl");
    if (!graphic && c.UndrawnCommand != nullptr && dpi == 203) {
      EXPECT_TRUE(zpl.contains(c.UndrawnCommand)) << zpl.toStdString();
    }
    all += zpl;
  }
  WriteFile(dir + "/all.zpl", all);
  const int w = static_cast<int>(MmToDots(70, dpi));
  const int h = static_cast<int>(MmToDots(30, dpi));
  result.Images = Render(dir + "/all.zpl", w, h, dpi, dir);
  std::size_t index = 0;
  for (const TStyleCase& c : StyleCases()) {
    for (std::size_t r = 0; r < c.Records.size(); ++r, ++index) {
      ++result.Labels;
      if (index >= result.Images.size()) {
        ADD_FAILURE() << "the renderer drew " << result.Images.size() << " labels";
        return result;
      }
      const QImage& image = result.Images[index];
      SCOPED_TRACE(std::string(c.Style) + " " + c.Records[r]);
      if (!graphic && c.UndrawnCommand != nullptr) {
        ++result.Undrawn;
        continue;
      }
      TDecodeOptions options;
      const auto decoded = Decode(zimbrel::test::Pad(image, 40, Qt::white), options);
      EXPECT_TRUE(decoded.Valid) << decoded.Error;
      EXPECT_EQ(decoded.Text, c.Expected[r]);
      if (decoded.Valid && decoded.Text == c.Expected[r]) ++result.ZxingRead;
      if (std::string(c.Style) == "gs1-128") {
        EXPECT_EQ(decoded.SymbologyIdentifier, "]C1");
      }
      // zbar reads each symbol once: the printer's where the renderer draws it.
      if (c.ZbarType != nullptr && (!graphic || c.UndrawnCommand != nullptr)) {
        ++result.ZbarAsked;
        const QString file = QStringLiteral("%1/zbar-%2.png").arg(dir).arg(index);
        zimbrel::test::Pad(image, 40, Qt::white).save(file);
        const auto read = ZbarAll(file);
        std::string want = c.ZbarType;
        want += ':';
        want += c.Expected[r];
        if (!c.Zbar.empty()) want = c.Zbar[r];
        if (read.size() == 1 && read.front() == want) ++result.ZbarRead;
        EXPECT_EQ(read, std::vector<std::string>{want});
      }
    }
  }
  return result;
}

// Native labels and graphic labels at 203 and 300 dpi, every style read back; and in each
// label the printer's own barcode command draws the bars exactly where our raster has them.
void CheckNativeAndGraphic(int dpi) {
  {
    QTemporaryDir nativeDir, graphicDir;
    const TModeResult native = ReadBack(dpi, false, nativeDir.path());
    const TModeResult graphic = ReadBack(dpi, true, graphicDir.path());
    std::printf(
        "ZPL read-back at %d dpi: native %d/%d ZXing, %d/%d zbar (%d not drawn by the "
        "renderer); graphic %d/%d ZXing, %d/%d zbar\n",
        dpi, native.ZxingRead, native.Labels - native.Undrawn, native.ZbarRead, native.ZbarAsked,
        native.Undrawn, graphic.ZxingRead, graphic.Labels, graphic.ZbarRead, graphic.ZbarAsked);
    EXPECT_EQ(native.ZxingRead, native.Labels - native.Undrawn);
    EXPECT_EQ(graphic.ZxingRead, graphic.Labels);
    ASSERT_EQ(native.Images.size(), graphic.Images.size());
    std::size_t index = 0;
    for (const TStyleCase& c : StyleCases()) {
      for (std::size_t r = 0; r < c.Records.size(); ++r, ++index) {
        SCOPED_TRACE(std::string(c.Style) + " " + c.Records[r]);
        if (c.UndrawnCommand != nullptr) continue;
        const QImage& a = native.Images[index];
        const QImage& b = graphic.Images[index];
        ASSERT_EQ(a.size(), b.size());
        // A row through the bars: a third of the way down the label is bars in every style.
        const int y = a.height() / 3;
        const std::vector<int> edges = Edges(b, y);
        ASSERT_GT(edges.size(), 10u);
        EXPECT_EQ(Edges(a, y), edges);
      }
    }
  }
}

TEST(ZplReadBack, NativeAndGraphicAt203Dpi) {
  CheckNativeAndGraphic(203);
}
TEST(ZplReadBack, NativeAndGraphicAt300Dpi) {
  CheckNativeAndGraphic(300);
}

// The whole label as a graphic is our raster, dot for dot: the renderer's picture of the Z64
// field equals the job's own preview at the printer's resolution.
TEST(ZplReadBack, GraphicEqualsOurRaster) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("list.txt"), "590123412345\tCaption \xC3\xA9t\xC3\xA9\n");
  const TCliRun run = RunCli({"--labels", "--label", "60x30", "-s", "ean13", "--batch", "list.txt",
                              "--zpl-graphic", "-o", "g.zpl"},
                             dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const std::vector<QImage> images = Render(dir.filePath("g.zpl"), 480, 240, 203, dir.path());
  ASSERT_EQ(images.size(), 1u);
  TLabelJob job;
  job.Layout.LabelWidth = job.Layout.PageWidth = job.Layout.PitchX = 60;
  job.Layout.LabelHeight = job.Layout.PageHeight = job.Layout.PitchY = 30;
  job.Look.Style = bsEAN13;
  std::istringstream in("590123412345\tCaption \xC3\xA9t\xC3\xA9\n");
  TListSource source(in);
  const QImage ours = PreviewFirstPage(job, source, 203);
  ASSERT_EQ(ours.size(), images[0].size());
  int differ = 0;
  // The preview outlines the label in grey; inside it every dot must agree.
  for (int y = 1; y < ours.height() - 1; ++y)
    for (int x = 1; x < ours.width() - 1; ++x)
      if (Ink(ours, x, y) != Ink(images[0], x, y)) ++differ;
  EXPECT_EQ(differ, 0);
}

TEST(ZplOutput, OneBlockPerLabelEscapedDataAndCopies) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("list.txt"), "^XZ~JR\tcap^tion~\nB_2\n");
  const TCliRun run = RunCli({"--labels",   "--layout", "a4-3x8-70x37", "-s",     "code128b",
                              "--no-check", "--batch",  "list.txt",     "--skip", "2",
                              "--copies",   "3",        "--offset",     "2,1",    "--module",
                              "0.25",       "--height", "15",           "-o",     "-"},
                             dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QString zpl = run.Out;
  // Two blank labels for --skip, then one block per record printed three times.
  EXPECT_EQ(zpl.count(QStringLiteral("^XA")), 4);
  EXPECT_EQ(zpl.count(QStringLiteral("^XZ")), 4);
  EXPECT_EQ(zpl.count(QStringLiteral("^PQ3")), 2);
  EXPECT_EQ(zpl.count(QStringLiteral("^PW559^LL296")), 4);  // 70 x 37 mm at 203 dpi
  EXPECT_EQ(zpl.count(QStringLiteral("^LH16,8")), 4);
  EXPECT_FALSE(zpl.contains(QStringLiteral("~JR")));
  EXPECT_TRUE(zpl.contains(QStringLiteral("^FH^FD_5EXZ_7EJR^FS")));
  EXPECT_TRUE(zpl.contains(QStringLiteral("^FH^FDcap_5Etion_7E^FS")));
  EXPECT_TRUE(zpl.contains(QStringLiteral("^FD>:B_5F2^FS")));
  // From code set B to C by its invocation code (CODE C, value 99): the renderer of the
  // read-back tests stays in B there, so this form is checked as text.
  WriteFile(dir.filePath("box.txt"), "Box 12345678\na>b\n");
  const TCliRun box =
      RunCli({"--labels", "--label", "70x30", "-s", "code128", "--batch", "box.txt", "-o", "-"},
             dir.path());
  ASSERT_EQ(box.ExitCode, 0) << box.Err.toStdString();
  EXPECT_TRUE(box.Out.contains(QStringLiteral("^FH^FD>:Box >512345678^FS")))
      << box.Out.toStdString();
  EXPECT_TRUE(box.Out.contains(QStringLiteral("^FH^FD>:a>0b^FS"))) << box.Out.toStdString();
}

TEST(ZplOutput, SingleSymbolIsALabelOfItsSize) {
  QTemporaryDir dir;
  const TCliRun run =
      RunCli({"-s", "ean13", "590123412345", "--dpi", "300", "-o", "one.zpl"}, dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QString zpl = QString::fromLatin1(ReadAll(dir.filePath("one.zpl")));
  // The PDF's module at 300 dpi: one dot of density and 0.2 mm of bar width, 1 + 2 dots.
  EXPECT_TRUE(zpl.contains(QStringLiteral("^BY3^BEN,"))) << zpl.toStdString();
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("\\^PW(\\d+)\\^LL(\\d+)")).match(zpl);
  ASSERT_TRUE(size.hasMatch());
  const auto images = Render(dir.filePath("one.zpl"), size.captured(1).toInt(),
                             size.captured(2).toInt(), 300, dir.path());
  ASSERT_EQ(images.size(), 1u);
  const auto decoded = Decode(zimbrel::test::Pad(images[0], 40, Qt::white));
  EXPECT_EQ(decoded.Text, "5901234123457");
  const TCliRun turned = RunCli({"-s", "code128", "Turned", "-r", "90", "-o", "-"}, dir.path());
  EXPECT_EQ(turned.ExitCode, 0);
  EXPECT_TRUE(turned.Out.contains(QStringLiteral("^GFA,")));
  EXPECT_TRUE(turned.Err.contains(QStringLiteral("a turned symbol")));
}

struct TBadCase {
  std::vector<const char*> Args;
  int Exit;
  const char* Message;  // part of the error output
};

// A design's labels from a CSV file: the symbols as the printer's own commands (or the whole
// label as a graphic), read back from the renderer's picture as their records; the text in the printer's font with its data
// escaped, so that a record holding commands prints them as text.
TEST(ZplDesign, SymbolsReadAsTheirRecordsAndTextStaysText) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("design.json"), R"({"stock": {"page": "60x40", "label": "60x40"},
 "objects": [
  {"type": "text", "x": 3, "y": 1, "text": "{name}", "size": 9},
  {"type": "barcode", "x": 3, "y": 6, "height": 14, "style": "ean13", "data": "{gtin}"},
  {"type": "barcode", "x": 3, "y": 24, "height": 8, "style": "code128", "data": "{lot}",
   "text": false},
  {"type": "box", "x": 0.5, "y": 0.5, "width": 59, "height": 39, "line": 0.3}]})");
  WriteFile(dir.filePath("records.csv"),
            "name,gtin,lot\n^XZ~JR,4006381333931,LOT-001\nGadget,9780201379624,Zimbrel ^FS\n"
            "Thing_x,5901234123457,12345678AB\n");
  const std::vector<std::array<std::string, 3>> records = {
      {"_5EXZ_7EJR", "4006381333931", "LOT-001"},
      {"Gadget", "9780201379624", "Zimbrel ^FS"},
      {"Thing_5Fx", "5901234123457", "12345678AB"}};
  // Native at both resolutions; the whole label as our drawing with --zpl-graphic.
  for (const auto& [dpi, graphic] : {std::pair{203, false}, {300, false}, {203, true}}) {
    SCOPED_TRACE(std::to_string(dpi) + (graphic ? " graphic" : " native"));
    const QString zplFile = QStringLiteral("labels-%1-%2.zpl").arg(dpi).arg(graphic);
    QStringList args = {"--labels", "--design", "design.json", "--csv", "records.csv",
                        "--dpi",    QString::number(dpi), "-o", zplFile};
    if (graphic) args << "--zpl-graphic";
    const TCliRun run = RunCli(args, dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString()) << "nothing may fall back to a graphic";
    const QString zpl = QString::fromUtf8(ReadAll(dir.filePath(zplFile)));
    const int w = static_cast<int>(MmToDots(60, dpi));
    const int h = static_cast<int>(MmToDots(40, dpi));
    EXPECT_EQ(zpl.count(QStringLiteral("^XA")), 3);
    EXPECT_EQ(zpl.count(QStringLiteral("^XZ")), 3);  // the record's "^XZ" is escaped
    EXPECT_EQ(zpl.count(QStringLiteral("^PW%1^LL%2").arg(w).arg(h)), 3);
    EXPECT_FALSE(zpl.contains(QStringLiteral("~JR")));
    EXPECT_EQ(zpl.count(QStringLiteral("^GFA")), graphic ? 3 : 0) << zpl.toStdString();
    EXPECT_EQ(zpl.count(QStringLiteral("^BEN")), graphic ? 0 : 3);
    EXPECT_EQ(zpl.count(QStringLiteral("^BCN")), graphic ? 0 : 3);
    EXPECT_EQ(zpl.count(QStringLiteral("^GB")), graphic ? 0 : 3);
    for (const auto& r : records)
      EXPECT_TRUE(graphic ||
                  (zpl.contains(QStringLiteral("^A0N,%1^FB").arg(std::lround(9.0 * dpi / 72))) &&
                   zpl.contains(QString::fromStdString("^FH^FD" + r[0] + "^FS"))))
          << r[0] << "\n"
          << zpl.toStdString();

    const std::vector<QImage> images = Render(dir.filePath(zplFile), w, h, dpi, dir.path());
    ASSERT_EQ(images.size(), records.size());
    const auto band = [dpi](const QImage& image, double top, double bottom) {
      const int x = static_cast<int>(MmToDots(2, dpi));
      const int y = static_cast<int>(MmToDots(top, dpi));
      return zimbrel::test::Pad(image.copy(x, y, static_cast<int>(MmToDots(56, dpi)),
                                           static_cast<int>(MmToDots(bottom - top, dpi))),
                                40, Qt::white);
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(records[i][1]);
      const auto ean = Decode(band(images[i], 5, 22.5));
      EXPECT_EQ(ean.Format, "EAN-13");
      EXPECT_EQ(ean.Text, records[i][1]);
      const auto code128 = Decode(band(images[i], 23, 33.5));
      EXPECT_EQ(code128.Format, "Code128");
      EXPECT_EQ(code128.Text, records[i][2]);
      // The record's "^XZ~JR" printed as text: ink where the line is, and the label not cut
      // short (the symbols below it were drawn, as read above).
      bool inked = false;
      for (int y = static_cast<int>(MmToDots(1, dpi)); y < MmToDots(5, dpi) && !inked; ++y)
        for (int x = static_cast<int>(MmToDots(3, dpi)); x < MmToDots(20, dpi) && !inked; ++x)
          inked = Ink(images[i], x, y);
      EXPECT_TRUE(inked) << "no text drawn";
    }
  }
}

TEST(ZplBadInput, ClearMessagesAndNoFile) {
  const TBadCase cases[] = {
      // 1: a resolution no ZPL printer has
      {{"--labels", "--label", "60x30", "--sequence", "1:2", "--dpi", "250", "-o", "x.zpl"},
       2,
       "ZPL printers print at 152, 203, 300 or 600 dots per inch, not 250"},
      // 2: the same for one symbol
      {{"-s", "code128", "A", "--dpi", "96", "-o", "x.zpl"}, 2, "not 96"},
      // 3: graphic without ZPL
      {{"--labels", "--label", "60x30", "--sequence", "1:2", "--zpl-graphic", "-o", "x.pdf"},
       2,
       "--zpl-graphic goes with ZPL output"},
      // 4: --zpl without printing
      {{"--labels", "--label", "60x30", "--sequence", "1:2", "--zpl", "-o", "x.zpl"},
       2,
       "--zpl goes with --print"},
      // 5: a record that cannot be a label, after good ones: nothing is written
      {{"--labels", "--label", "60x30", "-s", "ean13", "--batch", "bad.txt", "-o", "x.zpl"},
       1,
       "line 2"},
      // 6: batches of single files are not ZPL
      {{"--batch", "bad.txt", "--out-dir", ".", "--format", "zpl"},
       2,
       "--format zpl is not for batches"},
  };
  int row = 0;
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(++row);
    QTemporaryDir dir;
    WriteFile(dir.filePath("bad.txt"), "590123412345\n12345\n");
    QStringList args;
    for (const char* a : c.Args) args << a;
    const TCliRun run = RunCli(args, dir.path());
    EXPECT_EQ(run.ExitCode, c.Exit) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QLatin1String(c.Message))) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.zpl")));
  }
}

TEST(ZplBadInput, NotesAreSaidOnce) {
  QTemporaryDir dir;
  // An add-on has no native form: two labels, one note. The label is wider than a 4-inch head.
  const TCliRun run = RunCli({"--labels", "--label", "120x40", "-s", "ean13", "--addon", "12",
                              "--sequence", "590123412345:2", "-o", "wide.zpl"},
                             dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Err.count(QStringLiteral("an add-on")), 1) << run.Err.toStdString();
  EXPECT_EQ(run.Err.count(QStringLiteral("959 dots wide")), 1) << run.Err.toStdString();
  const QString zpl = QString::fromLatin1(ReadAll(dir.filePath("wide.zpl")));
  EXPECT_EQ(zpl.count(QStringLiteral("^GFA,")), 2);
  const auto images = Render(dir.filePath("wide.zpl"), 959, 320, 203, dir.path());
  ASSERT_EQ(images.size(), 2u);
  TDecodeOptions addOn;
  addOn.AddOn = true;
  EXPECT_EQ(Decode(zimbrel::test::Pad(images[1], 40, Qt::white), addOn).Text, "5901234123464 12");
}

// A write that fails part way (a file size limit, as a full disk) or a killed job leaves the
// file that was there as it was.
TEST(ZplBadInput, FullDiskAndKilledJobKeepTheOldFile) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("out.zpl"), "old contents");
  const QString cli = QStringLiteral(ZIMBREL_CLI_PATH);
  QProcess full;
  full.setWorkingDirectory(dir.path());
  full.start(
      QStringLiteral("bash"),
      {QStringLiteral("-c"),
       QStringLiteral("ulimit -f 8; trap '' XFSZ; exec \"%1\" --labels --label 60x30 -s ean13 "
                      "--zpl-graphic --sequence 590123412345:500 -o out.zpl")
           .arg(cli)});
  ASSERT_TRUE(full.waitForFinished(60000));
  EXPECT_EQ(full.exitCode(), 3) << full.readAllStandardError().toStdString();
  EXPECT_EQ(ReadAll(dir.filePath("out.zpl")), QByteArray("old contents"));

  QProcess killed;
  killed.setWorkingDirectory(dir.path());
  killed.start(cli, {"--labels", "--label", "60x30", "-s", "ean13", "--zpl-graphic", "--sequence",
                     "590123412345:200000", "-o", "out.zpl"});
  ASSERT_TRUE(killed.waitForStarted());
  QThread::msleep(700);
  killed.kill();
  killed.waitForFinished(5000);
  EXPECT_EQ(ReadAll(dir.filePath("out.zpl")), QByteArray("old contents"));
}

TEST(ZplGraphic, CrcBase64AndEscapes) {
  // CRC-16 with the CCITT polynomial from 0, over the check string of CRC catalogues.
  EXPECT_EQ(ZplCrc16("123456789"), 0x31C3);
  const std::string z64 = Z64(std::string(100, '\0'));
  ASSERT_EQ(z64.rfind(":Z64:", 0), 0u);
  const std::string base64 = z64.substr(5, z64.size() - 10);
  const QByteArray crc =
      QByteArray::number(ZplCrc16(base64), 16).toUpper().rightJustified(4, '0').prepend(':');
  EXPECT_EQ(QByteArray::fromStdString(z64.substr(z64.size() - 5)), crc);
  EXPECT_EQ(FieldHex("A^B~C_D\x7F\xC3\xA9\n"), "A_5EB_7EC_5FD_7F_C3_A9_0A");
  EXPECT_EQ(Latin1ToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}

int RunTool(const QString& program, const QStringList& args, QString* output = nullptr) {
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(program, args);
  if (!p.waitForFinished(30000)) return -1;
  if (output != nullptr)
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  return p.exitCode();
}

// A print queue whose device is a socket this test listens on, as a thermal printer on a
// network listens on its port; removed again at the end.
class TSocketQueue {
 public:
  TSocketQueue()
      : FName(QStringLiteral("ZimbrelZplTest%1").arg(QCoreApplication::applicationPid())) {
    if (!FServer.listen(QHostAddress::LocalHost)) return;
    QString out;
    FUp = RunTool(QStringLiteral("lpadmin"),
                  {"-p", FName, "-E", "-v",
                   QStringLiteral("socket://127.0.0.1:%1").arg(FServer.serverPort())},
                  &out) == 0;
    if (!FUp) ADD_FAILURE() << "lpadmin: " << out.toStdString();
  }
  ~TSocketQueue() {
    if (FUp) RunTool(QStringLiteral("lpadmin"), {"-x", FName});
  }
  bool Up() const { return FUp; }
  const QString& Name() const { return FName; }
  // What the queue's device received for one job.
  QByteArray Receive() {
    QByteArray bytes;
    if (!FServer.waitForNewConnection(60000)) return bytes;
    QTcpSocket* socket = FServer.nextPendingConnection();
    while (socket->state() == QAbstractSocket::ConnectedState || socket->bytesAvailable() > 0) {
      if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(10000)) break;
      bytes += socket->readAll();
    }
    bytes += socket->readAll();
    delete socket;
    return bytes;
  }

 private:
  QString FName;
  QTcpServer FServer;
  bool FUp = false;
};

TEST(ZplCups, RawJobReachesTheQueueAndBadQueuesAreRefused) {
  TSocketQueue queue;
  ASSERT_TRUE(queue.Up());
  QTemporaryDir dir;
  const QStringList job = {"--labels",   "--label", "60x30",    "-s",     "code128",
                           "--sequence", "1:3",     "--prefix", "^XZ~JR-"};
  // A raw queue names no ZPL printer: refused unless --zpl says it takes ZPL.
  TCliRun run =
      RunCli(job + QStringList{"--print", "--printer", queue.Name(), "--zpl-graphic"}, dir.path());
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("is not a ZPL printer"))) << run.Err.toStdString();
  ASSERT_EQ(RunTool(QStringLiteral("cupsdisable"), {queue.Name()}), 0);
  run = RunCli(job + QStringList{"--print", "--printer", queue.Name(), "--zpl"}, dir.path());
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_TRUE(run.Err.contains(QStringLiteral("is stopped"))) << run.Err.toStdString();
  ASSERT_EQ(RunTool(QStringLiteral("cupsenable"), {queue.Name()}), 0);

  run = RunCli(job + QStringList{"--print", "--printer", queue.Name(), "--zpl"}, dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QByteArray received = queue.Receive();
  const TCliRun file = RunCli(job + QStringList{"-o", "same.zpl"}, dir.path());
  ASSERT_EQ(file.ExitCode, 0);
  const QByteArray written = ReadAll(dir.filePath("same.zpl"));
  std::printf("ZPL raw print: the queue's device received %lld bytes, %lld labels\n",
              static_cast<long long>(received.size()),
              static_cast<long long>(received.count("^XA")));
  EXPECT_EQ(received, written);
  EXPECT_EQ(received.count("^XA"), 3);

  // A design goes the same way: the queue receives exactly the file's ZPL.
  WriteFile(dir.filePath("design.json"), R"({"stock": {"page": "60x30", "label": "60x30"},
 "objects": [{"type": "barcode", "x": 3, "y": 3, "height": 10, "style": "code128",
              "data": "{seq}"},
             {"type": "text", "x": 3, "y": 20, "text": "No. {seq}", "size": 8}]})");
  const QStringList design = {"--labels", "--design", "design.json", "--sequence", "1:2",
                              "--prefix", "^XZ~JR-"};
  run = RunCli(design + QStringList{"--print", "--printer", queue.Name(), "--zpl"}, dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QByteArray designReceived = queue.Receive();
  ASSERT_EQ(RunCli(design + QStringList{"-o", "design.zpl"}, dir.path()).ExitCode, 0);
  EXPECT_EQ(designReceived, ReadAll(dir.filePath("design.zpl")));
  EXPECT_EQ(designReceived.count("^XA"), 2);
  EXPECT_TRUE(designReceived.contains("^FH^FDNo. _5EXZ_7EJR-1^FS")) << designReceived.toStdString();
}

}  // namespace
}  // namespace zimbrel::labels::test

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
