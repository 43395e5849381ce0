// The pixels of bitmaps the engine renders on the Qt platform.
#include <gtest/gtest.h>

#include <set>

#include "QtCanvas.h"
#include "RenderHelpers.h"

namespace zimbrel::test {
namespace {

// Bar, background and font colours differ from each other and from Untouched, so each pixel's
// colour shows which of them painted it.
constexpr TColor Navy = RGBToColor(0, 0, 128);
constexpr TColor Cream = RGBToColor(255, 250, 205);
constexpr TColor Maroon = RGBToColor(128, 0, 0);
// Never used by a symbol: marks what Draw leaves alone.
constexpr QRgb Untouched = qRgb(255, 0, 255);

// For each row, the bitmap from GetBitmap must have the size CalcSize reports. It must also equal
// a second Draw onto a magenta-filled picture once magenta is read as background, so Draw's own
// strokes are the only non-background pixels.
TEST(Pixels, BitmapHasTheMeasuredSizeAndOnlyDrawPaintsOverTheBackground) {
  struct TRow {
    TSymbolSettings Settings;
    const char* Why;
  };
  // Every row has the check option on and the same three colours, so rows differ only in symbol,
  // add-on, rotation (0 to 3), density and whether text is shown.
  auto make = [](TBarcodeStyle style, const char* text, const char* addOn, int rotation, int density, bool showText) {
    TSymbolSettings s;
    s.Style = style;
    s.Text = text;
    s.AddOn = addOn;
    s.Check = true;
    s.Rotation = static_cast<TBarcodeRotation>(rotation);
    s.Density = density;
    s.ShowText = showText;
    s.Bar = Navy;
    s.Background = Cream;
    return s;
  };
  // Why is only shown in the trace; it is empty where the row tests no particular case.
  const TRow rows[] = {
      {make(bsEAN13, "869050451111", "52495", 0, 2, true), "digits outside the bars and an add-on"},
      {make(bsEAN13, "869050451111", "12", 1, 1, true), "turned text"},
      {make(bsUPCA, "03600029145", "12", 2, 3, false), "add-on without text"},
      {make(bsUPCA, "03600029145", "", 3, 2, true), ""},
      {make(bsUPCE, "123456", "", 0, 1, true), "text between the guards"},
      {make(bsCode39, "AB1", "", 1, 2, true), ""},
      {make(bsCode25Interleaved, "1234567", "", 2, 3, true), ""},
      {make(bsCodabar, "A123B", "", 3, 1, false), ""},
  };
  TQtPlatform platform;
  for (const TRow& row : rows) {
    const TSymbolSettings& s = row.Settings;
    SCOPED_TRACE(::testing::Message() << "style " << s.Style << " rotation " << s.Rotation << " " << row.Why);
    TQuorvBarcode barcode;
    barcode.SetPlatform(&platform);
    Apply(barcode, s);
    // The font colour is set after Apply so that text pixels are Maroon and can be counted apart
    // from the bars.
    TFont font = barcode.Font();
    font.Color = Maroon;
    barcode.SetFont(font);
    // copy() gives an image of its own, so later drawing through the barcode cannot change the one
    // compared here.
    const QImage image = BitmapImage(*barcode.GetBitmap()).copy();
    std::int32_t w = 0, h = 0;
    // With a null canvas, CalcSize only fills w and h.
    barcode.CalcSize(nullptr, w, h);
    ASSERT_EQ(image.size(), QSize(w, h));

    // Draw once more, with the working fields GetBitmap left, on a picture of a colour no
    // symbol uses: where that colour survives, Draw paints nothing.
    TQtBitmap probe(platform.ScreenDpiX(), platform.ScreenDpiY());
    probe.SetSize(w, h);
    TCanvas& canvas = probe.Canvas();
    // The same colour as Untouched, given through the engine's colour type.
    canvas.SetBrushColor(RGBToColor(255, 0, 255));
    canvas.FillRect({0, 0, w, h});
    // The brush and font are set as for the bitmap, so Draw paints with the same colours.
    canvas.SetBrushColor(s.Background);
    canvas.SetFont(barcode.Font());
    barcode.Draw(canvas, {0, 0, w, h});
    const QImage drawn = probe.Image();

    const QRgb bar = ToQColor(Navy).rgb(), background = ToQColor(Cream).rgb(), ink = ToQColor(Maroon).rgb();
    std::set<QRgb> colours;
    int mismatches = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A gap pixel is magenta in drawn and Cream in image, so it is compared as background. A
        // bar pixel is Navy in both and is compared as it is.
        const QRgb want = drawn.pixel(x, y) == Untouched ? background : drawn.pixel(x, y);
        mismatches += image.pixel(x, y) != want;
        colours.insert(image.pixel(x, y));
      }
    EXPECT_EQ(mismatches, 0);
    // The bar colour must appear. Ink must appear exactly when ShowText is set; for example, the
    // UPC-A row without text must have no Maroon pixel.
    EXPECT_TRUE(colours.count(bar));
    EXPECT_EQ(colours.count(ink), s.ShowText ? 1u : 0u);
    // Once the three expected colours are removed, any colour left fails the test.
    colours.erase(bar);
    colours.erase(background);
    colours.erase(ink);
    EXPECT_TRUE(colours.empty()) << "only the bar, background and font colours appear";
  }
}

// Each text is refused by its style with the check option on. The bitmap must then equal the word
// Error, written in the component's 14-point Maroon font over Cream, with no border around it.
TEST(Pixels, ARefusedTextShowsTheWordErrorAndNothingElse) {
  struct TRow {
    TBarcodeStyle Style;
    const char* Text;
  };
  const TRow rows[] = {{bsEAN13, "ABC"}, {bsCode39, "ab"}, {bsCode25Interleaved, "1"}};
  TQtPlatform platform;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Text);
    TQuorvBarcode barcode;
    barcode.SetPlatform(&platform);
    TSymbolSettings s;
    s.Style = row.Style;
    s.Text = row.Text;
    s.Check = true;
    s.Background = Cream;
    Apply(barcode, s);
    TFont font = barcode.Font();
    font.Color = Maroon;
    font.Size = 14;
    barcode.SetFont(font);
    const QImage image = BitmapImage(*barcode.GetBitmap()).copy();

    TQtBitmap expected(96, 96);
    TCanvas& canvas = expected.Canvas();
    canvas.SetFont(font);
    canvas.SetBrushColor(Cream);
    // The size is measured after the font is set, because TextWidth and TextHeight depend on it.
    expected.SetSize(canvas.TextWidth("Error"), canvas.TextHeight("Error"));
    canvas.TextOut(0, 0, "Error");
    ASSERT_EQ(image.size(), expected.Image().size()) << "exactly the word in the component's font";
    EXPECT_EQ(image, expected.Image());
  }
}

}  // namespace
}  // namespace zimbrel::test
