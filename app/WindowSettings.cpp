/*
 * Reads and writes the main window's settings inside one QSettings group. Loading checks each key
 * on its own, so any one bad key falls back alone and the other keys still load. A bad key is a
 * number outside its range, a flag not stored as the text true or false, a colour that is neither
 * RGB nor a named desktop colour, an overlong text, or a folder that is gone. Storing writes the
 * fields back in the forms the loader parses, and leaves empty folders unwritten.
 */
#include "WindowSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cmath>

namespace zimbrel {

namespace {

// Kept apart from other programs' keys and from later forms of these.
const QString Group = QStringLiteral("MainWindow");

// Density 25 against the range 1 to 20 gives the default 2, and so does a text that is not a
// number.
int IntIn(const QSettings& s, const QString& key, int low, int high, int fallback) {
  bool ok = false;
  const int value = s.value(key).toInt(&ok);
  return ok && value >= low && value <= high ? value : fallback;
}

// Only the exact texts true and false count; 1, yes or a missing key give the fallback.
bool Flag(const QSettings& s, const QString& key, bool fallback) {
  const QVariant value = s.value(key);
  const QString text = value.toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return fallback;
}

// An RGB colour or one of the desktop's named colours (0x80000000 and an index).
TColor Color(const QSettings& s, const QString& key, TColor fallback) {
  bool ok = false;
  const qulonglong value = s.value(key).toULongLong(&ok);
  if (!ok) return fallback;
  // 0x80000005 has high byte 0x80 and index 5, so it is kept. 0x80000040 has index 64, so it gives
  // the fallback, like any other value above 0xFFFFFF.
  if (value <= 0xFFFFFF || ((value & 0xFF000000u) == 0x80000000u && (value & 0xFFFFFFu) < 32))
    return static_cast<TColor>(value);
  return fallback;
}

// Font names reach the engine as single bytes, so one character above U+00FF refuses the whole
// name.
bool IsLatin1(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

QString Folder(const QSettings& s, const QString& key) {
  const QString path = s.value(key).toString();
  return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

}  // namespace

TFont TWindowSettings::DefaultWindowFont() {
  TFont font;
  font.Name = "Times New Roman";
  font.Size = 9;
  font.Height = 12;
  font.Color = clWindowText;
  font.Style = 0;
  font.Charset = ANSI_CHARSET;
  return font;
}

TWindowSettings LoadWindowSettings(const QSettings& s) {
  // r starts from the same defaults as d, so a stored font with an unusable name leaves the whole
  // default font in place.
  const TWindowSettings d;
  TWindowSettings r;
  // Each key is read as MainWindow/name, which is where StoreWindowSettings writes it through
  // beginGroup.
  const auto key = [](const char* name) { return Group + QLatin1Char('/') + QLatin1String(name); };
  r.Style = static_cast<TBarcodeStyle>(IntIn(s, key("style"), 0, BarcodeStyleCount - 1, d.Style));
  const QString value = s.value(key("value"), d.Value).toString();
  // A value too long for the field is replaced by the default, not cut; an add-on over five
  // characters is likewise dropped whole.
  r.Value = value.size() <= MaxValueLength ? value : d.Value;
  const QString addOn = s.value(key("addOn")).toString();
  r.AddOn = addOn.size() <= 5 ? addOn : QString();
  r.Density = IntIn(s, key("density"), 1, 20, d.Density);
  r.Height = IntIn(s, key("height"), 10, 200, d.Height);
  r.ShowText = Flag(s, key("showText"), d.ShowText);
  r.CheckCRC = Flag(s, key("checkCRC"), d.CheckCRC);
  r.GS1Strict = Flag(s, key("gs1Strict"), d.GS1Strict);
  r.Rotation = static_cast<TBarcodeRotation>(IntIn(s, key("rotation"), br0, br270, d.Rotation));
  r.Alignment =
      static_cast<TAlignment>(IntIn(s, key("alignment"), taLeftJustify, taCenter, d.Alignment));

  const QString fontName = s.value(key("font/name")).toString();
  if (!fontName.isEmpty() && fontName.size() <= 200 && IsLatin1(fontName)) {
    const QByteArray name = fontName.toLatin1();
    r.Font.Name.assign(name.constData(), static_cast<std::size_t>(name.size()));
    r.Font.Size = IntIn(s, key("font/size"), 1, 500, d.Font.Size);
    // The pixel height follows the size, as the font dialog sets it.
    r.Font.Height = IntIn(s, key("font/height"), 1, 5000, r.Font.Size * 4 / 3);
    r.Font.Style = static_cast<unsigned>(IntIn(s, key("font/style"), 0, 15, 0));
    r.Font.Color = Color(s, key("font/color"), d.Font.Color);
  }
  r.BarColor = Color(s, key("barColor"), d.BarColor);
  r.BackgroundColor = Color(s, key("backgroundColor"), d.BackgroundColor);
  bool ok = false;
  const double width = s.value(key("barWidth")).toDouble(&ok);
  // A width that is not a number, infinite, zero, negative or above 100 millimetres gives the
  // default 0.2.
  r.BarWidthMM = ok && std::isfinite(width) && width > 0 && width <= 100 ? width : d.BarWidthMM;
  r.SaveFolder = Folder(s, key("saveFolder"));
  r.PdfFolder = Folder(s, key("pdfFolder"));
  return r;
}

void StoreWindowSettings(QSettings& s, const TWindowSettings& v) {
  s.beginGroup(Group);
  s.setValue(QStringLiteral("style"), static_cast<int>(v.Style));
  s.setValue(QStringLiteral("value"), v.Value);
  s.setValue(QStringLiteral("addOn"), v.AddOn);
  s.setValue(QStringLiteral("density"), v.Density);
  s.setValue(QStringLiteral("height"), v.Height);
  s.setValue(QStringLiteral("showText"), v.ShowText);
  s.setValue(QStringLiteral("checkCRC"), v.CheckCRC);
  s.setValue(QStringLiteral("gs1Strict"), v.GS1Strict);
  s.setValue(QStringLiteral("rotation"), static_cast<int>(v.Rotation));
  s.setValue(QStringLiteral("alignment"), static_cast<int>(v.Alignment));
  s.setValue(QStringLiteral("font/name"),
             QString::fromLatin1(v.Font.Name.data(), static_cast<qsizetype>(v.Font.Name.size())));
  s.setValue(QStringLiteral("font/size"), v.Font.Size);
  s.setValue(QStringLiteral("font/height"), v.Font.Height);
  s.setValue(QStringLiteral("font/style"), v.Font.Style);
  // Colours go out as unsigned numbers because Color reads them back with toULongLong.
  s.setValue(QStringLiteral("font/color"), static_cast<qulonglong>(v.Font.Color));
  s.setValue(QStringLiteral("barColor"), static_cast<qulonglong>(v.BarColor));
  s.setValue(QStringLiteral("backgroundColor"), static_cast<qulonglong>(v.BackgroundColor));
  s.setValue(QStringLiteral("barWidth"), v.BarWidthMM);
  if (!v.SaveFolder.isEmpty()) s.setValue(QStringLiteral("saveFolder"), v.SaveFolder);
  if (!v.PdfFolder.isEmpty()) s.setValue(QStringLiteral("pdfFolder"), v.PdfFolder);
  s.endGroup();
}

}  // namespace zimbrel
