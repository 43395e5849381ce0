// Code 128 with automatic code sets, GS1-128 and ITF-14 drawn on the Qt platform and read
// back by independent decoders.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include "Decoder.h"
#include "GS1.h"
#include "QtCanvas.h"
#include "RenderHelpers.h"
#include "ScanCheck.h"

namespace zimbrel::test {
namespace {

struct TShippingRow {
  TBarcodeStyle Style;
  std::string Text;
  bool Bearer;
  std::string Format;               // as ZXing-cpp names it
  std::string Identifier;           // the symbology identifier
  std::string Bytes;                // the data the reader sends
  const char* Why;
};

const TShippingRow ShippingRows[] = {
    {bsCode128, "Zimbrel 1.0 \xE9t\xE9 12345678\t", true, "Code128", "]C0", "Zimbrel 1.0 \xE9t\xE9 12345678\t",
     "code sets B and C, a shift, Latin-1 through FNC4"},
    {bsCode128, "\xE9\xE9\xE9\xE9\xE9 abc", true, "Code128", "]C0", "\xE9\xE9\xE9\xE9\xE9 abc", "FNC4 latched and unlatched"},
    {bsGS1_128, "(01)09501101530003(17)250101(10)ABC123", true, "Code128", "]C1", "01095011015300031725010110ABC123",
     "FNC1 first: GS1"},
    {bsGS1_128, "(10)AB12(21)XYZ(17)251231", true, "Code128", "]C1", "10AB12\x1D" "21XYZ\x1D" "17251231",
     "separators reach the reader as GS"},
    {bsITF14, "1234567890123", true, "ITF", "]I1", "12345678901231", "check digit completed, bearer bars"},
    {bsITF14, "09501101530003", false, "ITF", "]I1", "09501101530003", "without bearer bars"},
};

// Every row in all four rotations at densities 1 to 3, with and without the text line. The
// styles bring their own quiet zones or get them as other Code 128 symbols do.
TEST(ShippingSymbols, ReadBackInEveryRotationAndDensity) {
  TQtPlatform platform;
  for (const TShippingRow& row : ShippingRows) {
    for (int rotation = br0; rotation <= br270; ++rotation) {
      for (int density = 1; density <= 3; ++density) {
        for (bool showText : {true, false}) {
          SCOPED_TRACE(std::string(row.Why) + ", rotation " + std::to_string(rotation) + ", density " +
                       std::to_string(density) + (showText ? ", text" : ""));
          TSymbolSettings s;
          s.Style = row.Style;
          s.Text = row.Text;
          s.Check = true;
          s.ShowText = showText;
          s.Rotation = static_cast<TBarcodeRotation>(rotation);
          s.Density = density;
          TQuorvBarcode barcode;
          barcode.SetPlatform(&platform);
          Apply(barcode, s);
          barcode.SetBearerBars(row.Bearer);
          const QImage image = BitmapImage(*barcode.GetBitmap()).copy();
          ASSERT_TRUE(barcode.LastRenderingDrewSymbol()) << barcode.LastRefusal();
          // ITF-14 holds its quiet zones; Code 128 gets 10 modules as the other tests give it.
          const QImage sheet = row.Style == bsITF14 || density == 1 ? image : Pad(image, 10 * (density - 1), Qt::white);
          TDecodeOptions options;
          options.ItfCheck = row.Style == bsITF14;
          const TDecoded read = Decode(sheet, options);
          ASSERT_TRUE(read.Valid) << read.Error;
          EXPECT_EQ(read.Format, row.Format);
          EXPECT_EQ(read.SymbologyIdentifier, row.Identifier);
          EXPECT_EQ(read.Bytes, row.Bytes);
          // The scan check of the window and --verify agrees.
          const TScanExpectation expected = barcode.ExpectedScan();
          EXPECT_TRUE(ScanMatches(ScanImage(image, false), expected))
              << ScanStatusText(ScanImage(image, false), expected).toStdString();
        }
      }
    }
  }
}

// Random texts of every kind of byte read back exactly as they were given.
TEST(ShippingSymbols, RandomCode128TextsReadBackExactly) {
  std::mt19937 random(4242);
  // The fifth pool holds 0x84 and its neighbours among the bytes above 127: every byte is data.
  const std::string pools[] = {"0123456789", "ABCDEFXYZ0123\x01\x02\t\r\n", "abcxyz 0123456789", "\xE0\xE9\xFC\xC4\xDF" "abc12",
                               "\x84\x83\x85\x04" "A1\x84", ""};
  TQtPlatform platform;
  TQuorvBarcode barcode;
  barcode.SetPlatform(&platform);
  barcode.SetStyle(bsCode128);
  barcode.SetDensity(2);
  barcode.SetHeightMM(10);
  barcode.SetOptions({});
  int read = 0;
  for (int n = 0; n < 200; ++n) {
    const std::string& pool = pools[n % 6];
    const int length = 1 + static_cast<int>(random() % 30);
    std::string text;
    for (int i = 0; i < length; ++i) text += pool.empty() ? static_cast<char>(random() % 256) : pool[random() % pool.size()];
    barcode.SetText(text);
    const QImage image = Pad(BitmapImage(*barcode.GetBitmap()), 10, Qt::white);
    ASSERT_TRUE(barcode.LastRenderingDrewSymbol());
    const TDecoded decoded = Decode(image);
    ASSERT_TRUE(decoded.Valid) << n << ": " << decoded.Error;
    EXPECT_EQ(decoded.Bytes, text) << n;
    ++read;
  }
  EXPECT_GT(read, 190);
}

// The bearer frame is there, in the bar colour, 2 modules thick, and zbar reads the symbol
// through it as well as without it.
TEST(ShippingSymbols, ITF14BearerBarsAndZbar) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TQtPlatform platform;
  for (bool bearer : {true, false}) {
    SCOPED_TRACE(bearer ? "bearer" : "no bearer");
    TQuorvBarcode barcode;
    barcode.SetPlatform(&platform);
    barcode.SetStyle(bsITF14);
    barcode.SetText("1540014128876");
    barcode.SetDensity(2);
    barcode.SetBearerBars(bearer);
    const QImage image = BitmapImage(*barcode.GetBitmap()).copy();
    ASSERT_TRUE(barcode.LastRenderingDrewSymbol());
    const int top = 10;
    const int left = 10;
    const int right = image.width() - 10;  // the frame is as long as the symbol with its quiet zones
    // The top bar: rows 10 to 13, across the whole frame.
    for (int y = top; y < top + 4; ++y) {
      int dark = 0;
      for (int x = left; x < right; ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
      if (bearer) EXPECT_EQ(dark, right - left) << y;
      else EXPECT_LT(dark, right - left) << y;
    }
    // A short side of 4 dark columns, then the quiet zone of 10 modules (20 blank columns).
    const int y = image.height() / 3;
    const int quietFrom = bearer ? left + 4 : left;
    for (int x = left; x < quietFrom; ++x) EXPECT_LT(qGray(image.pixel(x, y)), 128) << x;
    for (int x = quietFrom; x < quietFrom + 20; ++x) EXPECT_GT(qGray(image.pixel(x, y)), 128) << x;
    EXPECT_LT(qGray(image.pixel(quietFrom + 20, y)), 128) << "the start pattern's first bar";
    const TZbarResult z = ZbarDecode(image, dir.path(), bearer ? QStringLiteral("bearer") : QStringLiteral("plain"));
    ASSERT_TRUE(z.Ran) << z.Errors;
    EXPECT_EQ(z.Symbols, std::vector<std::string>{"I2/5:15400141288763"}) << z.Errors;
  }
}

// One element string of each family of identifiers, as a reader sends it after ]C1: the
// reader's bytes split back into the same elements, separators where the table wants them.
TEST(ShippingSymbols, GS1FamiliesReadBack) {
  const char* const texts[] = {
      "(00)095011015300000003",                                  // SSCC
      "(01)09501101530003(17)251200(10)A\\(1)",                  // GTIN, date with day 00, "(" in data
      "(02)09501101530003(37)12(00)095011015300000003",          // contained trade items
      "(03)09501101530003(21)S1(242)12",                         // made to order
      "(01)09501101530003(235)T-1(240)X(241)Y(243)Z",            // product identification
      "(253)0950110153007DOC1(254)X(255)0950110153007123",       // GDTI, GCN
      "(01)09501101530003(3103)001250(3305)000001(30)5",         // measures
      "(255)0950110153007(3900)1995",                            // amount payable
      "(415)0950110153007(8020)R(3912)978123(12)251231",         // currency, due date
      "(255)0950110153007(3940)1000",                            // coupon
      "(401)0950ABC(402)09501101530000014",                      // consignment, shipment
      "(410)0950110153007(415)0950110153007(8020)REF",           // GLNs, payment slip
      "(421)2761234(422)276(423)276528(427)BY",                  // countries
      "(4309)01234567890123456789(4321)1(4307)DE",              // address and transport
      "(00)095011015300000003(4330)000250-(4324)2512311200",     // temperatures, delivery times
      "(01)09501101530003(7003)2512312359(7007)251201251231",    // expiry time, date range
      "(01)09501101530003(7030)999PROC(7040)1AB_",               // processors, importer index
      "(01)09501101530003(710)PZN1(7230)XXCERT",                 // healthcare numbers, certification
      "(8018)095011015300000003(7250)19991231(7258)1/2",  // patient
      "(01)09501101530003(8001)12345123123012(8005)000150",      // roll products
      "(8003)00950110153007ASSET(8004)0950ASSET1",               // GRAI, GIAI
      "(8006)095011015300030102(8008)2512311230",                // ITIP, production time
      "(8007)GB82WEST12345698765432(415)0950110153007",          // IBAN
      "(8010)0950#-/(8011)12",                                   // CPID
      "(8013)1987654Ad4X4bL5ttr2310c2K",                         // GMN
      "(8017)095011015300000003(8019)123(8030)AB-_",             // GSRN, digital signature
      "(01)09501101530003(21)1(8040)123456789012345",            // newest identifiers
      "(91)INTERNAL(99)X(90)AGREED",                             // company internal
  };
  TQtPlatform platform;
  int read = 0;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::vector<TGS1Element> elements;
    ASSERT_EQ(ParseGS1(text, false, elements), "");
    TSymbolSettings s;
    s.Style = bsGS1_128;
    s.Text = text;
    s.Check = true;
    s.Density = 2;
    TQuorvBarcode barcode;
    barcode.SetPlatform(&platform);
    Apply(barcode, s);
    const QImage image = Pad(BitmapImage(*barcode.GetBitmap()).copy(), 20, Qt::white);
    ASSERT_TRUE(barcode.LastRenderingDrewSymbol()) << barcode.LastRefusal();
    const TDecoded decoded = Decode(image);
    ASSERT_TRUE(decoded.Valid) << decoded.Error;
    EXPECT_EQ(decoded.SymbologyIdentifier, "]C1");
    EXPECT_EQ(decoded.Bytes, barcode.ExpectedScan().Text);
    EXPECT_EQ(GS1BracketedScan(decoded.Bytes), GS1Bracketed(elements));
    if (decoded.Valid && decoded.Bytes == barcode.ExpectedScan().Text) ++read;
  }
  std::printf("GS1 families read back with ]C1: %d of %zu\n", read, std::size(texts));
}

}  // namespace
}  // namespace zimbrel::test
