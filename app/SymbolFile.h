// Saving the symbol in the format its file name says.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include "QuorvBarcode.h"

namespace zimbrel {

class TQtPlatform;

enum class TSymbolFileType { Bmp, Png, Svg, Pdf };

// By the name's extension, in any case; a name without a known one is a bitmap (BMP).
TSymbolFileType FileTypeOfName(const QString& fileName);
// The save dialog's filters, BMP first, and the extension of each.
QStringList SymbolFileFilters();
QString FilterSuffix(const QString& filter);

// Writes the file completely or not at all; an existing file is replaced only by a finished
// one, a device is written in place. Raises EFileError naming the file and the reason.
void WriteWholeFile(const QString& fileName, const QByteArray& bytes, const QString& what);

// Export PDF: the symbol printed at a position of the page (in millimetres) into a PDF file that
// appears only when whole. Raises EFileError naming the file and the reason.
void ExportSymbolPdf(TQuorvBarcode& barcode, TQtPlatform& platform, const QString& fileName, double leftMM,
                     double topMM);

// Writes the symbol of the barcode's current settings. BMP and PNG hold the preview's
// picture; SVG is the recording of the same drawing at screen resolution; PDF is the symbol
// printed at the printable area's corner of a page at 600 dpi. Raises with a message for
// the user when the file can't be written or the symbol does not fit the page.
void SaveSymbol(TQuorvBarcode& barcode, TQtPlatform& platform, const QImage& preview,
                const QString& fileName);

}  // namespace zimbrel
