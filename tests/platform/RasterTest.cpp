// The raster path for bitmaps against Qt's own rendering: the same pixels as QPainter draws
// through the canvas, text laid out as Qt lays it out, files Qt reads back exactly, and files
// that are never left damaged.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "FileOutput.h"
#include "FontTable.h"
#include "QtBitmap.h"
#include "RenderHelpers.h"

namespace zimbrel::test {
namespace {

constexpr TColor Navy = RGBToColor(0, 0, 128);
constexpr TColor Cream = RGBToColor(255, 250, 205);
constexpr TColor Maroon = RGBToColor(128, 0, 0);

// The symbol GetBitmap just drew, drawn again by the same steps on a QImage through the
// platform's Qt canvas. With painterOnly every line, fill and glyph is left to QPainter;
// otherwise turned text is the upright glyphs turned, as the window has always shown it
// (QPainter's own turned glyphs differ from them by a pixel here and there).
QImage PainterRendering(TQuorvBarcode& barcode, int w, int h, bool painterOnly = true) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  TQtCanvas canvas(96, 96);
  canvas.SetPainterOnly(painterOnly);
  canvas.SetDevice(&image, true);
  canvas.SetBrushColor(barcode.ColorBK());
  canvas.SetFont(barcode.Font());
  canvas.FillRect({0, 0, w, h});
  barcode.Draw(canvas, {0, 0, w, h});
  canvas.End();
  return image;
}

TEST(Raster, EverySymbolMatchesThePainterPixelForPixel) {
  struct TRow {
    TBarcodeStyle Style;
    const char* Text;
    const char* AddOn;
  };
  const TRow rows[] = {
      {bsCode39, "ZIMBREL-12", ""},         {bsCode128A, "AB12", ""},   {bsCode128B, "Zimbrel 1", ""},
      {bsCode128C, "123456", ""},           {bsCode25Interleaved, "1234567", ""},
      {bsCodabar, "A40156B", ""},           {bsEAN8, "5512345", ""},    {bsEAN13, "869050451111", ""},
      {bsEAN13, "869050451111", "52495"},   {bsUPCA, "03600029145", "12"}, {bsUPCE, "123456", ""},
  };
  TQtPlatform platform;
  int compared = 0;
  for (const TRow& row : rows) {
    for (int rotation = 0; rotation < 4; ++rotation) {
      for (int density = 1; density <= 3; ++density) {
        for (const bool showText : {true, false}) {
          // Colours and a larger font on every other case, the defaults on the rest.
          const bool coloured = (rotation + density) % 2 == 1;
          SCOPED_TRACE(::testing::Message() << "style " << row.Style << " " << row.Text << "+" << row.AddOn << " rotation "
                                            << rotation << " density " << density << " text " << showText);
          TQuorvBarcode barcode;
          barcode.SetPlatform(&platform);
          TSymbolSettings s;
          s.Style = row.Style;
          s.Text = row.Text;
          s.AddOn = row.AddOn;
          s.Check = true;
          s.ShowText = showText;
          s.Rotation = static_cast<TBarcodeRotation>(rotation);
          s.Density = density;
          s.Bar = coloured ? Navy : clBlack;
          s.Background = coloured ? Cream : clWhite;
          s.FontSize = coloured ? 12 : 0;
          Apply(barcode, s);
          if (coloured) {
            TFont font = barcode.Font();
            font.Color = Maroon;
            barcode.SetFont(font);
          }
          const QImage drawn = BitmapImage(*barcode.GetBitmap()).copy();
          ASSERT_TRUE(barcode.LastRenderingDrewSymbol());
          const bool turnedText = showText && rotation != 0;
          const QImage expected = PainterRendering(barcode, drawn.width(), drawn.height(), !turnedText);
          ASSERT_EQ(drawn.size(), expected.size());
          EXPECT_TRUE(drawn == expected);
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 11 * 4 * 3 * 2);
}

// Pixels where two pictures of one size differ.
int Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Pixels of a colour.
int Painted(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// Underlined text and lines at an angle are the canvas' own drawing, not the painter's: close
// to Qt's (the same strokes, a pixel off here and there), never far from it.
TEST(Raster, UnderlinedTextAndLinesAtAnAngleStayCloseToThePainter) {
  TFont font;
  font.Style = fsUnderline | fsStrikeOut;
  font.Color = Maroon;
  // Upright, the lines lie where the painter draws them. Turned, the text is the upright cell
  // turned, lines included (the painter's own turned text loses them at the picture's edge).
  QImage upright;
  for (const int angle : {0, 900, 1800, 2700}) {
    SCOPED_TRACE(angle);
    TQtBitmap bitmap(96, 96);
    bitmap.SetSize(40, 40);
    const int x = angle == 1800 || angle == 2700 ? 39 : 0;
    const int y = angle == 900 || angle == 1800 ? 39 : 0;
    bitmap.Canvas().SetFont(font);
    bitmap.Canvas().SetBrushColor(Cream);
    bitmap.Canvas().SetFontAngle(angle);
    bitmap.Canvas().TextOut(x, y, "AB1");
    if (angle == 0) {
      QImage expected(40, 40, QImage::Format_RGB32);
      expected.fill(Qt::white);
      TQtCanvas reference(96, 96);
      reference.SetPainterOnly(true);
      reference.SetDevice(&expected, true);
      reference.SetFont(font);
      reference.SetBrushColor(Cream);
      reference.TextOut(0, 0, "AB1");
      reference.End();
      EXPECT_TRUE(bitmap.Image() == expected);
      upright = bitmap.Image();
    } else {
      EXPECT_TRUE(bitmap.Image() == upright.transformed(QTransform().rotate(-angle / 10.0)));
    }
  }

  TQtBitmap bitmap(96, 96);
  bitmap.SetSize(40, 30);
  QImage expected(40, 30, QImage::Format_RGB32);
  expected.fill(Qt::white);
  TQtCanvas reference(96, 96);
  reference.SetPainterOnly(true);
  reference.SetDevice(&expected, true);
  for (TCanvas* canvas : {static_cast<TCanvas*>(&bitmap.Canvas()), static_cast<TCanvas*>(&reference)}) {
    canvas->SetPenColor(Navy);
    canvas->MoveTo(2, 3);
    canvas->LineTo(37, 21);
    canvas->SetPenWidth(3);
    canvas->MoveTo(30, 2);
    canvas->LineTo(5, 27);
  }
  reference.End();
  const QImage drawn = bitmap.Image();
  const int ink = Painted(expected, ToQColor(Navy).rgb());
  EXPECT_NEAR(Painted(drawn, ToQColor(Navy).rgb()), ink, ink / 10);
  EXPECT_LE(Differing(drawn, expected), ink / 10) << "of " << ink << " line pixels";
  // Each line starts where Qt starts it.
  EXPECT_EQ(drawn.pixel(2, 3), expected.pixel(2, 3));
  EXPECT_EQ(drawn.pixel(30, 2), expected.pixel(30, 2));
}

// Where Qt puts each glyph of a text on one line, in its own layout of the same font.
std::vector<double> QtPositions(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::vector<double> positions;
  for (const QGlyphRun& run : layout.glyphRuns())
    for (const QPointF& p : run.positions()) positions.push_back(p.x());
  return positions;
}

TEST(Raster, TextIsLaidOutAsQtLaysItOutWithWholePixelAdvances) {
  const char* const texts[] = {"ZIMBREL", "869050451111", "Zimbrel label 000001", "AVAWAYTo LT", "\xC9t\xE9 \xE0 Tr\xF6n"};
  for (const char* family : {"Liberation Sans", "Liberation Serif", "Times New Roman"}) {
    for (const int points : {6, 8, 9, 11, 14, 20, 36}) {
      TFont font;
      font.Name = family;
      font.Size = points;
      TFontTable table(font, 96);
      const QFont qfont = ToQFont(font, 96);
      ASSERT_TRUE(table.Valid());
      for (const char* text : texts) {
        SCOPED_TRACE(::testing::Message() << family << " " << points << " pt: " << text);
        const std::vector<double> expected = QtPositions(qfont, QString::fromLatin1(text));
        std::vector<double> positions;
        table.Layout(text, [&](unsigned char, long x) { positions.push_back(static_cast<double>(x)); });
        EXPECT_EQ(positions, expected) << "every glyph where Qt puts it, on a whole pixel";
        EXPECT_EQ(table.Width(text), std::lround(QFontMetricsF(qfont).horizontalAdvance(QString::fromLatin1(text))));
      }
    }
  }
}

// The word the about box shows: with fractional advances one gap came out a pixel wider
// than the others ("ZIMBRE L"). Each gap is now the font's own spacing, at every size.
TEST(Raster, LettersOfAWordAreSpacedByTheirAdvances) {
  for (const int points : {7, 8, 9, 10, 12}) {
    SCOPED_TRACE(points);
    TFont font;
    font.Name = "Liberation Sans";
    font.Size = points;
    font.Color = clBlack;
    TQtBitmap bitmap(96, 96);
    TCanvas& canvas = bitmap.Canvas();
    canvas.SetFont(font);
    const int w = canvas.TextWidth("ZIMBREL");
    const int h = canvas.TextHeight("ZIMBREL");
    bitmap.SetSize(w, h);
    canvas.TextOut(0, 0, "ZIMBREL");
    // Qt's painter drawing the same string with the same font, from its own layout.
    QImage expected(w, h, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
      QPainter painter(&expected);
      const QFont qfont = ToQFont(font, 96);
      painter.setFont(qfont);
      painter.setPen(Qt::black);
      painter.drawText(QPoint(0, QFontMetrics(qfont).ascent()), QStringLiteral("ZIMBREL"));
    }
    EXPECT_TRUE(bitmap.Image() == expected);
  }
}

// A bar handed over in one call must leave the picture, and the pen, exactly as its lines
// one by one do: in every direction, with wide pens, cut by the picture's edges, over bars
// still gathered and text cells, and for the lines the canvas hands back to the one-by-one way.
TEST(Raster, PenLinesDrawWhatTheirLinesOneByOneDraw) {
  struct TRow {
    int X0, Y0, X1, Y1, Dx, Dy, Count, PenWidth;
    const char* Comment;
  };
  const TRow rows[] = {
      {5, 2, 5, 20, 1, 0, 4, 1, "columns, downwards"},
      {9, 20, 9, 2, -1, 0, 3, 1, "columns, upwards, leftwards"},
      {-2, 0, -2, 24, 1, 0, 5, 1, "columns starting left of the picture"},
      {36, -4, 36, 30, 1, 0, 6, 1, "columns running off the right and both ends"},
      {3, 5, 3, 5, 1, 0, 4, 1, "lines of no length"},
      {2, 4, 30, 4, 0, 1, 3, 1, "rows, rightwards"},
      {30, 9, 2, 9, 0, -1, 5, 1, "rows, leftwards, upwards"},
      {-5, 22, 50, 22, 0, 1, 4, 1, "rows cut at both sides and the bottom"},
      {12, 3, 12, 18, 1, 0, 3, 3, "columns with a wide pen"},
      {4, 10, 25, 10, 0, -1, 2, 2, "rows with a wide pen"},
      {2, 2, 20, 14, 1, 0, 3, 1, "lines at an angle"},
      {6, 1, 6, 22, 2, 0, 3, 1, "columns two apart"},
      {0, 0, 0, 24, 1, 0, 0, 1, "no lines"},
  };
  TFont font;
  font.Name = "Liberation Sans";
  font.Size = 9;
  font.Color = Navy;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Comment);
    TQtBitmap whole(96, 96), oneByOne(96, 96);
    for (TQtBitmap* bitmap : {&whole, &oneByOne}) {
      TCanvas& canvas = bitmap->Canvas();
      bitmap->SetSize(37, 24);
      canvas.SetFont(font);
      canvas.SetBrushColor(Cream);
      canvas.FillRect({0, 0, 37, 24});
      canvas.SetBrushColor(clWhite);
      canvas.TextOut(14, 8, "Z1");  // a text cell in another colour than the background
      canvas.SetPenWidth(1);
      canvas.SetPenColor(Maroon);
      canvas.MoveTo(7, 0);  // a column still gathered when the bar comes
      canvas.LineTo(7, 24);
      canvas.SetPenColor(clBlack);
      canvas.SetPenWidth(row.PenWidth);
    }
    whole.Canvas().PenLines(row.X0, row.Y0, row.X1, row.Y1, row.Dx, row.Dy, row.Count);
    for (int i = 0; i < row.Count; ++i) {
      oneByOne.Canvas().MoveTo(row.X0 + i * row.Dx, row.Y0 + i * row.Dy);
      oneByOne.Canvas().LineTo(row.X1 + i * row.Dx, row.Y1 + i * row.Dy);
    }
    EXPECT_EQ(whole.RasterCanvas().PenPos(), oneByOne.RasterCanvas().PenPos());
    EXPECT_TRUE(whole.Image() == oneByOne.Image());
  }
}

// A picture of `colours` colours in stripes, through the raster canvas.
void Stripes(TQtBitmap& bitmap, int colours) {
  bitmap.SetSize(37, 11);
  for (int i = 0; i < colours; ++i) {
    bitmap.Canvas().SetBrushColor(RGBToColor(static_cast<unsigned>(i * 7 % 256), static_cast<unsigned>(255 - i), 40));
    bitmap.Canvas().FillRect({i % 37, i / 37, i % 37 + 1, 11});
  }
}

TEST(PictureFiles, BmpAndPngReadBackExactlyAtEveryDepth) {
  for (const int colours : {1, 2, 3, 4, 5, 16, 17, 200}) {
    SCOPED_TRACE(colours);
    TQtBitmap bitmap(120, 300);
    Stripes(bitmap, colours);
    const QImage image = bitmap.Image();
    EXPECT_EQ(ToQByteArray(EncodeBmp(bitmap.Picture())), EncodeBmp(image)) << "the same file as from the 32-bit picture";
    const QByteArray pngFile = ToQByteArray(EncodePng(bitmap.Picture()));
    const QImage png = QImage::fromData(pngFile, "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_TRUE(png.convertToFormat(QImage::Format_RGB32) == image);
    EXPECT_EQ(png.dotsPerMeterX(), 4724);
    EXPECT_EQ(png.dotsPerMeterY(), 11811);
    // White shows between the stripes until they cover every column.
    const int present = colours < 37 ? colours + 1 : colours;
    EXPECT_EQ(pngFile[24], present <= 2 ? 1 : present <= 4 ? 2 : present <= 16 ? 4 : 8)
        << "no more bits a pixel than the colours need";
  }
}

TEST(PictureFiles, ANewFileIsWrittenInPlaceAndAnExistingOneReplacedWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("a.bmp");
  EXPECT_EQ(WriteFile(path, "first", false), QString());
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  EXPECT_EQ(WriteFile(path, "second", true), QString());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("second"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
  ASSERT_TRUE(QFile::link(path, dir.filePath("link.bmp")));
  EXPECT_EQ(WriteFile(dir.filePath("link.bmp"), "x", false, true), QStringLiteral("it is a symbolic link; not replaced"));
  EXPECT_EQ(WriteFile(dir.filePath("link.bmp"), "third", false), QString()) << "followed unless refused";
  EXPECT_TRUE(QFileInfo(dir.filePath("link.bmp")).isSymLink());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2) << "no scratch file left";
}

// A file size limit makes every write past it fail, as a full disk would.
TEST(PictureFiles, AFailedWriteLeavesAnExistingFileAsItWasAndNoNewFileBehind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath("old.png");
  ASSERT_EQ(WriteFile(existing, "old contents", false), QString());
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const QByteArray big(5000, 'x');
  const QString replacing = WriteFile(existing, big, false);
  const QString creating = WriteFile(dir.filePath("new.png"), big, false);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(replacing.isEmpty());
  EXPECT_FALSE(creating.isEmpty());
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("old contents"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"old.png"});
}

}  // namespace
}  // namespace zimbrel::test
