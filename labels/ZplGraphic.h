// The byte-level pieces of ZPL II that every label needs: graphic fields packed as Z64
// (deflate, base64 and the CRC that the printer checks) and field data escaped so that no
// record can add a command to the stream.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zimbrel::labels {

// The CRC a printer computes over a Z64 field's base64 text (CCITT polynomial, start 0).
std::uint16_t ZplCrc16(std::string_view bytes);

// ":Z64:<base64 of the deflated bytes>:<CRC as four hex digits>".
std::string Z64(std::string_view bytes);

// Makes graphic fields one after another with one compressor and one buffer: a job of
// thousands of labels would otherwise spend its time asking the system for memory.
class TGraphicEncoder {
 public:
  TGraphicEncoder();
  ~TGraphicEncoder();
  TGraphicEncoder(const TGraphicEncoder&) = delete;
  TGraphicEncoder& operator=(const TGraphicEncoder&) = delete;
  // Appends ":Z64:...:CRC" of the bytes.
  void AppendZ64(std::string& out, std::string_view bytes);
  // Appends the whole ^GFA command (see GraphicField).
  void AppendField(std::string& out, std::string_view bits, int bytesPerRow);

 private:
  z_stream FZ{};
  std::vector<unsigned char> FPacked;
};

// A graphic field of rows packed one bit a dot, the leftmost dot in the high bit, 1 printed:
// "^GFA,<bytes>,<bytes>,<bytes a row>,:Z64:...". bits holds bytesPerRow * rows bytes.
std::string GraphicField(std::string_view bits, int bytesPerRow);

// Field data for ^FH (the default "_" indicator): printable ASCII stays as it is, anything a
// printer could read as a command or a control ("^", "~", "_", control bytes, bytes above
// 0x7E) becomes _XX.
std::string FieldHex(std::string_view bytes);

// Latin-1 bytes as UTF-8, for text fields under ^CI28.
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace zimbrel::labels
