// Batches: good and bad lines side by side, names that try to leave the directory, input
// from a pipe, and the exit code that sums them up.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CliHelpers.h"

namespace zimbrel::test {
namespace {

// Lists plain files sorted by name, with hidden and system entries included so that a leftover
// dot-named scratch file or a link shows up. Subdirectories are not listed.
QStringList FilesIn(const QString& path) {
  return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(Batch, GoodAndBadLinesAndEscapingNames) {
  QTemporaryDir root;
  // The program runs inside in, so out resolves from there. A name that escaped out would land in
  // in or in the root, which the later checks cover.
  ASSERT_TRUE(QDir(root.path()).mkpath("in/out"));
  const QByteArray list =
      "869050451111\tfirst\n"    // 1: named
      "400638133393\n"           // 2: numbered
      "ABC\n"                    // 3: refused
      "\n"                       // 4: blank, skipped
      "869050451111\t../up\n"    // 5: would leave the directory
      "869050451111\t/tmp/abs\n" // 6
      "869050451111\t.hidden\n"  // 7
      "869050451111\ta\\b\n"     // 8
      "869050451111\tx\x01y\n"   // 9
      "\xC4\x9E\n"               // 10: beyond Latin-1
      "590123412345\t\xC3\xA9t\xC3\xA9 2\r\n"  // 11: UTF-8 name with a space, CR LF
      "590123412345\t:colon\n";               // 12: a plain name, not a resource path
  QFile file(root.filePath("in/list.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(list);
  file.close();

  const TCliRun run =
      RunCli({"--batch", "list.txt", "--out-dir", "out", "-s", "ean13", "--format", "bmp", "--verify"}, root.filePath("in"));
  // Exit code 1 comes with the good lines still written, so refused lines and bad names do not
  // stop the batch.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(FilesIn(root.filePath("in/out")), (QStringList{"000002.bmp", ":colon.bmp", "first.bmp", "\u00e9t\u00e9 2.bmp"}));
  EXPECT_EQ(FilesIn(root.filePath("in")), QStringList{"list.txt"});
  // The root holds only the in directory, which FilesIn does not list, so nothing escaped upward.
  EXPECT_EQ(FilesIn(root.path()), QStringList{});
  EXPECT_FALSE(QFile::exists("/tmp/abs.bmp"));
  const QStringList messages = run.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const QStringList expected = {"zimbrel-cli: line 3: cannot encode \"ABC\" as ean13",
                                "zimbrel-cli: line 5: bad name \"../up\": a name must not start with a dot",
                                "zimbrel-cli: line 6: bad name \"/tmp/abs\": a name must not contain a path separator",
                                "zimbrel-cli: line 7: bad name \".hidden\": a name must not start with a dot",
                                "zimbrel-cli: line 8: bad name \"a\\b\": a name must not contain a path separator",
                                "zimbrel-cli: line 9: bad name \"x\\x01y\": a name must not contain a control character",
                                "zimbrel-cli: line 10: cannot encode \"\u011e\" as ean13"};
  EXPECT_EQ(messages, expected) << run.Err.toStdString();

  const TDecoded first = DecodeOutput(root.filePath("in/out/first.bmp"), false);
  // The check digit is appended. Weights 1 and 3 on 869050451111 give 28 + 3 × 13 = 67, so the
  // check digit is 3.
  EXPECT_EQ(first.Text, "8690504511113");
  EXPECT_EQ(DecodeOutput(root.filePath("in/out/000002.bmp"), false).Text, "4006381333931");
  EXPECT_EQ(DecodeOutput(root.filePath("in/out/\u00e9t\u00e9 2.bmp"), false).Text, "5901234123457");
}

TEST(Batch, StandardInputEveryFormatAndAllGood) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
  for (const char* format : {"png", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    const TCliRun run = RunCli({"--batch", "-", "--out-dir", "out", "--format", format, "-s", "code128b", "--no-check"},
                               dir.path(), "Hello\tone\nWorld");
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    const QString ext = QString::fromLatin1(format);
    EXPECT_EQ(DecodeOutput(dir.filePath("out/one." + ext), false).Text, "Hello");
    EXPECT_EQ(DecodeOutput(dir.filePath("out/000002." + ext), false).Text, "World");
  }
}

TEST(Batch, OutputAndInputProblems) {
  QTemporaryDir dir;
  QFile file(dir.filePath("list.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("AB\tlink\nCD\tsub\n");
  file.close();

  // A missing directory is made, parents and all; one that cannot be made is named.
  const TCliRun newDir = RunCli({"--batch", "list.txt", "--out-dir", "made/deep"}, dir.path());
  EXPECT_EQ(newDir.ExitCode, 0) << newDir.Err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("made/deep/link.png")));
  // A regular file named plain makes plain/sub impossible to create, which gives exit code 3 and
  // the system's error text.
  QFile(dir.filePath("plain")).open(QIODevice::WriteOnly);
  const TCliRun noDir = RunCli({"--batch", "list.txt", "--out-dir", "plain/sub"}, dir.path());
  EXPECT_EQ(noDir.ExitCode, 3);
  EXPECT_TRUE(noDir.Err.contains(QLatin1String("cannot make the directory \"plain/sub\": Not a directory"))) << noDir.Err.toStdString();

  const TCliRun noList = RunCli({"--batch", "nosuch.txt", "--out-dir", "."}, dir.path());
  // An unreadable batch file gives exit code 2, not the 3 of an output failure.
  EXPECT_EQ(noList.ExitCode, 2);
  EXPECT_TRUE(noList.Err.contains(QLatin1String("cannot read the batch file \"nosuch.txt\"")));

  // A link in the directory would send a symbol elsewhere; a directory cannot be replaced.
  ASSERT_TRUE(QDir(dir.path()).mkpath("out/sub.png"));
  ASSERT_TRUE(QFile::link(dir.filePath("elsewhere.png"), dir.filePath("out/link.png")));
  const TCliRun run = RunCli({"--batch", "list.txt", "--out-dir", "out"}, dir.path());
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_TRUE(run.Err.contains(QLatin1String("line 1: ")) && run.Err.contains(QLatin1String("is a symbolic link")))
      << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QLatin1String("line 2: cannot write"))) << run.Err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere.png")));
}

TEST(Batch, OverlongLineIsReportedAndSkipped) {
  QTemporaryDir dir;
  const QByteArray input = QByteArray(100000, '1') + "\n869050451111\tok\n";
  const TCliRun run = RunCli({"--batch", "-", "--out-dir", ".", "-s", "ean13"}, dir.path(), input);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Err.contains(QLatin1String("line 1: the line is longer than"))) << run.Err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("ok.png")));
}

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Workers may finish lines in any order; the files and the messages must not show it.
TEST(Batch, OneJobAndTwoJobsGiveTheSameFilesAndMessages) {
  QTemporaryDir dir;
  QByteArray list;
  // Of the 300 lines, i % 37 == 5 holds for 8 (5, 42, …, 264) and i % 53 == 7 holds for 6 (7, 60,
  // …, 272), never both. That gives 14 messages and 286 files.
  for (int i = 0; i < 300; ++i) {
    if (i % 37 == 5) list += "ABC\n";  // refused
    else if (i % 53 == 7) list += "869050451111\t../up\n";  // a bad name
    else list += QByteArray::number(869050000000LL + i * 7919) + "\n";
  }
  for (const char* format : {"bmp", "png"}) {
    SCOPED_TRACE(format);
    // Each format and job count gets its own directory, such as out-png-2, so that the runs can be
    // compared file by file.
    const auto outDir = [&dir, format](const char* jobs) {
      return dir.filePath(QStringLiteral("out-") + QLatin1String(format) + QLatin1Char('-') + QLatin1String(jobs));
    };
    QStringList runs;
    for (const char* jobs : {"1", "2", "3"}) {
      const QString out = outDir(jobs);
      ASSERT_TRUE(QDir(dir.path()).mkdir(out));
      const TCliRun run =
          RunCli({"--batch", "-", "--out-dir", out, "--format", format, "-s", "ean13", "--jobs", jobs}, dir.path(), list);
      EXPECT_EQ(run.ExitCode, 1);
      EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 8 + 6) << run.Err.toStdString();
      runs << run.Err;
    }
    // The messages must match exactly across 1, 2 and 3 jobs, so they come out in line order
    // whatever order the workers finish in.
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
    const QStringList names = FilesIn(outDir("1"));
    ASSERT_EQ(names.size(), 300 - 14);
    for (const char* jobs : {"2", "3"}) {
      const QString other = outDir(jobs);
      ASSERT_EQ(FilesIn(other), names);
      for (const QString& name : names)
        ASSERT_EQ(ReadAll(other + "/" + name), ReadAll(outDir("1") + "/" + name))
            << name.toStdString();
    }
    EXPECT_EQ(DecodeOutput(outDir("3") + "/000300." + format, false).Text,
              "8690523677814");
  }
}

// A write that fails (here: past a file size limit, as on a full disk) leaves the file that
// was there as it was, and no scratch file behind.
TEST(Batch, AnExistingFileSurvivesAFailedWrite) {
  QTemporaryDir dir;
  {
    QFile old(dir.filePath("kept.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // These twelve bytes are written by the test itself, outside the shell's file size limit.
    old.write("old contents");
  }
  QProcess process;
  process.setWorkingDirectory(dir.path());
  // ulimit -f 1 caps the files that the shell's children write at one block. Ignoring SIGXFSZ
  // makes an oversized write fail with an error instead of killing the process, and exec keeps the
  // program's own exit code.
  process.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("ulimit -f 1; trap '' XFSZ; echo '869050451111\tkept' | exec \"%1\" "
                                                                              "--batch - --out-dir . --format bmp -s ean13 -d 3")
                                                                  .arg(QStringLiteral(ZIMBREL_CLI_PATH))});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 3);
  EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QLatin1String("line 1: cannot write")));
  EXPECT_EQ(ReadAll(dir.filePath("kept.bmp")), QByteArray("old contents"));
  // No scratch file is left beside kept.bmp.
  EXPECT_EQ(FilesIn(dir.path()), QStringList{"kept.bmp"});
}

}  // namespace
}  // namespace zimbrel::test
