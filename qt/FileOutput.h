// The core's picture files and whole-file writes for callers that hold Qt types.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>

#include "ImageFiles.h"

namespace zimbrel {

// A 32-bit picture as a BMP file: a colour table and the fewest bits per pixel that hold
// every colour (1, 4 or 8; 24 beyond 256 colours). From a raster picture it is byte for byte
// what the core's EncodeBmp gives.
QByteArray EncodeBmp(const QImage& image);

// The core's writes (see ImageFiles.h) with Qt's names and bytes.
QString WriteFile(const QString& fileName, const QByteArray& bytes, bool durable, bool refuseLinks = false);
bool PdfComplete(const QByteArray& bytes);
QString WriteToDevice(const QString& fileName, const QByteArray& bytes);
QString WriteToDescriptor(int fd, const QByteArray& bytes);

QByteArray ToQByteArray(const std::string& bytes);

}  // namespace zimbrel
