/*
 * Turns bytes into the text pieces of a ZPL stream: Z64 graphic data, whole ^GFA commands,
 * ^FH-escaped field data and UTF-8 text. TGraphicEncoder keeps one deflate stream and one output
 * buffer across calls and resets the stream before each field. Z64 and GraphicField each build a
 * throwaway encoder for a single field. The CRC is computed over the base64 text only, after it
 * has been appended to out.
 */
#include "ZplGraphic.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace zimbrel::labels {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// Standard base64 with '=' padding: each three bytes give four digits, and a one-byte tail gives
// two digits and '=='. A two-byte tail gives three digits and '='. So 4 bytes give 8 characters.
std::string Base64(const unsigned char* data, std::size_t size) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += Digits[(n >> 18) & 63];
    out += Digits[(n >> 12) & 63];
    out += Digits[(n >> 6) & 63];
    out += Digits[n & 63];
  }
  if (const std::size_t rest = size - i; rest != 0) {
    const std::uint32_t n = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
    out += Digits[(n >> 18) & 63];
    out += Digits[(n >> 12) & 63];
    out += rest == 2 ? Digits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

// CRC-16 with polynomial 0x1021, start value 0 and no final XOR, most significant bit first: each
// byte is XORed into the high byte, then shifted out one bit at a time.
std::uint16_t ZplCrc16(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                : static_cast<std::uint16_t>(crc << 1);
  }
  return crc;
}

TGraphicEncoder::TGraphicEncoder() {
  if (deflateInit(&FZ, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("cannot start a compressor");
}

TGraphicEncoder::~TGraphicEncoder() {
  deflateEnd(&FZ);
}

void TGraphicEncoder::AppendZ64(std::string& out, std::string_view bytes) {
  // Resetting lets the one stream opened in the constructor serve every field, and sizing FPacked
  // by deflateBound lets a single Z_FINISH call finish.
  deflateReset(&FZ);
  FPacked.resize(deflateBound(&FZ, static_cast<uLong>(bytes.size())));
  FZ.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  FZ.avail_in = static_cast<uInt>(bytes.size());
  FZ.next_out = FPacked.data();
  FZ.avail_out = static_cast<uInt>(FPacked.size());
  if (deflate(&FZ, Z_FINISH) != Z_STREAM_END)
    throw std::runtime_error("cannot compress a graphic field");
  // start points just past ':Z64:', so the CRC covers exactly the base64 text and nothing already
  // in out.
  const std::size_t start = out.size() + 5;
  out += ":Z64:";
  out += Base64(FPacked.data(), FPacked.size() - FZ.avail_out);
  const std::uint16_t crc = ZplCrc16(std::string_view(out).substr(start));
  out += ':';
  // Four hex digits, high nibble first: a crc of 0x1A2B gives '1A2B'.
  for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(crc >> shift) & 0xF];
}

void TGraphicEncoder::AppendField(std::string& out, std::string_view bits, int bytesPerRow) {
  const std::string total = std::to_string(bits.size());
  // The byte count goes into both count slots: 300 bytes in rows of 30 bytes give
  // '^GFA,300,300,30,'.
  out += "^GFA," + total + "," + total + "," + std::to_string(bytesPerRow) + ",";
  AppendZ64(out, bits);
}

std::string Z64(std::string_view bytes) {
  TGraphicEncoder encoder;
  std::string out;
  encoder.AppendZ64(out, bytes);
  return out;
}

std::string GraphicField(std::string_view bits, int bytesPerRow) {
  TGraphicEncoder encoder;
  std::string out;
  encoder.AppendField(out, bits, bytesPerRow);
  return out;
}

std::string FieldHex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Printable ASCII other than the three ZPL command characters stays as it is; '^' (0x5E)
    // becomes '_5E'.
    if (b >= 0x20 && b < 0x7F && b != '^' && b != '~' && b != '_') {
      out += c;
    } else {
      out += '_';
      out += Hex[b >> 4];
      out += Hex[b & 0xF];
    }
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // Bytes 0x80 to 0xFF become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

}  // namespace zimbrel::labels
