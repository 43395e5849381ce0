// Picture files and whole-file writes, on byte strings.
#pragma once

#include <string>
#include <string_view>

#include "RasterCanvas.h"

namespace zimbrel {

// The picture as a BMP file. A barcode has two or three colours, so the file uses a colour
// table and the fewest bits per pixel that hold every colour (1, 4 or 8): a fraction of the
// size of a 24-bit file, and just as exact. Empty for an empty picture.
std::string EncodeBmp(const TRasterPicture& picture);
// The picture as a PNG file: a palette of the colours present, 1, 2, 4 or 8 bits a pixel,
// the resolution recorded. Empty for an empty picture.
std::string EncodePng(const TRasterPicture& picture);

// Writes the bytes as the file (see TSafeFile) and returns why that failed, or an empty text.
// The file appears under its name only when whole; an existing file is replaced in one step,
// keeping its permissions; a device or pipe is written to. Durable writes wait until the data
// is on the disk. A symbolic link to a file is followed (or refused when asked); one that names
// nothing is refused.
std::string WriteFile(const std::string& fileName, std::string_view bytes, bool durable, bool refuseLinks = false);

// Whether PDF bytes end as a whole document does (a printer that met a full disk leaves a cut
// file and reports nothing).
bool PdfComplete(std::string_view bytes);

// Writes to an existing device or pipe (which a renamed file must never replace). A pipe
// nobody reads is refused at once instead of waiting for a reader. Returns why the write
// failed, or an empty text.
std::string WriteToDevice(const std::string& fileName, std::string_view bytes);
// Writes all bytes to an open descriptor (standard output); returns why that failed, or an
// empty text.
std::string WriteToDescriptor(int fd, std::string_view bytes);

}  // namespace zimbrel
