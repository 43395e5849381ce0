/*
 * Checks the Qt canvas, bitmap and platform pixel by pixel on small white bitmaps: half-open pen
 * lines and filled rectangles, text turned in quarter turns, fonts scaled by resolution, colour
 * conversion, and BMP files written and refused. The helpers BoxOf, BoxOfColor and PaintedExactly
 * turn a picture into bounding boxes or an exact pass/fail against an expected rectangle. Each
 * test makes its own bitmap or canvas, so no state passes between tests. The BmpFile tests call
 * EncodeBmp directly to check the bit depth chosen for each colour count. They also check that
 * saving to a FIFO with no reader fails with an error.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

#include "FileOutput.h"
#include "PlatformErrors.h"
#include "QtBitmap.h"
#include "QtCanvas.h"
#include "QtPlatform.h"

namespace zimbrel {
namespace {

// Three distinct colours, so pixels from the pen, the brush and the font can be told apart.
constexpr TColor Pen = RGBToColor(200, 0, 0);
constexpr TColor Brush = RGBToColor(0, 160, 0);
constexpr TColor Ink = RGBToColor(0, 0, 220);

// The smallest rectangle holding every pixel for which the predicate holds.
template <typename Pred>
QRect BoxOf(const QImage& image, Pred pred) {
  // The box starts null and grows as the union of 1x1 rectangles, so it stays null when no pixel
  // matches.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (pred(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

QRect BoxOfColor(const QImage& image, TColor color) {
  // The expected colour goes through the same ToQColor conversion, so the comparison is with the
  // exact QRgb value.
  const QRgb rgb = ToQColor(color).rgb();
  return BoxOf(image, [rgb](QRgb p) { return p == rgb; });
}

QRect BoxNotWhite(const QImage& image) {
  return BoxOf(image, [](QRgb p) { return p != qRgb(255, 255, 255); });
}

// True when exactly the pixels of `expected` have the colour and all others are white.
::testing::AssertionResult PaintedExactly(const QImage& image, const QRect& expected, TColor color) {
  const QRgb rgb = ToQColor(color).rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // An empty expected rectangle contains no pixel, so it demands an all-white picture.
      const QRgb want = expected.contains(x, y) ? rgb : qRgb(255, 255, 255);
      if (image.pixel(x, y) != want)
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << image.pixel(x, y) << ", expected " << want;
    }
  return ::testing::AssertionSuccess();
}

TEST(QtCanvas, PenLinesCoverTheStartAndLeaveOutTheEnd) {
  struct TRow {
    QPoint From, To;
    QRect Covered;  // empty: nothing drawn
    const char* Why;
  };
  // The end point is never drawn: {5,10} to {5,5} covers rows 10 down to 6, which is QRect y 6
  // with height 5.
  const TRow rows[] = {
      {{5, 5}, {5, 5}, {}, "zero length draws nothing"},
      {{5, 2}, {5, 8}, {5, 2, 1, 6}, "downward: rows 2..7"},
      {{5, 10}, {5, 5}, {5, 6, 1, 5}, "upward: rows 10 down to 6"},
      {{2, 4}, {9, 4}, {2, 4, 7, 1}, "rightward: columns 2..8"},
      {{9, 4}, {2, 4}, {3, 4, 7, 1}, "leftward: columns 9 down to 3"},
      {{3, -100}, {3, 5}, {3, 0, 1, 5}, "starts above the bitmap"},
      {{3, INT_MIN}, {3, INT_MAX}, {3, 0, 1, 20}, "extreme ends neither wrap nor take time"},
      {{-1, 4}, {-1, 9}, {}, "left of the bitmap"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Why);
    // A 96 dpi bitmap of 20x20 pixels, so the extreme rows are clipped to 20 rows or columns.
    TQtBitmap bitmap(96, 96);
    bitmap.SetSize(20, 20);
    TCanvas& canvas = bitmap.Canvas();
    canvas.SetPenColor(Pen);
    canvas.SetPenWidth(1);
    canvas.MoveTo(row.From.x(), row.From.y());
    canvas.LineTo(row.To.x(), row.To.y());
    EXPECT_TRUE(PaintedExactly(bitmap.Image(), row.Covered, Pen));
    // The pen position must equal the end point even when the line drew nothing or was clipped.
    EXPECT_EQ(QPoint(bitmap.RasterCanvas().PenPos().X, bitmap.RasterCanvas().PenPos().Y), row.To) << "the end point becomes the current position";
  }
}

TEST(QtCanvas, FillRectCoversLeftTopAndStopsBeforeRightBottom) {
  struct TRow {
    TRect Rect;
    QRect Covered;
    const char* Why;
  };
  // TRect is left, top, right, bottom, with right and bottom left out: {2,3,7,9} fills columns 2
  // to 6 and rows 3 to 8, which is QRect(2,3,5,6).
  const TRow rows[] = {
      {{2, 3, 7, 9}, {2, 3, 5, 6}, "plain"},
      {{7, 3, 2, 9}, {}, "right before left fills nothing"},
      {{2, 9, 7, 3}, {}, "bottom above top fills nothing"},
      {{4, 4, 4, 10}, {}, "zero width"},
      {{-5, -5, 3, 3}, {0, 0, 3, 3}, "cut at the bitmap's edge"},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 20, 20}, "extreme coordinates"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Why);
    TQtBitmap bitmap(96, 96);
    bitmap.SetSize(20, 20);
    bitmap.Canvas().SetBrushColor(Brush);
    bitmap.Canvas().FillRect(row.Rect);
    EXPECT_TRUE(PaintedExactly(bitmap.Image(), row.Covered, Brush));
  }
}

// Pixels that are ink in one picture and not in the other.
int InkDifference(const QImage& a, const QImage& b) {
  // Pictures of different sizes are reported, and then only their overlap is compared.
  EXPECT_EQ(a.size(), b.size());
  const QRgb ink = ToQColor(Ink).rgb();
  int differing = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) differing += (a.pixel(x, y) == ink) != (b.pixel(x, y) == ink);
  return differing;
}

// Draws the text at (x, y) turned by the angle on a fresh white bitmap.
QImage TextPicture(int angle, int x, int y, const std::string& text, int& w, int& th) {
  // At 300x300, text placed at (150,150) fits in every quarter turn.
  TQtBitmap bitmap(96, 96);
  bitmap.SetSize(300, 300);
  TCanvas& canvas = bitmap.Canvas();
  TFont font;
  font.Size = 28;  // large enough that a stem one pixel off does not hide the direction
  font.Color = Ink;
  canvas.SetFont(font);
  canvas.SetBrushColor(Brush);
  // The width and height are measured before the font is turned and are passed back through w and
  // th.
  w = canvas.TextWidth(text);
  th = canvas.TextHeight(text);
  // Angles are in tenths of a degree, so 900 is a quarter turn.
  EXPECT_TRUE(canvas.SetFontAngle(angle));
  canvas.SetTextAlign(TA_LEFT | TA_TOP);
  canvas.TextOut(x, y, text);
  return bitmap.Image();
}

TEST(QtCanvas, TurnedTextCoversItsBoxOpaquely) {
  const std::string text = "Zim 42";
  const int x = 150, y = 150;
  int w = 0, th = 0;
  const QImage flat = TextPicture(0, x, y, text, w, th);
  ASSERT_GT(w, 20);
  ASSERT_GT(th, 10);
  struct TRow {
    int Angle;
    QRect Box;
  };
  // Half-open spans written out as pixel rectangles: (Y - w, Y] is rows Y - w + 1 .. Y.
  const TRow rows[] = {
      {0, QRect(x, y, w, th)},
      {900, QRect(x, y - w + 1, th, w)},
      {1800, QRect(x - w + 1, y - th + 1, w, th)},
      {2700, QRect(x - th + 1, y, th, w)},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Angle);
    // Angle 0 reuses the flat picture; the other angles draw again with the same text and font, so
    // w and th come back the same.
    const QImage picture = row.Angle == 0 ? flat : TextPicture(row.Angle, x, y, text, w, th);
    EXPECT_EQ(BoxNotWhite(picture), row.Box) << "the cell is painted over exactly its box";
    const QRect inkBox = BoxOfColor(picture, Ink);
    EXPECT_TRUE(row.Box.contains(inkBox)) << "glyphs stay in the cell";
    // Every pixel in the box must be the brush or the ink colour: the background is painted and
    // glyph edges are not blended.
    for (int py = row.Box.top(); py <= row.Box.bottom(); ++py)
      for (int px = row.Box.left(); px <= row.Box.right(); ++px) {
        const QRgb p = picture.pixel(px, py);
        ASSERT_TRUE(p == ToQColor(Brush).rgb() || p == ToQColor(Ink).rgb())
            << "only brush and font colours, no blending, at " << px << "," << py;
      }
    // The turned text is the flat text turned. Turned outlines rasterise a little
    // differently from hinted upright glyphs, so compare the turn back with the wrong way
    // round (a further half turn): the right reading direction must match far better.
    const QImage flatCell = flat.copy(QRect(x, y, w, th));
    const QImage cell = picture.copy(row.Box);
    // Turning the cell back by its own angle should restore the upright text.
    const int right = InkDifference(flatCell, cell.transformed(QTransform().rotate(row.Angle / 10.0)));
    // The wrong way round adds a half turn: for 900 it rotates by 270 degrees instead of 90.
    const int wrong = InkDifference(flatCell, cell.transformed(QTransform().rotate((row.Angle / 10 + 180) % 360)));
    // The correct turn must differ in fewer than half as many ink pixels as the wrong one.
    EXPECT_LT(right * 2, wrong) << "reads in the wrong direction: " << right << " vs " << wrong;
  }
}

TEST(QtCanvas, FontAngleTakesQuarterTurnsOnlyAndANewFontIsUnturned) {
  TQtCanvas canvas(96, 96);
  // Only 0, 900, 1800 and 2700 are accepted.
  for (int angle : {0, 900, 1800, 2700}) EXPECT_TRUE(canvas.SetFontAngle(angle)) << angle;
  ASSERT_EQ(canvas.FontAngle(), 2700);
  // An angle that is a half quarter, negative, a full turn, or off by one tenth is refused.
  for (int angle : {450, -900, 3600, 1}) {
    EXPECT_FALSE(canvas.SetFontAngle(angle)) << angle;
    EXPECT_EQ(canvas.FontAngle(), 2700) << "a refused angle leaves the font as it was";
  }
  // Setting a font resets the angle to 0.
  canvas.SetFont(TFont{});
  EXPECT_EQ(canvas.FontAngle(), 0);
}

TEST(QtCanvas, FontsScaleWithTheResolution) {
  // The pixel size is points times dpi over 72: 9 x 96 / 72 = 12, 9 x 600 / 72 = 75, and 9 x 72 /
  // 72 = 9.
  EXPECT_EQ(ToQFont(TFont{}, 96).pixelSize(), 12) << "9 points at 96 dpi";
  EXPECT_EQ(ToQFont(TFont{}, 600).pixelSize(), 75);
  EXPECT_EQ(ToQFont(TFont{}, 72).pixelSize(), 9);

  const std::string text = "0123456789 Barcode";
  TQtCanvas screen(96, 96), printer(600, 600);
  const double widthRatio = double(printer.TextWidth(text)) / screen.TextWidth(text);
  const double heightRatio = double(printer.TextHeight(text)) / screen.TextHeight(text);
  // Both ratios must lie within 0.6 of 600/96 = 6.25.
  EXPECT_NEAR(widthRatio, 600.0 / 96.0, 0.6);
  EXPECT_NEAR(heightRatio, 600.0 / 96.0, 0.6);
  EXPECT_EQ(screen.TextHeight("X"), screen.TextHeight("0")) << "the height is the font's, not the text's";
}

TEST(QtCanvas, DefaultFontIsTheMetricCompatibleSerif) {
  // Times New Roman is matched by fontconfig; with fonts-liberation installed the match has
  // the same advance widths, so symbols keep their size across machines.
  const QFontInfo info(ToQFont(TFont{}, 96));
  EXPECT_EQ(info.family().toStdString(), "Liberation Serif");
}

TEST(QtCanvas, ColoursAreBlueGreenRedAndSystemTextFollowsThePalette) {
  EXPECT_EQ(ToQColor(RGBToColor(10, 20, 30)), QColor(10, 20, 30));
  EXPECT_EQ(ToQColor(0x00FF0000), QColor(0, 0, 255)) << "the high byte is blue";
  // clWindowText is not a fixed colour: it maps to the application palette's WindowText.
  EXPECT_EQ(ToQColor(clWindowText), QGuiApplication::palette().color(QPalette::WindowText));
}

TEST(QtBitmap, SetSizeMakesAWhitePictureAndKeepsTheCanvasState) {
  // Before SetSize the bitmap has zero width and a null image.
  TQtBitmap bitmap(96, 96);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_TRUE(bitmap.Image().isNull());
  TCanvas& canvas = bitmap.Canvas();
  TFont font;
  font.Size = 20;
  canvas.SetFont(font);
  canvas.SetFontAngle(900);
  canvas.SetPenColor(Pen);
  canvas.SetBrushColor(Brush);
  // Measured with no picture present, so it can be compared after SetSize.
  const int widthBefore = canvas.TextWidth("Error");
  bitmap.SetSize(30, 12);
  EXPECT_EQ(bitmap.Width(), 30);
  EXPECT_EQ(bitmap.Height(), 12);
  // With an empty rectangle, this checks that the new picture is all white.
  EXPECT_TRUE(PaintedExactly(bitmap.Image(), {}, Pen));
  EXPECT_EQ(canvas.TextWidth("Error"), widthBefore) << "measured the same with and without a picture";
  EXPECT_EQ(bitmap.RasterCanvas().FontAngle(), 900);
  EXPECT_EQ(bitmap.RasterCanvas().PenColor(), Pen);
  EXPECT_EQ(bitmap.RasterCanvas().BrushColor(), Brush);
  EXPECT_EQ(bitmap.RasterCanvas().Font().Size, 20);

  // A zero width makes the bitmap 0x0, with the height dropped as well.
  bitmap.SetSize(0, 5);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  canvas.FillRect({0, 0, 10, 10});  // nothing to draw on, and no harm done
}

TEST(QtBitmap, RefusesAPictureTooLargeForMemory) {
  TQtBitmap bitmap(96, 96);
  // An INT_MAX by INT_MAX picture must raise EBarcodeTooLarge and leave the bitmap at zero width.
  EXPECT_THROW(bitmap.SetSize(INT_MAX, INT_MAX), EBarcodeTooLarge);
  EXPECT_EQ(bitmap.Width(), 0);
}

TEST(QtPlatform, BitmapsAreAtTheScreenResolution) {
  TQtPlatform platform;
  // The offscreen screen of the tests reports the standard 96.
  EXPECT_EQ(platform.ScreenDpiX(), 96);
  EXPECT_EQ(platform.ScreenDpiY(), 96);
  auto bitmap = platform.NewBitmap();
  EXPECT_EQ(bitmap->Width(), 0);
  EXPECT_EQ(bitmap->Canvas().DpiX(), 96);
  bitmap->SetSize(3, 3);
  EXPECT_EQ(BitmapImage(*bitmap).logicalDpiX(), 96) << "the BMP file carries the resolution";
}

TEST(QtBitmap, SavesABmpWhateverTheExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TQtBitmap bitmap(96, 96);
  bitmap.SetSize(17, 9);
  bitmap.Canvas().SetBrushColor(Brush);
  bitmap.Canvas().FillRect({3, 2, 9, 7});
  // Every name, with or without an extension, must give a file that starts with the BMP magic
  // "BM".
  for (const char* name : {"symbol.bmp", "symbol.png", "symbol"}) {
    SCOPED_TRACE(name);
    const QString path = dir.filePath(QString::fromLatin1(name));
    bitmap.SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM"));
    QImage back(path, "BMP");
    ASSERT_FALSE(back.isNull());
    // The read-back image is converted to RGB32 so that it compares pixel for pixel with the
    // bitmap's image.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), bitmap.Image());
  }
  // Saving again replaces the file with the new picture.
  bitmap.SetSize(5, 4);
  bitmap.SaveToFile(dir.filePath("symbol.bmp"));
  EXPECT_EQ(QImage(dir.filePath("symbol.bmp"), "BMP").size(), QSize(5, 4));
}

TEST(QtBitmap, AFailedSaveNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // This file must survive the failed save of an empty bitmap over it.
  const QString existing = dir.filePath("old.bmp");
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old contents");
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  TQtBitmap sized(96, 96);
  sized.SetSize(4, 4);
  TQtBitmap empty(96, 96);
  struct TRow {
    TQtBitmap* Bitmap;
    QString Path;
    const char* Reason;
  };
  // The directory row gives "" as its reason, which find always matches, so only the quoted path
  // is checked there.
  const TRow rows[] = {
      {&sized, dir.filePath("missing/dir/x.bmp"), "No such file or directory"},
      {&sized, dir.filePath("folder"), ""},
      {&empty, existing, "the bitmap is empty"},
      // A device is written to, never replaced by a file: /dev/full must stay a device.
      {&sized, QStringLiteral("/dev/full"), "No space left on device"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Path.toStdString());
    try {
      row.Bitmap->SaveToFile(row.Path);
      ADD_FAILURE() << "saved";
    } catch (const EFileError& e) {
      const std::string message = e.what();
      // The message must name the path inside double quotes.
      EXPECT_NE(message.find("\"" + row.Path.toStdString() + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(row.Reason), std::string::npos) << message;
    }
  }
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old contents"));
  // QDir::Files leaves out the "folder" directory, so old.bmp is the only file allowed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no half-written file left";
  // /dev/full must still not be a regular file after the failed save.
  EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
}

}  // namespace
}  // namespace zimbrel

namespace zimbrel {
namespace {

// Every colour count gives a file that reads back pixel for pixel, in the fewest bits.
TEST(BmpFile, ReadsBackExactlyAtEveryDepth) {
  struct TCase {
    int Colours, Bits;
  };
  // The bits grow with the colour count: 1 or 2 colours take 1 bit, up to 16 take 4, up to 256
  // take 8, and 257 take 24.
  const TCase cases[] = {{1, 1}, {2, 1}, {3, 4}, {16, 4}, {17, 8}, {256, 8}, {257, 24}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Colours);
    // Odd widths exercise the row padding.
    QImage image(37, 9, QImage::Format_RGB32);
    // 3780 dots per metre is about 96 dpi, and it must survive the round trip.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Pixel i takes red i % 256, green i*7 % 256 and blue 200 for i of 256 or more, so each of
        // the c.Colours values is distinct; for example, i = 256 gives (0, 0, 200), which differs
        // from i = 0.
        const int i = (x + y * image.width()) % c.Colours;
        image.setPixel(x, y, qRgb(i % 256, (i * 7) % 256, i / 256 * 200));
      }
    const QByteArray bmp = EncodeBmp(image);
    ASSERT_TRUE(bmp.startsWith("BM"));
    // Byte 28 of a BMP file is the low byte of the bits-per-pixel field of the info header.
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), c.Bits);
    QImage back;
    ASSERT_TRUE(back.loadFromData(bmp, "BMP"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(back.dotsPerMeterX(), 3780);
  }
}

TEST(BmpFile, APipeWithoutReaderIsRefusedAtOnce) {
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.filePath("pipe"));
  // A FIFO with no process reading it.
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  TQtBitmap bitmap(96, 96);
  bitmap.SetSize(3, 3);
  try {
    bitmap.SaveToFile(dir.filePath("pipe"));
    ADD_FAILURE() << "saved into a pipe nobody reads";
  } catch (const EFileError& e) {
    // The expected text is the C library's message for ENXIO.
    EXPECT_NE(std::string(e.what()).find("No such device or address"), std::string::npos) << e.what();
  }
  // The pipe must not have been replaced by a regular file.
  EXPECT_FALSE(QFileInfo(dir.filePath("pipe")).isFile());
}

}  // namespace
}  // namespace zimbrel
