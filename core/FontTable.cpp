#include "FontTable.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace zimbrel {

namespace {

// Glyphs larger than this are drawn as outlines by Qt anyway; the cap keeps an absurd point
// size from asking the font engine for a glyph the size of a wall.
constexpr int MaxFontPixels = 10000;

quint16 BigEndian16(const QByteArray& table, qsizetype at) {
  return static_cast<quint16>((static_cast<unsigned char>(table[at]) << 8) | static_cast<unsigned char>(table[at + 1]));
}

// The glyph pairs the font's kerning table lists (horizontal pairs of format 0, the only
// kerning Qt applies to laid-out text without shaping).
std::vector<std::pair<quint32, quint32>> KernedGlyphPairs(const QRawFont& raw) {
  std::vector<std::pair<quint32, quint32>> pairs;
  const QByteArray table = raw.fontTable("kern");
  if (table.size() < 4 || BigEndian16(table, 0) != 0) return pairs;
  const int subtables = BigEndian16(table, 2);
  qsizetype offset = 4;
  for (int i = 0; i < subtables && offset + 6 <= table.size(); ++i) {
    const quint16 version = BigEndian16(table, offset);
    const quint16 length = BigEndian16(table, offset + 2);
    const quint16 coverage = BigEndian16(table, offset + 4);
    if (length < 6) break;
    if (version == 0 && coverage == 0x0001 && offset + length <= table.size() && length >= 14) {
      const qsizetype data = offset + 6;
      const int count = BigEndian16(table, data);
      for (int k = 0; k < count && data + 8 + 6 * (k + 1) <= offset + length; ++k) {
        const qsizetype at = data + 8 + 6 * k;
        pairs.emplace_back(BigEndian16(table, at), BigEndian16(table, at + 2));
      }
    }
    offset += length;
  }
  return pairs;
}

}  // namespace

QFont ToQFont(const TFont& font, int dpiY) {
  QFont result(QString::fromLatin1(font.Name.data(), static_cast<qsizetype>(font.Name.size())));
  // A size of 0 or less has no meaning in points; such a font gets the default size.
  const double points = font.Size > 0 ? font.Size : TFont{}.Size;
  const double pixels = std::round(points * std::max(dpiY, 1) / 72.0);
  result.setPixelSize(static_cast<int>(std::clamp(pixels, 1.0, double(MaxFontPixels))));
  result.setBold((font.Style & fsBold) != 0);
  result.setItalic((font.Style & fsItalic) != 0);
  result.setUnderline((font.Style & fsUnderline) != 0);
  result.setStrikeOut((font.Style & fsStrikeOut) != 0);
  // Glyphs in the font colour only, never blended into the background: the symbol's pixels
  // then hold exactly the colours the user chose.
  result.setStyleStrategy(QFont::NoAntialias);
  // Glyph outlines are fitted to the pixel grid; with whole-pixel advances to match, the
  // gaps between letters stay even. Fractional advances under fitted glyphs leave one gap a
  // pixel wider than the next, which at label sizes reads as a space inside a word.
  result.setHintingPreference(QFont::PreferFullHinting);
  return result;
}

TFontTable::TFontTable(const QFont& font, int /*dpiY*/) : FFont(font) {
  FRaw = QRawFont::fromFont(FFont);
  const QFontMetrics metrics(FFont);
  FHeight = metrics.height();
  FAscent = metrics.ascent();
  FValid = FRaw.isValid();
  if (!FValid) {
    for (auto& drawn : FDrawn) drawn.store(true);
    return;
  }
  QString all(256, QChar(0));
  for (int c = 0; c < 256; ++c) all[c] = QChar(c);
  const QList<quint32> indexes = FRaw.glyphIndexesForString(all);
  if (indexes.size() != 256) {
    FValid = false;
    for (auto& drawn : FDrawn) drawn.store(true);
    return;
  }
  const QList<QPointF> advances = FRaw.advancesForGlyphIndexes(indexes);
  std::unordered_map<quint32, std::vector<unsigned char>> codesOf;
  for (int c = 0; c < 256; ++c) {
    FIndex[static_cast<std::size_t>(c)] = indexes[c];
    FAdvance[static_cast<std::size_t>(c)] = advances[c].x();
    codesOf[indexes[c]].push_back(static_cast<unsigned char>(c));
  }

  // The kerning Qt applies to each listed pair, asked of Qt in one run of glyphs: the kerned
  // advance of every even glyph holds its pair's adjustment.
  std::vector<std::pair<unsigned char, unsigned char>> codePairs;
  QList<quint32> run;
  for (const auto& [left, right] : KernedGlyphPairs(FRaw)) {
    const auto l = codesOf.find(left);
    const auto r = codesOf.find(right);
    if (l == codesOf.end() || r == codesOf.end()) continue;
    run.append(left);
    run.append(right);
    codePairs.emplace_back(l->second.front(), r->second.front());
  }
  if (!run.isEmpty()) {
    const QList<QPointF> kerned = FRaw.advancesForGlyphIndexes(run, QRawFont::KernedAdvances);
    for (std::size_t k = 0; k < codePairs.size(); ++k) {
      const double adjust = kerned[static_cast<qsizetype>(2 * k)].x() - FAdvance[codePairs[k].first];
      if (adjust == 0) continue;
      // Every byte that maps to the same glyph kerns the same.
      for (unsigned char l : codesOf[FIndex[codePairs[k].first]])
        for (unsigned char r : codesOf[FIndex[codePairs[k].second]]) {
          FKerning.emplace_back(static_cast<std::uint16_t>(l * 256 + r), adjust);
          FKernsFrom[l] = true;
        }
    }
    std::sort(FKerning.begin(), FKerning.end());
    FKerning.erase(std::unique(FKerning.begin(), FKerning.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   FKerning.end());
  }
}

double TFontTable::Kerning(unsigned char left, unsigned char right) const {
  const auto key = static_cast<std::uint16_t>(left * 256 + right);
  const auto it = std::lower_bound(FKerning.begin(), FKerning.end(), key,
                                   [](const auto& pair, std::uint16_t k) { return pair.first < k; });
  return it != FKerning.end() && it->first == key ? it->second : 0.0;
}

int TFontTable::Width(std::string_view text) const {
  if (!FValid) return 0;
  double x = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    x += FAdvance[c];
    if (i + 1 < text.size() && FKernsFrom[c]) x += Kerning(c, static_cast<unsigned char>(text[i + 1]));
  }
  return static_cast<int>(std::lround(x));
}

const TFontTable::TGlyph& TFontTable::Glyph(unsigned char c) {
  if (FDrawn[c].load(std::memory_order_acquire)) return FGlyphs[c];
  const std::lock_guard lock(FDrawing);
  if (FDrawn[c].load(std::memory_order_relaxed)) return FGlyphs[c];
  // Drawn once with the painter, as the painter would draw it in a text.
  constexpr int pad = 2;
  const quint32 glyph = FIndex[c];
  const QRectF box = FRaw.boundingRect(glyph);
  TGlyph& mask = FGlyphs[c];
  mask.Left = static_cast<int>(std::floor(box.left())) - pad;
  mask.Top = static_cast<int>(std::floor(box.top())) - pad;
  mask.Width = std::max(static_cast<int>(std::ceil(box.right())) + pad - mask.Left, 1);
  mask.Height = std::max(static_cast<int>(std::ceil(box.bottom())) + pad - mask.Top, 1);
  QImage image(mask.Width, mask.Height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    QGlyphRun glyphRun;
    glyphRun.setRawFont(FRaw);
    glyphRun.setGlyphIndexes({glyph});
    glyphRun.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(QPointF(-mask.Left, -mask.Top), glyphRun);
  }
  // Rows and columns without ink are cut off: the copy then touches only ink.
  int top = mask.Height, bottom = -1, left = mask.Width, right = -1;
  for (int y = 0; y < mask.Height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < mask.Width; ++x)
      if (qGray(line[x]) < 128) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  }
  if (bottom < 0) {
    mask.Width = mask.Height = 0;
  } else {
    const int w = right - left + 1, h = bottom - top + 1;
    mask.Pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(top + y));
      for (int x = 0; x < w; ++x)
        mask.Pixels[static_cast<std::size_t>(y * w + x)] = qGray(line[left + x]) < 128 ? 1 : 0;
    }
    mask.Left += left;
    mask.Top += top;
    mask.Width = w;
    mask.Height = h;
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* line = mask.Pixels.data() + static_cast<std::size_t>(y * w);
      for (int x = 0; x < w;) {
        if (line[x] == 0) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < w && line[x] != 0) ++x;
        mask.Runs.push_back({mask.Top + y, mask.Left + start, mask.Left + x});
      }
    }
  }
  FDrawn[c].store(true, std::memory_order_release);
  return mask;
}

void TFontTable::Complete() {
  for (int c = 0; c < 256; ++c) Glyph(static_cast<unsigned char>(c));
}

}  // namespace zimbrel
