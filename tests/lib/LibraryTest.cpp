// libzimbrel as a program links it: the same bytes as zimbrel-cli writes, the same messages,
// the C API's edges, and many threads at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Decoder.h"
#include "zimbrel/Render.h"
#include "zimbrel/zimbrel.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zimbrel::TRenderOptions;

// Reads the whole file as raw bytes, so PNG and BMP output comes back unchanged. A file that is
// missing or cannot be opened gives an empty string, which callers check for.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ExitCode stays -1 when the spawn fails or the child does not exit normally, for example when it
// is killed by a signal. Err is whatever the child wrote to its standard error.
struct TCliResult {
  int ExitCode = -1;
  std::string Err;
};

// Runs the built zimbrel-cli with its error output in a file.
TCliResult RunCli(const std::vector<std::string>& arguments, const fs::path& dir) {
  // The child's standard error goes to a file in dir and is truncated on each run, so Err holds
  // only this run's output.
  const fs::path err = dir / "stderr.txt";
  // exec-style argv wants non-const char*. program and the copies outlive the spawn call, so the
  // pointers taken from them stay valid while it runs.
  std::vector<char*> argv;
  std::string program = ZIMBREL_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  // The argument list must end with a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is reopened only in the child, so the test's own standard error is untouched.
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  TCliResult result;
  // POSIX leaves the declaration of environ to the program, hence the extern above; the child gets
  // the test's environment. If the spawn fails, nothing is waited for and ExitCode stays -1.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS means something only when WIFEXITED is true.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  result.Err = ReadFile(err);
  return result;
}

// Each option becomes --name=value, and an empty value becomes a bare flag, in the options' own
// order. For example, density 2 and no-text give --style=ean13 --density=2 --no-text.
std::vector<std::string> CliArguments(const std::string& style, const TRenderOptions& options) {
  std::vector<std::string> args{"--style=" + style};
  for (const auto& [name, value] : options)
    args.push_back("--" + name + (value.empty() ? "" : "=" + value));
  return args;
}

class LibraryTest : public ::testing::Test {
 protected:
  // The directory is named by process id, so separate test processes do not share files. Each test
  // gets it fresh and TearDown removes the whole tree.
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("zimbrel-library-" + std::to_string(getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  // What zimbrel-cli writes for these settings.
  std::string CliBytes(const std::string& style, const std::string& data, const std::string& format,
                       const TRenderOptions& options) {
    // The old output is removed first, so a run that writes nothing returns an empty string rather
    // than an earlier test's bytes. "--" ends the options, so data starting with '-' is still
    // taken as data.
    std::vector<std::string> args = CliArguments(style, options);
    const fs::path out = FDir / ("out." + format);
    fs::remove(out);
    args.insert(args.end(), {"-o", out.string(), "--", data});
    const TCliResult run = RunCli(args, FDir);
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value. The CLI's error text is shown on failure.
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return ReadFile(out);
  }
  fs::path FDir;
};

// QImage::fromData picks the picture format from the bytes themselves. The result has the same
// "FORMAT:TEXT" shape as TSameCase::Reads, while "(no picture)" and "(unread: …)" can never match
// a Reads value, so a mismatch shows why.
std::string Decoded(const std::string& picture, bool addOn = false) {
  const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(picture.data()),
                                        static_cast<int>(picture.size()));
  if (image.isNull()) return "(no picture)";
  zimbrel::test::TDecodeOptions options;
  options.AddOn = addOn;
  const zimbrel::test::TDecoded d =
      zimbrel::test::Decode(zimbrel::test::Pad(image, 20, Qt::white), options);
  return d.Valid ? d.Format + ":" + d.Text : "(unread: " + d.Error + ")";
}

// One row is drawn by both the CLI and the library with the same style, data, format and options.
struct TSameCase {
  const char* Style;
  const char* Data;
  const char* Format;
  TRenderOptions Options;
  const char* Reads;  // what ZXing-cpp reads from a bitmap; nullptr for SVG and ZPL
};

TEST_F(LibraryTest, SameBytesAsTheCommandLine) {
  const TSameCase cases[] = {
      {"ean13", "400638133393", "png", {}, "EAN-13:4006381333931"},
      {"ean13", "400638133393", "png", {{"density", "2"}, {"no-text", ""}}, "EAN-13:4006381333931"},
      {"ean13", "4006381333931", "bmp", {{"rotation", "90"}}, "EAN-13:4006381333931"},
      {"ean13",
       "4006381333931",
       "png",
       {{"addon", "12"}, {"density", "2"}},
       "EAN-13:4006381333931 12"},
      {"upca", "01234567890", "svg", {{"addon", "12345"}, {"rotation", "180"}}, nullptr},
      {"code128",
       "Hello, World",
       "png",
       {{"font", "Liberation Sans"}, {"font-size", "12"}},
       "Code128:Hello, World"},
      {"code39",
       "ZIMBREL-42",
       "svg",
       {{"bar-color", "1A237E"}, {"bg-color", "FFF8E1"}, {"rotation", "270"}},
       nullptr},
      // The reader keeps the check character the engine added (I).
      {"code39",
       "ZIMBREL-42",
       "png",
       {{"bar-color", "1A237E"}, {"bg-color", "FFF8E1"}, {"rotation", "270"}},
       "Code39:ZIMBREL-42I"},
      {"itf14",
       "1540014128876",
       "bmp",
       {{"no-bearer", ""}, {"density", "3"}},
       "ITF:15400141288763"},
      {"code128c",
       "12345678",
       "png",
       {{"height", "15"}, {"dpi", "300"}, {"density", "2"}, {"align", "left"}},
       "Code128:12345678"},
      {"gs1-128",
       "(01)09501101530003(17)251231",
       "png",
       {{"density", "2"}},
       "Code128:010950110153000317251231"},
      {"ean8", "1234567", "zpl", {}, nullptr},
      {"codabar",
       "A123456B",
       "bmp",
       {{"font", "DejaVu Sans"}, {"no-check", ""}},
       "Codabar:A123456B"},
  };
  // The row number goes into SCOPED_TRACE, so a failure names the row that broke.
  int row = 0;
  for (const TSameCase& c : cases) {
    ++row;
    SCOPED_TRACE(testing::Message()
                 << "row " << row << ": " << c.Style << " " << c.Data << " ." << c.Format);
    const std::string cli = CliBytes(c.Style, c.Data, c.Format, c.Options);
    // An empty result means the CLI wrote no file, and comparing bytes would then tell nothing.
    ASSERT_FALSE(cli.empty());
    const std::string library = zimbrel::Render(c.Style, c.Data, c.Format, c.Options);
    // EXPECT_TRUE instead of EXPECT_EQ, so a mismatch prints the two sizes rather than dumping
    // binary bytes.
    EXPECT_TRUE(library == cli) << "library " << library.size() << " bytes, zimbrel-cli "
                                << cli.size();
    if (c.Reads != nullptr) {
      // Any space in Reads turns the reader's add-on option on. "EAN-13:4006381333931 12" needs
      // it, and "Code128:Hello, World" is decoded with it on too.
      EXPECT_EQ(Decoded(library, std::string(c.Reads).find(' ') != std::string::npos), c.Reads);
    }
  }
}

struct TErrorCase {
  const char* Style;
  // Data is a std::string so it can carry bytes such as \x01 and \xff with their exact length.
  std::string Data;
  const char* Format;
  TRenderOptions Options;
  int Code;
  const char* Message;
  bool CliSaysSo;  // zimbrel-cli gives the same message for the same arguments
};

// Each row gives the library's error code and message, and the CLI's standard error for rows
// marked CliSaysSo. In the code39 row the control byte comes back escaped as \x01, and 0xFF comes
// back as its two-byte UTF-8 form.
TEST_F(LibraryTest, ErrorsAreTheCommandLines) {
  const TErrorCase cases[] = {
      {"qr",
       "012345678905",
       "png",
       {},
       ZIMBREL_ERROR_USAGE,
       "unknown style \"qr\"; one of: code39, code128a, code128b, code128c, itf, codabar, ean8, "
       "ean13, upca, upce, "
       "code128, gs1-128, itf14 (see --help)",
       true},
      {"ean13",
       "012345678905",
       "png",
       {{"density", "0"}},
       ZIMBREL_ERROR_USAGE,
       "--density must be a whole number from 1 to 1000, not \"0\" (see --help)",
       true},
      {"ean13",
       "012345678905",
       "png",
       {{"colour", "red"}},
       ZIMBREL_ERROR_USAGE,
       "Unknown option 'colour'. (see --help)",
       true},
      {"code39",
       "A",
       "png",
       {{"addon", "12"}},
       ZIMBREL_ERROR_USAGE,
       "--addon applies to the ean13 and upca styles only (see --help)",
       true},
      {"ean13",
       "012345678905",
       "png",
       {{"no-text", ""}, {"no-text", "yes"}},
       ZIMBREL_ERROR_USAGE,
       "Unexpected value after '--no-text'. (see --help)",
       true},
      {"ean13",
       "01234567890A",
       "png",
       {},
       ZIMBREL_ERROR_RENDER,
       "cannot encode \"01234567890A\" as ean13",
       true},
      {"code39",
       std::string("A\x01\xff", 3),
       "png",
       {},
       ZIMBREL_ERROR_RENDER,
       "cannot encode \"A\\x01\xc3\xbf\" as code39",
       false},
      {"ean13",
       "012345678905",
       "gif",
       {},
       ZIMBREL_ERROR_USAGE,
       "--format must be bmp, png, svg, pdf or zpl, not \"gif\" (see --help)",
       false},
      {"ean13",
       "012345678905",
       "png",
       {{"output", "x.png"}},
       ZIMBREL_ERROR_USAGE,
       "--output does not go with rendering into memory",
       false},
      {"ean13",
       "012345678905",
       "png",
       {{"batch", "list.txt"}},
       ZIMBREL_ERROR_USAGE,
       "--batch does not go with rendering into memory",
       false},
  };
  int row = 0;
  for (const TErrorCase& c : cases) {
    ++row;
    SCOPED_TRACE(testing::Message() << "row " << row << ": " << c.Message);
    // Only ERenderError is caught here. Any other exception leaves the loop, and gtest reports it
    // as a failure of the test.
    try {
      zimbrel::Render(c.Style, c.Data, c.Format, c.Options);
      ADD_FAILURE() << "no error";
    } catch (const zimbrel::ERenderError& e) {
      EXPECT_EQ(e.Code(), c.Code);
      EXPECT_STREQ(e.what(), c.Message);
    }
    if (c.CliSaysSo) {
      // The same arguments go to the CLI, with output inside FDir. Its standard error must be the
      // library's message after the "zimbrel-cli: " prefix, followed by a newline.
      std::vector<std::string> args = CliArguments(c.Style, c.Options);
      args.insert(args.end(),
                  {"-o", (FDir / (std::string("out.") + c.Format)).string(), "--", c.Data});
      EXPECT_EQ(RunCli(args, FDir).Err, std::string("zimbrel-cli: ") + c.Message + "\n");
    }
  }
}

TEST_F(LibraryTest, TextOutsideLatin1IsRefusedAsTheCommandLineRefusesIt) {
  // The euro sign lies outside Latin-1, so the CLI cannot turn the text into bytes for ean13.
  const TCliResult cli =
      RunCli({"--style=ean13", "-o", (FDir / "out.png").string(), "--", "40063813339€"}, FDir);
  EXPECT_EQ(cli.Err, "zimbrel-cli: cannot encode \"40063813339€\" as ean13\n");
  try {
    // RenderText takes UTF-8 text and must fail the same way. Its message echoes the text as
    // given, and with the prefix and newline it equals the CLI's output.
    zimbrel::RenderText("ean13", "40063813339€", "png");
    ADD_FAILURE() << "no error";
  } catch (const zimbrel::ERenderError& e) {
    EXPECT_EQ(e.Code(), ZIMBREL_ERROR_RENDER);
    EXPECT_EQ(std::string("zimbrel-cli: ") + e.what() + "\n", cli.Err);
  }
  // Latin-1 text is the same symbol as its bytes.
  EXPECT_EQ(zimbrel::RenderText("code128",
                                "Stra\xc3\x9f"
                                "e",
                                "png"),
            zimbrel::Render("code128",
                            "Stra\xdf"
                            "e",
                            "png"));
}

// PDF is made by the program's Qt part, which the library does not carry: refused, saying so.
TEST_F(LibraryTest, PdfIsLeftToTheProgram) {
  try {
    // Even with a valid density, pdf is refused with the usage code rather than a render error.
    zimbrel::Render("ean13", "400638133393", "pdf", {{"density", "2"}});
    ADD_FAILURE() << "no error";
  } catch (const zimbrel::ERenderError& e) {
    EXPECT_EQ(e.Code(), ZIMBREL_ERROR_USAGE);
    EXPECT_STREQ(e.what(), "the library draws bmp, png, svg and zpl; PDF is zimbrel-cli's (-o FILE.pdf)");
  }
}

TEST_F(LibraryTest, WarningsComeBackInsteadOfGoingToStandardError) {
  std::vector<std::string> warnings;
  // Warnings go into the vector instead of standard error. This gs1-128 data must give exactly
  // one, and it must still produce a picture.
  const std::string png = zimbrel::Render("gs1-128", "(10)ABC123", "png", {}, &warnings);
  EXPECT_FALSE(png.empty());
  ASSERT_EQ(warnings.size(), 1u);
  const TCliResult cli =
      RunCli({"--style=gs1-128", "-o", (FDir / "out.png").string(), "--", "(10)ABC123"}, FDir);
  // The CLI prints the same warning text after "zimbrel-cli: warning: ".
  EXPECT_EQ(cli.Err, "zimbrel-cli: warning: " + warnings.front() + "\n");
}

TEST_F(LibraryTest, ComponentDrawsTheCommandLinesSymbol) {
  // The component is set up the way the CLI's ean13 style with --density=2 is. RenderSymbol must
  // give the CLI's bytes for png, and for svg with 96 passed as its third argument.
  zimbrel::TQuorvBarcode barcode;
  barcode.SetStyle(zimbrel::bsEAN13);
  barcode.SetText("400638133393");
  barcode.SetDensity(2);
  const std::string png = zimbrel::RenderSymbol(barcode, "png");
  EXPECT_EQ(png, CliBytes("ean13", "400638133393", "png", {{"density", "2"}}));
  EXPECT_EQ(Decoded(png), "EAN-13:4006381333931");
  EXPECT_EQ(zimbrel::RenderSymbol(barcode, "svg", 96),
            CliBytes("ean13", "400638133393", "svg", {{"density", "2"}}));
  EXPECT_EQ(barcode.Platform(), nullptr);  // left as the caller had it

  // An EAN-13 with letters fails with the render code, and an unknown format throws ERenderError
  // whatever its code.
  barcode.SetText("0123456789AB");
  try {
    zimbrel::RenderSymbol(barcode, "png");
    ADD_FAILURE() << "no error";
  } catch (const zimbrel::ERenderError& e) {
    EXPECT_EQ(e.Code(), ZIMBREL_ERROR_RENDER);
    EXPECT_STREQ(e.what(), "cannot encode \"0123456789AB\" as ean13");
  }
  EXPECT_THROW(zimbrel::RenderSymbol(barcode, "gif"), zimbrel::ERenderError);
}

TEST(CApi, ResultsAndErrorsThroughEveryPointer) {
  unsigned char* out = nullptr;
  size_t size = 0;
  char* error = nullptr;
  // The C API takes the options as one string, "name=value" pieces separated by ';', and must draw
  // the same bytes as the map form. On success, error stays null.
  ASSERT_EQ(
      zimbrel_render("ean13", "012345678905", 12, "png", "density=2; no-text", &out, &size, &error),
      ZIMBREL_OK);
  EXPECT_EQ(error, nullptr);
  ASSERT_NE(out, nullptr);
  const std::string bytes(reinterpret_cast<char*>(out), size);
  EXPECT_EQ(bytes,
            zimbrel::Render("ean13", "012345678905", "png", {{"density", "2"}, {"no-text", ""}}));
  zimbrel_free(out);

  // Nothing asked back: still drawn, nothing leaks.
  EXPECT_EQ(zimbrel_render("ean13", "012345678905", 12, "svg", nullptr, nullptr, nullptr, nullptr),
            ZIMBREL_OK);
  EXPECT_EQ(zimbrel_render("qr", "1", 1, "png", nullptr, nullptr, nullptr, nullptr),
            ZIMBREL_ERROR_USAGE);

  // Bytes after a NUL are data too: the size counts, not a terminator.
  EXPECT_EQ(zimbrel_render("code128", "A\0B", 3, "png", nullptr, &out, &size, &error), ZIMBREL_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size),
            zimbrel::Render("code128", std::string("A\0B", 3), "png"));
  zimbrel_free(out);

  struct TCase {
    const char* Style;
    const char* Data;
    size_t Size;
    const char* Format;
    const char* Options;
    int Code;
    const char* Message;
  };
  // A null format is reported as the empty string. A null Data with a non-zero size is refused.
  const TCase cases[] = {
      {"ean13", nullptr, 5, "png", nullptr, ZIMBREL_ERROR_USAGE, "no data given, but a size of it"},
      {"ean13", "012345678905", 12, nullptr, nullptr, ZIMBREL_ERROR_USAGE,
       "--format must be bmp, png, svg, pdf or zpl, not \"\" (see --help)"},
      {"ean13", "012345678905", 12, "png", "=2", ZIMBREL_ERROR_USAGE,
       "an option has no name: \"=2\""},
      {"ean13", "012345678905", 12, "png", "density=2;density=3", ZIMBREL_ERROR_USAGE,
       "--density is given more than once (see --help)"},
      {"ean13", "012345678905", 12, "png", "verify", ZIMBREL_ERROR_USAGE,
       "--verify does not go with rendering into memory"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    // out is pointed at a non-null address and size is set to 7, so the checks below prove a
    // failing call resets both to null and zero instead of leaving them alone.
    out = reinterpret_cast<unsigned char*>(&size);  // set to NULL on failure
    size = 7;
    EXPECT_EQ(zimbrel_render(c.Style, c.Data, c.Size, c.Format, c.Options, &out, &size, &error),
              c.Code);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, c.Message);
    zimbrel_free(error);
  }
  // The string the library reports must equal the header's ZIMBREL_VERSION.
  EXPECT_STREQ(zimbrel_version(), ZIMBREL_VERSION);
}

// The option string's pieces, seen in what the parser echoes back.
TEST(CApi, OptionStrings) {
  // A value keeps every '=' after the first, as in "x=y". Empty pieces and spaces around pieces
  // are skipped. "\;" keeps a ';' inside a value, as in 12;34. "\\" is a backslash that does not
  // escape the next ';', so font gets "A\". A backslash before any other character drops out, so
  // "1\2" becomes "12".
  const std::pair<const char*, const char*> cases[] = {
      {"density=2;bar-color=x=y",
       "--bar-color must be six hex digits RRGGBB, not \"x=y\" (see --help)"},
      {";; density=2 ; bar-color=12\\;34;",
       "--bar-color must be six hex digits RRGGBB, not \"12;34\" (see --help)"},
      {"font=A\\\\;bar-color=1\\2",
       "--bar-color must be six hex digits RRGGBB, not \"12\" (see --help)"},
      {"rotation=45", "--rotation must be 0, 90, 180 or 270, not \"45\" (see --help)"},
  };
  for (const auto& [options, message] : cases) {
    char* error = nullptr;
    EXPECT_EQ(zimbrel_render("ean13", "012345678905", 12, "png", options, nullptr, nullptr, &error),
              ZIMBREL_ERROR_USAGE)
        << options;
    EXPECT_STREQ(error, message) << options;
    zimbrel_free(error);
  }
  unsigned char* out = nullptr;
  size_t size = 0;
  // Spaces around a value are trimmed, as in " 90" becoming 90, while the space inside "Liberation
  // Sans" stays.
  ASSERT_EQ(zimbrel_render("code128", "Options", 7, "png",
                           " font=Liberation Sans;rotation= 90;no-text", &out, &size, nullptr),
            ZIMBREL_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size),
            zimbrel::Render("code128", "Options", "png",
                            {{"font", "Liberation Sans"}, {"rotation", "90"}, {"no-text", ""}}));
  zimbrel_free(out);
}

// Many threads at once, each with symbols of its own: every result is the one drawn alone.
TEST(CApi, ManyThreadsAtOnce) {
  struct TJob {
    const char* Style;
    const char* Data;
    const char* Format;
    const char* Options;
  };
  const TJob jobs[] = {{"ean13", "012345678905", "png", "density=2"},
                       {"code128", "Thread safety", "bmp", "rotation=90;font=Liberation Sans"},
                       {"code39", "SVG-1", "svg", "no-text"},
                       {"upca", "01234567890", "png", "addon=12;bar-color=203040"}};
  // Each job is first drawn alone on this thread, and those bytes are what every threaded call
  // must match.
  std::vector<std::string> expected;
  for (const TJob& j : jobs) {
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_EQ(
        zimbrel_render(j.Style, j.Data, strlen(j.Data), j.Format, j.Options, &out, &size, nullptr),
        ZIMBREL_OK);
    expected.emplace_back(reinterpret_cast<char*>(out), size);
    zimbrel_free(out);
  }
  // 8 threads of 200 calls each.
  constexpr int Threads = 8, Calls = 200;
  std::vector<int> wrong(Threads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < Calls; ++i) {
        // Threads start on different jobs, so all four run at once. For example, t = 3 and i = 2
        // give 5 % 4 = 1, the code128 job.
        const std::size_t k = static_cast<std::size_t>(t + i) % std::size(jobs);
        const TJob& j = jobs[k];
        unsigned char* out = nullptr;
        size_t size = 0;
        char* error = nullptr;
        // Calls with i = 0, 10, 20 and so on pass density=0, which must fail with a message. That
        // is 20 errors per thread.
        const bool bad = i % 10 == 0;  // errors in between, from the same threads
        const int code = zimbrel_render(j.Style, j.Data, strlen(j.Data), j.Format,
                                        bad ? "density=0" : j.Options, &out, &size, &error);
        // For a good call the code is checked first, so the bytes are compared only when out was
        // filled.
        if (bad ? code == ZIMBREL_OK || error == nullptr
                : code != ZIMBREL_OK ||
                      std::string(reinterpret_cast<char*>(out), size) != expected[k])
          ++wrong[static_cast<std::size_t>(t)];
        zimbrel_free(out);
        zimbrel_free(error);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < Threads; ++t)
    EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
}

}  // namespace
