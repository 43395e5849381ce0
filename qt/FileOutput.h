#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "RasterCanvas.h"

namespace zimbrel {

// The picture as a BMP file. A barcode has two or three colours, so the file uses a colour
// table and the fewest bits per pixel that hold every colour (1, 4 or 8; 24 beyond 256
// colours): a fraction of the size of a 24-bit file, and just as exact.
QByteArray EncodeBmp(const QImage& image);
// The same file packed straight from a raster picture: byte for byte what the picture's
// QImage gives.
QByteArray EncodeBmp(const TRasterPicture& picture);
// The picture as a PNG file: a palette of the colours present, 1, 2, 4 or 8 bits a pixel,
// the resolution recorded. Empty for an empty picture.
QByteArray EncodePng(const TRasterPicture& picture);

// Writes the bytes as the file (see TSafeFile) and returns why that failed, or an empty text.
// The file appears under its name only when whole; an existing file is replaced in one step,
// keeping its permissions; a device or pipe is written to. Durable writes wait until the data
// is on the disk. A symbolic link to a file is followed (or refused when asked); one that names
// nothing is refused.
QString WriteFile(const QString& fileName, const QByteArray& bytes, bool durable, bool refuseLinks = false);

// Whether PDF bytes end as a whole document does (a printer that met a full disk leaves a cut
// file and reports nothing).
bool PdfComplete(const QByteArray& bytes);

// Writes to an existing device or pipe (which a renamed file must never replace). A pipe
// nobody reads is refused at once instead of waiting for a reader. Returns why the write
// failed, or an empty text.
QString WriteToDevice(const QString& fileName, const QByteArray& bytes);
// Writes all bytes to an open descriptor (standard output); returns why that failed, or an
// empty text.
QString WriteToDescriptor(int fd, const QByteArray& bytes);

}  // namespace zimbrel
