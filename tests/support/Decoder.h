#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <string>
#include <vector>

namespace zimbrel::test {

struct TDecodeOptions {
  // Read the last Code 39 character as its modulo 43 check and refuse the symbol on mismatch.
  bool Code39Check = false;
  // Read the last Interleaved 2 of 5 digit as its modulo 10 check (weights 3 and 1 from the
  // right) and refuse the symbol on mismatch.
  bool ItfCheck = false;
  // Require a two- or five-digit add-on after an EAN/UPC symbol (it then belongs to the text,
  // after a space); a symbol read without its add-on is not reported.
  bool AddOn = false;
  // Keep Codabar's start and stop letters in the text.
  bool CodabarStartStop = true;
};

struct TDecoded {
  std::string Format;  // the reader's name of the symbology, e.g. "EAN-13", "Code39"
  std::string Text;
  std::string Bytes;                 // the data as the symbol carries it, without a guess of its character set
  std::string SymbologyIdentifier;   // "]C1" for GS1-128, ...
  bool Valid = false;
  std::string Error;   // why a found symbol was refused (check failure and the like)
};

// Every symbol ZXing-cpp finds in the image, in the reader's order.
std::vector<TDecoded> DecodeAll(const QImage& image, const TDecodeOptions& options = {});
// The first symbol found, or an invalid result with Error saying nothing was found.
TDecoded Decode(const QImage& image, const TDecodeOptions& options = {});

// The image with a border of the given width in the given colour around it, for readers
// that want a wider quiet zone than the picture has.
QImage Pad(const QImage& image, int border, const QColor& color);

struct TZbarResult {
  bool Ran = false;            // zbarimg started and finished
  int ExitCode = -1;
  std::vector<std::string> Symbols;  // "TYPE:data", one per symbol
  std::string Errors;          // what zbarimg said on its error output
};

// Writes the image as a PNG into the directory and reads it with zbarimg.
TZbarResult ZbarDecode(const QImage& image, const QString& directory, const QString& name,
                       const std::vector<QString>& extraArgs = {});

}  // namespace zimbrel::test
