// The option parser, the batch-line parser and the --explain notation, called directly.
#include <gtest/gtest.h>

#include "CliOptions.h"
#include "CliRender.h"

namespace zimbrel::cli {
namespace {

// args arrives by value, so prepending the program name changes only this copy.
TParseOutcome Parse(QStringList args) {
  args.prepend(QStringLiteral("zimbrel-cli"));
  return ParseCommandLine(args);
}

// Every value-taking option is given once. The upper-case extension in x.PDF still selects PDF,
// and --left and --top are accepted because the output is PDF.
TEST(Options, ValuesReachTheirFields) {
  const TParseOutcome p = Parse({"-s", "UPCA", "-a", "12345", "-d", "3", "-H", "12.5", "-r", "270", "--align", "right",
                                 "--no-text", "--no-check", "--bar-color", "#102030", "--bg-color", "a0b0c0", "--font",
                                 "DejaVu Sans", "--font-size", "11", "--dpi", "300", "--left", "0", "--top", "5.5",
                                 "--bar-width", "0.33", "-o", "x.PDF", "--verify", "--explain", "03600029145"});
  ASSERT_EQ(p.Kind, TParseOutcome::Run) << p.Message.toStdString();
  const TCliOptions& o = p.Options;
  EXPECT_EQ(o.Style, bsUPCA);
  EXPECT_EQ(o.AddOn, "12345");
  EXPECT_EQ(o.Density, 3);
  EXPECT_DOUBLE_EQ(o.HeightMM, 12.5);
  EXPECT_EQ(o.Rotation, br270);
  EXPECT_EQ(o.Alignment, taRightJustify);
  EXPECT_FALSE(o.ShowText);
  EXPECT_FALSE(o.Check);
  EXPECT_EQ(o.BarColor, RGBToColor(0x10, 0x20, 0x30));
  EXPECT_EQ(o.BackgroundColor, RGBToColor(0xA0, 0xB0, 0xC0));
  EXPECT_EQ(o.FontFamily, std::optional<std::string>("DejaVu Sans"));
  EXPECT_EQ(o.FontSize, std::optional<int>(11));
  // The given 300 wins over the PDF default of 600 shown in DefaultsAndResolutionPerFormat.
  EXPECT_EQ(o.EffectiveDpi(TOutputFormat::Pdf), 300);
  EXPECT_DOUBLE_EQ(o.LeftMM, 0.0);
  EXPECT_DOUBLE_EQ(o.TopMM, 5.5);
  EXPECT_DOUBLE_EQ(o.BarWidthMM, 0.33);
  EXPECT_EQ(o.Format, TOutputFormat::Pdf);
  EXPECT_TRUE(o.Verify && o.Explain);
  // TextBytes holds the text's Latin-1 bytes, here plain digits.
  EXPECT_EQ(o.TextBytes, std::optional<std::string>("03600029145"));
}

// Names are matched without regard to case ("GS1-128"), and StyleName gives the lower-case form
// back. All three styles get bearer bars unless --no-bearer is given.
TEST(Options, StylesOfShippingLabels) {
  const std::pair<const char*, TBarcodeStyle> names[] = {{"code128", bsCode128}, {"GS1-128", bsGS1_128}, {"itf14", bsITF14}};
  for (const auto& [name, style] : names) {
    const TParseOutcome p = Parse({"-s", name, "1"});
    ASSERT_EQ(p.Kind, TParseOutcome::Run) << name;
    EXPECT_EQ(p.Options.Style, style);
    EXPECT_TRUE(p.Options.BearerBars);
    EXPECT_EQ(StyleName(style), QString::fromLatin1(name).toLower());
  }
  // Only itf14 accepts --no-bearer; for code128 it is a usage error.
  EXPECT_FALSE(Parse({"-s", "itf14", "--no-bearer", "1"}).Options.BearerBars);
  // Every style has a name, and each name its style.
  for (int s = 0; s < BarcodeStyleCount; ++s)
    EXPECT_EQ(StyleFromName(StyleName(static_cast<TBarcodeStyle>(s))), std::optional<TBarcodeStyle>(static_cast<TBarcodeStyle>(s)));
}

// With only a text, every option takes its default. Resolution depends on the format asked: 96 for
// PNG, 600 for PDF.
TEST(Options, DefaultsAndResolutionPerFormat) {
  const TParseOutcome p = Parse({"AB"});
  ASSERT_EQ(p.Kind, TParseOutcome::Run);
  EXPECT_EQ(p.Options.Style, bsCode39);
  EXPECT_EQ(p.Options.Density, 1);
  EXPECT_DOUBLE_EQ(p.Options.HeightMM, 20.0);
  EXPECT_EQ(p.Options.Alignment, taCenter);
  EXPECT_TRUE(p.Options.ShowText && p.Options.Check);
  EXPECT_EQ(p.Options.Format, TOutputFormat::None);
  EXPECT_EQ(p.Options.EffectiveDpi(TOutputFormat::Png), 96);
  EXPECT_EQ(p.Options.EffectiveDpi(TOutputFormat::Pdf), 600);
  // Latin-1 text becomes its bytes; anything beyond has none, so no style can encode it.
  EXPECT_EQ(Parse({"-s", "code128b", "\u00e9"}).Options.TextBytes, std::optional<std::string>("\xE9"));
  // U+011E is beyond Latin-1, so TextBytes is empty while parsing still succeeds.
  EXPECT_FALSE(Parse({"\u011e"}).Options.TextBytes.has_value());
  // A text that starts with a dash follows "--".
  EXPECT_EQ(Parse({"--", "-5"}).Options.TextBytes, std::optional<std::string>("-5"));
}

// Message holds only a fragment, so wording around it may change. Every case must be a usage
// error.
TEST(Options, UsageErrors) {
  struct TCase {
    QStringList Args;
    const char* Message;  // part of the message
  };
  const TCase cases[] = {
      {{"--density", "0", "AB"}, "--density must be a whole number from 1 to 1000"},
      {{"--density", "2.5", "AB"}, "--density"},
      {{"--density", "", "AB"}, "--density"},
      {{"--height", "-1", "AB"}, "--height must be a number above 0"},
      {{"--height", "nan", "AB"}, "--height"},
      {{"--height", "inf", "AB"}, "--height"},
      {{"--height", "0", "AB"}, "--height"},
      {{"--height", "1e300", "AB"}, "--height"},
      {{"--dpi", "0", "AB"}, "--dpi"},
      {{"--dpi", "ten", "AB"}, "--dpi"},
      {{"--font-size", "0", "AB"}, "--font-size"},
      {{"--left", "-3", "-o", "a.pdf", "AB"}, "--left"},
      {{"--bar-width", "x", "AB"}, "--bar-width"},
      {{"--bar-color", "12345", "AB"}, "--bar-color must be six hex digits"},
      {{"--bg-color", "GGGGGG", "AB"}, "--bg-color"},
      {{"--bg-color", "0x1234", "AB"}, "--bg-color"},
      {{"-s", "qr", "AB"}, "unknown style \"qr\""},
      {{"-r", "45", "AB"}, "--rotation must be 0, 90, 180 or 270"},
      {{"--align", "middle", "AB"}, "--align"},
      {{"-s", "ean13", "-a", "123", "1"}, "--addon must be 2 or 5 digits"},
      {{"-s", "ean13", "-a", "1a", "1"}, "--addon must be 2 or 5 digits"},
      {{"-a", "12", "AB"}, "--addon applies to the ean13 and upca styles only"},
      {{"-s", "code128", "--no-bearer", "AB"}, "--no-bearer applies to the itf14 style only"},
      {{"-o", "out.gif", "AB"}, "cannot tell the format of \"out.gif\""},
      {{"-o", "out", "AB"}, "cannot tell the format"},
      {{}, "no TEXT given"},
      {{"AB", "CD"}, "one TEXT only"},
      {{"-d", "1", "--density", "2", "AB"}, "--density is given more than once"},
      {{"--verify", "AB"}, "--verify needs --output FILE"},
      {{"--nosuch", "AB"}, "nosuch"},
      {{"--density"}, "density"},
      {{"--batch", "list.txt"}, "--batch needs --out-dir DIR"},
      {{"--batch", "list.txt", "--out-dir", "d", "AB"}, "--batch takes its texts from the file"},
      {{"--batch", "list.txt", "--out-dir", "d", "-o", "a.png"}, "--output does not go with --batch"},
      {{"--batch", "list.txt", "--out-dir", "d", "--format", "jpg"}, "--format must be bmp, png, svg or pdf"},
      {{"--format", "png", "AB"}, "--out-dir and --format go with --batch"},
      {{"--jobs", "2", "AB"}, "--jobs goes with --batch"},
      {{"--batch", "list.txt", "--out-dir", "d", "--jobs", "0"}, "--jobs must be a whole number from 1 to 256"},
      {{"--font", "\u0416", "AB"}, "--font"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    const TParseOutcome p = Parse(c.Args);
    EXPECT_EQ(p.Kind, TParseOutcome::UsageError);
    EXPECT_TRUE(p.Message.contains(QString::fromUtf8(c.Message))) << p.Message.toStdString();
    // A usage message must be a single line.
    EXPECT_FALSE(p.Message.contains(QLatin1Char('\n')));
  }
}

TEST(Options, HelpListsEveryOptionWithItsDefault) {
  const TParseOutcome p = Parse({"--help"});
  ASSERT_EQ(p.Kind, TParseOutcome::Help);
  // simplified collapses every run of whitespace to one space, so a default split across wrapped
  // lines, like "(default:" then "20)", still matches.
  const QString help = p.HelpText.simplified();  // descriptions are wrapped
  for (const char* option : {"--output", "--style", "--addon", "--density", "--height", "--rotation", "--align",
                             "--no-text", "--no-check", "--no-bearer", "--bar-color", "--bg-color", "--font", "--font-size", "--dpi",
                             "--left", "--top", "--bar-width", "--explain", "--verify", "--batch", "--out-dir",
                             "--format", "--version"})
    EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
  for (const char* fallback : {"(default: code39)", "(default: 20)", "(default: 1)", "(default: center)",
                               "(default: 000000)", "(default: FFFFFF)", "(default: 96)", "(default: 600)",
                               "(default: 0.2)", "(default: png)", "(default: 10)"})
    EXPECT_TRUE(help.contains(QLatin1String(fallback))) << fallback;
  EXPECT_EQ(Parse({"--version"}).Kind, TParseOutcome::Version);
}

// Good lines check text and name; bad lines only need their error to contain the fragment. Names
// may not start with a dot, contain a path separator, "..", control characters, be empty, or
// exceed the length limit.
TEST(BatchLines, TextNameAndWhatMakesALineBad) {
  struct TCase {
    QByteArray Line;
    const char* Text;
    const char* Name;
    const char* Error;  // part of the error; "" when the line is good
  };
  const TCase cases[] = {
      {"8690504511113", "8690504511113", "", ""},
      {"AB\tlabel one", "AB", "label one", ""},
      {"AB\tlabel\r", "AB", "label", ""},                    // CR LF line end
      {"A B\t\xC3\xA9tiquette", "A B", "\u00e9tiquette", ""},  // UTF-8 name
      {"AB\t../escape", "AB", "", "must not start with a dot"},
      {"AB\tsub/x", "AB", "", "path separator"},
      {"AB\t/etc/passwd", "AB", "", "path separator"},
      {"AB\tsub\\x", "AB", "", "path separator"},
      {"AB\t..", "AB", "", "dot"},
      {"AB\ta..b", "AB", "", "\"..\""},
      {"AB\t.hidden", "AB", "", "dot"},
      {"AB\t", "AB", "", "the name is empty"},
      {"AB\tx\ty", "AB", "", "control character"},
      {QByteArray("AB\tx\x01y"), "AB", "", "control character"},
      {QByteArray("AB\t") + QByteArray(201, 'n'), "AB", "", "longer than"},
      {"A\xFF\xFE", "", "", "not valid UTF-8"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line.toStdString());
    const TBatchLine line = ParseBatchLine(c.Line);
    // None of these lines is blank, not even the one that is invalid UTF-8.
    EXPECT_FALSE(line.Blank);
    // An empty Error fragment marks a case whose line must parse cleanly.
    if (*c.Error == '\0') {
      EXPECT_TRUE(line.Error.isEmpty()) << line.Error.toStdString();
      EXPECT_EQ(line.Text, QString::fromUtf8(c.Text));
      EXPECT_EQ(line.Name, QString::fromUtf8(c.Name));
    } else {
      EXPECT_TRUE(line.Error.contains(QString::fromUtf8(c.Error))) << line.Error.toStdString();
    }
  }
  // An empty line and a line of only spaces and CR are both blank rather than errors.
  EXPECT_TRUE(ParseBatchLine("").Blank);
  EXPECT_TRUE(ParseBatchLine("  \r").Blank);
  // Text beyond Latin-1 is not a bad line, it is a text no style encodes.
  const TBatchLine wide = ParseBatchLine("\xC4\x9E");
  EXPECT_TRUE(wide.Error.isEmpty());
  EXPECT_FALSE(wide.TextBytes.has_value());
}

// ExplainText keeps printable characters but writes space as \x20, backslash as \x5C, and other
// bytes as upper-case \xHH. ExplainTokens joins tokens with spaces and prints a Code128ValueToken
// pair as # and the following byte's value.
TEST(Explain, Notation) {
  EXPECT_EQ(ExplainText("AB L"), "AB\\x20L");
  // The explicit length 5 keeps the leading NUL byte in the string.
  EXPECT_EQ(ExplainText(std::string("\x00\x7F\\~\xE9", 5)), "\\x00\\x7F\\x5C~\\xE9");
  // 'e' is byte 101, so its value token prints as #101.
  EXPECT_EQ(ExplainTokens({"\x80", "A", std::string{Code128ValueToken, 'e'}, "\x83"}), "\\x80 A #101 \\x83");
  // 0xFF prints as #255, so the value byte is read unsigned.
  EXPECT_EQ(ExplainTokens({std::string{Code128ValueToken, '\x00'}, std::string{Code128ValueToken, '\xFF'}}), "#0 #255");
  EXPECT_EQ(ExplainTokens({}), "");
}

}  // namespace
}  // namespace zimbrel::cli
