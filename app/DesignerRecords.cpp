/*
 * Builds a fresh record source for a design's records and reads through it. OpenDesignRecords
 * picks a sequence, CSV or list reader by kind and hands the opened file back through `stream`,
 * since the reader only refers to it. SourceFields and FirstRecord each open their own reading, so
 * every call rereads the file from its start.
 */
#include "DesignerRecords.h"

#include <QFile>
#include <fstream>

#include "RecordSource.h"

namespace zimbrel {

using namespace labels;

std::unique_ptr<TRecordSource> OpenDesignRecords(const TDesignSource& source,
                                                 std::unique_ptr<std::istream>& stream) {
  // Dropped first, so a sequence leaves `stream` empty and a failed open leaves no earlier stream
  // behind.
  stream.reset();
  if (source.Kind == TDesignSourceKind::Sequence) {
    TSequence s;
    s.Start = source.Start;
    s.Count = source.Count;
    s.Step = source.Step;
    s.Width = source.Width;
    auto records = std::make_unique<TSequenceSource>(s, bsCode128B);
    records->SetWantFields(true);
    return records;
  }
  if (source.File.isEmpty()) throw ELabelUsage("choose a list or CSV file for the records");
  auto file = std::make_unique<std::ifstream>(QFile::encodeName(source.File).toStdString(),
                                              std::ios::binary);
  if (!*file) throw ELabelUsage("cannot read \"" + source.File.toStdString() + "\"");
  // Moved out before the reader is built on `*stream`, so the caller's pointer owns what the
  // reader reads.
  stream = std::move(file);
  if (source.Kind == TDesignSourceKind::Csv) return std::make_unique<TCsvSource>(*stream);
  auto list = std::make_unique<TListSource>(*stream);
  list->SetWantFields(true);
  return list;
}

QStringList SourceFields(const TDesignSource& source) {
  std::unique_ptr<std::istream> stream;
  QStringList out;
  for (const std::string& name : OpenDesignRecords(source, stream)->FieldNames())
    out.append(QString::fromStdString(name));
  return out;
}

TFieldValues FirstRecord(const TDesignSource& source) {
  std::unique_ptr<std::istream> stream;
  // `stream` is declared first and so destroyed after the reader that uses it.
  const std::unique_ptr<TRecordSource> records = OpenDesignRecords(source, stream);
  TLabelRecord record;
  if (!records->Next(record)) return {};
  // A record that failed to read throws with its location rather than giving partial fields.
  if (!record.Error.empty()) throw ELabelData(record.Where + ": " + record.Error);
  return record.Fields;
}

}  // namespace zimbrel
