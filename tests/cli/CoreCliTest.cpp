// The program's Qt-free half against its Qt half: the same command line read the same way,
// the same messages, and the same bytes in every file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CliArgs.h"
#include "CliHelpers.h"
#include "CliOptions.h"
#include "CliRender.h"
#include "CoreBatch.h"
#include "CoreRender.h"

namespace zimbrel::cli {
namespace {

// Builds the word vector the core parser takes. The program name comes first, then each argument
// converted with toStdString, so the core reads the same words that QtParse hands to the Qt
// parser.
std::vector<std::string> Words(const QStringList& args) {
  std::vector<std::string> words{"zimbrel-cli"};
  for (const QString& a : args) words.push_back(a.toStdString());
  return words;
}

// Prepends the same program name that Words uses, so both halves parse identical command lines and
// any difference in outcome comes from the parsers alone.
TParseOutcome QtParse(const QStringList& args) { return ParseCommandLine(QStringList{"zimbrel-cli"} + args); }

TEST(CoreArgs, HelpIsTheQtPartsHelp) {
  // The Qt part names the program as its application does; the rest is word for word.
  const std::string qt = QtParse({"--help"}).HelpText.toStdString();
  // usage is 7, the length of "Usage: ". If the help begins "Usage: zimbrel-cli [options]", find
  // returns 18 and substr(7, 11) yields "zimbrel-cli".
  const std::size_t usage = std::string("Usage: ").size();
  // ASSERT stops the test here, before substr, when the text does not start with "Usage: ". rfind
  // from position 0 only matches at the very start.
  ASSERT_EQ(qt.rfind("Usage: ", 0), 0u);
  // Feeds the program name the Qt part used into the core's HelpText, so the whole text can be
  // compared character for character.
  EXPECT_EQ(HelpText(qt.substr(usage, qt.find(" [options]") - usage)), qt);
}

TEST(CoreArgs, ReadsACommandLineAsTheQtPartDoes) {
  // Each row must be handled by the core itself and match the Qt parser's kind and message. The
  // rows cover runs, help and version requests, and usage errors such as out-of-range numbers, bad
  // colours, conflicting options and batch misuse.
  const QStringList rows[] = {
      // Runs.
      {"-s", "UPCA", "-a", "12345", "-d", "3", "-H", "12.5", "-r", "270", "--align", "right", "--no-text", "--no-check",
       "--bar-color", "#102030", "--bg-color", "a0b0c0", "--font", "DejaVu Sans", "--font-size", "11", "--dpi", "300",
       "--bar-width", "0.33", "-o", "x.PNG", "--explain", "03600029145"},
      {"--style=itf14", "--no-bearer", "--output=-", "--format", "svg", "1234567890123"},
      {"-o", "-", "1"},
      {"-s", "gs1-128", "--gs1-strict", "--zpl-graphic", "-o", "a.zpl", "--dpi", "300", "(01)09501101530003"},
      {"--", "-5"},
      {"-s", "code128b", "\u00e9t\u00e9"},
      {"\u011e"},
      {"--batch", "-", "--out-dir", "out", "--format", "SVG", "--jobs", "3", "--height", "1e2"},
      {"--batch", "l.txt", "--out-dir", "o"},
      {"AB", "-d", " 7 "},
      {"-h"}, {"--help-all", "AB"}, {"-v"}, {"--version", "--density", "0"},
      // Usage errors.
      {"--density", "0", "AB"}, {"--density", "2.5", "AB"}, {"--density", "", "AB"}, {"--density", "+", "AB"},
      {"--density", "99999999999999999999", "AB"}, {"--height", "-1", "AB"}, {"--height", "nan", "AB"},
      {"--height", "inf", "AB"}, {"--height", "0", "AB"}, {"--height", "1e300", "AB"}, {"--height", "0x10", "AB"},
      {"--dpi", "ten", "AB"}, {"--font-size", "0", "AB"}, {"--left", "-3", "AB"}, {"--top", "x", "AB"},
      {"--bar-width", "x", "AB"}, {"--bar-color", "12345", "AB"}, {"--bg-color", "GGGGGG", "AB"},
      {"--bg-color", "0x1234", "AB"}, {"-s", "qr", "AB"}, {"-r", "45", "AB"}, {"--align", "middle", "AB"},
      {"-s", "ean13", "-a", "123", "1"}, {"-a", "12", "AB"}, {"-s", "code128", "--no-bearer", "AB"},
      {"--gs1-strict", "AB"}, {"-o", "out.gif", "AB"}, {"-o", "dir.png/out", "AB"}, {"-o", "", "AB"}, {}, {"AB", "CD"},
      {"-d", "1", "--density", "2", "AB"}, {"--batch", "list.txt"}, {"--batch", "", "--out-dir", "d"},
      {"--batch", "list.txt", "--out-dir", "d", "AB"}, {"--batch", "list.txt", "--out-dir", "d", "-o", "a.png"},
      {"--batch", "list.txt", "--out-dir", "d", "--format", "jpg"}, {"--batch", "l", "--out-dir", "d", "--format", "zpl"},
      {"--batch", "l", "--out-dir", "d", "--explain"}, {"--batch", "l", "--out-dir", "d", "--zpl-graphic"},
      {"--format", "png", "AB"}, {"--jobs", "2", "AB"}, {"--batch", "l", "--out-dir", "d", "--jobs", "0"},
      {"--font", "\u0416", "AB"}, {"--font", " ", "AB"}, {"-o", "-", "--format", "gif", "AB"}, {"--zpl-graphic", "AB"},
      {"-o", "a.zpl", "--dpi", "250", "AB"}, {"--out-dir", "d", "AB"},
  };
  for (const QStringList& args : rows) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const TArgsOutcome core = ParseArgs(Words(args));
    const TParseOutcome qt = QtParse(args);
    // A row the core hands back as NeedsQt would compare nothing, so it fails the whole test at
    // once.
    ASSERT_NE(core.Kind, TArgsOutcome::NeedsQt);
    // The two outcome enums are distinct types and are compared as ints. The test therefore relies
    // on both listing their kinds in the same order.
    EXPECT_EQ(static_cast<int>(core.Kind), static_cast<int>(qt.Kind));
    EXPECT_EQ(core.Message, qt.Message.toStdString());
    // Only a Run outcome carries parsed fields. For help, version and usage errors, the kind and
    // message are all that is compared.
    if (core.Kind != TArgsOutcome::Run) continue;
    const TCliArgs& c = core.Args;
    const TCliOptions& q = qt.Options;
    EXPECT_EQ(c.Text, q.Text.toStdString());
    EXPECT_EQ(c.TextBytes, q.TextBytes);
    EXPECT_EQ(c.Style, q.Style);
    EXPECT_EQ(c.AddOn, q.AddOn);
    EXPECT_EQ(c.Density, q.Density);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so "12.5" or "1e2" parsed by either
    // side still compares equal.
    EXPECT_DOUBLE_EQ(c.HeightMM, q.HeightMM);
    EXPECT_EQ(c.Rotation, q.Rotation);
    EXPECT_EQ(c.Alignment, q.Alignment);
    EXPECT_EQ(c.ShowText, q.ShowText);
    EXPECT_EQ(c.Check, q.Check);
    EXPECT_EQ(c.BearerBars, q.BearerBars);
    EXPECT_EQ(c.GS1Strict, q.GS1Strict);
    EXPECT_EQ(c.BarColor, q.BarColor);
    EXPECT_EQ(c.BackgroundColor, q.BackgroundColor);
    EXPECT_EQ(c.FontFamily, q.FontFamily);
    EXPECT_EQ(c.FontSize, q.FontSize);
    EXPECT_EQ(c.Dpi, q.Dpi);
    EXPECT_DOUBLE_EQ(c.BarWidthMM, q.BarWidthMM);
    EXPECT_EQ(c.Output, q.Output.toStdString());
    // Format enums differ between the halves and are cast for the same reason as the outcome kind.
    EXPECT_EQ(static_cast<int>(c.Format), static_cast<int>(q.Format));
    EXPECT_EQ(c.Explain, q.Explain);
    EXPECT_EQ(c.ZplGraphic, q.ZplGraphic);
    EXPECT_EQ(c.BatchFile, q.BatchFile.toStdString());
    EXPECT_EQ(c.OutDir, q.OutDir.toStdString());
    EXPECT_EQ(static_cast<int>(c.BatchFormat), static_cast<int>(q.BatchFormat));
    EXPECT_EQ(c.Jobs, q.Jobs);
  }
}

// Each row here must come back as NeedsQt so the Qt parser decides it. These are PDF output,
// --verify, label options, unknown options, a missing value, a short option with its value
// attached, and a long flag given "=value".
TEST(CoreArgs, LeavesToTheQtPartWhatNeedsItOrWhatItDoesNotRead) {
  const QStringList rows[] = {
      {"-o", "a.pdf", "AB"},          {"-o", "-", "--format", "PDF", "AB"},     {"--verify", "-o", "a.png", "AB"},
      {"--verify", "AB"},             {"--batch", "l", "--out-dir", "d", "--format", "pdf"},
      {"--labels", "--batch", "l"},   {"--list-layouts"},                        {"--layout", "x", "AB"},
      {"--nosuch", "AB"},             {"--density"},                             {"-sean13", "1"},
      {"--no-text=1", "AB"},          {"--help", "--labels"},
  };
  for (const QStringList& args : rows) {
    SCOPED_TRACE(args.join(' ').toStdString());
    EXPECT_EQ(ParseArgs(Words(args)).Kind, TArgsOutcome::NeedsQt);
  }
}

// Raw byte lines go to both batch parsers, including CR endings, whitespace-only lines, invalid
// UTF-8, overlong and surrogate encodings, C1 and zero-width characters, and extra tabs. Each must
// give the same blank flag and the same error.
TEST(CoreBatch, ReadsLinesAsTheQtPartDoes) {
  const char* rows[] = {
      "869050451111",      "869050451111\tfirst",   "  \t \r",            "",                "ABC\r",
      "A\t.hidden",        "A\ta..b",               "A\tx/y",             "A\tx\\y",         "A\tx\x01y",
      "A\t\xc2\x85",       "A\tzero\xe2\x80\x8bwidth", "A\t",             "\xff\tname",      "\xc3\xa9t\xc3\xa9\t\xc3\xa9t\xc3\xa9 2",
      "\xd0\x96\tok",      "\xed\xa0\x80",          "\xc0\xaf",           "a\tb\tc",
  };
  for (const char* raw : rows) {
    SCOPED_TRACE(raw);
    const TCoreBatchLine core = ParseCoreBatchLine(raw);
    const TBatchLine qt = ParseBatchLine(QByteArray(raw));
    EXPECT_EQ(core.Blank, qt.Blank);
    EXPECT_EQ(core.Error, qt.Error.toStdString());
    // Text, bytes and name are compared only for good, non-blank lines. On other lines these
    // fields are not part of the contract.
    if (!core.Error.empty() || core.Blank) continue;
    EXPECT_EQ(core.Text, qt.Text.toStdString());
    EXPECT_EQ(core.TextBytes, qt.TextBytes);
    EXPECT_EQ(core.Name, qt.Name.toStdString());
  }
  // A 201-character name is checked directly through both FileNameProblem overloads, so their
  // length limits must agree.
  const std::string longName(201, 'n');
  EXPECT_EQ(FileNameProblem(longName), FileNameProblem(QString::fromStdString(longName)).toStdString());
}

// Returns an empty array when the file cannot be opened, so a missing output shows up as the
// isEmpty expectation failing.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The previous renderer (Qt's side, which PDF still takes) and the core's write the same
// bytes for every raster, SVG and ZPL file.
TEST(CoreRender, WritesTheQtRenderersBytes) {
  // Each row sets a style with options that change geometry or colour: add-ons, rotation, density,
  // height, fonts, bearer bars, bar width and check digits. Every row is written in each format
  // below.
  const QStringList rows[] = {
      {"-s", "ean13", "012345678905"},
      {"-s", "upca", "-a", "12", "03600029145", "-r", "90"},
      {"-s", "ean13", "-a", "52495", "400638133393", "-r", "270", "--font-size", "6"},
      {"-s", "code39", "--no-text", "--bar-color", "000080", "--bg-color", "FFFACD", "--dpi", "300", "-d", "3", "Z-9"},
      {"-s", "code128b", "Zimbrel 1.0", "-r", "180", "--align", "left", "--font", "DejaVu Sans"},
      {"-s", "code128c", "123456", "-H", "5", "--dpi", "300"},
      {"-s", "itf14", "1234567890123", "-d", "2"},
      {"-s", "itf14", "--no-bearer", "1234567890123"},
      {"-s", "gs1-128", "(01)09501101530003(10)AB(17)250101", "--bar-width", "0.5"},
      {"-s", "codabar", "A123B", "--no-check"},
      {"-s", "upce", "0123456", "--font-size", "14"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // n numbers the output pairs. 11 rows times four formats plus one graphic ZPL each gives 55
  // old/new file pairs, so no file is overwritten.
  int n = 0;
  for (const QStringList& args : rows) {
    for (const char* format : {"png", "bmp", "svg", "zpl"}) {
      for (const bool graphic : {false, true}) {
        // --zpl-graphic is only tried with ZPL; for the other formats the graphic pass is skipped.
        if (graphic && QLatin1String(format) != QLatin1String("zpl")) continue;
        QStringList full = args;
        // ++n runs here, and newFile then reuses the same n, so old7.svg and new7.svg form one
        // pair.
        const QString oldFile = dir.filePath(QStringLiteral("old%1.%2").arg(++n).arg(QLatin1String(format)));
        const QString newFile = dir.filePath(QStringLiteral("new%1.%2").arg(n).arg(QLatin1String(format)));
        if (graphic) full << "--zpl-graphic";
        SCOPED_TRACE((full.join(' ') + " " + QLatin1String(format)).toStdString());
        // The output file is passed last through -o, and its extension picks the format each
        // parser infers.
        const TArgsOutcome core = ParseArgs(Words(full + QStringList{"-o", newFile}));
        const TParseOutcome qt = QtParse(full + QStringList{"-o", oldFile});
        ASSERT_EQ(core.Kind, TArgsOutcome::Run) << core.Message;
        ASSERT_EQ(qt.Kind, TParseOutcome::Run);
        TRenderer before(qt.Options);
        TCoreRenderer after(core.Args);
        // The two halves report success with their own constants, ExitOk and CoreExitOk.
        ASSERT_EQ(before.Render(qt.Options.Text, qt.Options.TextBytes, oldFile, qt.Options.Format).Code, ExitOk);
        ASSERT_EQ(after.Render(core.Args.Text, core.Args.TextBytes, newFile.toStdString(), core.Args.Format).Code,
                  CoreExitOk);
        const QByteArray old = ReadAll(oldFile);
        EXPECT_FALSE(old.isEmpty());
        // The files must match byte for byte, not just decode alike.
        EXPECT_TRUE(ReadAll(newFile) == old);
      }
    }
  }
}

// An engine warning names its batch line, in line order, whichever half draws the batch.
TEST(CoreBatch, WarningsNameTheirLine) {
  // Per the test above, png and svg batches are parsed by the core while a pdf batch is left to
  // the Qt part, so this loop exercises both halves.
  for (const char* format : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    QTemporaryDir dir;
    const QByteArray list = "(01)09501101530003(10)AB\n(10)AB\tlot\n(17)251301\n(21)X\n";
    // Two jobs may draw lines out of order, yet the expected stderr below is still in line order.
    const test::TCliRun run = test::RunCli({"-s", "gs1-128", "--batch", "-", "--out-dir", "out", "--format", format,
                                            "--jobs", "2"},
                                           dir.path(), list);
    // The run ends with 1 while the other lines' files are still written.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err.toStdString(),
              "zimbrel-cli: warning: line 2: (10) AB: needs (01), (02), (03), (8006) or (8026)\n"
              "zimbrel-cli: line 3: cannot encode \"(17)251301\" as gs1-128: (17) 251301: month 13\n"
              "zimbrel-cli: warning: line 4: (21) X: needs (01), (03) or (8006)\n");
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("000001.") + format, QStringLiteral("000004.") + format,
                           QStringLiteral("lot.") + format}));
  }
}

}  // namespace
}  // namespace zimbrel::cli
