/*
 * Runs TQuorvBarcode's check-character step over a table of cases for each of the ten original
 * styles. Each case sets style and text and calls PrepareText to fill Code, then calls
 * VerifyCheckChar. That call either completes, inserts or replaces the check and returns true, or
 * returns false and leaves Code as PrepareText left it. Only accepted cases go on to EncodeText,
 * whose tokens ShowTokens prints. Further tests show that with the option off everything is
 * accepted unchanged, that each rendering starts again from Text, and that the Code 128 check
 * token carries the computed value.
 */
#include <gtest/gtest.h>

#include "QuorvBarcode.h"
#include "TestHelpers.h"

namespace zimbrel {
namespace {

using test::ShowTokens;

struct TCheckCase {
  int Id;
  TBarcodeStyle Style;
  std::string Text;
  const char* Code;    // FCode afterwards; nullptr when refused
  const char* Tokens;  // main token string, or nullptr to skip
  const char* Comment;
};

TEST(CheckChars, WithCheckOption) {
  const TCheckCase cases[] = {
      {1, bsCode39, "AB1", "AB1M", nullptr, "check of AB1 is 22"},
      {2, bsCode39, "AB", "ABL", "* A B L *", "check 21"},
      {3, bsCode39, "ABL", "ABL", nullptr, "already carries it"},
      {4, bsCode39, "AA", "AA", nullptr, "taken as A with its check"},
      {5, bsCode39, "A", nullptr, nullptr, "too short"},
      {6, bsCode39, "ab", nullptr, nullptr, "no rows for lower case"},
      {7, bsCode128A, "AB", "AB", "0x80 A B #101 0x83",
       "check 101 is a function character: nothing to show"},
      {8, bsCode128A, "ab", nullptr, nullptr, "no lower case in code set A"},
      {9, bsCode128A, "A", nullptr, nullptr, "too short"},
      {10, bsCode128B, "Ab", "Ab_", "0x81 A b _ N 0x83", "check 63 as data, then 46"},
      {11, bsCode128C, "123", "1230", "0x82 12 30 74 0x83", "padded"},
      {12, bsCode128C, "", nullptr, nullptr, ""},
      {13, bsCode128C, "99", "99", "0x82 99 #101 0x83", ""},
      {14, bsCode25Interleaved, "123", "1236", "0x00 1 2 3 6 0x01", "odd: all data"},
      {15, bsCode25Interleaved, "1236", "1236", nullptr, "carries its check"},
      {16, bsCode25Interleaved, "1234", "012348", "0x00 0 1 2 3 4 8 0x01", "padded in front"},
      {17, bsCode25Interleaved, "12345", "123457", nullptr, ""},
      {18, bsCode25Interleaved, "12342", "123426", nullptr, "odd: the 2 is data"},
      {19, bsCode25Interleaved, "12A4", nullptr, nullptr, "not a digit"},
      {20, bsCode25Interleaved, "1", nullptr, nullptr, "too short"},
      {21, bsCodabar, "A123B", "A1239B", nullptr, "sum 39, inserts 9"},
      {22, bsCodabar, "12", "A12:B", nullptr, "sum 36, inserts the colon"},
      {23, bsCodabar, "A12:B", "A12:B", nullptr, "sum 48"},
      {24, bsCodabar, "", nullptr, nullptr, "start and stop only"},
      {25, bsCodabar, "a1", nullptr, nullptr, "no row for a"},
      {26, bsEAN8, "1234567", "12345670", nullptr, "check 0"},
      {27, bsEAN8, "12345675", "12345670", nullptr, "wrong check replaced"},
      {28, bsEAN8, "12X4567", nullptr, nullptr, "a letter among the data"},
      {29, bsEAN13, "869050451111", "8690504511113", nullptr, ""},
      {30, bsEAN13, "400638133393", "4006381333931", nullptr, ""},
      {31, bsEAN13, "8690504511X1", nullptr, nullptr, "a letter among the data"},
      {32, bsEAN13, "X12", nullptr, nullptr, "a leading letter is data too"},
      {33, bsUPCA, "03600029145", "036000291452", nullptr, ""},
      {34, bsUPCA, "03600029145X", "036000291452", nullptr, "check position overwritten"},
      {35, bsUPCA, "0360002914X5", nullptr, nullptr, "a letter among the data"},
      {36, bsUPCE, "123456", "123456", "SS O1 O2 E3 E4 O5 E6 CC", "no check digit of its own"},
  };
  for (const TCheckCase& c : cases) {
    SCOPED_TRACE("case " + std::to_string(c.Id) + ": " + c.Comment);
    TQuorvBarcode bc;
    bc.SetStyle(c.Style);
    bc.SetText(c.Text);
    // A fresh component already has boCheckCRC, so no case calls SetOptions.
    ASSERT_TRUE(bc.Options().Contains(boCheckCRC));
    std::string encoded;
    bc.PrepareText();
    // Kept so a refused case can show that VerifyCheckChar did not touch Code.
    const std::string prepared = bc.Code();
    const bool accepted = bc.VerifyCheckChar();
    if (c.Code == nullptr) {
      EXPECT_FALSE(accepted);
      EXPECT_EQ(bc.Code(), prepared);  // left as it was
      continue;
    }
    ASSERT_TRUE(accepted);
    // Case 10 traced: (104 + 33 + 2×66) mod 103 = 63 is appended as data '_'. Then (269 + 3×63)
    // mod 103 = 46 gives the symbol check N.
    encoded = bc.EncodeText();
    EXPECT_EQ(bc.Code(), c.Code);
    if (c.Tokens) {
      EXPECT_EQ(ShowTokens(bc, encoded), c.Tokens);
    }
  }
}

// The ten original styles; those of shipping labels validate their text with or without the
// option (see ShippingStylesTest).
TEST(CheckChars, WithoutCheckOptionEverythingIsAccepted) {
  // This relies on the ten original styles being numbered 0 to bsUPCE. The text is never set, and
  // even empty text is accepted unchanged.
  for (int s = 0; s <= bsUPCE; ++s) {
    TQuorvBarcode bc;
    bc.SetStyle(static_cast<TBarcodeStyle>(s));
    bc.SetOptions(TBarcodeOptions{boShowText});
    bc.PrepareText();
    const std::string before = bc.Code();
    EXPECT_TRUE(bc.VerifyCheckChar());
    EXPECT_EQ(bc.Code(), before);
  }
}

TEST(CheckChars, EveryRenderingStartsAgainFromText) {
  TQuorvBarcode bc;
  bc.SetStyle(bsCode39);
  bc.SetText("AB");
  // The second run gives ABL again, not ABL with a second check, because each run starts from the
  // text AB.
  for (int i = 0; i < 2; ++i) {
    std::string encoded;
    ASSERT_TRUE(test::RunTextSteps(bc, encoded));
    EXPECT_EQ(bc.Code(), "ABL");
  }
}

// Code 128 B checks whose rows cannot be found again by name still end the symbol with the
// check token of the computed value.
TEST(CheckChars, Code128SymbolCheckIsAlwaysTheComputedValue) {
  for (TBarcodeStyle style : {bsCode128A, bsCode128B}) {
    // v and w are code values 0..63, which are characters 32+v in both code sets. The expected
    // check is (start + 1×v + 2×w) mod 103; for code set A with v = w = 0, that is 103 mod 103 =
    // 0.
    for (int v = 0; v < 64; ++v) {
      for (int w = 0; w < 64; ++w) {
        TQuorvBarcode bc;
        bc.SetStyle(style);
        bc.SetOptions(TBarcodeOptions{});
        bc.SetText(std::string{static_cast<char>(32 + v), static_cast<char>(32 + w)});
        std::string encoded;
        ASSERT_TRUE(test::RunTextSteps(bc, encoded));
        const auto tokens = bc.SplitTokens(encoded);
        // The five tokens are start, two data characters, check and stop.
        ASSERT_EQ(tokens.size(), 5u);
        const int start = style == bsCode128A ? 103 : 104;
        const int expected = (start + v + 2 * w) % 103;
        const std::string& check = tokens[3];
        // A check token is either a value token (marker byte then the value), looked up by value,
        // or a named row, looked up by name.
        const TBarSymbol* row = check.size() == 2 && check[0] == Code128ValueToken
                                    ? bc.FindSymbolByValue(static_cast<unsigned char>(check[1]))
                                    : bc.FindSymbol(check);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Value, expected) << v << "," << w;
      }
    }
  }
}

}  // namespace
}  // namespace zimbrel
