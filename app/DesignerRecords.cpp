#include "DesignerRecords.h"

#include <QFile>
#include <fstream>

#include "RecordSource.h"

namespace zimbrel {

using namespace labels;

namespace {

std::ifstream OpenFile(const QString& name) {
  if (name.isEmpty()) throw ELabelUsage("choose a list or CSV file for the records");
  std::ifstream in(QFile::encodeName(name).toStdString(), std::ios::binary);
  if (!in) throw ELabelUsage("cannot read \"" + name.toStdString() + "\"");
  return in;
}

std::string SequenceValue(const TDesignSource& source) {
  std::string digits = std::to_string(source.Start);
  if (static_cast<int>(digits.size()) < source.Width)
    digits.insert(0, static_cast<std::size_t>(source.Width) - digits.size(), '0');
  return digits;
}

}  // namespace

QStringList SourceFields(const TDesignSource& source) {
  switch (source.Kind) {
    case TDesignSourceKind::Sequence:
      return {QStringLiteral("seq")};
    case TDesignSourceKind::List:
      return {QStringLiteral("record")};
    case TDesignSourceKind::Csv: {
      std::ifstream in = OpenFile(source.File);
      TCsvSource csv(in, "1", std::nullopt);
      QStringList out;
      for (const std::string& name : csv.Header()) out.append(QString::fromStdString(name));
      return out;
    }
  }
  return {};
}

TFieldValues FirstRecord(const TDesignSource& source) {
  TFieldValues values;
  switch (source.Kind) {
    case TDesignSourceKind::Sequence:
      values.Values.emplace_back("seq", SequenceValue(source));
      return values;
    case TDesignSourceKind::List: {
      std::ifstream in = OpenFile(source.File);
      TListSource list(in);
      TLabelRecord record;
      if (list.Next(record))
        values.Values.emplace_back("record",
                                   QString::fromLatin1(record.Text).toUtf8().toStdString());
      return values;
    }
    case TDesignSourceKind::Csv: {
      // TEMPORARY: one reading per column until the sources bring every field of a row.
      const QStringList fields = SourceFields(source);
      for (int i = 0; i < fields.size(); ++i) {
        std::ifstream in = OpenFile(source.File);
        TCsvSource csv(in, std::to_string(i + 1), std::nullopt);
        TLabelRecord record;
        if (!csv.Next(record)) return {};
        values.Values.emplace_back(fields[i].toStdString(),
                                   QString::fromLatin1(record.Text).toUtf8().toStdString());
      }
      return values;
    }
  }
  return values;
}

}  // namespace zimbrel
