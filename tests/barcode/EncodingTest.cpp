/*
 * Checks how each barcode style turns its text into the code string and the token string, and how
 * UPC-E check digits, add-ons and token sums come out. Each test builds a TQuorvBarcode and sets
 * style, options, text and add-on. It runs the text steps through test::RunTextSteps, then reads
 * back Code(), the encoded tokens, AddOn() and AddOnEncoded(). The Code 128 check cases follow one
 * rule: the start value plus each data value times its position, taken modulo 103.
 */
#include <gtest/gtest.h>

#include "QuorvBarcode.h"
#include "TestHelpers.h"

namespace zimbrel {
namespace {

using test::ShowTokens;

// One row of the main-symbol table. Comment is passed to SCOPED_TRACE, so a failing row names
// itself by Id and Comment.
struct TEncodeCase {
  int Id;
  TBarcodeStyle Style;
  std::string Text;
  std::string Code;    // FCode after encoding
  std::string Tokens;  // the main token string, tokens separated by spaces
  const char* Comment;
};

// With the check option off, FCode is what preparation (and encoding) make of the text.
TEST(Encoding, MainSymbolWithoutCheckOption) {
  // Worked checks. Case 8: 105 + 12 + 2*34 = 185, and 185 - 103 = 82. Case 11: 105 + 99 = 204, and
  // 204 - 103 = 101, which has no printable name and shows as #101. Case 10 has only the start, so
  // 105 - 103 = 2. A refused text, as in case 26, leaves Code() prepared but gives an empty token
  // string.
  const TEncodeCase cases[] = {
      {1, bsCode39, "AB1", "AB1", "* A B 1 *", ""},
      {2, bsCode39, "", "", "* *", ""},
      {3, bsCode128A, "AB", "AB", "0x80 A B #101 0x83", "check 101 is a function character"},
      {4, bsCode128A, "", "", "0x80   0x83", "check 0 is the space"},
      {5, bsCode128B, "Ab", "Ab", "0x81 A b _ 0x83", "check 63"},
      {6, bsCode128B, "", "", "0x81 ! 0x83", "check 1"},
      {7, bsCode128B, "A?", "A?", "0x81 A ? #96 0x83", "104+33+2*31 = 199, check 96"},
      {8, bsCode128C, "1234", "1234", "0x82 12 34 82 0x83", ""},
      {9, bsCode128C, "123", "1230", "0x82 12 30 74 0x83", "the zero goes behind"},
      {10, bsCode128C, "", "", "0x82 02 0x83", ""},
      {11, bsCode128C, "99", "99", "0x82 99 #101 0x83", "check 101 is named by value"},
      {12, bsCode128C, "5", "50", "0x82 50 52 0x83", "105+50 = 155, check 52"},
      {13, bsCode128C, "1a", "1a", "0x82 1a 0x83", "a pair without a row: no check token"},
      {14, bsCode25Interleaved, "1234", "1234", "0x00 1 2 3 4 0x01", ""},
      {15, bsCode25Interleaved, "123", "0123", "0x00 0 1 2 3 0x01", "odd count: leading zero"},
      {16, bsCodabar, "123", "A123B", "A 1 2 3 B", ""},
      {17, bsCodabar, "", "AB", "A B", ""},
      {18, bsCodabar, "C", "CB", "C B", ""},
      {19, bsCodabar, "A", "AB", "A B", ""},
      {20, bsCodabar, "5", "A5B", "A 5 B", ""},
      {21, bsCodabar, "a1b", "Aa1bB", "A a 1 b B", "lower case is data"},
      {22, bsEAN8, "1234567", "12345670", "SS A1 A2 A3 A4 CC R5 R6 R7 R0 EE", ""},
      {23, bsEAN8, "12X4567", "12045670", "SS A1 A2 A0 A4 CC R5 R6 R7 R0 EE", ""},
      {24, bsEAN13, "869050451111", "8690504511110",
       "SS A6 B9 A0 B5 B0 A4 CC R5 R1 R1 R1 R1 R0 EE", ""},
      {25, bsEAN13, "", "0000000000000", "SS A0 A0 A0 A0 A0 A0 CC R0 R0 R0 R0 R0 R0 EE", ""},
      {26, bsEAN13, "X12", "X120000000000", "", "a leading letter: nothing"},
      {27, bsUPCA, "03600029145", "036000291450", "SS L0 L3 L6 L0 L0 L0 CC R2 R9 R1 R4 R5 R0 EE", ""},
      {28, bsUPCE, "0123456", "012345", "SS E0 O1 E2 O3 E4 O5 CC", "system 0, check 7"},
      {29, bsUPCE, "123456", "123456", "SS O1 O2 E3 E4 O5 E6 CC", "system 1, check 2"},
      {30, bsUPCE, "12X456", "12X456", "SS O1 O2 OX E4 E5 E6 CC", "X stays as a token without a row"},
      {31, bsUPCE, "425261", "425261", "SS E4 O2 E5 E2 O6 O1 CC", "system 0, check 4"},
  };
  // Each case gets a fresh barcode, so nothing carries over from the row before.
  for (const TEncodeCase& c : cases) {
    SCOPED_TRACE("case " + std::to_string(c.Id) + ": " + c.Comment);
    TQuorvBarcode bc;
    bc.SetStyle(c.Style);
    bc.SetOptions(TBarcodeOptions{boShowText});
    bc.SetText(c.Text);
    std::string encoded;
    // The run itself must succeed even when the style refuses the text; refusal shows only as an
    // empty token string.
    ASSERT_TRUE(test::RunTextSteps(bc, encoded));
    EXPECT_EQ(bc.Code(), c.Code);
    EXPECT_EQ(ShowTokens(bc, encoded), c.Tokens);
  }
}

// UPCECheckDigit takes the number system and six digits and gives -1 for non-digits. Worked for
// the first row: 00123400005 has odd-place digits 0+1+3+0+0+5 = 9, times 3 is 27, and even-place
// digits 0+2+4+0+0 = 6, so 33 and a check of 7.
TEST(Encoding, UPCECheckDigitFollowsZeroSuppression) {
  struct TCase {
    int System;
    std::string Digits;
    int Check;
  };
  // Checked against the UPC-A numbers they expand to.
  const TCase cases[] = {
      {0, "012345", 7},  // 00123400005
      {1, "123456", 2},  // 11234500006
      {0, "123450", 5},  // 01200000345
      {0, "123453", 1},  // 01230000045
      {0, "123454", 3},  // 01234000005
      {0, "654321", 7},  // 06510000432
      {1, "abcdef", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Digits);
    EXPECT_EQ(UPCECheckDigit(c.System, c.Digits), c.Check);
  }
}

// An add-on of 2 or 5 digits is kept. One of 3 or 4 digits is cut to 2, and a longer one is cut to
// 5. A single digit, a non-digit, an empty add-on or a style other than EAN-13 and UPC-A is kept
// as given but is not encoded.
TEST(Encoding, AddOn) {
  struct TCase {
    TBarcodeStyle Style;
    std::string AddOn;
    std::string After;
    std::string Tokens;
  };
  const TCase cases[] = {
      {bsEAN13, "12", "12", "C1 O1 C2 O2"},
      {bsEAN13, "01", "01", "C1 O0 C2 E1"},
      {bsUPCA, "02", "02", "C1 E0 C2 O2"},
      {bsEAN13, "99", "99", "C1 E9 C2 E9"},
      {bsUPCA, "123", "12", "C1 O1 C2 O2"},
      {bsEAN13, "1234", "12", "C1 O1 C2 O2"},
      {bsEAN13, "52495", "52495", "C1 E5 C2 O2 C2 E4 C2 O9 C2 O5"},
      {bsUPCA, "1234567", "12345", "C1 E1 C2 O2 C2 E3 C2 O4 C2 O5"},
      {bsEAN13, "7", "7", ""},
      {bsEAN13, "12a", "12a", ""},
      {bsEAN13, "", "", ""},
      {bsCode39, "123", "123", ""},
      {bsEAN8, "12", "12", ""},
      {bsUPCE, "12345", "12345", ""},
  };
  // The main text is the same for every row, so only the add-on and the style vary.
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Style) + " " + c.AddOn);
    TQuorvBarcode bc;
    bc.SetStyle(c.Style);
    bc.SetText("1234567");
    bc.SetAddOn(c.AddOn);
    int calls = 0;
    // Counts OnChange calls so the test can check that shortening the add-on fires no change
    // event.
    bc.OnChange = [&](TQuorvBarcode*) { ++calls; };
    std::string encoded;
    ASSERT_TRUE(test::RunTextSteps(bc, encoded));
    EXPECT_EQ(bc.AddOn(), c.After);
    EXPECT_EQ(calls, 0);  // shortened in place, silently
    std::string addOn = bc.AddOnEncoded();
    std::string shown;
    // Add-on tokens are two characters each; this splits them with spaces so they compare with the
    // table.
    for (std::size_t i = 0; i < addOn.size(); i += 2) {
      if (i > 0) shown += ' ';
      shown.append(addOn, i, 2);
    }
    EXPECT_EQ(shown, c.Tokens);
    // Text steps alone do not measure anything, so the add-on width is still 0 here.
    EXPECT_EQ(bc.AddOnWidth(), 0);
  }
}

// The add-on is cut while encoding as EAN-13. A later change to a style that does not encode
// add-ons does not bring the cut part back.
TEST(Encoding, ShortenedAddOnStaysShortAfterAStyleChange) {
  TQuorvBarcode bc;
  bc.SetStyle(bsEAN13);
  bc.SetAddOn("123");
  std::string encoded;
  test::RunTextSteps(bc, encoded);
  bc.SetStyle(bsCode39);
  EXPECT_EQ(bc.AddOn(), "12");
}

// When the main text is refused, the add-on is not encoded either, even though "12" is a valid
// two-digit add-on.
TEST(Encoding, EAN13WithLeadingLetterLeavesNoAddOn) {
  TQuorvBarcode bc;
  bc.SetStyle(bsEAN13);
  bc.SetOptions(TBarcodeOptions{boShowText});
  bc.SetText("X12");
  bc.SetAddOn("12");
  std::string encoded;
  ASSERT_TRUE(test::RunTextSteps(bc, encoded));
  EXPECT_EQ(encoded, "");
  EXPECT_EQ(bc.AddOnEncoded(), "");
}

// The expected check needs 64-bit arithmetic. With n = 100000 the weighted sum is 104 +
// 33*n(n+1)/2, about 1.65e11, far past 32 bits. The encoder must still land on the same residue
// modulo 103.
TEST(Encoding, Code128CheckOfAVeryLongTextDoesNotOverflow) {
  const std::int64_t n = 100000;
  TQuorvBarcode bc;
  bc.SetStyle(bsCode128B);
  bc.SetOptions(TBarcodeOptions{});
  bc.SetText(std::string(static_cast<std::size_t>(n), 'A'));
  std::string encoded;
  ASSERT_TRUE(test::RunTextSteps(bc, encoded));
  const std::int64_t expected = (104 + 33 * (n * (n + 1) / 2)) % 103;
  const auto tokens = bc.SplitTokens(encoded);
  // The tokens are the start, n data tokens, the check and the stop, so the check is the
  // second-to-last.
  ASSERT_EQ(tokens.size(), static_cast<std::size_t>(n + 3));
  const TBarSymbol* check = bc.FindSymbolByValue(static_cast<std::int32_t>(expected));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(tokens[tokens.size() - 2], check->Name.Str());
}

// Code128ValueToken in the text makes every Code 128 variant refuse it. The output starts as "x"
// so that an empty result proves it was cleared.
TEST(Encoding, Code128TextHoldingTheValueMarkerCannotBeEncoded) {
  for (TBarcodeStyle style : {bsCode128A, bsCode128B, bsCode128C}) {
    TQuorvBarcode bc;
    bc.SetStyle(style);
    bc.SetOptions(TBarcodeOptions{});
    bc.SetText(std::string{Code128ValueToken, '\x05'});
    std::string encoded = "x";
    ASSERT_TRUE(test::RunTextSteps(bc, encoded));
    EXPECT_EQ(encoded, "") << style;
  }
}

TEST(Encoding, Sums) {
  TQuorvBarcode bc;
  bc.SetStyle(bsCode128B);
  // With the weighted flag the first token counts once and each later token is multiplied by its
  // position. Without the flag, 33 + 66 = 99 is a plain sum. A token with no value gives -1.
  EXPECT_EQ(bc.SumTokenValues("\x81" "Ab", true), 104 + 33 + 2 * 66);
  EXPECT_EQ(bc.SumTokenValues("Ab", false), 99);
  EXPECT_EQ(bc.SumTokenValues(std::string("A\x7F"), false), -1);
  bc.SetStyle(bsEAN13);
  // EAN tokens are two characters, so "A1A2" is read as two tokens whose values add to 1 + 2 = 3.
  EXPECT_EQ(bc.SumTokenValues("A1A2", false), 3);
  EXPECT_EQ(bc.SumTokenValues("A1SS", false), -1);  // a guard has a negative value
  // SumDigits with true adds the 1st, 3rd, 5th digits (1+3+5 = 9); with false it adds the others
  // (2+4+6 = 12). An empty string gives 0, and any non-digit gives -1.
  EXPECT_EQ(bc.SumDigits("123456", true), 9);
  EXPECT_EQ(bc.SumDigits("123456", false), 12);
  EXPECT_EQ(bc.SumDigits("", true), 0);
  EXPECT_EQ(bc.SumDigits("12X4", true), -1);
  // IsAllDigits is false for an empty string.
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_TRUE(IsAllDigits("0123456789"));
}

}  // namespace
}  // namespace zimbrel
