// The byte-level pieces of ZPL II that every label needs: graphic fields packed as Z64
// (deflate, base64 and the CRC that the printer checks) and field data escaped so that no
// record can add a command to the stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zimbrel::labels {

// The CRC a printer computes over a Z64 field's base64 text (CCITT polynomial, start 0).
std::uint16_t ZplCrc16(std::string_view bytes);

// ":Z64:<base64 of the deflated bytes>:<CRC as four hex digits>".
std::string Z64(std::string_view bytes);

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
