/*
 * Checks how TQuorvBarcode measures and draws symbols on a fake platform and records lines, texts
 * and fills on a fake canvas. Coverage folds the drawn lines into one pixel span per run
 * coordinate, so tests can compare bar positions and heights in any rotation. The Rendering
 * fixture starts from a 13-digit EAN at density 2 and 20 mm high on a 96 dpi platform. Render sets
 * the rotation, makes the bitmap and returns the canvas it was drawn on. Later tests cover add-on
 * gaps, printing through a fake printer, the "Error" picture for refused texts, and the exceptions
 * for sizes that cannot be drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <algorithm>
#include <map>

#include "FakePlatform.h"
#include "QuorvBarcode.h"
#include "TestHelpers.h"

namespace zimbrel {
namespace {

using test::TFakeBitmap;
using test::TFakeCanvas;
using test::TFakePlatform;
using test::TFakePrinter;
using test::TLine;

// For each bar line, the pixel range it covers across the run: key is the run coordinate
// (column for upright bars, row for lying ones), value the first and last pixel covered.
struct TSpan {
  int First, Last;
  friend bool operator==(const TSpan&, const TSpan&) = default;
};
// Expects at most one line per run coordinate, so each bar pixel column (or row) is drawn once.
std::map<int, TSpan> Coverage(const std::vector<TLine>& lines) {
  std::map<int, TSpan> spans;
  for (const TLine& l : lines) {
    // A line with equal X ends is upright; its key is the column and its span runs along Y.
    const bool upright = l.X1 == l.X2;
    const int key = upright ? l.X1 : l.Y1;
    const int from = upright ? l.Y1 : l.X1;
    const int to = upright ? l.Y2 : l.X2;
    // A zero-length line covers no pixel and is skipped.
    if (from == to) continue;
    // The end point is not drawn.
    const TSpan s = to > from ? TSpan{from, to - 1} : TSpan{to + 1, from};
    EXPECT_EQ(spans.count(key), 0u) << "two lines on " << key;
    spans[key] = s;
  }
  return spans;
}

// Returns the first text call with that exact string, or nullptr.
const test::TTextCall* FindText(const TFakeCanvas& c, const std::string& text) {
  for (const auto& t : c.Texts)
    if (t.Text == text) return &t;
  return nullptr;
}

class Rendering : public ::testing::Test {
protected:
  Rendering() {
    Bc.SetPlatform(&Platform);
    Bc.SetStyle(bsEAN13);
    Bc.SetText("869050451111");
    Bc.SetDensity(2);
    Bc.SetHeightMM(20);
  }
  // Render keeps the bitmap in the fixture because the returned canvas belongs to the platform's
  // last drawing.
  TFakeCanvas& Render(TBarcodeRotation rotation) {
    Bc.SetRotation(rotation);
    Bitmap = Bc.GetBitmap();
    return *Platform.LastCanvas;
  }
  // 96 is the fake platform's resolution, used for the mm-to-pixel sizes below.
  TFakePlatform Platform{96};
  TQuorvBarcode Bc;
  std::unique_ptr<TBitmap> Bitmap;
};

TEST_F(Rendering, EAN13Geometry) {
  Render(br0);
  // The 13th digit, 3, is the check added to the 12 digits given.
  EXPECT_EQ(Bc.Code(), "8690504511113");
  EXPECT_EQ(Bc.Margin(), 4);
  EXPECT_EQ(Bc.CharWidth(), 7);
  EXPECT_EQ(Bc.GuardExtra(), 3);
  // 95 modules at density 2 give 190 pixels.
  EXPECT_EQ(Bc.PatternWidth(Bc.Encoded()), 190);
  EXPECT_EQ(Bc.SymbolWidth(), 210);
  std::int32_t w = 0, h = 0;
  Bc.CalcSize(nullptr, w, h);
  // 232 = 210 + 2*(7 + 4): the symbol width plus the digit width and margin on each side.
  EXPECT_EQ(w, 232);
  // Rotating by 90 swaps the bitmap's width and height.
  EXPECT_EQ(h, 76);  // 20 mm at 96 dpi is 75.59 pixels
  EXPECT_EQ(Bitmap->Width(), 232);
  EXPECT_EQ(Bitmap->Height(), 76);
  Bc.SetRotation(br90);
  Bc.CalcSize(nullptr, w, h);
  EXPECT_EQ(w, 76);
  EXPECT_EQ(h, 232);
}

// The gap before the add-on is "X" plus the margin (7 + 4 = 11 pixels), kept within 7 to 10
// modules so that readers find the add-on: 14 pixels at 2 pixels per module.
TEST_F(Rendering, AddOnSizes) {
  Bc.SetAddOn("52495");
  Render(br0);
  // 190 main + 94 five-digit add-on + 14 gap + 20. A two-digit add-on is 40 wide.
  EXPECT_EQ(Bc.SymbolWidth(), 190 + 94 + 14 + 20);
  EXPECT_EQ(Bc.AddOnWidth(), 94);
  // After drawing, the symbol table pointer is the style's own EAN table again.
  EXPECT_EQ(Bc.Symbols(), EANSymbols.data());  // the table is the style's again
  Bc.SetAddOn("12");
  Render(br0);
  EXPECT_EQ(Bc.SymbolWidth(), 190 + 40 + 14 + 20);
}

TEST_F(Rendering, AddOnGapStaysWithinWhatReadersAccept) {
  struct TCase {
    int Density, CharWidth, Gap;
  };
  // Margin is 2 * density. Gap = CharWidth + margin, kept between 7 and 10 modules. With density 2
  // and width 7, 7 + 4 = 11 is 5.5 modules, so it is raised to 14. With density 2 and width 12, 12
  // + 4 = 16 is 8 modules and stays.
  const TCase cases[] = {
      {1, 7, 9},    // X + M within bounds
      {1, 9, 10},   // 11 modules would be too far
      {2, 7, 14},   // 5.5 modules would be too close
      {3, 7, 21},
      {2, 12, 16},  // 8 modules: as the text wants
      {1, 40, 10},
  };
  for (const TCase& c : cases) {
    Bc.SetDensity(c.Density);
    // SetWorkingState takes code, tokens, add-on tokens, character width, margin and guard extra,
    // in that order.
    Bc.SetWorkingState("", "", "", c.CharWidth, 2 * c.Density, 0);
    EXPECT_EQ(Bc.AddOnGap(), c.Gap) << c.Density << "/" << c.CharWidth;
  }
}

TEST_F(Rendering, Code128CMeasuresOnlyWellFormedStrings) {
  Bc.SetStyle(bsCode128C);
  Bc.SetDensity(1);
  struct TCase {
    std::string Pattern;
    int Width;
  };
  // A lone start is 11 wide. A string ending in the stop needs at least one digit pair, and an odd
  // digit count measures 0. Each further pair adds 11, as 35 to 46 shows.
  const TCase cases[] = {
      {"\x82", 11},  {"\x82\x83", 0},         {"\x82" "12", 0}, {"\x82" "12\x83", 35},
      {"\x82" "1\x83", 0}, {"\x82" "1234\x83", 46}, {"\x82" "12" "3\x83", 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(Bc.PatternWidth(c.Pattern), c.Width) << c.Pattern.size();
}

// A density of 0 is raised to 1 for measuring; the margin was already set from 0 and stays 0.
TEST_F(Rendering, DensityBelowOneBecomesOneWhenMeasured) {
  Bc.SetDensity(0);
  Render(br0);
  EXPECT_EQ(Bc.Density(), 1);
  EXPECT_EQ(Bc.Margin(), 0);  // taken before the repair
  EXPECT_EQ(Bc.PatternWidth(Bc.Encoded()), 95);
}

TEST_F(Rendering, Code39TakesItsTextLineFromTheHeight) {
  Bc.SetStyle(bsCode39);
  Bc.SetText("AB");
  Bc.SetDensity(1);
  Render(br0);
  std::int32_t w = 0, h = 0;
  Bc.CalcSize(nullptr, w, h);
  // Five tokens of 16 modules plus 20. Code 39 adds no digit room at the sides, and its text line
  // comes out of the 76-pixel height.
  EXPECT_EQ(w, 5 * 16 + 20);  // * A B L * and the borders, no text room
  EXPECT_EQ(h, 76);
}

TEST_F(Rendering, DrawBarsEAN13InBothDirections) {
  Render(br0);
  TFakeCanvas canvas(96, 96);
  TRect extent;
  // Bars are drawn in the given rectangle at 2 pixels per module. The start guard gives columns
  // 21-22, then a space at 23-24, then a bar at 25-26.
  Bc.DrawBars(canvas, {21, 10, 211, 51}, Bc.Encoded(), 2, extent);
  auto cols = Coverage(canvas.Lines);
  EXPECT_EQ(cols.begin()->first, 21);
  EXPECT_EQ(cols.rbegin()->first, 210);
  for (int x : {21, 22, 25, 26}) EXPECT_EQ(cols.count(x), 1u) << x;
  for (int x : {23, 24}) EXPECT_EQ(cols.count(x), 0u) << x;
  EXPECT_EQ(extent, (TRect{21, 10, 211, 51}));

  TFakeCanvas turned(96, 96);
  Bc.SetRotation(br90);
  // At 90 degrees the run goes upward from the bottom edge: the first line starts at row 211, and
  // the covered rows are 22..211.
  Bc.DrawBars(turned, {10, 21, 51, 211}, Bc.Encoded(), 2, extent);
  auto rows = Coverage(turned.Lines);
  EXPECT_EQ(turned.Lines.front().Y1, 211);
  EXPECT_EQ(rows.begin()->first, 22);
  EXPECT_EQ(rows.rbegin()->first, 211);
  EXPECT_EQ(extent, (TRect{10, 21, 51, 211}));
}

TEST_F(Rendering, LeftHandDigitRowDrawsSpaceFirst) {
  Render(br0);
  TFakeCanvas canvas(96, 96);
  TRect extent;
  // Traced: space 3 (columns 0-2), bar 2 (columns 3-4), space 1 (column 5), bar 1 (column 6), so
  // the extent ends at 7.
  Bc.DrawBars(canvas, {0, 0, 10, 5}, "A0", 1, extent);  // 0 3 2 1 1
  auto cols = Coverage(canvas.Lines);
  std::vector<int> xs;
  for (auto& [x, s] : cols) xs.push_back(x);
  EXPECT_EQ(xs, (std::vector<int>{3, 4, 6}));
  EXPECT_EQ(extent.Right, 7);
}

TEST_F(Rendering, Interleaved2of5DrawsPairsInSymbolOrder) {
  Bc.SetStyle(bsCode25Interleaved);
  Bc.SetRotation(br0);
  struct TCase {
    std::string Pattern;
    std::vector<int> Columns;
    int End;
  };
  // Traced for "12": start bars at 0 and 2, then digit 1's widths 3,1,1,1,3 as bars and digit 2's
  // as spaces. That gives bars 4-6, 8, 12, 14 and 16-18, then the stop bars 22-24 and 26, and an
  // end at 27.
  const TCase cases[] = {
      // start 1111, then bars of 1 (31113) with spaces of 2 (13113), then stop 311
      {std::string("\x00" "12\x01", 4), {0, 2, 4, 5, 6, 8, 12, 14, 16, 17, 18, 22, 23, 24, 26}, 27},
      // one digit: paired with the stop row; the stop then starts with a space
      {std::string("\x00" "1\x01", 3), {0, 2, 4, 5, 6, 10, 12, 16}, 18},
  };
  for (const TCase& c : cases) {
    TFakeCanvas canvas(96, 96);
    TRect extent;
    Bc.DrawBars(canvas, {0, 0, 100, 5}, c.Pattern, 1, extent);
    std::vector<int> xs;
    for (auto& [x, s] : Coverage(canvas.Lines)) xs.push_back(x);
    EXPECT_EQ(xs, c.Columns);
    EXPECT_EQ(extent.Right, c.End);
  }
  Bc.SetDensity(1);
  // Measuring must agree with the drawn end, 27 modules at density 1.
  EXPECT_EQ(Bc.PatternWidth(std::string("\x00" "12\x01", 4)), 27);
}

struct TLayout {
  TBarcodeRotation Rotation;
  int FirstKey, LastKey;  // run coordinates of the first and last bar line
  TSpan Data, Guard;      // across the run
  int FirstDigitX, FirstDigitY, LeftX, LeftY, RightX, RightY;
};

TEST_F(Rendering, EAN13LayoutInEveryRotation) {
  // Each row gives the first and last bar keys, the data and guard spans, and the positions of the
  // three digit groups. At 180 and 270 degrees the bars sit lower, with the guards reaching up
  // past the data bars.
  const TLayout layouts[] = {
      {br0, 21, 210, {10, 50}, {10, 56}, 11, 51, 53, 51, 145, 51},
      {br90, 22, 211, {10, 50}, {10, 56}, 51, 221, 51, 182, 51, 87},
      {br180, 22, 211, {25, 65}, {19, 65}, 221, 25, 176, 25, 87, 25},
      {br270, 21, 210, {25, 65}, {19, 65}, 25, 11, 25, 56, 25, 145},
  };
  for (const TLayout& l : layouts) {
    SCOPED_TRACE(l.Rotation);
    TFakeCanvas& c = Render(l.Rotation);
    auto spans = Coverage(c.Lines);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.begin()->first, l.FirstKey);
    EXPECT_EQ(spans.rbegin()->first, l.LastKey);
    // The start guard is drawn first: its first line is a guard, the 4th module a data bar.
    const int firstLineKey = (l.Rotation == br0 || l.Rotation == br270) ? l.FirstKey : l.LastKey;
    EXPECT_EQ(spans[firstLineKey], l.Guard);
    // Eight pixels is four modules at density 2, which lands on a data bar inside the start guard.
    const int dataKey = firstLineKey + ((l.Rotation == br0 || l.Rotation == br270) ? 8 : -8);
    EXPECT_EQ(spans[dataKey], l.Data);
    const auto* first = FindText(c, "8");
    const auto* left = FindText(c, "690504");
    const auto* right = FindText(c, "511113");
    ASSERT_TRUE(first && left && right);
    EXPECT_EQ(first->X, l.FirstDigitX);
    EXPECT_EQ(first->Y, l.FirstDigitY);
    EXPECT_EQ(left->X, l.LeftX);
    EXPECT_EQ(left->Y, l.LeftY);
    EXPECT_EQ(right->X, l.RightX);
    EXPECT_EQ(right->Y, l.RightY);
    // The text angle steps by 900 for each quarter turn of the rotation value.
    const int angle = l.Rotation * 900;
    EXPECT_EQ(first->Angle, angle);
    // Three texts: the lone first digit, the left group and the right group.
    EXPECT_EQ(c.Texts.size(), 3u);
    EXPECT_EQ(c.PenColor, Bc.ColorBar());
    EXPECT_EQ(c.PenWidth, 1);
  }
}

TEST_F(Rendering, UPCAWithFiveDigitAddOn) {
  Bc.SetStyle(bsUPCA);
  Bc.SetText("03600029145");
  Bc.SetAddOn("52495");
  TFakeCanvas& c = Render(br0);
  EXPECT_EQ(Bitmap->Width(), 340);
  EXPECT_EQ(Bitmap->Height(), 76);
  auto spans = Coverage(c.Lines);
  // Main bars 21..210, add-on bars 225..318 on rows 25..56 (a gap of 7 modules).
  int mainLast = 0, addOnFirst = 0;
  for (auto& [x, s] : spans) {
    if (x <= 211) mainLast = x;
    else if (!addOnFirst) addOnFirst = x;
  }
  EXPECT_EQ(spans.begin()->first, 21);
  EXPECT_EQ(mainLast, 210);
  // 225 - 211 = 14 pixels, which is 7 modules at density 2.
  EXPECT_EQ(addOnFirst, 225);
  EXPECT_EQ(spans.rbegin()->first, 318);
  // Add-on bars span rows 25..56, starting below the top, where the add-on digits are written at
  // row 10.
  EXPECT_EQ(spans[225], (TSpan{25, 56}));
  const auto* last = FindText(c, "2");
  ASSERT_NE(last, nullptr);
  // UPC-A writes its last digit to the right of the bars, at column 215.
  EXPECT_EQ(last->X, 215);
  EXPECT_EQ(last->Y, 51);
  const auto* addOn = FindText(c, "52495");
  ASSERT_NE(addOn, nullptr);
  EXPECT_EQ(addOn->X, 257);
  EXPECT_EQ(addOn->Y, 10);
  EXPECT_EQ(Bc.Symbols(), UPCASymbols.data());
  EXPECT_EQ(Bc.TokenLen(), 2);
  EXPECT_EQ(Bc.SymbolHigh(), 23);
}

TEST_F(Rendering, EAN13WithoutTextShortensDataBars) {
  // Without boShowText no digits are drawn, and the bitmap loses the digit room at the sides: 210
  // wide, with bars starting at the margin of 10.
  Bc.SetOptions(TBarcodeOptions{boCheckCRC});
  TFakeCanvas& c = Render(br0);
  EXPECT_EQ(Bitmap->Width(), 210);
  auto spans = Coverage(c.Lines);
  EXPECT_EQ(spans.begin()->first, 10);
  EXPECT_EQ(spans[10], (TSpan{10, 68}));  // guard: 3 below Inner's bottom (66)
  EXPECT_EQ(spans[18], (TSpan{10, 62}));  // data: 3 short of it
  EXPECT_TRUE(c.Texts.empty());
}

TEST_F(Rendering, Code39TextAlignment) {
  Bc.SetStyle(bsCode39);
  Bc.SetText("AB");
  Bc.SetDensity(1);
  struct TCase {
    TBarcodeRotation Rotation;
    TAlignment Alignment;
    int X, Y;
  };
  // 100 x 76 bitmap; Inner (10,10,90,66); text "ABL" is 18 wide, 15 high.
  const TCase cases[] = {
      {br0, taRightJustify, 90 - 18, 51},   {br0, taLeftJustify, 10, 51},
      {br0, taCenter, 10 + 31, 51},         {br90, taLeftJustify, 51, 90},
      {br90, taRightJustify, 51, 10 + 18},  {br180, taLeftJustify, 90, 25},
      {br180, taCenter, 90 - 31, 25},       {br270, taRightJustify, 25, 90 - 18},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Rotation) + "/" + std::to_string(c.Alignment));
    Bc.SetAlignment(c.Alignment);
    TFakeCanvas& canvas = Render(c.Rotation);
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Text, "ABL");
    EXPECT_EQ(canvas.Texts[0].X, c.X);
    EXPECT_EQ(canvas.Texts[0].Y, c.Y);
  }
}

TEST_F(Rendering, FontThatCannotTurnDropsTheTextButNotTheAddOn) {
  Bc.SetAddOn("12");
  Bc.SetRotation(br90);
  auto bitmap = Platform.NewBitmap();
  auto& canvas = static_cast<TFakeBitmap&>(*bitmap).Fake();
  canvas.FailTurnedFont = true;
  // Run the pipeline by hand on this canvas.
  Bc.PrepareText();
  canvas.SetFont(Bc.Font());
  ASSERT_TRUE(Bc.VerifyCheckChar());
  Bc.SetWorkingState(Bc.Code(), Bc.EncodeText(), Bc.AddOnEncoded(), 7, 4, 3);
  std::int32_t w = 0, h = 0;
  Bc.CalcSize(nullptr, w, h);
  Bc.Draw(canvas, {0, 0, w, h});
  // The turned main text is dropped, but the add-on digits are still written upright.
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_EQ(canvas.Texts[0].Text, "12");
  EXPECT_EQ(canvas.Texts[0].Angle, 0);
}

TEST_F(Rendering, ErrorPictureForRefusedOrUndrawableTexts) {
  struct TCase {
    TBarcodeStyle Style;
    std::string Text;
    bool Check;
  };
  // Each text is refused by its style, or fails its check when boCheckCRC is on; an empty Code 39
  // text is refused too.
  const TCase cases[] = {
      {bsEAN13, "ABC", true},          {bsCode39, "abc", false},  {bsEAN13, "X12", false},
      {bsUPCA, "0360002914X5", false}, {bsUPCE, "12X456", false}, {bsCode128C, "1a", false},
      {bsCode128A, "ab", false},       {bsCode39, "", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TFakePlatform platform;
    TQuorvBarcode bc;
    bc.SetPlatform(&platform);
    bc.SetStyle(c.Style);
    bc.SetText(c.Text);
    bc.SetOptions(c.Check ? TBarcodeOptions{boShowText, boCheckCRC} : TBarcodeOptions{boShowText});
    auto bitmap = bc.GetBitmap();
    EXPECT_FALSE(bc.LastRenderingDrewSymbol());
    // A refused text gives a fixed 30 x 15 picture: a background fill and the word "Error" at the
    // corner, with no bars.
    EXPECT_EQ(bitmap->Width(), 30);
    EXPECT_EQ(bitmap->Height(), 15);
    const auto& canvas = *platform.LastCanvas;
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Text, "Error");
    EXPECT_EQ(canvas.Texts[0].X, 0);
    EXPECT_EQ(canvas.Texts[0].Y, 0);
    EXPECT_TRUE(canvas.Lines.empty());
    EXPECT_EQ(canvas.Fills.back(), (TRect{0, 0, 30, 15}));
    EXPECT_EQ(canvas.BrushColor, bc.ColorBK());

    // Printing a refused text still begins and ends one print document, but draws nothing on the
    // printer.
    platform.Printer = std::make_unique<TFakePrinter>(600, 600);
    bc.PrintBarcode(10, 10);
    EXPECT_FALSE(bc.LastRenderingDrewSymbol());
    EXPECT_EQ(platform.Printer->Begun, 1);
    EXPECT_EQ(platform.Printer->Ended, 1);
    EXPECT_TRUE(platform.Printer->Fake().Lines.empty());
    EXPECT_TRUE(platform.Printer->Fake().Texts.empty());
  }
}

TEST_F(Rendering, RefusedTextKeepsThePreviousTokenString) {
  Render(br0);
  EXPECT_TRUE(Bc.LastRenderingDrewSymbol());
  const std::string before = Bc.Encoded();
  Bc.SetText("ABC");
  Render(br0);
  EXPECT_FALSE(Bc.LastRenderingDrewSymbol());
  // The refused text leaves the token string from the last drawing in place.
  EXPECT_EQ(Bc.Encoded(), before);
}

TEST_F(Rendering, BitmapIsFilledWithTheBackgroundThenDrawn) {
  Bc.SetColorBK(0x00FFEEDD);
  Bc.SetColorBar(0x00112233);
  TFakeCanvas& c = Render(br0);
  // The first fill covers the whole bitmap in the background colour before anything is drawn.
  EXPECT_EQ(c.Fills.front(), (TRect{0, 0, 232, 76}));
  EXPECT_EQ(c.BrushColor, 0x00FFEEDDu);
  EXPECT_EQ(c.PenColor, 0x00112233u);
  EXPECT_EQ(c.Font.Name, "Times New Roman");
}

TEST_F(Rendering, GuardExtraFromTextHeight) {
  // The guard extra follows the measured text height of the canvas in use: 19 pixels gives 4, and
  // the printer's 100 gives 33.
  Platform.Height = 19;
  Render(br0);
  EXPECT_EQ(Bc.GuardExtra(), 4);
  Platform.Printer = std::make_unique<TFakePrinter>(600, 600);
  Platform.Printer->Fake().Height = 100;
  Bc.PrintBarcode(10, 10);
  EXPECT_TRUE(Bc.LastRenderingDrewSymbol());
  EXPECT_EQ(Bc.GuardExtra(), 33);
}

TEST_F(Rendering, PrintModuleWidthAndPosition) {
  struct TCase {
    int DpiX, DpiY;
    TBarcodeRotation Rotation;
    double BarWidth;
    int Module;
  };
  // The module is taken from the DPI along the run: the 600 x 300 printer turned 90 degrees gives
  // 3 lines where upright gives 6.
  const TCase cases[] = {
      {600, 600, br0, 0.2, 6},   {600, 300, br90, 0.2, 3},   {600, 300, br0, 0.2, 6},
      {254, 254, br0, 0.25, 3},  {254, 254, br270, 0.75, 9}, {254, 254, br180, 0.35, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.DpiX) + "x" + std::to_string(c.DpiY));
    Bc.SetDensity(1);
    Bc.SetRotation(c.Rotation);
    Bc.SetBarWidthMM(c.BarWidth);
    Platform.Printer = std::make_unique<TFakePrinter>(c.DpiX, c.DpiY);
    // Printing works at density 1 in printer pixels, sets the margin to twice the module, and puts
    // density back afterwards.
    const TRect r = Bc.PrintBarcode(10, 10);
    EXPECT_EQ(Bc.Margin(), 2 * c.Module);
    EXPECT_EQ(Bc.Density(), 1);
    EXPECT_EQ(Platform.Printer->Begun, 1);
    EXPECT_EQ(Platform.Printer->Ended, 1);
    const double dpmmX = c.DpiX / 25.4, dpmmY = c.DpiY / 25.4;
    // Position is millimetres times dots per millimetre, rounded: 10 mm at 600 dpi is 236.2, so
    // 236.
    EXPECT_EQ(r.Left, static_cast<int>(std::nearbyint(dpmmX * 10)));
    EXPECT_EQ(r.Top, static_cast<int>(std::nearbyint(dpmmY * 10)));
    // The start guard's first bar is Module lines wide.
    auto spans = Coverage(Platform.Printer->Fake().Lines);
    int run = 0;
    // Counts contiguous keys from the first one; the run stops at the first space.
    int prev = spans.begin()->first - 1;
    for (auto& [key, s] : spans) {
      if (key != prev + 1) break;
      ++run;
      prev = key;
    }
    EXPECT_EQ(run, c.Module);
  }
  Bc.SetRotation(br0);
  Bc.SetBarWidthMM(0.2);
  Platform.Printer = std::make_unique<TFakePrinter>(600, 600);
  const TRect r = Bc.PrintBarcode(10, 10);
  EXPECT_EQ(r.Left, 236);
  EXPECT_EQ(r.Top, 236);
  // 95 modules of 6 lines, plus 20, plus the digit width 7 and margin 12 on each side: 570 + 20 +
  // 38 = 628.
  EXPECT_EQ(r.Right - r.Left, 6 * 95 + 20 + 2 * (7 + 12));
}

TEST_F(Rendering, NoPrinter) {
  try {
    Bc.PrintBarcode(10, 10);
    FAIL() << "no exception";
  } catch (const EPrinterError& e) {
    EXPECT_STREQ(e.what(), "Can't find printer");
  }
}

TEST_F(Rendering, ErrorsForSizesThatCannotBeDrawn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    std::function<void(TQuorvBarcode&)> Set;
    const char* Message;  // prefix
  };
  // A height that is not finite, or too large, is a range error. 1e7 mm at 96 dpi is 37795276
  // pixels, too large to draw. A density of 2147483647 overflows the margin, twice the density,
  // and 30000000 overflows the symbol width.
  const TCase cases[] = {
      {"height NaN", [=](auto& b) { b.SetHeightMM(nan); }, "Range error: the bar height is not"},
      {"height inf", [=](auto& b) { b.SetHeightMM(inf); }, "Range error: the bar height is not"},
      {"height 1e300", [](auto& b) { b.SetHeightMM(1e300); }, "Range error: the bar height is too"},
      {"height 1e7", [](auto& b) { b.SetHeightMM(1e7); }, "The symbol is too large to draw: 133 x 37795276 pixels"},
      {"density 100000", [](auto& b) { b.SetDensity(100000); }, "The symbol is too large to draw:"},
      {"density max", [](auto& b) { b.SetDensity(2147483647); }, "Integer overflow: the margin"},
      {"density 30000000", [](auto& b) { b.SetDensity(30000000); }, "Integer overflow: the symbol width"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakePlatform platform;
    TQuorvBarcode bc;
    bc.SetPlatform(&platform);
    bc.SetStyle(bsEAN13);
    bc.SetText("869050451111");
    c.Set(bc);
    try {
      bc.GetBitmap();
      FAIL() << "no exception";
    } catch (const EBarcodeError& e) {
      // rfind at position 0 checks only that the message starts with the given prefix.
      EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
    }
    // No picture was made at that size (the bitmap itself is gone with the exception).
    EXPECT_TRUE(platform.SizesSet.empty());
  }
  // Zero or negative heights show the error picture.
  for (double height : {0.0, -1.0}) {
    TFakePlatform platform;
    TQuorvBarcode bc;
    bc.SetPlatform(&platform);
    bc.SetHeightMM(height);
    bc.SetText("AB");
    auto bitmap = bc.GetBitmap();
    EXPECT_EQ(platform.LastCanvas->Texts.at(0).Text, "Error");
  }
}

TEST_F(Rendering, PrintFailuresEndTheDocumentAndRestoreDensity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    const char* Name;
    double BarWidth, Left, Top;
    bool Begun;
  };
  // The three cases that fail after the document began must still end it. A NaN top fails before
  // anything begins. In every case, density goes back to 2.
  const TCase cases[] = {
      {"bar width 1e9", 1e9, 10, 10, true},  {"bar width NaN", nan, 10, 10, true},
      {"left 1e12", 0.2, 1e12, 10, true},    {"top NaN", 0.2, 10, nan, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Platform.Printer = std::make_unique<TFakePrinter>(600, 600);
    Bc.SetDensity(2);
    Bc.SetBarWidthMM(c.BarWidth);
    EXPECT_THROW(Bc.PrintBarcode(c.Left, c.Top), EBarcodeError);
    EXPECT_EQ(Bc.Density(), 2);
    EXPECT_EQ(Platform.Printer->Begun, c.Begun ? 1 : 0);
    EXPECT_EQ(Platform.Printer->Ended, c.Begun ? 1 : 0);
  }
}

}  // namespace
}  // namespace zimbrel

namespace zimbrel {
namespace {

// In every rotation the add-on lies wholly inside the drawing, the same gap after the main
// symbol.
TEST(AddOnLayout, InsideTheDrawingInEveryRotation) {
  for (int density : {1, 2, 6}) {
    for (TBarcodeRotation rotation : {br0, br90, br180, br270}) {
      SCOPED_TRACE(std::to_string(density) + "/" + std::to_string(rotation));
      test::TFakePlatform platform;
      TQuorvBarcode bc;
      bc.SetPlatform(&platform);
      bc.SetStyle(bsUPCA);
      bc.SetText("03600029145");
      bc.SetAddOn("12345");
      bc.SetDensity(density);
      bc.SetRotation(rotation);
      auto bitmap = bc.GetBitmap();
      const auto& lines = platform.LastCanvas->Lines;
      const bool upright = rotation == br0 || rotation == br180;
      std::vector<int> keys;
      for (const TLine& l : lines) {
        // An end point may sit on the width or height itself, since the end pixel is not drawn.
        for (int x : {l.X1, l.X2}) EXPECT_TRUE(x >= 0 && x <= bitmap->Width()) << x;
        for (int y : {l.Y1, l.Y2}) EXPECT_TRUE(y >= 0 && y <= bitmap->Height()) << y;
        keys.push_back(upright ? l.X1 : l.Y1);
      }
      std::sort(keys.begin(), keys.end());
      int widest = 0;
      // Width of the space between neighbouring keys; the largest one must be the gap before the
      // add-on.
      for (std::size_t i = 1; i < keys.size(); ++i) widest = std::max(widest, keys[i] - keys[i - 1] - 1);
      EXPECT_EQ(widest, bc.AddOnGap());  // the widest space is the gap
    }
  }
}

}  // namespace
}  // namespace zimbrel
