// The font tables against Qt's own text: the same face, glyph pixels, advances, kerning,
// height and ascent as QRawFont and QPainter give for the same font, and the resolution cache
// that spares a process fontconfig's start-up.
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "FontTable.h"
#include "QtBitmap.h"
#include "QtCanvas.h"

namespace zimbrel::test {
namespace {

// A glyph as Qt's painter draws it, cut to its ink: the table's drawing before it went
// through FreeType directly.
TFontTable::TGlyph PainterGlyph(const QRawFont& raw, quint32 glyph) {
  // Draws one glyph in black on white with antialiasing off, padded 2 pixels past its bounding
  // box, then crops it to the pixels darker than grey 128. It returns the mask position relative
  // to the glyph origin and one 0/1 value per pixel, row by row.
  constexpr int pad = 2;
  const QRectF box = raw.boundingRect(glyph);
  TFontTable::TGlyph mask;
  // floor and ceil round outward before the padding: a box left of -0.3 gives left = -1 - 2 = -3.
  const int left = static_cast<int>(std::floor(box.left())) - pad;
  const int top = static_cast<int>(std::floor(box.top())) - pad;
  // At least one pixel each way, so a glyph with an empty box, such as a space, still gets a valid
  // image.
  const int width = std::max(static_cast<int>(std::ceil(box.right())) + pad - left, 1);
  const int height = std::max(static_cast<int>(std::ceil(box.bottom())) + pad - top, 1);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    // The origin lands at (-left, -top), so image pixel x stands for glyph x + left.
    painter.drawGlyphRun(QPointF(-left, -top), run);
  }
  // The bounds start inverted, and b stays -1 when no pixel is ink.
  int t = height, b = -1, l = width, r = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (qGray(image.pixel(x, y)) < 128) t = std::min(t, y), b = std::max(b, y), l = std::min(l, x), r = std::max(r, x);
  // No ink gives a default-constructed mask.
  if (b < 0) return mask;
  mask.Left = left + l;
  mask.Top = top + t;
  mask.Width = r - l + 1;
  mask.Height = b - t + 1;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) mask.Pixels.push_back(qGray(image.pixel(x, y)) < 128 ? 1 : 0);
  return mask;
}

struct TCase {
  const char* Family;
  int Points;
  int Dpi;
  unsigned Style;
};

std::string Describe(const TCase& c) {
  return std::string("\"") + c.Family + "\" " + std::to_string(c.Points) + " pt at " + std::to_string(c.Dpi) +
         " dpi" + ((c.Style & fsBold) ? " bold" : "") + ((c.Style & fsItalic) ? " italic" : "");
}

// Seven families, four size and dpi pairs and four styles give 112 cases; 24 more regular sizes of
// the two Liberation families bring the total to 136.
std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  // An empty family is left out: Qt then takes the first family of its list in alphabetical
  // order, the table the default sans face (see EmptyAndUnknownFamiliesGetTheDefaultSansFace).
  const char* const families[] = {"Arial",          "Liberation Sans",    "Liberation Serif",
                                  "Times New Roman", "Liberation Mono", "DejaVu Sans", "No Such Family Zq"};
  const std::pair<int, int> sizes[] = {{9, 96}, {6, 203}, {10, 300}, {8, 600}};
  for (const char* family : families)
    for (const auto& [points, dpi] : sizes)
      for (unsigned style : {0u, unsigned(fsBold), unsigned(fsItalic), unsigned(fsBold | fsItalic)})
        cases.push_back({family, points, dpi, style});
  const std::pair<int, int> more[] = {{6, 96},  {7, 96},   {8, 96},   {11, 96},  {14, 96},  {20, 96},
                                      {36, 96}, {72, 96},  {9, 203},  {12, 203}, {24, 300}, {72, 600}};
  for (const char* family : {"Liberation Sans", "Liberation Serif"})
    for (const auto& [points, dpi] : more) cases.push_back({family, points, dpi, 0});
  return cases;
}

// Every case is compared whole and its differences counted, so that one run shows them all.
TEST(FontTable, MatchesQtGlyphsAdvancesKerningAndMetrics) {
  // failures adds up every difference over all cases; advance and kerning errors raise ADD_FAILURE
  // only for the first one in each case.
  int failures = 0;
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(Describe(c));
    TFont font;
    font.Name = c.Family;
    font.Size = c.Points;
    font.Style = c.Style;
    const QFont qfont = ToQFont(font, c.Dpi);
    const QRawFont raw = QRawFont::fromFont(qfont);
    ASSERT_TRUE(raw.isValid());
    TFontTable table(font, c.Dpi);
    ASSERT_TRUE(table.Valid());
    EXPECT_EQ(table.Face().Family, QFontInfo(qfont).family().toStdString()) << "the face Qt chooses";
    const QFontMetrics metrics(qfont);
    EXPECT_EQ(table.Height(), metrics.height());
    EXPECT_EQ(table.Ascent(), metrics.ascent());

    // Code points U+0000 to U+00FF, so byte i is compared as Latin-1 character i.
    QString all(256, QChar(0));
    for (int i = 0; i < 256; ++i) all[i] = QChar(i);
    const QList<quint32> indexes = raw.glyphIndexesForString(all);
    ASSERT_EQ(indexes.size(), 256);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
    int advanceErrors = 0, glyphErrors = 0, kernErrors = 0;
    long outlineInk = 0, outlineDiffer = 0;
    std::string firstGlyphError;
    for (int i = 0; i < 256; ++i) {
      const auto b = static_cast<unsigned char>(i);
      // The post-increment is 0 only the first time, so only the first differing advance is
      // reported.
      if (advances[i].x() != table.Advance(b) && advanceErrors++ == 0)
        ADD_FAILURE() << "advance of byte " << i << ": Qt " << advances[i].x() << ", table " << table.Advance(b);
      const TFontTable::TGlyph expected = PainterGlyph(raw, indexes[i]);
      const TFontTable::TGlyph& glyph = table.Glyph(b);
      // Above 64 pixels, for example 72 pt at 96 dpi, the glyph edges may be one pixel off and the
      // differing pixels are counted instead of compared exactly.
      if (table.PixelSize() > 64) {
        // Qt fills large glyphs' outlines after cutting their curves into chords (a quarter of
        // a pixel off at most); FreeType follows the curves. Edge pixels on curves differ.
        EXPECT_NEAR(expected.Left, glyph.Left, 1) << "byte " << i;
        EXPECT_NEAR(expected.Top, glyph.Top, 1) << "byte " << i;
        EXPECT_NEAR(expected.Left + expected.Width, glyph.Left + glyph.Width, 1) << "byte " << i;
        EXPECT_NEAR(expected.Top + expected.Height, glyph.Top + glyph.Height, 1) << "byte " << i;
        // This covers the union of both boxes, counting Qt's ink pixels and the pixels where the
        // two masks differ.
        for (int y = std::min(expected.Top, glyph.Top); y < std::max(expected.Top + expected.Height, glyph.Top + glyph.Height); ++y)
          for (int x = std::min(expected.Left, glyph.Left); x < std::max(expected.Left + expected.Width, glyph.Left + glyph.Width); ++x) {
            const auto at = [x, y](const TFontTable::TGlyph& g) {
              // A pixel outside a glyph's box counts as no ink.
              return x >= g.Left && y >= g.Top && x < g.Left + g.Width && y < g.Top + g.Height &&
                     g.Pixels[static_cast<std::size_t>((y - g.Top) * g.Width + x - g.Left)] != 0;
            };
            outlineInk += at(expected);
            outlineDiffer += at(expected) != at(glyph);
          }
        // Large glyphs skip the exact comparison below.
        continue;
      }
      // Smaller glyphs must match Qt's position, size and every pixel.
      if (expected.Left != glyph.Left || expected.Top != glyph.Top || expected.Width != glyph.Width ||
          expected.Height != glyph.Height || expected.Pixels != glyph.Pixels) {
        if (glyphErrors++ == 0)
          firstGlyphError = "byte " + std::to_string(i) + ": Qt " + std::to_string(expected.Left) + "," +
                            std::to_string(expected.Top) + " " + std::to_string(expected.Width) + "x" +
                            std::to_string(expected.Height) + ", table " + std::to_string(glyph.Left) + "," +
                            std::to_string(glyph.Top) + " " + std::to_string(glyph.Width) + "x" +
                            std::to_string(glyph.Height);
      }
    }
    EXPECT_EQ(glyphErrors, 0) << "glyphs drawn differently; first: " << firstGlyphError;
    // For example, 3000 ink pixels allow at most 100 that differ.
    EXPECT_LE(outlineDiffer * 30, outlineInk) << "at most one pixel in 30 of large glyphs differs";

    // Kerning of every pair of printable bytes, asked of Qt in one run of pairs.
    std::vector<unsigned char> printable;
    // 95 bytes from 0x20 to 0x7E and 64 from 0xC0 to 0xFF, so 159 x 159 = 25,281 pairs in a run of
    // 50,562 glyphs.
    for (int i = 0x20; i < 0x7F; ++i) printable.push_back(static_cast<unsigned char>(i));
    for (int i = 0xC0; i < 0x100; ++i) printable.push_back(static_cast<unsigned char>(i));
    QList<quint32> run;
    for (unsigned char l : printable)
      for (unsigned char r : printable) run << indexes[l] << indexes[r];
    const QList<QPointF> kerned = raw.advancesForGlyphIndexes(run, QRawFont::KernedAdvances);
    std::size_t k = 0;
    for (unsigned char l : printable)
      for (unsigned char r : printable) {
        // Pair k sits at 2k and 2k + 1; the kerned advance at 2k minus the plain advance is Qt's
        // kerning for the pair, and the advance at 2k + 1, kerned against the next pair, is
        // ignored.
        const double qt = kerned[static_cast<qsizetype>(2 * k++)].x() - advances[l].x();
        if (qt != table.Kerning(l, r) && kernErrors++ == 0)
          ADD_FAILURE() << "kerning of " << int(l) << "," << int(r) << ": Qt " << qt << ", table " << table.Kerning(l, r);
      }
    failures += advanceErrors + glyphErrors + kernErrors;
  }
  EXPECT_EQ(failures, 0);
}

TEST(FontTable, EmptyAndUnknownFamiliesGetTheDefaultSansFace) {
  // The reference face for every unknown or empty name.
  const TFontFace sans = ResolveFontFace("sans-serif", false, false);
  ASSERT_FALSE(sans.File.empty());
  EXPECT_EQ(ResolveFontFace("", false, false), sans);
  EXPECT_EQ(ResolveFontFace("No Such Family Zq", false, false), sans);
  EXPECT_EQ(ResolveFontFace("Arial", false, false).Family, "Liberation Sans");
  EXPECT_EQ(ResolveFontFace("Times New Roman", false, true).Family, "Liberation Serif");
  TFont font;
  // The length constructor keeps the embedded NUL, so all 10 bytes, tab and newline included,
  // reach the font name.
  font.Name = std::string("Bad\0\t\nname", 10);
  TFontTable table(font, 96);
  EXPECT_TRUE(table.Valid());
  EXPECT_EQ(table.Face(), sans);
  EXPECT_GT(table.Width("0123"), 0);
}

// Underline and strike-out drawn by the raster canvas where Qt's painter draws them. (At the
// picture's corner: a painter moved elsewhere moves the lines twice.)
TEST(FontTable, DecorationLinesLieWhereThePainterDrawsThem) {
  // Six faces, each drawn with underline, strike-out and both, which makes 18 comparisons.
  const TCase cases[] = {{"Liberation Sans", 9, 96, 0},  {"Liberation Serif", 12, 203, fsBold},
                         {"DejaVu Sans", 20, 96, 0},     {"Liberation Mono", 10, 300, fsItalic},
                         {"Times New Roman", 6, 96, 0},  {"Arial", 14, 203, fsBold | fsItalic}};
  for (const TCase& c : cases) {
    for (const unsigned lines : {unsigned(fsUnderline), unsigned(fsStrikeOut), unsigned(fsUnderline | fsStrikeOut)}) {
      SCOPED_TRACE(Describe(c) + " lines " + std::to_string(lines));
      TFont font;
      font.Name = c.Family;
      font.Size = c.Points;
      font.Style = c.Style | lines;
      font.Color = clBlack;
      TQtBitmap bitmap(c.Dpi, c.Dpi);
      bitmap.Canvas().SetFont(font);
      // A 4-pixel margin keeps the decoration lines inside the picture.
      const int w = bitmap.Canvas().TextWidth("Zimbrel 0123") + 4;
      const int h = bitmap.Canvas().TextHeight("Zimbrel 0123") + 4;
      bitmap.SetSize(w, h);
      bitmap.Canvas().TextOut(0, 0, "Zimbrel 0123");
      QImage expected(w, h, QImage::Format_RGB32);
      expected.fill(Qt::white);
      TQtCanvas reference(c.Dpi, c.Dpi);
      // The reference canvas is set to painter-only and draws straight into expected; End finishes
      // it before the whole images are compared.
      reference.SetPainterOnly(true);
      reference.SetDevice(&expected, true);
      reference.SetFont(font);
      reference.TextOut(0, 0, "Zimbrel 0123");
      reference.End();
      EXPECT_TRUE(bitmap.Image() == expected);
    }
  }
}

// Batch rendering makes and draws tables on several threads at once over shared faces.
TEST(FontTable, TablesMadeAndDrawnOnSeveralThreadsAgree) {
  TFont font;
  font.Name = "Liberation Sans";
  TFontTable reference(font, 203);
  // The reference table is made and completed on this thread before the others start.
  reference.Complete();
  // Each thread keeps 256 glyph run lists, stored from byte 255 down to 0.
  std::vector<std::vector<std::vector<TFontTable::TRun>>> runs(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < runs.size(); ++t)
    threads.emplace_back([&font, &runs, t] {
      for (int round = 0; round < 3; ++round) {
        TFontTable table(font, 203);
        // A second table, a different size for each thread, is used alternately with the first.
        TFontTable other(TFont{}, 96 + static_cast<int>(t));  // another size of another face between
        // Cleared every round, so only the last of the three rounds is compared.
        runs[t].clear();
        for (int c = 255; c >= 0; --c) {
          runs[t].push_back(table.Glyph(static_cast<unsigned char>(c)).Runs);
          other.Glyph(static_cast<unsigned char>(c));
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : runs)
    for (int c = 255; c >= 0; --c) {
      // Index 255 - c matches the order in which the runs were pushed.
      const auto& got = result[static_cast<std::size_t>(255 - c)];
      const auto& want = reference.Glyph(static_cast<unsigned char>(c)).Runs;
      ASSERT_EQ(got.size(), want.size()) << c;
      for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i].Y == want[i].Y && got[i].X0 == want[i].X0 && got[i].X1 == want[i].X1) << c;
    }
}

// The resolution cache: a hit gives what fontconfig gave, and anything out of date or broken
// sends the question back to fontconfig.
class FontCache : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    // Each test gets its own cache file in a fresh temporary directory.
    FFile = FDir.filePath("zimbrel/fonts.cache").toStdString();
  }
  TFontFace Resolve(bool expectHit) {
    bool hit = false;
    // Always asks for regular Arial; hit reports whether the cache answered.
    TFontFace face = fontcache::Resolve("Arial", false, false, FFile, &hit);
    EXPECT_EQ(hit, expectHit);
    return face;
  }
  std::string Read() {
    std::ifstream in(FFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The file is truncated first, so the new text replaces the old completely.
  void Write(const std::string& text) { std::ofstream(FFile, std::ios::binary | std::ios::trunc) << text; }

  QTemporaryDir FDir;
  std::string FFile;
};

TEST_F(FontCache, AHitGivesTheSameFaceAsFontconfig) {
  // The first question misses and stores the answer, and the second then hits with the same face.
  const TFontFace miss = Resolve(false);
  EXPECT_EQ(miss.Family, "Liberation Sans");
  EXPECT_EQ(Resolve(true), miss);
  bool hit = false;
  EXPECT_EQ(fontcache::Resolve("Arial", true, false, FFile, &hit).Family, "Liberation Sans");
  EXPECT_FALSE(hit) << "bold is another question";
  // Storing the bold answer keeps the regular one.
  EXPECT_EQ(Resolve(true), miss) << "answers accumulate";
}

TEST_F(FontCache, AChangedOrRemovedFaceFileIsAskedAgain) {
  const TFontFace real = Resolve(false);
  // The cache made to name a copy of the face: a hit answers with the copy, so no fontconfig.
  const std::string copy = FDir.filePath("copy.ttf").toStdString();
  ASSERT_TRUE(QFile::copy(QString::fromStdString(real.File), QString::fromStdString(copy)));
  struct stat realStat {}, copyStat {};
  ASSERT_EQ(::stat(real.File.c_str(), &realStat), 0);
  ASSERT_EQ(::stat(copy.c_str(), &copyStat), 0);
  // A stamp is size:seconds.nanoseconds of the file's modification time, the form searched for in
  // the cache text.
  const auto stamp = [](const struct stat& st) {
    return std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec);
  };
  std::string text = Read();
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // The entry is pointed at the copy with the copy's own stamp, so it matches and the answer comes
  // from the cache.
  replace("\t" + stamp(realStat) + "\t" + real.File, "\t" + stamp(copyStat) + "\t" + copy);
  Write(text);
  EXPECT_EQ(Resolve(true).File, copy);

  // Both the access and modification times move 5 s later, so the stamp no longer matches and
  // fontconfig answers with the real face.
  const struct timeval later[2] = {{copyStat.st_mtim.tv_sec + 5, 0}, {copyStat.st_mtim.tv_sec + 5, 0}};
  ASSERT_EQ(::utimes(copy.c_str(), later), 0);
  EXPECT_EQ(Resolve(false), real) << "a changed file";

  // The text naming the copy is restored and the copy deleted: the first question misses and
  // rewrites the entry, and the second hits.
  Write(text);
  ASSERT_EQ(::unlink(copy.c_str()), 0);
  EXPECT_EQ(Resolve(false), real) << "a removed file";
  EXPECT_EQ(Resolve(true), real);
}

TEST_F(FontCache, ACorruptCacheOrAChangedConfigurationIsIgnored) {
  const TFontFace real = Resolve(false);
  const std::string good = Read();
  for (const std::string& bad : {std::string(), std::string("garbage\n"), good.substr(0, good.size() / 2),
                                 good + "face\t00\n", std::string("\0\xff\n", 3) + good}) {
    Write(bad);
    EXPECT_EQ(Resolve(false), real);
    // Each miss rewrites the cache, so the question right after it must hit.
    EXPECT_EQ(Resolve(true), real) << "written anew";
  }
  // A configuration file or font folder that changed since makes every answer stale.
  std::string text = good;
  const std::size_t stampLine = text.find("\nstamp\t");
  ASSERT_NE(stampLine, std::string::npos);
  // The "9" goes just after "\nstamp\t" (7 characters), which changes the stored configuration
  // stamp.
  text.insert(stampLine + 7, "9");
  Write(text);
  EXPECT_EQ(Resolve(false), real);
}

TEST_F(FontCache, AFaceThatWillNotLoadGivesWayToTheDefaultSansFace) {
  // The process's cache file, made to name a file that is no font for one family.
  const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
  // XDG_CACHE_HOME now points at the temporary directory, so CacheFile() names the fixture's file.
  qputenv("XDG_CACHE_HOME", FDir.path().toLocal8Bit());
  ASSERT_EQ(fontcache::CacheFile(), FFile);
  bool hit = true;
  // This first question stores an entry for the unknown family, to be rewritten below.
  const TFontFace real = fontcache::Resolve("Zq Broken Face", false, false, FFile, &hit);
  const std::string junk = FDir.filePath("junk.ttf").toStdString();
  std::ofstream(junk) << "no font here";
  struct stat st {};
  ASSERT_EQ(::stat(junk.c_str(), &st), 0);
  std::string text = Read();
  const std::size_t entry = text.find("face\t00Zq Broken Face\t");
  ASSERT_NE(entry, std::string::npos);
  // The entry now names junk.ttf with a matching stamp, so the cache hits with a file that is no
  // font.
  text.replace(entry, text.find('\n', entry) - entry,
               "face\t00Zq Broken Face\tBroken\t0\t" + std::to_string(st.st_size) + ':' +
                   std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\t' + junk);
  Write(text);
  EXPECT_EQ(fontcache::Resolve("Zq Broken Face", false, false, FFile, &hit).File, junk);
  EXPECT_TRUE(hit);

  TFont font;
  font.Name = "Zq Broken Face";
  // The table must still be valid and draw with the default sans face.
  TFontTable table(font, 96);
  EXPECT_TRUE(table.Valid());
  EXPECT_EQ(table.Face(), ResolveFontFace("sans-serif", false, false));
  EXPECT_GT(table.Width("0123"), 0);
  EXPECT_FALSE(table.Glyph('0').Runs.empty());
  if (oldCache.isNull()) qunsetenv("XDG_CACHE_HOME");
  else qputenv("XDG_CACHE_HOME", oldCache);
}

TEST_F(FontCache, AnUnwritableCacheIsNoError) {
  // A regular file where a directory is needed, so the cache path below it can never be created.
  const std::string blocker = FDir.filePath("file").toStdString();
  std::ofstream(blocker) << "x";
  bool hit = true;
  const TFontFace face = fontcache::Resolve("Arial", false, false, blocker + "/zimbrel/fonts.cache", &hit);
  EXPECT_FALSE(hit);
  EXPECT_EQ(face.Family, "Liberation Sans");
  // ZIMBREL_FONT_CACHE set to 0 turns the cache off, and CacheFile() is then empty.
  qputenv("ZIMBREL_FONT_CACHE", "0");
  EXPECT_EQ(fontcache::CacheFile(), "");
  qunsetenv("ZIMBREL_FONT_CACHE");
}

}  // namespace
}  // namespace zimbrel::test
