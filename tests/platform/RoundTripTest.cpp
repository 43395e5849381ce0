// Symbols drawn by the engine on the Qt platform, read back by independent decoders.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Decoder.h"
#include "QtCanvas.h"
#include "RenderHelpers.h"

namespace zimbrel::test {
namespace {

struct TRoundTrip {
  TBarcodeStyle Style;
  std::string Text;
  std::string AddOn;
  bool Check;
  std::string Format;    // as ZXing-cpp names it
  std::string Expected;  // what the symbol encodes, as ZXing-cpp reports it
  const char* Why;
};

// Every row is rendered in all four rotations, at Density 1 to 3, with and without the
// human-readable line, half of them in colours other than black on white.
const TRoundTrip RoundTrips[] = {
    {bsCode39, "CODE-39 $/+%", "", false, "Code39", "CODE-39 $/+%", "every kind of character, no check"},
    // With check validation on, the reader takes the check character off what it reports.
    {bsCode39, "AB1", "", true, "Code39", "AB1", "check M added (mod 43), validated by the reader"},
    {bsCode39, "ABL", "", true, "Code39", "AB", "already ends with its check character L"},
    {bsCode128A, "AB", "", false, "Code128", "AB", "symbol check only"},
    {bsCode128A, "AB", "", true, "Code128", "AB", "check 101 is a function character: not shown as data"},
    {bsCode128A, "HELLO", "", true, "Code128", "HELLOG", "the text's check G becomes a data character"},
    {bsCode128B, "Ab", "", true, "Code128", "Ab_", "lower case; check _ as data"},
    {bsCode128B, "Zimbrel 1.0", "", false, "Code128", "Zimbrel 1.0", ""},
    {bsCode128C, "123456", "", false, "Code128", "123456", "digit pairs"},
    {bsCode128C, "12345", "", true, "Code128", "123450", "odd length: a 0 goes behind"},
    // The reader refuses Interleaved 2 of 5 shorter than 6 digits, so the texts are longer.
    {bsCode25Interleaved, "123456", "", false, "ITF", "123456", "even length"},
    {bsCode25Interleaved, "12345", "", false, "ITF", "012345", "odd length: a 0 goes in front"},
    {bsCode25Interleaved, "1234567", "", true, "ITF", "12345670", "odd length made even by the check digit"},
    {bsCode25Interleaved, "123456", "", true, "ITF", "01234565", "check digit 5, then a 0 in front"},
    {bsCodabar, "A123B", "", true, "Codabar", "A1239B", "check 9 before the stop letter"},
    {bsCodabar, "40156", "", false, "Codabar", "A40156B", "start and stop letters added"},
    {bsEAN8, "1234567", "", true, "EAN-8", "12345670", "check 0"},
    {bsEAN13, "869050451111", "", true, "EAN-13", "8690504511113", "check 3"},
    {bsEAN13, "4006381333931", "12", false, "EAN-13", "4006381333931 12", "two-digit add-on"},
    {bsEAN13, "400638133393", "52495", true, "EAN-13", "4006381333931 52495", "five-digit add-on"},
    {bsUPCA, "03600029145", "", true, "UPC-A", "036000291452", "check 2"},
    {bsUPCA, "03600029145", "01", true, "UPC-A", "036000291452 01", "two-digit add-on"},
    {bsUPCA, "72527273070", "12345", true, "UPC-A", "725272730706 12345", "five-digit add-on"},
    {bsUPCE, "0123456", "", false, "UPC-E", "00123457", "six digits 012345, number system 0, check 7"},
    {bsUPCE, "123456", "", false, "UPC-E", "11234562", "number system 1, check 2"},
};

constexpr TColor DarkBlue = RGBToColor(0, 0, 128);
constexpr TColor Cream = RGBToColor(255, 250, 205);

TSymbolSettings Settings(const TRoundTrip& row, int rotation, int density, bool showText) {
  TSymbolSettings s;
  s.Style = row.Style;
  s.Text = row.Text;
  s.AddOn = row.AddOn;
  s.Check = row.Check;
  s.ShowText = showText;
  s.Rotation = static_cast<TBarcodeRotation>(rotation);
  s.Density = density;
  // Add-ons use the default font too: the gap before them must stay readable whatever the
  // font and the module width.
  if ((rotation + density) % 2 == 1) {
    s.Bar = DarkBlue;
    s.Background = Cream;
  }
  return s;
}

// The engine's border is 10 pixels whatever the module width, while the readers want a
// quiet zone of about 10 modules; wider modules get the rest in the background colour.
QImage WithQuietZone(const QImage& image, const TSymbolSettings& s) {
  return s.Density > 1 ? Pad(image, 10 * (s.Density - 1), ToQColor(s.Background)) : image;
}

TDecodeOptions ReaderOptions(const TRoundTrip& row) {
  TDecodeOptions options;
  options.Code39Check = row.Style == bsCode39 && row.Check;
  options.ItfCheck = row.Style == bsCode25Interleaved && row.Check;
  options.AddOn = !row.AddOn.empty();
  return options;
}

TEST(RoundTrip, ZxingReadsWhatTheSymbolEncodes) {
  TQtPlatform platform;
  std::string failures;
  int count = 0;
  for (const TRoundTrip& row : RoundTrips)
    for (int rotation = 0; rotation < 4; ++rotation)
      for (int density = 1; density <= 3; ++density)
        for (bool showText : {true, false}) {
          const TSymbolSettings s = Settings(row, rotation, density, showText);
          const TDecoded decoded = Decode(WithQuietZone(RenderBitmap(platform, s), s), ReaderOptions(row));
          ++count;
          if (decoded.Valid && decoded.Format == row.Format && decoded.Text == row.Expected) continue;
          failures += "\n  style " + std::to_string(row.Style) + " \"" + row.Text + "\" add-on \"" + row.AddOn +
                      "\" check " + std::to_string(row.Check) + " rotation " + std::to_string(rotation) +
                      " density " + std::to_string(density) + " text " + std::to_string(showText) + ": read " +
                      (decoded.Valid ? decoded.Format + " \"" + decoded.Text + "\"" : "nothing (" + decoded.Error + ")") +
                      ", expected " + row.Format + " \"" + row.Expected + "\" (" + row.Why + ")";
        }
  EXPECT_EQ(count, int(std::size(RoundTrips)) * 24);
  EXPECT_TRUE(failures.empty()) << "symbols not read back as they encode:" << failures;
}

struct TZbarRow {
  TBarcodeStyle Style;
  std::string Text;
  std::string AddOn;
  bool Check;
  int Rotation;
  std::vector<std::string> Expected;  // zbarimg's "TYPE:data" lines
  const char* Why;
};

TEST(RoundTrip, ZbarReadsARepresentativeSubset) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // zbar reports Codabar with its start and stop letters, Code 39 with its check character
  // as data, and an add-on as its own symbol; UPC-A and the add-ons are off by default.
  const TZbarRow rows[] = {
      {bsCode39, "AB1", "", true, 0, {"CODE-39:AB1M"}, ""},
      {bsCode128B, "Zimbrel 1.0", "", false, 1, {"CODE-128:Zimbrel 1.0"}, ""},
      {bsCode128C, "12345", "", true, 2, {"CODE-128:123450"}, ""},
      {bsCode25Interleaved, "1234567", "", true, 3, {"I2/5:12345670"}, ""},
      {bsCodabar, "A123B", "", true, 0, {"Codabar:A1239B"}, ""},
      {bsEAN8, "1234567", "", true, 1, {"EAN-8:12345670"}, ""},
      {bsEAN13, "869050451111", "12", true, 2, {"EAN-13:8690504511113", "EAN-2:12"}, ""},
      {bsUPCA, "72527273070", "12345", true, 3, {"UPC-A:725272730706", "EAN-5:12345"}, ""},
      // zbar reads UPC-E of number system 0 only (number system 1 is left to ZXing-cpp
      // above), and with UPC-A on it reports the expanded form: 0 01234 0000 5, check 7.
      {bsUPCE, "0123456", "", false, 0, {"UPC-A:001234000057"}, ""},
  };
  TQtPlatform platform;
  int n = 0;
  for (const TZbarRow& row : rows) {
    SCOPED_TRACE(::testing::Message() << "style " << row.Style << " \"" << row.Text << "\" rotation " << row.Rotation);
    TSymbolSettings s;
    s.Style = row.Style;
    s.Text = row.Text;
    s.AddOn = row.AddOn;
    s.Check = row.Check;
    s.Rotation = static_cast<TBarcodeRotation>(row.Rotation);
    s.Density = 2;
    const TZbarResult result =
        ZbarDecode(WithQuietZone(RenderBitmap(platform, s), s), dir.path(), QString::number(++n),
                   {QStringLiteral("-Supca.enable"), QStringLiteral("-Sean2.enable"), QStringLiteral("-Sean5.enable"),
                    QStringLiteral("-Scodabar.enable")});
    ASSERT_TRUE(result.Ran) << result.Errors;
    std::vector<std::string> got = result.Symbols, want = row.Expected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << result.Errors;
  }
}

}  // namespace
}  // namespace zimbrel::test
