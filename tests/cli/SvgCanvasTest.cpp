// The recording canvas behind SVG output: same pixels as the bitmap, one rectangle a bar,
// well-formed XML whatever the text.
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "CliRender.h"
#include "FileOutput.h"
#include "QtBitmap.h"
#include "SvgCanvas.h"

namespace zimbrel::cli {
namespace {

// One symbol to draw: its style, its text and its add-on, which may be empty.
struct TSetup {
  TBarcodeStyle Style;
  std::string Text;
  std::string AddOn;
};

// 3 setups, 4 rotations and 2 resolutions give 24 drawings. Each is drawn once as a bitmap and
// once recorded as vectors, and replaying the recording must give identical pixels.
TEST(SvgCanvas, ReplaysToTheBitmapPixelForPixel) {
  const TSetup setups[] = {{bsEAN13, "869050451111", "12"}, {bsCode39, "CODE 39", ""}, {bsUPCE, "0123456", ""}};
  for (const TSetup& s : setups) {
    for (int rotation = 0; rotation < 4; ++rotation) {
      for (int dpi : {96, 203}) {
        SCOPED_TRACE(s.Text + " rotation " + std::to_string(rotation) + " dpi " + std::to_string(dpi));
        TCliPlatform platform;
        platform.SetDpi(dpi);
        TQuorvBarcode bc;
        bc.SetPlatform(&platform);
        bc.SetStyle(s.Style);
        bc.SetText(s.Text);
        bc.SetAddOn(s.AddOn);
        bc.SetRotation(static_cast<TBarcodeRotation>(rotation));
        bc.SetDensity(2);
        bc.SetColorBar(RGBToColor(0, 0, 128));
        const QImage bitmap = BitmapImage(*bc.GetBitmap());
        // The same barcode object is drawn again after switching the platform to vector output, so
        // only the canvas differs between the two drawings.
        platform.SetVector(true);
        const auto recorded = bc.GetBitmap();
        ASSERT_TRUE(bc.LastRenderingDrewSymbol());
        // A dynamic_cast to a reference throws std::bad_cast if the vector drawing did not return
        // a TSvgBitmap.
        const auto& svg = dynamic_cast<TSvgBitmap&>(*recorded);
        EXPECT_EQ(RenderToImage(svg), bitmap);

        // Every bar is one rectangle: no two in the bar colour touch along a whole side.
        std::vector<TRect> bars;
        for (const TSvgItem& item : svg.Recording().Items())
          if (item.Kind == TSvgItem::Rect && item.Color == bc.ColorBar()) bars.push_back(item.Box);
        ASSERT_FALSE(bars.empty());
        // If two bar rectangles share a full vertical or horizontal edge, one bar was split.
        // Pairing a bar with itself only trips this check for a zero-size rectangle.
        for (const TRect& a : bars) {
          for (const TRect& b : bars) {
            EXPECT_FALSE(a.Top == b.Top && a.Bottom == b.Bottom && a.Right == b.Left);
            EXPECT_FALSE(a.Left == b.Left && a.Right == b.Right && a.Bottom == b.Top);
          }
        }
      }
    }
  }
}

// The text holds &, <, a quote, 0x01 and NUL. The explicit length 6 is needed so the NUL is kept.
TEST(SvgCanvas, DocumentIsWellFormedForAnyText) {
  TCliPlatform platform;
  platform.SetVector(true);
  TQuorvBarcode bc;
  bc.SetPlatform(&platform);
  bc.SetStyle(bsCode128A);
  bc.SetOptions({boShowText});
  bc.SetText(std::string("A&<\"\x01\x00", 6));
  const auto recorded = bc.GetBitmap();
  ASSERT_TRUE(bc.LastRenderingDrewSymbol());
  const QByteArray doc = ToQByteArray(WriteSvg(dynamic_cast<TSvgBitmap&>(*recorded)));
  // XML metacharacters become entities, and each control byte maps to U+2400 plus its value: 0x01
  // becomes &#x2401; and 0x00 becomes &#x2400;.
  EXPECT_TRUE(doc.contains("A&amp;&lt;&quot;&#x2401;&#x2400;</text>")) << doc.toStdString();
  // The viewBox spans exactly the recorded bitmap's width and height.
  EXPECT_TRUE(doc.contains("viewBox=\"0 0 " + QByteArray::number(recorded->Width()) + ' ' +
                           QByteArray::number(recorded->Height()) + '"'));
  QXmlStreamReader xml(doc);
  while (!xml.atEnd()) xml.readNext();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

}  // namespace
}  // namespace zimbrel::cli
