// The built program, run as other tools run it: exit codes, --explain lines, messages, and
// what it writes read back by an independent decoder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CliHelpers.h"

namespace zimbrel::test {
namespace {

struct TRow {
  QStringList Args;
  int Exit;
  const char* Explain;  // the whole standard output, or nullptr when not checked
  const char* File;     // written when the run succeeds, absent otherwise; nullptr for none
  const char* Format;   // as the decoder names it
  const char* Decoded;
  const char* Error;  // part of standard error; "" when it must be empty
};

const TRow Rows[] = {
    // 1-9: what the engine makes of a text.
    {{"--explain", "AB"}, 0, "text: ABL\ntokens: * A B L *\naddon: \n", nullptr, "", "", ""},
    {{"--explain", "-s", "code128a", "--no-check", "AB"}, 0, "text: AB\ntokens: \\x80 A B #101 \\x83\naddon: \n", nullptr,
     "", "", ""},
    {{"--explain", "-s", "code128c", "1234"}, 0, "text: 1234\ntokens: \\x82 12 34 82 \\x83\naddon: \n", nullptr, "", "", ""},
    {{"--explain", "-s", "code128b", "--no-check", "a b\\"}, 0, "text: a\\x20b\\x5C\ntokens: \\x81 a \\x20 b \\x5C | \\x83\naddon: \n",
     nullptr, "", "", ""},
    {{"--explain", "-s", "ean13", "-a", "12", "869050451111"}, 0,
     "text: 8690504511113\ntokens: SS A6 B9 A0 B5 B0 A4 CC R5 R1 R1 R1 R1 R3 EE\naddon: C1 O1 C2 O2\n", nullptr, "", "", ""},
    {{"--explain", "-s", "itf", "1234"}, 0, "text: 012348\ntokens: \\x00 0 1 2 3 4 8 \\x01\naddon: \n", nullptr, "", "", ""},
    {{"--explain", "-s", "upce", "0123456", "-o", "upce.png"}, 0, "text: 012345\ntokens: SS E0 O1 E2 O3 E4 O5 CC\naddon: \n",
     "upce.png", "UPC-E", "00123457", ""},
    {{"AB"}, 0, "", nullptr, "", "", ""},  // without --explain or -o nothing is said
    {{"-s", "ean13", "--explain", "abc"}, 1, "", nullptr, "", "", "zimbrel-cli: cannot encode \"abc\" as ean13\n"},

    // 10-22: every style, every format and rotation, read back.
    {{"AB", "-o", "c39.png", "--verify"}, 0, "", "c39.png", "Code39", "ABL", ""},
    {{"-s", "code128a", "HELLO", "-r", "90", "-o", "a.bmp", "--verify"}, 0, "", "a.bmp", "Code128", "HELLOG", ""},
    {{"-s", "code128b", "--no-check", "Zimbrel 1.0", "-r", "180", "-o", "b.svg", "--verify"}, 0, "", "b.svg", "Code128",
     "Zimbrel 1.0", ""},
    {{"-s", "code128c", "--no-check", "123456", "-r", "270", "-o", "c.pdf", "--verify"}, 0, "", "c.pdf", "Code128",
     "123456", ""},
    {{"-s", "itf", "1234567", "-d", "2", "-o", "itf.png", "--verify"}, 0, "", "itf.png", "ITF", "12345670", ""},
    {{"-s", "codabar", "A123B", "-o", "cb.svg", "-r", "90", "--verify"}, 0, "", "cb.svg", "Codabar", "A1239B", ""},
    {{"-s", "ean8", "1234567", "-r", "90", "-o", "e8.bmp", "--verify"}, 0, "", "e8.bmp", "EAN-8", "12345670", ""},
    {{"-s", "ean13", "869050451111", "-o", "e13.pdf", "--verify"}, 0, "", "e13.pdf", "EAN-13", "8690504511113", ""},
    {{"-s", "upca", "03600029145", "-a", "12", "-o", "upca.png", "--verify"}, 0, "", "upca.png", "UPC-A",
     "036000291452 12", ""},
    {{"-s", "ean13", "400638133393", "-a", "52495", "-r", "270", "--font-size", "6", "-o", "addon.svg", "--verify"}, 0, "",
     "addon.svg", "EAN-13", "4006381333931 52495", ""},
    {{"-s", "upce", "--no-check", "0123456", "-r", "180", "-o", "upce.SVG", "--verify"}, 0, "", "upce.SVG", "UPC-E",
     "00123457", ""},
    {{"-s", "code39", "--no-text", "--bar-color", "000080", "--bg-color", "FFFACD", "--dpi", "200", "-d", "3", "Z-9",
      "-o", "col.png", "--verify"},
     0, "", "col.png", "Code39", "Z-9.", ""},
    {{"-s", "ean13", "869050451111", "--dpi", "300", "--bar-width", "0.33", "--left", "30", "--top", "40", "-o", "p.pdf",
      "--verify"},
     0, "", "p.pdf", "EAN-13", "8690504511113", ""},

    // 23-28: refused texts write nothing.
    {{"-s", "ean13", "ABC", "-o", "no.png"}, 1, "", "no.png", "", "", "zimbrel-cli: cannot encode \"ABC\" as ean13\n"},
    {{"-s", "code128c", "--no-check", "1a", "-o", "no.pdf"}, 1, "", "no.pdf", "", "",
     "cannot encode \"1a\" as code128c"},
    {{"-s", "code128b", "\u011e", "-o", "no.svg"}, 1, "", "no.svg", "", "", "cannot encode \"\u011e\" as code128b"},
    {{"-s", "ean13", "--explain", "\u00e9"}, 1, "", nullptr, "", "", "cannot encode \"\u00e9\" as ean13"},
    // Every byte is data, 0x84 too: in Code 128 it is FNC4 and 0x04.
    {{"-s", "code128", "--explain", "A\u0084B"}, 0, "text: A\\x84B\ntokens: StartA A FNC4 \\x84 B #60 Stop\naddon: \n", nullptr,
     "", "", ""},
    {{"-d", "1000", "ABCDEFGHIJ", "-o", "huge.png"}, 1, "", "huge.png", "", "", "too large"},

    // 29-32: --verify fails when the symbol cannot be seen.
    {{"--bar-color", "FFFFFF", "AB", "-o", "white.png", "--verify"}, 1, "", nullptr, "", "", "verify failed for \"white.png\""},
    {{"--bar-color", "FFFFFF", "AB", "-o", "white.svg", "--verify"}, 1, "", nullptr, "", "", "verify failed"},
    {{"--bar-color", "FFFFFF", "AB", "-o", "white.pdf", "--verify"}, 1, "", nullptr, "", "", "verify failed"},
    {{"--bar-color", "FFFFFF", "AB", "-o", "white.bmp", "--verify"}, 1, "", nullptr, "", "", "verify failed"},

    // 33-34: the long option names are the program's own, not the GUI toolkit's.
    {{"--style", "ean8", "1234567", "-o", "long.png"}, 0, "", "long.png", "EAN-8", "12345670", ""},
    {{"--style=bogus", "AB"}, 2, "", nullptr, "", "", "unknown style"},

    // 35-40: usage errors: one line, a hint, nothing written.
    {{"--density", "0", "AB", "-o", "u.png"}, 2, "", "u.png", "", "", "--density must be a whole number"},
    {{"--height", "-1", "AB", "-o", "u.png"}, 2, "", "u.png", "", "", "--height"},
    {{"--height", "nan", "AB"}, 2, "", nullptr, "", "", "--height"},
    {{"--dpi", "0", "AB"}, 2, "", nullptr, "", "", "--dpi"},
    {{"-o", "u.jpg", "AB"}, 2, "", "u.jpg", "", "", "cannot tell the format"},
    {{"-s", "maxi", "AB"}, 2, "", nullptr, "", "", "unknown style"},

    // 41-43: output errors.
    {{"AB", "-o", "missing/x.png"}, 3, "", "missing/x.png", "", "", "cannot write \"missing/x.png\""},
    {{"AB", "-o", "missing/x.bmp"}, 3, "", "missing/x.bmp", "", "", "missing/x.bmp"},
    {{"AB", "-o", "missing/x.pdf"}, 3, "", "missing/x.pdf", "", "", "cannot write"},

    // 42-56: the styles of shipping labels, their named tokens and their reasons for refusing.
    {{"--explain", "-s", "code128", "AB123456cd"}, 0,
     "text: AB123456cd\ntokens: StartB A B CodeC 12 34 56 CodeB c d #20 Stop\naddon: \n", nullptr, "", "", ""},
    {{"--explain", "-s", "code128", "\u00e9\u00e9\u00e9\tb"}, 0,
     "text: \\xE9\\xE9\\xE9\\x09b\ntokens: StartB FNC4 \\xE9 FNC4 \\xE9 FNC4 \\xE9 Shift \\x09 b #36 Stop\naddon: \n", nullptr,
     "", "", ""},
    {{"--explain", "-s", "gs1-128", "(01)0950110153000(10)AB(21)1"}, 0,
     "text: (01)09501101530003(10)AB(21)1\ntokens: StartC FNC1 01 09 50 11 01 53 00 03 10 CodeB A B FNC1 2 1 1 #42 Stop\naddon: \n",
     nullptr, "", "", ""},
    {{"--explain", "-s", "itf14", "1234567890123"}, 0,
     "text: 12345678901231\ntokens: \\x00 1 2 3 4 5 6 7 8 9 0 1 2 3 1 \\x01\naddon: \n", nullptr, "", "", ""},
    {{"-s", "code128", "Zimbrel \u00e9t\u00e9 2026", "-r", "90", "-o", "c128.svg", "--verify"}, 0, "", "c128.svg", "Code128",
     "Zimbrel \u00e9t\u00e9 2026", ""},
    {{"-s", "gs1-128", "(01)09501101530003(10)AB(17)250101", "-o", "gs1.pdf", "--verify"}, 0, "", "gs1.pdf", "Code128",
     "010950110153000310AB\x1D" "17250101", ""},
    {{"-s", "gs1-128", "(00)10614141123456789", "-d", "2", "-r", "270", "-o", "sscc.png", "--verify"}, 0, "", "sscc.png",
     "Code128", "00106141411234567897", ""},
    {{"-s", "itf14", "1234567890123", "-d", "2", "-r", "180", "-o", "itf14.bmp", "--verify"}, 0, "", "itf14.bmp", "ITF",
     "12345678901231", ""},
    {{"-s", "itf14", "--no-bearer", "09501101530003", "-o", "plain.svg", "--verify"}, 0, "", "plain.svg", "ITF",
     "09501101530003", ""},
    // A print is checked with its edges on whole pixels: ITF-14 has exactly the quiet zone readers ask for.
    {{"-s", "itf14", "1234567890123", "-r", "90", "-o", "itf14.pdf", "--verify"}, 0, "", "itf14.pdf", "ITF",
     "12345678901231", ""},
    {{"-s", "gs1-128", "(17)251301", "-o", "no.png"}, 1, "", "no.png", "", "",
     "zimbrel-cli: cannot encode \"(17)251301\" as gs1-128: (17) 251301: month 13\n"},
    {{"-s", "gs1-128", "--explain", "(10)A\u001dB"}, 1, "", nullptr, "", "",
     "cannot encode \"(10)A\\x1DB\" as gs1-128: (10) A\\x1DB: byte \\x1D is not allowed in GS1 data"},
    {{"-s", "itf14", "--no-check", "1234567890123", "-o", "no.svg"}, 1, "", "no.svg", "", "",
     "cannot encode \"1234567890123\" as itf14: 14 digits needed, 13 given"},
    {{"-s", "code128", "--explain", ""}, 1, "", nullptr, "", "", "cannot encode \"\" as code128: the text is empty"},
    {{"-s", "ean13", "--no-bearer", "1"}, 2, "", nullptr, "", "", "--no-bearer applies to the itf14 style only"},
};

TEST(CommandLine, Table) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  int number = 0;
  for (const TRow& row : Rows) {
    ++number;
    SCOPED_TRACE("row " + std::to_string(number) + ": " + row.Args.join(' ').toStdString());
    const TCliRun run = RunCli(row.Args, dir.path());
    EXPECT_EQ(run.ExitCode, row.Exit) << run.Err.toStdString();
    if (row.Explain) {
      EXPECT_EQ(run.Out.toStdString(), row.Explain);
    }
    if (*row.Error == '\0') {
      EXPECT_EQ(run.Err, QString()) << run.Err.toStdString();
    } else {
      EXPECT_TRUE(run.Err.contains(QString::fromUtf8(row.Error))) << run.Err.toStdString();
      EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << "one line: " << run.Err.toStdString();
      EXPECT_TRUE(run.Err.startsWith(QLatin1String("zimbrel-cli: ")));
    }
    if (row.Exit == 2) {
      EXPECT_TRUE(run.Err.contains(QLatin1String("--help")));
    }
    if (row.File == nullptr) continue;
    const QString file = dir.filePath(QString::fromUtf8(row.File));
    if (row.Exit != 0) {
      EXPECT_FALSE(QFile::exists(file)) << "a failed run leaves no file";
      continue;
    }
    const TDecoded decoded = DecodeOutput(file, QString::fromUtf8(row.Decoded).contains(QLatin1Char(' ')));
    EXPECT_TRUE(decoded.Valid) << decoded.Error;
    EXPECT_EQ(decoded.Format, row.Format);
    EXPECT_EQ(decoded.Text, row.Decoded);
  }
  // No scratch file of the atomic saves is left behind.
  for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
    EXPECT_FALSE(name.contains(QLatin1String(".tmp")) || name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

TEST(CommandLine, HelpAndVersion) {
  QTemporaryDir dir;
  const TCliRun help = RunCli({"--help"}, dir.path());
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_TRUE(help.Out.contains(QLatin1String("--bar-width <MM>")));
  EXPECT_TRUE(help.Out.contains(QLatin1String("(default: code39)")));
  const TCliRun version = RunCli({"--version"}, dir.path());
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Out, QStringLiteral("zimbrel-cli " ZIMBREL_VERSION "\n"));
}

// What draws nothing starts no GUI: with a display platform that does not exist, help, the
// version, usage errors and --explain still work, and only drawing fails.
TEST(CommandLine, HelpVersionAndExplainStartNoGuiStack) {
  QTemporaryDir dir;
  struct TCase {
    QStringList Args;
    int ExitCode;
    const char* Out;
  };
  const TCase cases[] = {
      {{"--version"}, 0, "zimbrel-cli " ZIMBREL_VERSION},
      {{"--help"}, 0, "Usage: " ZIMBREL_CLI_PATH " [options] TEXT"},
      {{"--explain", "-s", "ean13", "869050451111"}, 0, "tokens: SS A6 B9 A0 B5 B0 A4 CC R5 R1 R1 R1 R1 R3 EE"},
      {{"-s", "ean13", "ABC"}, 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(ZIMBREL_CLI_PATH), c.Args);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.ExitCode);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).contains(QLatin1String(c.Out)));
  }
}

// The same symbol from the command line and from the component on the platform layer.
TEST(CommandLine, BitmapsMatchTheWindowsPlatformPixelForPixel) {
  QTemporaryDir dir;
  ASSERT_EQ(RunCli({"-s", "ean13", "-r", "90", "869050451111", "-o", "w.png"}, dir.path()).ExitCode, 0);
  ASSERT_EQ(RunCli({"-s", "ean13", "-r", "90", "869050451111", "-o", "w.bmp"}, dir.path()).ExitCode, 0);
  const QImage png(dir.filePath("w.png"));
  const QImage bmp(dir.filePath("w.bmp"));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), bmp.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(png.dotsPerMeterX(), 3780);  // 96 dots per inch

  ASSERT_EQ(RunCli({"--dpi", "300", "AB", "-o", "hi.png"}, dir.path()).ExitCode, 0);
  const QImage high(dir.filePath("hi.png"));
  EXPECT_EQ(high.dotsPerMeterY(), 11811);
  EXPECT_EQ(high.height(), 236);  // 20 mm at 300 dots per inch, text under the bars
}

// A second reader, with its own idea of a symbol, agrees with the first.
TEST(CommandLine, ZbarReadsTheOutput) {
  QTemporaryDir dir;
  struct TCase {
    QStringList Args;
    const char* Symbol;
  };
  const TCase cases[] = {
      {{"-s", "ean13", "869050451111", "-o", "z.png"}, "EAN-13:8690504511113"},
      {{"-s", "ean13", "400638133393", "-d", "2", "-o", "z.bmp"}, "EAN-13:4006381333931"},
      {{"-s", "code128b", "--no-check", "Zimbrel", "-r", "90", "-o", "z.svg"}, "CODE-128:Zimbrel"},
      // zbar names a UPC-A symbol as the EAN-13 it also is.
      {{"-s", "upca", "03600029145", "-o", "z.pdf"}, "EAN-13:0036000291452"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Symbol);
    ASSERT_EQ(RunCli(c.Args, dir.path()).ExitCode, 0);
    const QImage image = LoadOutput(dir.filePath(c.Args.last()));
    const TZbarResult read = ZbarDecode(Pad(image, 20, Qt::white), dir.path(), QStringLiteral("zbar"));
    ASSERT_TRUE(read.Ran) << read.Errors;
    EXPECT_EQ(read.Symbols, std::vector<std::string>{c.Symbol}) << read.Errors;
  }
}

// A device that refuses every byte: the failure is reported and the device stays a device.
TEST(CommandLine, FullDevice) {
  QTemporaryDir dir;
  for (const char* name : {"full.png", "full.svg", "full.pdf", "full.bmp"}) {
    SCOPED_TRACE(name);
    const QString link = dir.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), link));
    const TCliRun run = RunCli({"AB", "-o", QString::fromLatin1(name)}, dir.path());
    EXPECT_EQ(run.ExitCode, 3);
    EXPECT_TRUE(run.Err.contains(QLatin1String("No space left on device"))) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
  }
}

// -o - writes the symbol to standard output, in the format --format names (ZPL unless told),
// and nothing else goes there; it reads back like a file.
TEST(CommandLine, StandardOutput) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    QStringList Format;
    const char* Magic;
    const char* Name;
  } cases[] = {{{"--format", "png"}, "\x89PNG", "out.png"}, {{"--format", "bmp"}, "BM", "out.bmp"}, {{"--format", "svg"}, "<?xml", "out.svg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(ZIMBREL_CLI_PATH), QStringList{"-s", "code128", "A\u0084 1", "-o", "-"} + c.Format);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray bytes = process.readAllStandardOutput();
    EXPECT_TRUE(bytes.startsWith(c.Magic));
    QFile file(dir.filePath(QString::fromLatin1(c.Name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const TDecoded decoded = DecodeOutput(file.fileName(), false);
    EXPECT_EQ(decoded.Bytes, std::string("A\x84 1"));
  }
  EXPECT_EQ(RunCli({"AB", "-o", "-", "--verify"}, dir.path()).ExitCode, 2);
  EXPECT_EQ(RunCli({"AB", "-o", "-", "--format", "gif"}, dir.path()).ExitCode, 2);
}

}  // namespace
}  // namespace zimbrel::test
