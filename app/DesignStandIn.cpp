// TEMPORARY: stands in for labels/Design.cpp until it lands; deleted on that merge.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Design.h"

namespace zimbrel::labels {

namespace {
// Gives the name each object type has under the JSON key "type"; parsing and serializing both use
// it.
const char* TypeName(TDesignObjectType t) {
  switch (t) {
    case TDesignObjectType::Barcode:
      return "barcode";
    case TDesignObjectType::Text:
      return "text";
    case TDesignObjectType::Box:
      return "box";
    case TDesignObjectType::Line:
      return "line";
    case TDesignObjectType::Image:
      return "image";
  }
  // An empty name is returned only for values outside the enum.
  return "";
}
}  // namespace

// Searches by name in order, so on a duplicate name the first entry wins. The pointer stays valid
// only while Values is unchanged.
const std::string* TFieldValues::Find(std::string_view name) const {
  for (const auto& [k, v] : Values)
    if (k == name) return &v;
  return nullptr;
}

// Builds the prefix for error messages, for example "objects[2] (text)". The index must be in
// range, because it is used unchecked.
std::string ObjectName(const TDesign& design, std::size_t index) {
  return "objects[" + std::to_string(index) + "] (" + TypeName(design.Objects[index].Type) + ")";
}

// Replaces each {name} with the value of that field and writes "{{" or "}}" as a single brace. For
// example, "{seq}-A{{x}}" with seq 7 gives "7-A{x}". A brace that is never closed throws
// ELabelUsage; an unknown field throws ELabelData.
std::string ExpandTemplate(std::string_view text, const TFieldValues& values,
                           const std::string& objectName) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "{{" || text.substr(i, 2) == "}}") {
      // The i++ skips the second brace of the doubled pair.
      out += text[i++];
    } else if (text[i] == '{') {
      const std::size_t end = text.find('}', i);
      if (end == std::string_view::npos)
        throw ELabelUsage(objectName + ": a brace is never closed");
      const std::string name(text.substr(i + 1, end - i - 1));
      const std::string* v = values.Find(name);
      if (v == nullptr) throw ELabelData(objectName + ": the data has no field {" + name + "}");
      out += *v;
      // Setting i to the closing brace lets the loop's ++i step just past it.
      i = end;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Scans like ExpandTemplate but only collects the field names. It keeps duplicates and stops
// quietly at an unclosed brace instead of throwing.
std::vector<std::string> TemplateFields(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "{{" || text.substr(i, 2) == "}}") {
      ++i;
    } else if (text[i] == '{') {
      const std::size_t end = text.find('}', i);
      if (end == std::string_view::npos) break;
      out.emplace_back(text.substr(i + 1, end - i - 1));
      i = end;
    }
  }
  return out;
}

TDesign ParseDesign(std::string_view json, const std::string& fileName,
                    const std::string& baseDir) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray(json.data(), static_cast<qsizetype>(json.size())), &error);
  // A parse failure is reported with the file name in front of Qt's error text.
  if (doc.isNull()) throw ELabelUsage(fileName + ": " + error.errorString().toStdString());
  const QJsonObject root = doc.object();
  TDesign d;
  d.BaseDir = baseDir;
  d.StockName = root.value("stock").toString().toStdString();
  const TLabelLayout* l = FindLayout(d.StockName);
  if (l == nullptr) throw ELabelUsage(fileName + ": unknown stock");
  d.Stock = *l;
  for (const QJsonValue v : root.value("objects").toArray()) {
    const QJsonObject o = v.toObject();
    TDesignObject x;
    const QString t = o.value("type").toString();
    // A "type" string that matches no name leaves Type as TDesignObject initialises it.
    for (auto type : {TDesignObjectType::Barcode, TDesignObjectType::Text, TDesignObjectType::Box,
                      TDesignObjectType::Line, TDesignObjectType::Image})
      if (t == QLatin1String(TypeName(type))) x.Type = type;
    x.X = o.value("x").toDouble();
    x.Y = o.value("y").toDouble();
    x.Width = o.value("width").toDouble();
    x.Height = o.value("height").toDouble();
    x.Style = o.value("style").toString().toStdString();
    x.Data = o.value("data").toString().toStdString();
    // The key "text" means two things: for text objects it is the string to print, and for
    // barcodes it is a boolean.
    x.Text = x.Type == TDesignObjectType::Text ? o.value("text").toString().toStdString() : "";
    // For a barcode without a boolean "text" key, ShowText defaults to true.
    if (x.Type == TDesignObjectType::Barcode) x.ShowText = o.value("text").toBool(true);
    // An absent or non-number key falls back to 10 for Size and 0.2 for Line.
    x.Size = o.value("size").toDouble(10);
    x.Bold = o.value("bold").toBool();
    x.Line = o.value("line").toDouble(0.2);
    x.File = o.value("file").toString().toStdString();
    d.Objects.push_back(x);
  }
  return d;
}

// BaseDir becomes the absolute folder of the file, against which relative picture names can be
// resolved.
TDesign LoadDesign(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) throw ELabelUsage("cannot read \"" + path + "\"");
  const QByteArray b = f.readAll();
  return ParseDesign(std::string_view(b.constData(), static_cast<std::size_t>(b.size())), path,
                     QFileInfo(f).absolutePath().toStdString());
}

std::string SerializeDesign(const TDesign& design) {
  QJsonObject root;
  root.insert("stock", QString::fromStdString(design.StockName));
  QJsonArray objects;
  for (const TDesignObject& x : design.Objects) {
    QJsonObject o;
    o.insert("type", TypeName(x.Type));
    o.insert("x", x.X);
    o.insert("y", x.Y);
    if (x.Width != 0) o.insert("width", x.Width);
    if (x.Height != 0) o.insert("height", x.Height);
    // Only the keys that belong to the object's type are written, so "text" stays a boolean for
    // barcodes and a string for text objects.
    if (x.Type == TDesignObjectType::Barcode) {
      o.insert("style", QString::fromStdString(x.Style));
      o.insert("data", QString::fromStdString(x.Data));
      o.insert("text", x.ShowText);
    }
    if (x.Type == TDesignObjectType::Text) {
      o.insert("text", QString::fromStdString(x.Text));
      o.insert("size", x.Size);
      o.insert("bold", x.Bold);
    }
    if (x.Type == TDesignObjectType::Box || x.Type == TDesignObjectType::Line)
      o.insert("line", x.Line);
    if (x.Type == TDesignObjectType::Image) o.insert("file", QString::fromStdString(x.File));
    objects.append(o);
  }
  root.insert("objects", objects);
  return QJsonDocument(root).toJson().toStdString();
}

}  // namespace zimbrel::labels
