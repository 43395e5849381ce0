// zimbrel-cli --labels end to end: the PDF read back label by label, bad input refused with
// a clear message and no file, and a job through the real cups-pdf queue.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "LabelsReadBack.h"
#include "QueueOutput.h"
#include "ScratchQueue.h"

namespace zimbrel::labels::test {
namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // A failed ASSERT here ends only this helper; the calling test carries on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(LabelsReadBack, Ean13SequenceOverTwoPagesAfterSkippingFive) {
  QTemporaryDir dir;
  // --skip 5 leaves the first five cells of page one empty. The 24 labels then fill its other 19
  // cells and 5 on page two. The decoders report 13 digits, so the check digit is added to each
  // value from 869000000100 to 869000000123.
  const TCliRun run = RunCli({"--labels", "--layout", "a4-3x8-70x37", "-s", "ean13", "--sequence",
                              "869000000100:24", "--skip", "5", "-o", "sheet.pdf"},
                             dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  TSheetCheck check;
  check.Layout = *FindLayout("a4-3x8-70x37");
  check.ZxingFormat = "EAN-13";
  check.ZbarType = "EAN-13";
  check.BarModules = 95;
  check.Labels.assign(5, std::nullopt);
  for (int i = 0; i < 24; ++i)
    check.Labels.push_back(WithEanCheck(std::to_string(869000000100LL + i)));
  CheckSheets(dir.filePath("sheet.pdf"), check, dir.path());
}

TEST(LabelsReadBack, Code128FromCsvWithCaptions) {
  QTemporaryDir dir;
  // The file has a byte-order mark, CRLF line ends, a quoted comma, doubled quotes and a caption
  // that spans two lines. Only the sku values are read back.
  WriteFile(dir.filePath("items.csv"),
            "\xEF\xBB\xBF"
            "sku,description\r\n"
            "\"A,1\",\"Bolts, 10 mm\"\r\n"
            "\"say \"\"hi\"\"\",Quoted\r\n"
            "B-2,\"Two\r\nlines\"\r\n"
            "Zimbrel 42,Plain\r\n");
  const TCliRun run = RunCli(
      {"--labels", "--layout", "letter-3x10-66.7x25.4", "-s", "code128b", "--no-check", "--csv",
       "items.csv", "--column", "sku", "--caption-column", "description", "-o", "items.pdf"},
      dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  TSheetCheck check;
  check.Layout = *FindLayout("letter-3x10-66.7x25.4");
  check.ZxingFormat = "Code128";
  check.ZbarType = "CODE-128";
  // The texts differ in length, so BarModules stays 0.
  check.Labels = {"A,1", "say \"hi\"", "B-2", "Zimbrel 42"};
  CheckSheets(dir.filePath("items.pdf"), check, dir.path());
}

TEST(LabelsReadBack, RollAtThermalResolution) {
  QTemporaryDir dir;
  const TCliRun run =
      RunCli({"--labels", "--layout", "roll-57x32", "--dpi", "203", "-s", "code128b", "--no-check",
              "--sequence", "7:3:10", "--width", "4", "--prefix", "TAG-", "-o", "roll.pdf"},
             dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  TSheetCheck check;
  check.Layout = *FindLayout("roll-57x32");
  // The check uses the same resolution as --dpi, so the raster's cells round like the label's
  // dots.
  check.Dpi = 203;
  check.ZxingFormat = "Code128";
  check.ZbarType = "CODE-128";
  check.BarModules = 11 * 8 + 35;  // start, eight characters, check, stop
  check.Labels = {"TAG-0007", "TAG-0017", "TAG-0027"};
  CheckSheets(dir.filePath("roll.pdf"), check, dir.path());
}

// The shipping-label styles reach the labels job through the engine like the others.
TEST(LabelsReadBack, ShippingStylesOnARoll) {
  struct TRow {
    const char* Style;
    const char* Value;
    const char* ZxingFormat;
    const char* ZbarType;
    const char* Decoded;
  };
  // The decoders report GS1-128 data without parentheses. ITF-14 is given 13 digits and decoded
  // with its check digit 3 appended. zbarimg names ITF as I2/5.
  const TRow rows[] = {
      {"code128", "Box 12345678", "Code128", "CODE-128", "Box 12345678"},
      {"gs1-128", "(01)09501101530003", "Code128", "CODE-128", "0109501101530003"},
      {"itf14", "0950110153000", "ITF", "I2/5", "09501101530003"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Style);
    QTemporaryDir dir;
    WriteFile(dir.filePath("list.txt"), QByteArray(row.Value) + "\n");
    const TCliRun run = RunCli({"--labels", "--layout", "roll-100x50", "--dpi", "300", "-s", row.Style,
                                "--batch", "list.txt", "-o", "roll.pdf"},
                               dir.path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    TSheetCheck check;
    check.Layout = *FindLayout("roll-100x50");
    check.Dpi = 300;
    check.ZxingFormat = row.ZxingFormat;
    check.ZbarType = row.ZbarType;
    check.Labels = {row.Decoded};
    CheckSheets(dir.filePath("roll.pdf"), check, dir.path());
  }
}

// Each row must end with its exit code and print its message on stderr. The rows use 2 for
// settings or files refused before any record, 1 for a record that cannot be read or encoded, and
// 3 for output that cannot be written. No out.pdf and no file matching the PDF patterns may
// remain.
TEST(LabelsCommandLine, BadInputIsRefusedAndWritesNothing) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("ok.csv"), "sku,name\n869000000001,A\n");
  WriteFile(dir.filePath("ragged.csv"), "sku,name\n869000000001,A\n869000000002\n");
  WriteFile(dir.filePath("open.csv"), "sku\n\"869000000001\n869000000002\n");
  WriteFile(dir.filePath("list.txt"), "123456789012\nABC\n");
  struct TRow {
    QStringList Args;
    int Exit;
    const char* Message;
  };
  const QStringList ean{"--labels", "--layout", "a4-3x8-70x37", "-s", "ean13", "-o", "out.pdf"};
  // own has no --layout, so each row supplies the label, grid or layout. 3 × 80 = 240 mm shows
  // that a given label starts at the page's left edge.
  const QStringList own{"--labels", "-s", "code128b", "--sequence", "1:3", "-o", "out.pdf"};
  // For 999999999990:20 the message names the last value, 999999999990 + 19 = 1000000000009.
  const std::vector<TRow> rows{
      {own + QStringList{"--label", "0x37"}, 2,
       "the label width must be a number above 0 and at most 10000 mm, not 0"},
      {own + QStringList{"--label", "70xnan"}, 2,
       "the label height must be a number above 0 and at most 10000 mm, not nan"},
      {own + QStringList{"--label", "80x37", "--grid", "3x8"}, 2,
       "the labels reach 240 mm across, beyond the page width 210 mm"},
      {own + QStringList{"--layout", "a4-3x8-70x37", "--pitch", "60x37"}, 2,
       "the horizontal pitch 60 mm is smaller than the label width 70 mm"},
      {own + QStringList{"--layout", "a4-3x8-70x37", "--skip", "24"}, 2,
       "--skip 24 is beyond the sheet: it has 24 labels, so at most 23 can be skipped"},
      {own + QStringList{"--layout", "no-such"}, 2,
       "unknown layout \"no-such\" (see --list-layouts)"},
      {ean + QStringList{"--csv", "ok.csv", "--column", "price"}, 2,
       "--column: the CSV file has no column \"price\""},
      {ean + QStringList{"--csv", "ragged.csv", "--column", "sku"}, 1,
       "line 3: the row has 1 fields, the header 2; nothing was written"},
      {ean + QStringList{"--csv", "open.csv", "--column", "sku"}, 1,
       "line 2: a quoted field is not closed before the end of the file"},
      {ean + QStringList{"--sequence", "999999999990:20"}, 2,
       "the sequence runs out of digits: 1000000000009 has more than the 12 data digits"},
      {ean + QStringList{"--batch", "list.txt"}, 1,
       "line 2: an EAN-13 text is 12 digits, or 13 with its check digit, not \"ABC\"; nothing was "
       "written"},
      {ean + QStringList{"--batch", "missing.txt"}, 2, "cannot read \"missing.txt\": no such file"},
      {{"--labels", "--layout", "a4-3x8-70x37", "--sequence", "1:2", "-o", "no/such/dir/out.pdf"},
       3,
       "cannot write \"no/such/dir/out.pdf\""},
      {{"--labels", "--layout", "a4-3x8-70x37", "--sequence", "1:2", "-o", "out.png"},
       2,
       "labels are written as PDF"},
      {{"--sequence", "1:2"}, 2, "--sequence goes with --labels"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Args.join(' ').toStdString());
    const TCliRun run = RunCli(r.Args, dir.path());
    EXPECT_EQ(run.ExitCode, r.Exit);
    EXPECT_TRUE(run.Err.contains(QString::fromUtf8(r.Message))) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    // The hidden ".*.pdf*" pattern also catches any partly written file left beside out.pdf.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.pdf", ".*.pdf*"}, QDir::Files | QDir::Hidden).size(),
              0);
  }
  // A failing job leaves an earlier file as it was.
  WriteFile(dir.filePath("out.pdf"), "earlier");
  // The second line of list.txt, ABC, fails as EAN-13, so the run exits 1.
  EXPECT_EQ(RunCli(ean + QStringList{"--batch", "list.txt"}, dir.path()).ExitCode, 1);
  QFile earlier(dir.filePath("out.pdf"));
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
}

TEST(LabelsCommandLine, ListsTheBuiltInLayouts) {
  QTemporaryDir dir;
  const TCliRun run = RunCli({"--list-layouts"}, dir.path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  // The whole line is matched, spacing included, so any change to the column widths shows here.
  EXPECT_TRUE(
      run.Out.contains(QStringLiteral("letter-2x10-101.6x25.4   Letter             101.6 x 25.4    "
                                      " 2 x 10  3.96875, 12.7     106.3625 x 25.4   Avery 5161, "
                                      "5261, 8161\n")))
      << run.Out.toStdString();
  // Each name is followed by a space, as in the LayoutTable check of the core tests.
  for (const TLabelLayout& l : BuiltInLayouts())
    EXPECT_TRUE(run.Out.contains(QString::fromStdString(l.Name + " "))) << l.Name;
}

TEST(LabelsCommandLine, SkippedRecordsLeaveTheirLabelEmpty) {
  QTemporaryDir dir;
  // With --copies 2, each record takes two cells. BAD's two cells stay empty, and the run still
  // exits 1 even though the PDF is written.
  WriteFile(dir.filePath("list.txt"), "869000000001\nBAD\n869000000002\n");
  const TCliRun run = RunCli({"--labels", "--layout", "a4-3x8-70x37", "-s", "ean13", "--batch",
                              "list.txt", "--on-error", "skip", "--copies", "2", "-o", "out.pdf"},
                             dir.path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(
      run.Err.contains("line 2: an EAN-13 text is 12 digits, or 13 with its check digit, not "
                       "\"BAD\"; its label is left empty"))
      << run.Err.toStdString();
  TSheetCheck check;
  check.Layout = *FindLayout("a4-3x8-70x37");
  check.ZxingFormat = "EAN-13";
  check.ZbarType = "EAN-13";
  const std::string first = WithEanCheck("869000000001");
  const std::string third = WithEanCheck("869000000002");
  check.Labels = {first, first, std::nullopt, std::nullopt, third, third};
  // The top two rows are enough here: rasterise at a lower resolution.
  check.Dpi = 300;
  // Modules are not counted at this lower resolution.
  check.BarModules = 0;
  QTemporaryDir raster;
  // The PDF is at 600 dpi; its cells in 300 dpi pixels are the same rounding of millimetres.
  CheckSheets(dir.filePath("out.pdf"), check, raster.path());
}

// A GS1 element without its companion is printed with a warning naming the record (the other
// element may be on another symbol of the label); --gs1-strict refuses the record instead.
TEST(LabelsCommandLine, GS1WarningsNameTheRecord) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("list.txt"), "(01)09501101530003(10)AB\n(10)AB\n");
  WriteFile(dir.filePath("design.json"), R"({"stock": "roll-57x32", "objects": [
    {"type": "barcode", "x": 2, "y": 2, "height": 20, "style": "gs1-128", "data": "{record}"}]})");
  const QString warning =
      QStringLiteral("zimbrel-cli: warning: line 2: (10) AB: needs (01), (02), (03), (8006) or (8026)\n");
  const QString designWarning = QStringLiteral(
      "zimbrel-cli: warning: line 2: objects[0] (barcode): (10) AB: needs (01), (02), (03), (8006) or (8026)\n");
  const struct {
    QStringList Args;
    QString Expected;
  } rows[] = {
      {{"--layout", "a4-3x8-70x37", "-s", "gs1-128", "-o", "out.pdf"}, warning},
      {{"--layout", "roll-57x32", "--dpi", "203", "-s", "gs1-128", "-o", "out.zpl"}, warning},
      {{"--design", "design.json", "-o", "out.pdf"}, designWarning},
      {{"--design", "design.json", "--dpi", "203", "-o", "out.zpl"}, designWarning},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Args.join(' ').toStdString());
    // The same records go through a layout and through a design, to PDF and to ZPL. In each case
    // the warning is all of stderr and the run exits 0.
    const TCliRun run = RunCli(QStringList{"--labels", "--batch", "list.txt"} + r.Args, dir.path());
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, r.Expected);
  }
  // --gs1-strict turns the same warning into a refused record, so the run exits 1 and writes no
  // file.
  const TCliRun strict = RunCli({"--labels", "--batch", "list.txt", "--layout", "a4-3x8-70x37",
                                 "-s", "gs1-128", "--gs1-strict", "-o", "strict.pdf"},
                                dir.path());
  EXPECT_EQ(strict.ExitCode, 1);
  EXPECT_TRUE(strict.Err.contains("line 2: cannot encode \"(10)AB\" as GS1-128: (10) AB: needs (01), (02), "
                                  "(03), (8006) or (8026); nothing was written"))
      << strict.Err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("strict.pdf")));
}

// Without a scheduler the job is refused with that reason, not "unknown queue".
TEST(LabelsPrint, NoSchedulerIsSaidAsSuch) {
  // The old value is put back right after the run, before any check. A null QByteArray means the
  // variable was unset, so it is unset again.
  const QByteArray saved = qgetenv("CUPS_SERVER");
  qputenv("CUPS_SERVER", "/nonexistent/zimbrel-cups.sock");
  QTemporaryDir dir;
  const TCliRun run = RunCli({"--labels", "--layout", "a4-3x8-70x37", "-s", "ean13", "--sequence",
                              "869000000001:2", "--print", "--printer", "ZimbrelPDF"},
                             dir.path());
  if (saved.isNull()) qunsetenv("CUPS_SERVER");
  else qputenv("CUPS_SERVER", saved);
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_EQ(run.Err.trimmed().toStdString(),
            "zimbrel-cli: the print service is not running (no scheduler answers at "
            "/nonexistent/zimbrel-cups.sock)");
}

// A stopped queue takes the job and holds it: the run says so and fails.
TEST(LabelsCups, AStoppedQueueHoldsTheJobAndSaysSo) {
  if (qEnvironmentVariable("ZIMBREL_CUPS_OUT").isEmpty())
    GTEST_SKIP() << "run through ctest, whose fixture sets up the print service";
  zimbrel::test::TScratchQueue queue("ZimbrelStopped");
  ASSERT_TRUE(queue.Error().isEmpty()) << queue.Error().toStdString();
  // Stop returning an empty string is taken as success, as with Error above.
  ASSERT_TRUE(queue.Stop().isEmpty());
  QTemporaryDir dir;
  const TCliRun run = RunCli({"--labels", "--layout", "a4-3x8-70x37", "-s", "ean13", "--sequence",
                              "869000000001:2", "--print", "--printer", queue.Name()},
                             dir.path());
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_EQ(run.Err.trimmed().toStdString(),
            "zimbrel-cli: the print queue \"" + queue.Name().toStdString() +
                "\" is stopped: the job is held there and prints only when the queue is started "
                "again (cupsenable " + queue.Name().toStdString() + ")");
  // The held job must still be waiting in the stopped queue.
  EXPECT_FALSE(queue.Jobs().isEmpty()) << "no job waits in the stopped queue";
}

// Through the print service onto the cups-pdf queue that the ctest fixture sets up.
TEST(LabelsCups, ATwoPageJobReadsBack) {
  const QString outDir = qEnvironmentVariable("ZIMBREL_CUPS_OUT");
  if (outDir.isEmpty()) GTEST_SKIP() << "run through ctest, whose fixture sets up the queue";
  QDir out(outDir);
  // PDFs from earlier runs are removed, so the one found belongs to this job.
  for (const QString& old : out.entryList({"*.pdf"}, QDir::Files)) QFile::remove(out.filePath(old));
  QTemporaryDir dir;
  const TCliRun run = RunCli(
      {"--labels", "--layout", "a4-2x7-99.1x38.1", "-s", "code128b", "--no-check", "--sequence",
       "1:17", "--width", "3", "--prefix", "T-", "--print", "--printer", "ZimbrelPDF"},
      dir.path());
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  const QStringList pdfs = zimbrel::test::WaitForQueuedPdfs(out);
  ASSERT_EQ(pdfs.size(), 1) << "one job, one PDF from the queue in " << outDir.toStdString();
  TSheetCheck check;
  check.Layout = *FindLayout("a4-2x7-99.1x38.1");
  // The queued PDF is rasterised at 300 dpi.
  check.Dpi = 300;
  check.ZxingFormat = "Code128";
  check.ZbarType = "CODE-128";
  for (int i = 1; i <= 17; ++i)
    check.Labels.push_back("T-" + QString::number(i).rightJustified(3, '0').toStdString());
  CheckSheets(out.filePath(pdfs.first()), check, dir.path());
}

}  // namespace
}  // namespace zimbrel::labels::test
