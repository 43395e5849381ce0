// The styles of shipping labels: Code 128 with automatic code sets, GS1-128 and ITF-14.
// Encodings are compared with libzint's symbols of the same data.
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <map>
#include <random>

#include "Code128Auto.h"
#include "FakePlatform.h"
#include "GS1.h"
#include "QuorvBarcode.h"
#include "TestHelpers.h"

namespace zimbrel {
namespace {

using test::TFakeCanvas;
using test::TFakePlatform;

// Tokens as --explain names them, separated by spaces; bytes outside printable ASCII as \xNN.
std::string Named(const TQuorvBarcode& bc, const std::string& encoded) {
  std::string out;
  for (const std::string& token : bc.NamedTokens(encoded)) {
    if (!out.empty()) out += ' ';
    for (char c : token) {
      const auto u = static_cast<unsigned char>(c);
      if (u <= 0x20 || u >= 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", u);
        out += buf;
      } else {
        out += c;
      }
    }
  }
  return out;
}

// The symbol as modules, '1' for a bar and '0' for a space.
std::string Modules(const TQuorvBarcode& bc, const std::string& encoded) {
  std::string modules;
  for (const std::string& token : bc.SplitTokens(encoded)) {
    const TBarSymbol* row = bc.FindSymbol(token);
    if (row == nullptr) return "no row for a token";
    const int count = row->ElementCount > 0 ? row->ElementCount : bc.PatternLen();
    for (int i = 0; i < count; ++i) modules.append(row->Widths[static_cast<std::size_t>(i)], i % 2 == 0 ? '1' : '0');
  }
  return modules;
}

// libzint's symbol for the data as modules, or its error text after "error: ".
std::string ZintModules(int symbology, int inputMode, const std::string& data) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  symbol->input_mode = inputMode;
  const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  std::string modules;
  if (rc >= ZINT_ERROR) {
    modules = std::string("error: ") + symbol->errtxt;
  } else {
    for (int x = 0; x < symbol->width; ++x)
      modules += ((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) ? '1' : '0';
  }
  ZBarcode_Delete(symbol);
  return modules;
}

struct TEncoded {
  bool Accepted = false;
  std::string Code;
  std::string Encoded;
  std::string Refusal;
};

TEncoded Encode(TBarcodeStyle style, const std::string& text, bool check = true) {
  TQuorvBarcode bc;
  bc.SetStyle(style);
  bc.SetOptions(check ? TBarcodeOptions{boShowText, boCheckCRC} : TBarcodeOptions{boShowText});
  bc.SetText(text);
  TEncoded e;
  e.Accepted = test::RunTextSteps(bc, e.Encoded);
  e.Code = bc.Code();
  e.Refusal = bc.LastRefusal();
  return e;
}

// Shortest symbols, hand-checked: every other choice of start, switches, shifts and FNC4 is at
// least as long. Where two are equally short, the one listed follows the common rules of
// thumb (C for a run of four digits or more, an odd run's first digit before the switch;
// start A when a control character comes before lower case; else stay in the set).
TEST(Code128Auto, ShortestEncodingTable) {
  struct TRow {
    int Id;
    std::string Text;
    std::string Tokens;  // from the start character to the last data character
    int Characters;      // the whole symbol: start, data, check and stop
    const char* Comment;
  };
  const TRow rows[] = {
      {1, "1", "StartB 1", 4, "one digit"},
      {2, "12", "StartC 12", 4, ""},
      {3, "123", "StartB 1 2 3", 6, "as short as StartC 12 CodeB 3"},
      {4, "1234", "StartC 12 34", 5, ""},
      {5, "12345", "StartC 12 34 CodeB 5", 7, "as short as StartB 1 CodeC 23 45"},
      {6, "123456", "StartC 12 34 56", 6, ""},
      {7, "1234567", "StartC 12 34 56 CodeB 7", 8, ""},
      {8, "AB123456CD", "StartB A B CodeC 12 34 56 CodeB C D", 12, "six digits inside letters save one"},
      {9, "AB1234CD", "StartB A B CodeC 12 34 CodeB C D", 11, "four inside letters: as short as staying in B"},
      {10, "AB12345CD", "StartB A B 1 CodeC 23 45 CodeB C D", 12, "an odd run leaves its first digit in B"},
      {11, "a12b", "StartB a 1 2 b", 7, ""},
      {12, "\x01\x02" "a", "StartA \\x01 \\x02 Shift a", 7, "control characters then lower case"},
      {13, "a\tb", "StartB a Shift \\x09 b", 7, ""},
      {14, "ab\x01\x02\x03" "cd", "StartB a b CodeA \\x01 \\x02 \\x03 CodeB c d", 12, "three controls: switch, not shift"},
      {15, "\x01" "a\x01" "a", "StartA \\x01 Shift a \\x01 Shift a", 9, "a control character before lower case: A"},
      {16, std::string("ABC\0def", 7), "StartA A B C \\x00 CodeB d e f", 11, "NUL is a character of code set A"},
      {17, "\xE9", "StartB FNC4 \\xE9", 5, "Latin-1 through FNC4"},
      {18, "\xE9\xE9", "StartB FNC4 \\xE9 FNC4 \\xE9", 7, "as short as the latch FNC4 FNC4"},
      {19, "\xE9\xE9\xE9", "StartB FNC4 FNC4 \\xE9 \\xE9 \\xE9", 8, "three: the latch is shorter"},
      {20, "\xE9\xE9\xE9\xE9\xE9" "abcd", "StartB FNC4 FNC4 \\xE9 \\xE9 \\xE9 \\xE9 \\xE9 FNC4 FNC4 a b c d", 16,
       "latched, then unlatched for the ASCII"},
      {21, "a\xE9" "a", "StartB a FNC4 \\xE9 a", 7, ""},
      {22, "\x81", "StartA FNC4 \\x81", 5, "a control character plus 128 lives in code set A"},
      {23, "\xC0\xC1", "StartB FNC4 \\xC0 FNC4 \\xC1", 7, ""},
      {24, "x\xE9\x01", "StartB x FNC4 \\xE9 Shift \\x01", 8, ""},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Id);
    TQuorvBarcode bc;
    bc.SetStyle(bsCode128);
    const TEncoded e = Encode(bsCode128, r.Text);
    ASSERT_TRUE(e.Accepted) << r.Comment;
    EXPECT_EQ(e.Code, r.Text);
    const std::string named = Named(bc, e.Encoded);
    // The check character and the stop close every symbol.
    const std::size_t check = named.rfind(" #");
    ASSERT_NE(check, std::string::npos);
    EXPECT_EQ(named.substr(check).rfind(" Stop"), named.size() - check - 5);
    EXPECT_EQ(named.substr(0, check), r.Tokens) << r.Comment;
    EXPECT_EQ(static_cast<int>(e.Encoded.size()), r.Characters) << r.Comment;
  }
}

TEST(Code128Auto, CheckCharacterAndHumanReadableLine) {
  TFakePlatform platform;
  TQuorvBarcode bc;
  bc.SetPlatform(&platform);
  bc.SetStyle(bsCode128);
  bc.SetText(std::string("AB\x01\x7F" "C\x85", 6));
  const auto bitmap = bc.GetBitmap();  // the canvas lives as long as its bitmap
  ASSERT_TRUE(bc.LastRenderingDrewSymbol());
  // The check character is the weighted sum of the values from the start on, modulo 103.
  const std::string& s = bc.Encoded();
  std::int64_t sum = static_cast<unsigned char>(s[0]);
  for (std::size_t k = 1; k + 2 < s.size(); ++k) sum += static_cast<std::int64_t>(k) * static_cast<unsigned char>(s[k]);
  EXPECT_EQ(static_cast<unsigned char>(s[s.size() - 2]), sum % 103);
  EXPECT_EQ(static_cast<unsigned char>(s.back()), Code128Values::Stop);
  // The text is drawn with its control characters as spaces; the reader gets them as they are.
  ASSERT_EQ(platform.LastCanvas->Texts.size(), 1u);
  EXPECT_EQ(platform.LastCanvas->Texts[0].Text, "AB  C ");
  EXPECT_EQ(bc.ExpectedScan().Text, std::string("AB\x01\x7F" "C\x85", 6));
  EXPECT_EQ(bc.ExpectedScan().Symbology, "Code 128");

  bc.SetText("");
  bc.GetBitmap();
  EXPECT_FALSE(bc.LastRenderingDrewSymbol());
  EXPECT_EQ(bc.LastRefusal(), "the text is empty");
}

// Random texts of every kind of byte: never a module longer than libzint's Code 128 of the
// same bytes. (That the built-in reader reads each back is the platform tests' part.)
TEST(Code128Auto, NeverLongerThanLibzint) {
  std::mt19937 random(20261215);
  // Kinds of texts: digits in runs, upper case with controls, lower case with digits,
  // Latin-1 runs, and any byte at all.
  const std::string pools[] = {"0123456789", "ABCDEFXYZ0123\x01\x02\t\r\n", "abcxyz 0123456789", "\xE0\xE9\xFC\xC4\xDF" "abc12",
                               ""};
  int shorter = 0, equal = 0, longer = 0;
  for (int n = 0; n < 600; ++n) {
    const std::string& pool = pools[n % 5];
    const int length = 1 + static_cast<int>(random() % 30);
    std::string text;
    for (int i = 0; i < length; ++i) {
      if (pool.empty()) text += static_cast<char>(random() % 256);
      else text += pool[random() % pool.size()];
      // Runs: repeat the kind of the character just taken now and then.
      if (random() % 3 == 0 && !pool.empty() && i + 1 < length) text += pool[random() % pool.size()], ++i;
    }
    TQuorvBarcode bc;
    bc.SetStyle(bsCode128);
    const TEncoded e = Encode(bsCode128, text);
    ASSERT_TRUE(e.Accepted);
    const std::size_t ours = Modules(bc, e.Encoded).size();
    const std::string theirs = ZintModules(BARCODE_CODE128, DATA_MODE, text);
    ASSERT_EQ(theirs.rfind("error", 0), std::string::npos) << theirs;
    if (ours < theirs.size()) ++shorter;
    else if (ours == theirs.size()) ++equal;
    else ++longer, ADD_FAILURE() << "longer than libzint: " << Named(bc, e.Encoded);
  }
  std::printf("Code 128 against libzint over random texts: %d shorter, %d equal, %d longer\n", shorter, equal, longer);
  EXPECT_EQ(longer, 0);
}

struct TGS1Valid {
  int Id;
  std::string Text;
  std::string Shown;     // the human-readable line
  std::string ScanText;  // what a reader sends after ]C1
  const char* Comment;
  bool ShorterThanLibzint = false;  // else the very modules of libzint's symbol
};

const TGS1Valid GS1ValidRows[] = {
    {1, "(01)09501101530003(17)250101(10)ABC123", "(01)09501101530003(17)250101(10)ABC123",
     "01095011015300031725010110ABC123", "GTIN, expiry, batch"},
    {2, "(01)0950110153000(17)250101", "(01)09501101530003(17)250101", "010950110153000317250101",
     "the GTIN's check digit completed"},
    {3, "(00)106141411234567897", "(00)106141411234567897", "00106141411234567897", "SSCC"},
    {4, "(00)10614141123456789", "(00)106141411234567897", "00106141411234567897", "SSCC completed"},
    {5, "(10)AB12(21)XYZ(17)251231", "(10)AB12(21)XYZ(17)251231", "10AB12\x1D" "21XYZ\x1D" "17251231",
     "a separator after each variable element that is not last"},
    {6, "(02)09501101530003(37)24(400)PO-123", "(02)09501101530003(37)24(400)PO-123",
     "02095011015300033724\x1D" "400PO-123", "the 40 of 400 still in C", true},
    {7, "(3103)001250(15)250200", "(3103)001250(15)250200", "310300125015250200", "a measure; day 00 for a month"},
    {8, "(410)9501101530003(420)1234AB", "(410)9501101530003(420)1234AB", "4109501101530003420" "1234AB", "GLN"},
    {9, "(402)12345678901234560(421)528ABC", "(402)12345678901234560(421)528ABC",
     "40212345678901234560\x1D" "421528ABC", "a fixed-length AI outside the predefined table needs a separator"},
    {10, "(7003)2501311200(8005)000150", "(7003)2501311200(8005)000150", "70032501311200\x1D" "8005000150", ""},
    {11, "(11)000229(20)07(30)5", "(11)000229(20)07(30)5", "110002292007305", "29 February in a leap year"},
    {12, "(8020)ABC!%&')*+,-./:;<=>?_z", "(8020)ABC!%&')*+,-./:;<=>?_z", "8020ABC!%&')*+,-./:;<=>?_z",
     "every punctuation mark GS1 allows but \"(\", which opens an identifier"},
    {13, "(240)A(241)B(250)C(251)D(401)12E(403)F", "(240)A(241)B(250)C(251)D(401)12E(403)F",
     "240A\x1D" "241B\x1D" "250C\x1D" "251D\x1D" "40112E\x1D" "403F", "", true},
    {14, "(13)251130(12)260101(16)240229(22)V1(422)276", "(13)251130(12)260101(16)240229(22)V1(422)276",
     "1325113012260101162402292" "2V1\x1D" "422276", ""},
};

TEST(GS1_128, ValidElementStrings) {
  for (const TGS1Valid& r : GS1ValidRows) {
    SCOPED_TRACE(r.Id);
    TQuorvBarcode bc;
    bc.SetStyle(bsGS1_128);
    bc.SetText(r.Text);
    std::string encoded;
    ASSERT_TRUE(test::RunTextSteps(bc, encoded)) << bc.LastRefusal();
    EXPECT_EQ(bc.LastRefusal(), "");
    EXPECT_EQ(bc.Code(), r.Shown) << r.Comment;
    EXPECT_EQ(bc.DisplayText(), r.Shown);
    EXPECT_EQ(bc.ExpectedScan().Symbology, "GS1-128");
    EXPECT_EQ(bc.ExpectedScan().Text, r.ScanText) << r.Comment;
    // FNC1 follows the start, and only separators follow elsewhere.
    const std::string named = Named(bc, encoded);
    EXPECT_EQ(named.find("FNC1"), named.find(' ') + 1) << named;
    const auto fnc1s = std::count(r.ScanText.begin(), r.ScanText.end(), '\x1D') + 1;
    std::size_t found = 0;
    for (std::size_t at = named.find("FNC1"); at != std::string::npos; at = named.find("FNC1", at + 1)) ++found;
    EXPECT_EQ(static_cast<long>(found), fnc1s) << named;
  }
}

// libzint's GS1-128 for the same element strings: the same modules, or a shorter symbol.
TEST(GS1_128, ModulePatternsEqualLibzint) {
  for (const TGS1Valid& r : GS1ValidRows) {
    SCOPED_TRACE(r.Id);
    TQuorvBarcode bc;
    bc.SetStyle(bsGS1_128);
    bc.SetText(r.Text);
    std::string encoded;
    ASSERT_TRUE(test::RunTextSteps(bc, encoded));
    // libzint's square brackets, so that a ")" in the data is data.
    std::string bracketed = r.Shown;
    for (std::size_t open = bracketed.find('('); open != std::string::npos; open = bracketed.find('(', open)) {
      bracketed[open] = '[';
      bracketed[bracketed.find(')', open)] = ']';
    }
    const std::string theirs = ZintModules(BARCODE_GS1_128, GS1_MODE, bracketed);
    if (r.ShorterThanLibzint) EXPECT_LT(Modules(bc, encoded).size(), theirs.size()) << Named(bc, encoded);
    else EXPECT_EQ(Modules(bc, encoded), theirs) << Named(bc, encoded);
  }
}

TEST(GS1_128, RefusalsNameTheElement) {
  struct TRow {
    int Id;
    std::string Text;
    bool Check;
    std::string Refusal;
  };
  const TRow rows[] = {
      {1, "(17)251301", true, "(17) 251301: month 13"},
      {2, "(17)250132", true, "(17) 250132: day 32 of month 01"},
      {3, "(17)250431", true, "(17) 250431: day 31 of month 04"},
      {4, "(15)250229", true, "(15) 250229: day 29 of month 02 in a year that is not a leap year"},
      {5, "(7003)2501001200", true, "(7003) 2501001200: day 00"},
      {6, "(7003)2501012400", true, "(7003) 2501012400: hour 24"},
      {7, "(7003)2501011260", true, "(7003) 2501011260: minute 60"},
      {8, "(01)09501101530004", true, "(01) 09501101530004: check digit 4, should be 3"},
      {9, "(01)09501101530004", false, "(01) 09501101530004: check digit 4, should be 3"},
      {10, "(01)0950110153000", false, "(01) 0950110153000: 14 digits needed, 13 given"},
      {11, "(01)095011015300", true, "(01) 095011015300: 13 or 14 digits needed, 12 given"},
      {12, "(00)106141411234567890", true, "(00) 106141411234567890: check digit 0, should be 7"},
      {13, "(410)9501101530009", true, "(410) 9501101530009: check digit 9, should be 3"},
      {14, "(402)12345678901234561", true, "(402) 12345678901234561: check digit 1, should be 0"},
      {15, "(10)ABCDEFGHIJKLMNOPQRSTU", true, "(10) ABCDEFGHIJKLMNOPQRSTU: at most 20 characters, 21 given"},
      {16, "(10)AB C", true, "(10) AB C: a space is not allowed in GS1 data"},
      {17, "(10)AB#", true, "(10) AB#: \"#\" is not allowed in GS1 data"},
      {18, "(10)A\x1D" "B", true, "(10) A\x1D" "B: byte \\x1D is not allowed in GS1 data"},
      {19, "(30)12A", true, "(30) 12A: only digits are allowed, not \"A\""},
      {20, "(30)123456789", true, "(30) 123456789: at most 8 digits, 9 given"},
      {21, "(89)1", true, "(89): unknown application identifier"},
      {22, "(3170)123456", true, "(3170): unknown application identifier"},
      {35, "(3106)123456", true, "(3106): the last digit places the decimal point and is 0 to 5"},
      {36, "(421)0001234", true, "(421) 0001234: 000 is not an ISO 3166 country code"},
      {37, "(01)09501101530003(02)09501101530003", true, "(01) and (02) must not appear together"},
      {38, "(10)A(10)B", true, "(10) is given twice with different data"},
      {39, "(90)A\\B", true, "(90) A\\B: \"\\\" is not allowed in GS1 data"},
      {23, "(3103)12345", true, "(3103) 12345: 6 digits needed, 5 given"},
      {24, "(1)23", true, "(1): an application identifier is 2 to 4 digits"},
      {25, "(0A)1", true, "(0A): an application identifier is 2 to 4 digits"},
      {26, "(10)", true, "(10): no data"},
      {27, "(01", true, "(01: the closing parenthesis is missing"},
      {28, "(10)AB(21", true, "(21: the closing parenthesis is missing"},
      {29, "0109501101530003", true, "the text must start with an application identifier in parentheses, such as (01)"},
      {30, "", true, "no element string given, such as (01)09501101530003"},
      {31, "(421)12ABC", true, "(421) 12ABC: only digits are allowed, not \"A\""},
      {32, "(421)528", true, "(421) 528: at least 4 characters, 3 given"},
      {33, "(20)7", true, "(20) 7: 2 digits needed, 1 given"},
      {34, "(10)12345678901234567890(21)12345678901234567890(22)1", true,
       "the element strings take 49 data characters (identifiers, data and separators); at most 48 fit one symbol"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Id);
    const TEncoded e = Encode(bsGS1_128, r.Text, r.Check);
    EXPECT_FALSE(e.Accepted);
    EXPECT_EQ(e.Refusal, r.Refusal);
  }
  // Exactly 48 fit: identifiers, data and the two separators.
  EXPECT_TRUE(Encode(bsGS1_128, "(10)12345678901234567890(21)1234567890123456789(22)1").Accepted);
}

// "\(" puts a parenthesis into data; the symbol, the reader and the line under the bars
// carry it as it is, and the working text keeps the escape so that it parses again.
TEST(GS1_128, EscapedParenthesisIsData) {
  TQuorvBarcode bc;
  bc.SetStyle(bsGS1_128);
  bc.SetText("(01)09501101530003(90)A\\(B)\\\\(10)X");
  std::string encoded;
  ASSERT_FALSE(test::RunTextSteps(bc, encoded)) << "a backslash is no GS1 character";
  bc.SetText("(01)09501101530003(90)A\\(B)(10)X");
  ASSERT_TRUE(test::RunTextSteps(bc, encoded)) << bc.LastRefusal();
  EXPECT_EQ(bc.Code(), "(01)09501101530003(90)A\\(B)(10)X");
  EXPECT_EQ(bc.DisplayText(), "(01)09501101530003(90)A(B)(10)X");
  EXPECT_EQ(bc.ExpectedScan().Text, "010950110153000390A(B)\x1D" "10X");
  EXPECT_EQ(GS1BracketedScan(bc.ExpectedScan().Text), "(01) 09501101530003 (90) A(B) (10) X");
}

// A missing companion is a warning that names it; strict makes it the refusal.
TEST(GS1_128, MissingCompanionsWarnOrRefuse) {
  struct TRow {
    std::string Text;
    std::string Warning;
  };
  const TRow rows[] = {
      {"(02)09501101530003(10)A", "(02) 09501101530003: needs (37)"},
      {"(21)123", "(21) 123: needs (01), (03) or (8006)"},
      {"(10)ABC", "(10) ABC: needs (01), (02), (03), (8006) or (8026)"},
      {"(01)09501101530003(250)A", "(250) A: needs (21)"},
      {"(8041)123456789012345(01)09501101530003", "(8041) 123456789012345: needs (01) with (21) with (8040)"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text);
    TQuorvBarcode bc;
    bc.SetStyle(bsGS1_128);
    bc.SetText(r.Text);
    std::string encoded;
    ASSERT_TRUE(test::RunTextSteps(bc, encoded)) << bc.LastRefusal();
    ASSERT_FALSE(bc.LastWarnings().empty());
    EXPECT_EQ(bc.LastWarnings().front(), r.Warning);
    bc.SetGS1Strict(true);
    EXPECT_FALSE(test::RunTextSteps(bc, encoded));
    EXPECT_EQ(bc.LastRefusal(), r.Warning);
    EXPECT_TRUE(bc.LastWarnings().empty());
  }
  TQuorvBarcode bc;
  bc.SetStyle(bsGS1_128);
  bc.SetGS1Strict(true);
  bc.SetText("(01)09501101530003(21)A(10)B");
  std::string encoded;
  EXPECT_TRUE(test::RunTextSteps(bc, encoded)) << bc.LastRefusal();
}

TEST(ITF14, CheckDigits) {
  struct TRow {
    std::string Text;
    bool Check;
    std::string Code;     // empty: refused
    std::string Refusal;
  };
  const TRow rows[] = {
      {"1234567890123", true, "12345678901231", ""},
      {"0950110153000", true, "09501101530003", ""},
      {"1540014128876", true, "15400141288763", ""},
      {"0000000000000", true, "00000000000000", ""},
      {"09501101530003", true, "09501101530003", ""},
      {"09501101530003", false, "09501101530003", ""},
      {"09501101530004", true, "", "check digit 4, should be 3"},
      {"09501101530004", false, "", "check digit 4, should be 3"},
      {"0950110153000", false, "", "14 digits needed, 13 given"},
      {"095011015300", true, "", "13 or 14 digits needed, 12 given"},
      {"095011015300034", true, "", "13 or 14 digits needed, 15 given"},
      {"0950110153000A", true, "", "only digits are allowed"},
      {"", true, "", "13 or 14 digits needed, 0 given"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text);
    const TEncoded e = Encode(bsITF14, r.Text, r.Check);
    EXPECT_EQ(e.Accepted, !r.Code.empty());
    EXPECT_EQ(e.Refusal, r.Refusal);
    if (!e.Accepted) continue;
    EXPECT_EQ(e.Code, r.Code);
    EXPECT_EQ(e.Encoded, std::string(1, '\0') + r.Code + std::string(1, '\1'));
    TQuorvBarcode bc;
    bc.SetStyle(bsITF14);
    EXPECT_EQ(Modules(bc, e.Encoded).size(), 0u + 4 + 14 * 9 + 5) << "start, 7 pairs, stop";
    EXPECT_EQ(ZintModules(BARCODE_ITF14, DATA_MODE, r.Code.substr(0, 13)).size(), Modules(bc, e.Encoded).size());
  }
}

// The frame of bearer bars: 2 modules thick, its top and bottom bars as long as the symbol
// with its quiet zones of 10 modules, in every rotation and at densities 1 to 3.
TEST(ITF14, BearerFrameAndQuietZones) {
  for (int density = 1; density <= 3; ++density) {
    for (int rotation = br0; rotation <= br270; ++rotation) {
      for (bool bearer : {true, false}) {
        SCOPED_TRACE(std::to_string(density) + " " + std::to_string(rotation) + (bearer ? " bearer" : ""));
        TFakePlatform platform;
        TQuorvBarcode bc;
        bc.SetPlatform(&platform);
        bc.SetStyle(bsITF14);
        bc.SetText("1234567890123");
        bc.SetDensity(density);
        bc.SetRotation(static_cast<TBarcodeRotation>(rotation));
        bc.SetBearerBars(bearer);
        const auto bitmap = bc.GetBitmap();
        ASSERT_TRUE(bc.LastRenderingDrewSymbol());
        const int bars = bc.PatternWidth(bc.Encoded());
        EXPECT_EQ(bars, (4 + 14 * 9 + 5) * density);
        const int end = (10 + (bearer ? 2 : 0)) * density;
        const bool lying = rotation == br90 || rotation == br270;
        const int run = lying ? bitmap->Height() : bitmap->Width();
        EXPECT_EQ(run, 20 + bars + 2 * end);
        const int across = lying ? bitmap->Width() : bitmap->Height();
        // Lines that span the whole run are the frame's long sides, and nothing else is.
        int longLines = 0, shortSides = 0;
        for (const test::TLine& l : platform.LastCanvas->Lines) {
          const int length = std::abs(l.X2 - l.X1) + std::abs(l.Y2 - l.Y1);
          const bool alongRun = lying ? l.X1 == l.X2 : l.Y1 == l.Y2;
          if (alongRun && length == bars + 2 * end) ++longLines;
          // The short sides stand at the frame's ends, 10 pixels in.
          const int pos = lying ? l.Y1 : l.X1;
          if (!alongRun && (pos < 10 + 2 * density || pos >= run - 10 - 2 * density)) ++shortSides;
        }
        EXPECT_EQ(longLines, bearer ? 4 * density : 0);
        EXPECT_EQ(shortSides, bearer ? 4 * density : 0);
        EXPECT_GT(across, 0);
        // The digits stand under the frame.
        ASSERT_EQ(platform.LastCanvas->Texts.size(), 1u);
        EXPECT_EQ(platform.LastCanvas->Texts[0].Text, "12345678901231");
      }
    }
  }
}

TEST(ShippingStyles, RefusedTextsDrawTheErrorPictureAndSayWhy) {
  TFakePlatform platform;
  TQuorvBarcode bc;
  bc.SetPlatform(&platform);
  bc.SetStyle(bsGS1_128);
  bc.SetText("(17)251301");
  const auto bitmap = bc.GetBitmap();
  EXPECT_FALSE(bc.LastRenderingDrewSymbol());
  EXPECT_EQ(platform.LastCanvas->Texts.back().Text, "Error");
  EXPECT_EQ(bc.LastRefusal(), "(17) 251301: month 13");
  // The next rendering starts again: an accepted text clears the reason.
  bc.SetText("(17)251231");
  bc.GetBitmap();
  EXPECT_TRUE(bc.LastRenderingDrewSymbol());
  EXPECT_EQ(bc.LastRefusal(), "");
  // The ten original styles give no reason.
  bc.SetStyle(bsEAN13);
  bc.SetText("12345678901X");
  bc.SetOptions(TBarcodeOptions{boShowText, boCheckCRC});
  bc.GetBitmap();
  EXPECT_FALSE(bc.LastRenderingDrewSymbol());
  EXPECT_EQ(bc.LastRefusal(), "");
}

}  // namespace
}  // namespace zimbrel
