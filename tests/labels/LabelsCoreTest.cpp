// The labels' arithmetic without Qt: layouts, record sources and a symbol sized for its label,
// drawn on the fake canvas (fixed font metrics) so every dot can be counted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "FakePlatform.h"
#include "LabelDrawer.h"
#include "LabelLayout.h"
#include "RecordSource.h"

namespace zimbrel::labels {
namespace {

using test::TFakeCanvas;

// Each row looks one layout up, validates it and checks its last cell's corner in millimetres. For
// a4-3x8-70x37, cell 23 is column 2, row 7, so the corner is 0 + 2 × 70 = 140 across and 0.5 + 7 ×
// 37 = 259.5 down. One-label sheets and rolls expect 0, 0.
TEST(LabelLayouts, BuiltInsFitTheirPagesAndPlaceTheLastLabel) {
  struct TRow {
    const char* Name;
    int PerPage;
    double LastLeft, LastTop;  // the last label's corner
  };
  const TRow rows[] = {
      {"a4-3x8-70x37", 24, 140, 259.5},
      {"a4-3x7-63.5x38.1", 21, 139.2, 243.75},
      {"a4-2x7-99.1x38.1", 14, 106.25, 243.75},
      {"a4-5x13-38.1x21.2", 65, 167.15, 265.1},
      {"letter-3x10-66.7x25.4", 30, 144.4625, 241.3},
      {"letter-2x10-101.6x25.4", 20, 110.33125, 241.3},
      {"letter-2x5-101.6x50.8", 10, 110.49, 215.9},
      {"a4-2x4-99.1x67.7", 8, 106.31, 216.23},
      {"a4-4x11-48.3x25.4", 44, 153.4, 262.5},
      {"a4-3x9-63.5x29.6", 27, 140.8, 252.3},
      {"a4-1x1-210x297", 1, 0, 0},
      {"letter-1x1-215.9x279.4", 1, 0, 0},
      {"roll-101.6x152.4", 1, 0, 0},
      {"letter-4x20-44.5x12.7", 80, 163.83, 254},
      {"roll-100x150", 1, 0, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    // FindLayout gives null for an unknown name, and the ASSERT ends the test before that pointer
    // is used.
    const TLabelLayout* l = FindLayout(r.Name);
    ASSERT_NE(l, nullptr);
    EXPECT_NO_THROW(ValidateLayout(*l));
    EXPECT_EQ(l->LabelsPerPage(), r.PerPage);
    EXPECT_NEAR(l->CellLeft(r.PerPage - 1), r.LastLeft, 1e-9);
    EXPECT_NEAR(l->CellTop(r.PerPage - 1), r.LastTop, 1e-9);
    // The name must appear in LayoutTable followed by a space. A name that is only the start of a
    // longer name does not count.
    EXPECT_NE(LayoutTable().find(std::string(r.Name) + " "), std::string::npos);
  }
  // The table above lists fifteen of the 19 built-ins, so every built-in is validated here as
  // well.
  EXPECT_EQ(BuiltInLayouts().size(), 19u);
  for (const TLabelLayout& l : BuiltInLayouts()) EXPECT_NO_THROW(ValidateLayout(l)) << l.Name;
  // Upper case in the lookup still finds the roll layout that later tests name as roll-50x25.
  EXPECT_TRUE(FindLayout("ROLL-50x25")->IsRoll());
  EXPECT_EQ(FindLayout("a4-9x9"), nullptr);
}

// Cell 1 is the right neighbour of cell 0 in this three-column grid, and cell 3 is the one below
// it. The pitch equals the label size, so each edge is rounded from millimetres on its own and
// must still land on the shared dot, with no gap or overlap.
TEST(LabelLayouts, CellsAreWholeDotsThatShareEdges) {
  const TLabelLayout& l = *FindLayout("a4-3x8-70x37");
  for (const int dpi : {203, 300, 600}) {
    const TCellDots first = CellDots(l, 0, dpi);
    const TCellDots second = CellDots(l, 1, dpi);
    const TCellDots below = CellDots(l, 3, dpi);
    EXPECT_EQ(first.Right, second.Left) << dpi;
    EXPECT_EQ(first.Bottom, below.Top) << dpi;
    // The first row starts 0.5 mm down the page.
    EXPECT_EQ(first.Top, MmToDots(0.5, dpi));
  }
}

TEST(LabelLayouts, BadNumbersAreRefusedByName) {
  struct TRow {
    const char* Comment;
    void (*Change)(TLabelLayout&);
    const char* Message;
  };
  const TRow rows[] = {
      {"zero label", [](TLabelLayout& l) { l.LabelWidth = 0; },
       "the label width must be a number above 0"},
      {"negative", [](TLabelLayout& l) { l.LabelHeight = -5; },
       "the label height must be a number above 0 and at most 10000 mm, not -5"},
      {"not finite", [](TLabelLayout& l) { l.PageWidth = std::numeric_limits<double>::infinity(); },
       "the page width must be"},
      {"nan corner", [](TLabelLayout& l) { l.Left = std::nan(""); },
       "the left edge of the first label must be a number from 0"},
      {"pitch below label", [](TLabelLayout& l) { l.PitchX = 69.9; },
       "the horizontal pitch 69.9 mm is smaller than the label width 70 mm"},
      {"rows pitch", [](TLabelLayout& l) { l.PitchY = 30; },
       "the vertical pitch 30 mm is smaller than the label height 37 mm"},
      {"too wide", [](TLabelLayout& l) { l.Left = 0.5; },
       "the labels reach 210.5 mm across, beyond the page width 210 mm"},
      {"too tall", [](TLabelLayout& l) { l.Rows = 9; },
       "the labels reach 333.5 mm down, beyond the page height 297 mm"},
      {"no grid", [](TLabelLayout& l) { l.Columns = 0; },
       "the grid must have 1 to 1000 columns and rows, not 0 x 8"},
  };
  for (const TRow& r : rows) {
    // Each row starts from a fresh copy, so one change never carries into the next row.
    TLabelLayout l = *FindLayout("a4-3x8-70x37");
    r.Change(l);
    try {
      ValidateLayout(l);
      // This line is reached only when ValidateLayout returned without throwing.
      ADD_FAILURE() << r.Comment << ": accepted";
    } catch (const ELabelUsage& e) {
      EXPECT_NE(std::string(e.what()).find(r.Message), std::string::npos)
          << r.Comment << ": " << e.what();
    }
  }
}

TEST(LabelLayouts, NumbersFromTheCommandLine) {
  double w = 0, h = 0;
  // A page size is a known name or WxH. A number pair allows spaces around both numbers.
  ParsePageSize("page", "letter", w, h);
  EXPECT_EQ(w, LetterWidth);
  ParsePageSize("page", "100x150", w, h);
  EXPECT_EQ(h, 150);
  ParseNumberPair("origin", " 7.2 , 15.15 ", w, h);
  EXPECT_EQ(w, 7.2);
  EXPECT_EQ(h, 15.15);
  int c = 0, r = 0;
  ParseGrid("grid", "3x8", c, r);
  EXPECT_EQ(c * r, 24);
  // These are refused: empty text, one number, a missing side, three parts and a word where a
  // number belongs.
  for (const char* bad : {"", "70", "70x", "x37", "70x37x2", "a4x1"})
    EXPECT_THROW(ParseNumberPair("label", bad, w, h), ELabelUsage) << bad;
  // A grid needs whole counts, at least 1 and at most 1000.
  for (const char* bad : {"2.5x3", "0x3", "3x1001"})
    EXPECT_THROW(ParseGrid("grid", bad, c, r), ELabelUsage) << bad;
}

// Every record of a source as "where|text|caption|error".
std::vector<std::string> Drain(TRecordSource& source) {
  // Problems in a record come back inside the record's Error field instead of being thrown, so a
  // bad row still appears as a line. Reading stops when Next returns false.
  std::vector<std::string> out;
  TLabelRecord r;
  while (source.Next(r)) out.push_back(r.Where + "|" + r.Text + "|" + r.Caption + "|" + r.Error);
  return out;
}

TEST(LabelRecords, CsvRowsAndColumns) {
  struct TRow {
    const char* Comment;
    const char* Csv;
    const char* Column;
    const char* CaptionColumn;  // nullptr for none
    std::vector<std::string> Records;
  };
  const std::vector<TRow> rows{
      {"by name",
       "sku,name\nA1,First\nB2,Second\n",
       "sku",
       "name",
       {"line 2|A1|First|", "line 3|B2|Second|"}},
      {"by number, no end of line", "sku,name\nA1,First", "2", nullptr, {"line 2|First||"}},
      {"quotes, doubled quotes, comma",
       "v,c\n\"A,1\",\"say \"\"hi\"\"\"\n",
       "v",
       "c",
       {"line 2|A,1|say \"hi\"|"}},
      {"a line end inside quotes",
       "v,c\r\n\"X\",\"two\r\nlines\"\r\nY,z\r\n",
       "v",
       "c",
       {"line 2|X|two\r\nlines|", "line 4|Y|z|"}},
      {"byte-order mark, quoted header",
       "\xEF\xBB\xBF\"v\",c\n1,2\n",
       "v",
       nullptr,
       {"line 2|1||"}},
      {"blank lines are no records", "v\n\n1\n\n2\n", "v", nullptr, {"line 3|1||", "line 5|2||"}},
      {"ragged rows",
       "a,b\n1\n1,2,3\n4,5\n",
       "a",
       nullptr,
       {"line 2|||the row has 1 fields, the header 2",
        "line 3|||the row has 3 fields, the header 2", "line 4|4||"}},
      {"UTF-8 to Latin-1",
       "v\ncaf\xC3\xA9\n\xE2\x82\xAC\n",
       "v",
       nullptr,
       {"line 2|caf\xE9||", "line 3|||the character U+20AC is outside Latin-1"}},
      {"an empty value is an error, quoted or not",
       "v,c\n\"\",x\n,y\n",
       "v",
       "c",
       {"line 2||x|the value is empty", "line 3||y|the value is empty"}},
      {"one column: \"\" is an empty record, a blank line none",
       "v\n1\n\"\"\n\n2\n",
       "v",
       nullptr,
       {"line 2|1||", "line 3|||the value is empty", "line 5|2||"}},
      {"semicolons, told by the header", "a;b\n1;\"x;y\"\n", "b", "a", {"line 2|x;y|1|"}},
      {"tabs, told by the header", "a\tb,c\td\n1\t2,3\t4\n", "b,c", nullptr, {"line 2|2,3||"}},
      {"blank lines before the header", "\n\r\na;b\n1;2\n", "b", nullptr, {"line 4|2||"}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Comment);
    std::istringstream in(r.Csv);
    // A null CaptionColumn means the record's caption stays empty.
    TCsvSource source(in, r.Column,
                      r.CaptionColumn ? std::optional<std::string>(r.CaptionColumn) : std::nullopt);
    EXPECT_EQ(Drain(source), r.Records);
  }
}

// A given ';' replaces the delimiter found in the header, which would otherwise split "a,b;c" at
// commas. Column "a,b" then names a single header field.
TEST(LabelRecords, CsvDelimiterGiven) {
  std::istringstream in("a,b;c\n1,2;3\n");
  TCsvSource source(in, "c", std::string("a,b"), ';');
  EXPECT_EQ(Drain(source), std::vector<std::string>{"line 2|3|1,2|"});
}

// Problems with the header or the column throw ELabelUsage from the constructor, and the message
// is compared whole. A broken field met while reading throws ELabelData, and that message only has
// to contain the expected text.
TEST(LabelRecords, CsvFilesThatCannotBeRead) {
  struct TRow {
    const char* Csv;
    const char* Column;
    const char* Message;
    bool Usage;  // refused before any record, else while reading
  };
  const TRow rows[] = {
      {"sku,name\n1,2\n", "price",
       "--column: the CSV file has no column \"price\"; its header has \"sku\", \"name\"", true},
      {"sku,name\n1,2\n", "3", "--column 3: the CSV file has 2 columns", true},
      {"", "1", "the CSV file is empty: it has no header row", true},
      {"v\n1\n\"open\n2\n", "v", "line 3: a quoted field is not closed before the end of the file",
       false},
      {"v\n\"a\"b\n", "v", "line 2: text after the closing quote of a field", false},
  };
  for (const TRow& r : rows) {
    std::istringstream in(r.Csv);
    try {
      TCsvSource source(in, r.Column, std::nullopt);
      // Getting past the constructor is expected only for rows whose error comes while reading.
      EXPECT_FALSE(r.Usage) << r.Message;
      Drain(source);
      ADD_FAILURE() << "read without complaint: " << r.Message;
    } catch (const ELabelUsage& e) {
      EXPECT_TRUE(r.Usage);
      EXPECT_EQ(std::string(e.what()), r.Message);
    } catch (const ELabelData& e) {
      EXPECT_FALSE(r.Usage);
      EXPECT_NE(std::string(e.what()).find(r.Message), std::string::npos) << e.what();
    }
  }
}

TEST(LabelRecords, ListLines) {
  std::istringstream in(
      "\xEF\xBB\xBF"
      "ABC\tFirst caption\r\n\n  \nDEF\n\xFF\n");
  TListSource source(in);
  EXPECT_EQ(Drain(source), (std::vector<std::string>{"line 1|ABC|First caption|", "line 4|DEF||",
                                                     "line 5|||the text is not valid UTF-8"}));
}

TEST(LabelRecords, Sequences) {
  struct TRow {
    const char* Arguments;
    TBarcodeStyle Style;
    int Width;
    const char* Prefix;
    std::vector<std::string> Texts;
  };
  // The arguments are start:count with an optional step. Width pads with zeros on the left and
  // Prefix goes in front, so 98:3:5 at width 4 gives A-0098, A-0103 and A-0108. EAN-8 pads the
  // value to its 7 data digits even at width 0.
  const std::vector<TRow> rows{
      {"7:3", bsCode128B, 0, "", {"7", "8", "9"}},
      {"98:3:5", bsCode39, 4, "A-", {"A-0098", "A-0103", "A-0108"}},
      {"10:3:-5", bsCode128B, 2, "", {"10", "05", "00"}},
      // The data digits, filled from the left; the engine adds the check digit.
      {"869000000000:2", bsEAN13, 0, "", {"869000000000", "869000000001"}},
      {"5:1", bsEAN8, 0, "", {"0000005"}},
      {"999999999998:2", bsEAN13, 0, "", {"999999999998", "999999999999"}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Arguments);
    TSequence s = ParseSequence(r.Arguments);
    // Width and Prefix are not part of the argument string, so they are set on the parsed
    // sequence.
    s.Width = r.Width;
    s.Prefix = r.Prefix;
    TSequenceSource source(s, r.Style);
    std::vector<std::string> texts;
    TLabelRecord rec;
    while (source.Next(rec)) texts.push_back(rec.Text);
    EXPECT_EQ(texts, r.Texts);
  }
}

TEST(LabelRecords, SequencesThatCannotRun) {
  struct TRow {
    const char* Arguments;
    TBarcodeStyle Style;
    int Width;
    const char* Message;
  };
  // TSequenceSource's constructor refuses these before any record is made. 999999999999 + 1 needs
  // 13 digits. 3, 1, −1 goes below 0. 9223372036854775807, the largest signed 64-bit value, is the
  // second of the three values, so the third overflows.
  const TRow rows[] = {
      {"999999999999:2", bsEAN13, 0,
       "the sequence runs out of digits: 1000000000000 has more than the 12 data digits of this "
       "symbology"},
      {"1:1", bsEAN13, 13, "--width 13 is more than the 12 data digits of this symbology"},
      {"3:3:-2", bsCode39, 0, "the sequence runs below 0, to -1"},
      {"9223372036854775806:3", bsCode39, 0, "the sequence runs beyond the largest number"},
  };
  for (const TRow& r : rows) {
    TSequence s = ParseSequence(r.Arguments);
    s.Width = r.Width;
    try {
      TSequenceSource source(s, r.Style);
      ADD_FAILURE() << r.Arguments << " accepted";
    } catch (const ELabelUsage& e) {
      EXPECT_NE(std::string(e.what()).find(r.Message), std::string::npos) << e.what();
    }
  }
  // These are refused: no count, a count of 0, a start that is not a number, a step of 0, four
  // parts, and a lone minus sign.
  for (const char* bad : {"1", "1:0", "a:2", "1:2:0", "1:2:3:4", "-"})
    EXPECT_THROW(ParseSequence(bad), ELabelUsage) << bad;
}

// Without the check option, so that Code 39 and Code 128 B carry no extra data character.
TLabelLook Look(TBarcodeStyle style) {
  TLabelLook look;
  look.Style = style;
  look.Options = {boShowText};
  return look;
}

// Place picks the module as the largest whole number of dots that lets the bars and both quiet
// zones fit the cell, less 1 mm at each side. The next two checks say it fits, and that one more
// dot would not. Code 128 B "Zimbrel-42" has ten characters plus start and check, which is 12 × 11
// modules, plus a 13-module stop: 145 in all. Code 39 "ROLL7" has seven characters with start and
// stop, each 16 modules, less the final gap: 111.
TEST(LabelDrawing, TheWidestWholeModuleThatFitsCentred) {
  struct TRow {
    const char* Layout;
    TBarcodeStyle Style;
    const char* Text;
    int Dpi;
    int BarModules;  // the bars' width in modules
    int Quiet;       // the larger quiet zone, in modules
  };
  const TRow rows[] = {
      {"a4-3x8-70x37", bsEAN13, "869000000001", 600, 95, 11},
      {"letter-4x20-44.5x12.7", bsEAN13, "869000000001", 600, 95, 11},
      {"letter-3x10-66.7x25.4", bsCode128B, "Zimbrel-42", 600, 11 * 13 + 2, 10},
      {"roll-50x25", bsCode39, "ROLL7", 203, 16 * 7 - 1, 10},  // no gap after the last bar
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Layout);
    const TLabelLayout& l = *FindLayout(r.Layout);
    TLabelDrawer drawer(l, Look(r.Style), r.Dpi);
    TFakeCanvas canvas(r.Dpi, r.Dpi);
    // The last cell is the farthest from the page's corner.
    const int cell = l.LabelsPerPage() - 1;
    const TPlacedLabel placed = drawer.Place(canvas, r.Text, "", cell);
    const TCellDots c = CellDots(l, cell, r.Dpi);
    // This is the cell's width in dots, less a 1 mm margin at each side.
    const long long inside = c.Right - c.Left - 2 * MmToDots(1, r.Dpi);
    EXPECT_EQ(placed.Bars.Right - placed.Bars.Left, r.BarModules * placed.Module);
    EXPECT_LE((r.BarModules + 2 * r.Quiet) * placed.Module, inside);
    EXPECT_GT((r.BarModules + 2 * r.Quiet) * (placed.Module + 1), inside);
    // The bars' middle is the label's, to a dot.
    EXPECT_LE(std::llabs((placed.Bars.Left + placed.Bars.Right) - (c.Left + c.Right)), 2);
    // Above and below, the symbol keeps the same 1 mm margin inside the cell.
    EXPECT_GE(placed.Symbol.Top, c.Top + MmToDots(1, r.Dpi));
    EXPECT_LE(placed.Symbol.Bottom, c.Bottom - MmToDots(1, r.Dpi));
    drawer.Draw(canvas, placed);
    ASSERT_FALSE(canvas.Lines.empty());
    // Every drawn line must start within the bars, so nothing is drawn in the quiet zones.
    for (const test::TLine& line : canvas.Lines) {
      EXPECT_GE(line.X1, placed.Bars.Left);
      EXPECT_LT(line.X1, placed.Bars.Right);
    }
  }
}

// A label's symbol is the printer's symbol: the same steps, only without a document.
TEST(LabelDrawing, PrepareDrawingDrawsWhatThePrinterDraws) {
  // For each style, one symbol is printed through a fake 600 dpi printer. The other is prepared on
  // a fake canvas of the same resolution, with the same text, add-on and density. The prepared
  // size must equal the printed rectangle, and both must draw the same lines and the same number
  // of texts.
  for (const TBarcodeStyle style : {bsEAN13, bsCode128B, bsUPCE, bsCode39}) {
    test::TFakePlatform platform;
    platform.Printer = std::make_unique<test::TFakePrinter>(600, 600);
    TQuorvBarcode printed;
    printed.SetPlatform(&platform);
    printed.SetStyle(style);
    // Code 39 gets upper-case letters and the others six digits. Only EAN-13 carries the add-on
    // "12".
    printed.SetText(style == bsCode39 ? "LABEL" : "123456");
    printed.SetAddOn(style == bsEAN13 ? "12" : "");
    printed.SetBarWidthMM(0);
    printed.SetDensity(5);
    const TRect rect = printed.PrintBarcode(0, 0);
    // Without this check, a printer that drew nothing would leave two empty line lists, which
    // compare equal.
    ASSERT_TRUE(printed.LastRenderingDrewSymbol());

    TQuorvBarcode labelled;
    labelled.SetStyle(style);
    labelled.SetText(printed.Text());
    labelled.SetAddOn(printed.AddOn());
    labelled.SetDensity(5);
    TFakeCanvas canvas(600, 600);
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(labelled.PrepareDrawing(canvas, w, h));
    EXPECT_EQ((TRect{0, 0, w, h}), rect);
    labelled.Draw(canvas, {0, 0, w, h});
    EXPECT_EQ(canvas.Lines, platform.Printer->Fake().Lines) << style;
    EXPECT_EQ(canvas.Texts.size(), platform.Printer->Fake().Texts.size());
  }
  TQuorvBarcode refused;
  refused.SetStyle(bsCode39);
  refused.SetText("lower");
  TFakeCanvas canvas(600, 600);
  // Code 39 cannot encode lower case. w and h start at 1, so the check below shows that a refusal
  // sets both to 0.
  std::int32_t w = 1, h = 1;
  EXPECT_FALSE(refused.PrepareDrawing(canvas, w, h));
  EXPECT_EQ(w + h, 0);
}

TEST(LabelDrawing, ModuleHeightAndCaption) {
  const TLabelLayout& l = *FindLayout("a4-3x8-70x37");
  TLabelLook look = Look(bsCode128B);
  look.ModuleMM = 0.25;  // 5.9 dots at 600 dpi: 6
  look.HeightMM = 20;
  look.Caption = "Shelf";
  TLabelDrawer drawer(l, look, 600);
  TFakeCanvas canvas(600, 600);
  const TPlacedLabel placed = drawer.Place(canvas, "AB12", "", 4);
  EXPECT_EQ(placed.Module, 6);
  // HeightMM sets the whole symbol's height in dots, not only the bars' height.
  EXPECT_EQ(placed.Symbol.Bottom - placed.Symbol.Top, MmToDots(20, 600));
  EXPECT_EQ(placed.Caption, "Shelf");
  // The caption starts exactly at the symbol's bottom edge.
  EXPECT_EQ(placed.CaptionY, placed.Symbol.Bottom);
  // A record's own caption wins.
  EXPECT_EQ(drawer.Place(canvas, "AB12", "Own", 4).Caption, "Own");
  // Thin modules never vanish: one dot at least.
  look.ModuleMM = 0.01;
  TLabelDrawer thin(l, look, 203);
  TFakeCanvas thermal(203, 203);
  // 0.01 mm at 203 dpi is 0.08 dots, and it is raised to 1.
  EXPECT_EQ(thin.Place(thermal, "AB12", "", 0).Module, 1);
}

TEST(LabelDrawing, RecordsThatCannotBecomeALabel) {
  const TLabelLayout& l = *FindLayout("letter-4x20-44.5x12.7");
  struct TRow {
    TBarcodeStyle Style;
    std::optional<double> ModuleMM;
    const char* Text;
    const char* Caption;
    const char* Message;
  };
  static const std::string tooLong(100, 'W');
  static const std::string longCaption(200, 'c');
  // Each row must make Place throw ELabelData on the 44.5 × 12.7 mm label. For "AB" at 1 mm, 600 /
  // 25.4 = 23.6 dots rounds to 24. Start, A, B, check and stop make 57 modules, and the quiet
  // zones add 10 at each side for 77. 77 × 24 = 1848 dots, which is 78.2 mm.
  const TRow rows[] = {
      {bsEAN13,
       {},
       "12345abc",
       "",
       "an EAN-13 text is 12 digits, or 13 with its check digit, not \"12345abc\""},
      {bsCode39, {}, "lower", "", "cannot encode \"lower\" as Code 39"},
      {bsCode128B, {}, tooLong.c_str(), "", "does not fit the label: at one dot a module it needs"},
      {bsCode128B, 1.0, "AB", "",
       "at a module of 24 dots the symbol of \"AB\" needs 78.2 mm with its quiet zones; the label "
       "has 42.4 mm"},
      {bsCode128B, {}, "AB", longCaption.c_str(), "the caption \"cccc"},
      // The engine would pad or cut a text to the symbology's length: another number.
      {bsEAN13,
       {},
       "12345",
       "",
       "an EAN-13 text is 12 digits, or 13 with its check digit, not \"12345\""},
      {bsUPCE, {}, "1234567", "", "a UPC-E text is 6 digits, not \"1234567\""},
  };
  for (const TRow& r : rows) {
    TLabelLook look = Look(r.Style);
    look.ModuleMM = r.ModuleMM;
    TLabelDrawer drawer(l, look, 600);
    TFakeCanvas canvas(600, 600);
    try {
      drawer.Place(canvas, r.Text, r.Caption, 0);
      ADD_FAILURE() << r.Message;
    } catch (const ELabelData& e) {
      EXPECT_NE(std::string(e.what()).find(r.Message), std::string::npos) << e.what();
    }
  }
  // 11 mm of symbol plus the 1 mm margins above and below needs 13 mm, more than the 12.7 mm
  // label. The drawer's constructor refuses the look as a usage error.
  TLabelLook tall = Look(bsCode39);
  tall.HeightMM = 11;
  EXPECT_THROW(TLabelDrawer(l, tall, 600), ELabelUsage);
}

}  // namespace
}  // namespace zimbrel::labels
