/*
 * Encodes a 32-bit image as an uncompressed BMP with the smallest colour table that holds its
 * colours, and wraps the core's whole-file writes for callers holding QString and QByteArray.
 * EncodeBmp gathers distinct colours in first-seen order until a 257th appears, picks 1, 4, 8 or
 * 24 bits per pixel from that count, writes the two headers and the table, then emits rows
 * bottom-up, each padded to four bytes. The wrappers encode file names for the file system, pass
 * the bytes as string_views over the QByteArray's own storage, and turn the returned text back
 * into a QString.
 */
#include "FileOutput.h"

#include "ImageFiles.h"

#include <QFile>

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <memory>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zimbrel {

namespace {

// BMP header fields are little-endian: Put32(out, 54) appends the bytes 36 00 00 00.
void Put16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

QByteArray EncodeBmp(const QImage& source) {
  if (source.isNull()) return {};
  // Any other format is converted so each pixel is one 32-bit QRgb and colours compare as plain
  // integers.
  const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  const int width = image.width();
  const int height = image.height();

  // The colour table, while it stays small. RGB32 pixels always carry an opaque alpha.
  std::vector<QRgb> colours;
  bool tableFits = true;
  // Scanning stops as soon as the table overflows; 24-bit output needs no colour list.
  for (int y = 0; y < height && tableFits; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Seeded with a value different from the row's first pixel, so that pixel is always looked up.
    QRgb last = line[0] + 1;  // no pixel of this row yet
    for (int x = 0; x < width; ++x) {
      const QRgb c = line[x];
      // Runs of one colour skip the linear search, which keeps the cost low for images made of
      // long bars.
      if (c == last) continue;
      last = c;
      if (std::find(colours.begin(), colours.end(), c) != colours.end()) continue;
      if (colours.size() == 256) {
        tableFits = false;
        break;
      }
      colours.push_back(c);
    }
  }
  // Black and white give 1 bit (so does a single colour), 3 to 16 colours give 4 bits, 17 to 256
  // give 8, and more give 24.
  const int bits = !tableFits ? 24 : colours.size() <= 2 ? 1 : colours.size() <= 16 ? 4 : 8;
  const std::uint32_t tableSize = bits == 24 ? 0 : (1u << bits);
  // Rows are padded to whole 32-bit words: width 100 at 1 bit is (100+31)/32 = 4 words, 16 bytes;
  // at 24 bits it is (2400+31)/32 = 75 words, 300 bytes.
  const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(width) * bits + 31) / 32) * 4;
  // A 14-byte file header, a 40-byte info header, then 4 bytes per table entry: at 1 bit the
  // pixels start at 14+40+8 = 62.
  const std::uint32_t offset = 14 + 40 + 4 * tableSize;
  const std::uint32_t fileSize = offset + rowBytes * static_cast<std::uint32_t>(height);

  QByteArray out;
  out.reserve(static_cast<qsizetype>(fileSize));
  out.append("BM", 2);
  Put32(out, fileSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));  // positive: rows run bottom-up
  Put16(out, 1);
  Put16(out, static_cast<std::uint16_t>(bits));
  Put32(out, 0);  // no compression
  Put32(out, rowBytes * static_cast<std::uint32_t>(height));
  // Resolution in pixels per metre; a negative value is written as 0.
  Put32(out, static_cast<std::uint32_t>(std::max(image.dotsPerMeterX(), 0)));
  Put32(out, static_cast<std::uint32_t>(std::max(image.dotsPerMeterY(), 0)));
  // The colours-used count is the full table size; slots beyond the image's colours are written as
  // zero entries.
  Put32(out, tableSize);
  Put32(out, 0);
  for (std::uint32_t i = 0; i < tableSize; ++i) {
    const QRgb c = i < colours.size() ? colours[i] : 0u;
    out.append(static_cast<char>(qBlue(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qRed(c)));
    out.append('\0');
  }

  // One row buffer is reused and zeroed per row, so the padding bytes are always zero.
  QByteArray row(static_cast<qsizetype>(rowBytes), '\0');
  for (int y = height - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    auto* bytes = reinterpret_cast<unsigned char*>(row.data());
    std::fill(bytes, bytes + rowBytes, 0);
    if (bits == 24) {
      for (int x = 0; x < width; ++x) {
        bytes[3 * x] = static_cast<unsigned char>(qBlue(line[x]));
        bytes[3 * x + 1] = static_cast<unsigned char>(qGreen(line[x]));
        bytes[3 * x + 2] = static_cast<unsigned char>(qRed(line[x]));
      }
    } else if (bits == 1) {
      // The usual case, two colours: eight pixels to a byte, set where the second colour is.
      const QRgb first = colours[0];
      int x = 0;
      unsigned char* put = bytes;
      for (; x + 8 <= width; x += 8) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k) byte = (byte << 1) | static_cast<unsigned>(line[x + k] != first);
        *put++ = static_cast<unsigned char>(byte);
      }
      // The last partial byte gets 0 bits for the missing pixels: width 10 puts pixels 8 and 9 in
      // the top two bits of the second byte.
      if (x < width) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k) byte = (byte << 1) | static_cast<unsigned>(x + k < width && line[x + k] != first);
        *put = static_cast<unsigned char>(byte);
      }
    } else {
      // Pixels are packed into a byte at a time; runs of one colour need no search.
      unsigned acc = 0;
      int filled = 0;
      unsigned char* put = bytes;
      QRgb last = colours[0];
      unsigned index = 0;
      for (int x = 0; x < width; ++x) {
        const QRgb c = line[x];
        if (c != last) {
          // The index is the colour's position in the table, which holds every colour of the image
          // when the table fits.
          index = static_cast<unsigned>(std::find(colours.begin(), colours.end(), c) - colours.begin());
          last = c;
        }
        // At 4 bits two pixels share a byte, the first in the high nibble; at 8 bits each pixel
        // fills a byte at once.
        acc = (acc << bits) | index;
        filled += bits;
        if (filled == 8) {
          *put++ = static_cast<unsigned char>(acc);
          acc = 0;
          filled = 0;
        }
      }
      // Leftover bits move to the top of the byte: an odd width at 4 bits leaves the last pixel in
      // the high nibble.
      if (filled > 0) *put = static_cast<unsigned char>(acc << (8 - filled));
    }
    out.append(row);
  }
  return out;
}

QString WriteToDescriptor(int fd, const QByteArray& bytes) {
  // The returned message is read as UTF-8 here, while the file-name writes below read theirs in
  // the local 8-bit encoding.
  return QString::fromStdString(WriteToDescriptor(fd, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

QString WriteToDevice(const QString& fileName, const QByteArray& bytes) {
  // The name is encoded with QFile::encodeName, the file system's encoding, before it reaches the
  // core.
  return QString::fromLocal8Bit(WriteToDevice(QFile::encodeName(fileName).toStdString(),
                                              std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
                                    .c_str());
}

bool PdfComplete(const QByteArray& bytes) {
  return PdfComplete(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString WriteFile(const QString& fileName, const QByteArray& bytes, bool durable, bool refuseLinks) {
  return QString::fromLocal8Bit(WriteFile(QFile::encodeName(fileName).toStdString(),
                                          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                          durable, refuseLinks)
                                    .c_str());
}

// Copies the string's bytes, embedded zero bytes included, since the size is passed explicitly.
QByteArray ToQByteArray(const std::string& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace zimbrel
