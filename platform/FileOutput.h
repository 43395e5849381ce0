#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zimbrel {

// The picture as a BMP file. A barcode has two or three colours, so the file uses a colour
// table and the fewest bits per pixel that hold every colour (1, 4 or 8; 24 beyond 256
// colours): a fraction of the size of a 24-bit file, and just as exact.
QByteArray EncodeBmp(const QImage& image);

// Writes to an existing device or pipe (which a renamed file must never replace). A pipe
// nobody reads is refused at once instead of waiting for a reader. Returns why the write
// failed, or an empty text.
QString WriteToDevice(const QString& fileName, const QByteArray& bytes);

}  // namespace zimbrel
