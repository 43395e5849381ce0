#include "ImageFiles.h"

#include "SafeFile.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zimbrel {

std::string WriteToDescriptor(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

std::string WriteToDevice(const std::string& fileName, std::string_view bytes) {
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  // Once open, writing may wait for the reader like any pipe.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string problem = WriteToDescriptor(fd, bytes);
  if (::close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
  return problem;
}


namespace {

// The colours present in a picture, in the order a scan from the top-left corner meets
// them (the order the QImage encoder gives): index -> position in the file's table.
struct TColourOrder {
  std::array<int, 256> Position;
  std::vector<TRgb> Colours;
};

TColourOrder ColoursPresent(const TRasterPicture& picture) {
  TColourOrder order;
  order.Position.fill(-1);
  const std::size_t palette = picture.Palette.size();
  const auto width = static_cast<std::size_t>(picture.Width);
  for (int y = 0; y < picture.Height && order.Colours.size() < palette; ++y) {
    const std::uint8_t* row = picture.Row(y);
    // A symbol's rows repeat: a row like the one above holds no new colour.
    if (y > 0 && std::memcmp(row, picture.Row(y - 1), width) == 0) continue;
    int last = -1;
    for (int x = 0; x < picture.Width; ++x) {
      const int index = row[x];
      if (index == last) continue;
      last = index;
      if (order.Position[static_cast<std::size_t>(index)] >= 0) continue;
      // Two palette entries may name one colour only if a caller set it twice; they share a slot.
      const TRgb colour = picture.Palette[static_cast<std::size_t>(index)];
      const auto found = std::find(order.Colours.begin(), order.Colours.end(), colour);
      order.Position[static_cast<std::size_t>(index)] = static_cast<int>(found - order.Colours.begin());
      if (found == order.Colours.end()) order.Colours.push_back(colour);
    }
  }
  return order;
}

// One row of indices packed at `bits` a pixel, most significant bits first.
void PackRow(const std::uint8_t* row, int width, int bits, const std::array<int, 256>& position, unsigned char* out) {
  if (bits == 8) {
    for (int x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(position[row[x]]);
    return;
  }
  const int perByte = 8 / bits;
  int x = 0;
  if (std::endian::native == std::endian::little && bits == 1 && position[0] == 0 && position[1] == 1) {
    // Two colours at indices 0 and 1, in table order (the usual symbol): the bytes are the
    // bits already; eight of them become one byte in one multiplication. Only indices 0 and
    // 1 occur, since no other colour is present.
    for (; x + 8 <= width; x += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, row + x, 8);
      *out++ = static_cast<unsigned char>((eight * 0x8040201008040201ULL) >> 56);
    }
  }
  for (; x + perByte <= width; x += perByte) {
    unsigned byte = 0;
    for (int k = 0; k < perByte; ++k) byte = (byte << bits) | static_cast<unsigned>(position[row[x + k]]);
    *out++ = static_cast<unsigned char>(byte);
  }
  if (x < width) {
    unsigned byte = 0;
    int k = 0;
    for (; x < width; ++x, ++k) byte = (byte << bits) | static_cast<unsigned>(position[row[x]]);
    *out = static_cast<unsigned char>(byte << (bits * (perByte - k)));
  }
}

void PutBig32(std::string& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const char* data, std::size_t size) {
  PutBig32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.append(type, 4);
  if (size > 0) out.append(data, size);
  const std::uint32_t crc = static_cast<std::uint32_t>(libdeflate_crc32(0, out.data() + start, out.size() - start));
  PutBig32(out, crc);
}

struct TCompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread, made at its first file.
libdeflate_compressor* Compressor() {
  // Level 6: within a few per cent of the smallest file, at a fraction of the highest levels' time.
  thread_local std::unique_ptr<libdeflate_compressor, TCompressorDeleter> compressor(libdeflate_alloc_compressor(6));
  return compressor.get();
}

}  // namespace

std::string EncodeBmp(const TRasterPicture& picture) {
  if (picture.Empty()) return {};
  const TColourOrder order = ColoursPresent(picture);
  const std::size_t count = order.Colours.size();
  const int bits = count <= 2 ? 1 : count <= 16 ? 4 : 8;
  const std::uint32_t tableSize = 1u << bits;
  const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(picture.Width) * static_cast<std::uint32_t>(bits) + 31) / 32) * 4;
  const std::uint32_t offset = 14 + 40 + 4 * tableSize;
  const std::uint32_t fileSize = offset + rowBytes * static_cast<std::uint32_t>(picture.Height);
  const auto dotsPerMeter = [](int dpi) { return static_cast<std::uint32_t>(std::max(0L, std::lround(dpi / 0.0254))); };

  std::string out(fileSize, '\0');
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  const auto put16 = [&p](std::uint32_t v) {
    *p++ = static_cast<unsigned char>(v & 0xFF);
    *p++ = static_cast<unsigned char>((v >> 8) & 0xFF);
  };
  const auto put32 = [&put16](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  *p++ = 'B';
  *p++ = 'M';
  put32(fileSize);
  put32(0);
  put32(offset);
  put32(40);
  put32(static_cast<std::uint32_t>(picture.Width));
  put32(static_cast<std::uint32_t>(picture.Height));  // positive: rows run bottom-up
  put16(1);
  put16(static_cast<std::uint32_t>(bits));
  put32(0);  // no compression
  put32(rowBytes * static_cast<std::uint32_t>(picture.Height));
  put32(dotsPerMeter(picture.DpiX));
  put32(dotsPerMeter(picture.DpiY));
  put32(tableSize);
  put32(0);
  for (std::uint32_t i = 0; i < tableSize; ++i) {
    const TRgb c = i < count ? order.Colours[i] : 0u;
    *p++ = static_cast<unsigned char>(RgbBlue(c));
    *p++ = static_cast<unsigned char>(RgbGreen(c));
    *p++ = static_cast<unsigned char>(RgbRed(c));
    *p++ = 0;
  }
  const auto width = static_cast<std::size_t>(picture.Width);
  for (int y = picture.Height - 1; y >= 0; --y, p += rowBytes) {
    // A row like the one packed before it is that row's copy.
    if (y < picture.Height - 1 && std::memcmp(picture.Row(y), picture.Row(y + 1), width) == 0)
      std::memcpy(p, p - rowBytes, rowBytes);
    else
      PackRow(picture.Row(y), picture.Width, bits, order.Position, p);
  }
  return out;
}

std::string EncodePng(const TRasterPicture& picture) {
  if (picture.Empty()) return {};
  const TColourOrder order = ColoursPresent(picture);
  const std::size_t count = order.Colours.size();
  const int bits = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
  const std::size_t rowBytes = (static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(bits) + 7) / 8;
  const std::size_t rawSize = (rowBytes + 1) * static_cast<std::size_t>(picture.Height);
  std::vector<unsigned char> raw(rawSize);
  unsigned char* row = raw.data();
  const auto width = static_cast<std::size_t>(picture.Width);
  for (int y = 0; y < picture.Height; ++y, row += rowBytes + 1) {
    row[0] = 0;  // no filter: a symbol's rows repeat, which the compressor finds by itself
    if (y > 0 && std::memcmp(picture.Row(y), picture.Row(y - 1), width) == 0)
      std::memcpy(row + 1, row + 1 - (rowBytes + 1), rowBytes);
    else
      PackRow(picture.Row(y), picture.Width, bits, order.Position, row + 1);
  }
  libdeflate_compressor* compressor = Compressor();
  if (compressor == nullptr) return {};
  std::vector<char> packed(libdeflate_zlib_compress_bound(compressor, rawSize));
  const std::size_t packedSize = libdeflate_zlib_compress(compressor, raw.data(), rawSize, packed.data(), packed.size());
  if (packedSize == 0) return {};

  std::string out;
  out.reserve(packedSize + 128 + 3 * count);
  out.append("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBig32(header, static_cast<std::uint32_t>(picture.Width));
  PutBig32(header, static_cast<std::uint32_t>(picture.Height));
  header.push_back(static_cast<char>(bits));
  header.push_back('\3');  // palette colours
  header.push_back('\0');  // deflate
  header.push_back('\0');  // standard filters
  header.push_back('\0');  // not interlaced
  PutChunk(out, "IHDR", header.data(), header.size());
  std::string palette;
  for (const TRgb c : order.Colours) {
    palette.push_back(static_cast<char>(RgbRed(c)));
    palette.push_back(static_cast<char>(RgbGreen(c)));
    palette.push_back(static_cast<char>(RgbBlue(c)));
  }
  PutChunk(out, "PLTE", palette.data(), palette.size());
  std::string physical;
  PutBig32(physical, static_cast<std::uint32_t>(std::max(0L, std::lround(picture.DpiX / 0.0254))));
  PutBig32(physical, static_cast<std::uint32_t>(std::max(0L, std::lround(picture.DpiY / 0.0254))));
  physical.push_back('\1');  // per metre
  PutChunk(out, "pHYs", physical.data(), physical.size());
  PutChunk(out, "IDAT", packed.data(), packedSize);
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

bool PdfComplete(std::string_view bytes) {
  if (bytes.substr(0, 5) != "%PDF-") return false;
  std::string_view tail = bytes.substr(bytes.size() > 16 ? bytes.size() - 16 : 0);
  while (!tail.empty() && std::isspace(static_cast<unsigned char>(tail.back()))) tail.remove_suffix(1);
  return tail.size() >= 5 && tail.substr(tail.size() - 5) == "%%EOF";
}

std::string WriteFile(const std::string& fileName, std::string_view bytes, bool durable, bool refuseLinks) {
  return WriteFileSafely(fileName, bytes, durable, refuseLinks);
}

}  // namespace zimbrel
