// Where a design's records come from in the designer: a CSV file (its columns are the fields),
// a list file ({record}) or a sequence of numbers ({seq}).
#pragma once

#include <QString>
#include <QStringList>
#include <istream>
#include <memory>

#include "Design.h"
#include "RecordSource.h"

namespace zimbrel {

enum class TDesignSourceKind { Sequence, List, Csv };

struct TDesignSource {
  TDesignSourceKind Kind = TDesignSourceKind::Sequence;
  QString File;
  long long Start = 1;
  long long Count = 10;
  long long Step = 1;
  int Width = 0;  // digits at least
};

// A fresh reading of the records, each bringing every field; the file's stream is kept in
// `stream`, which must outlive the source. Throws labels::ELabelUsage when it cannot be read.
std::unique_ptr<labels::TRecordSource> OpenDesignRecords(const TDesignSource& source,
                                                         std::unique_ptr<std::istream>& stream);

// The fields the records bring, in the file's order. Throws labels::ELabelUsage when the file
// cannot be read.
QStringList SourceFields(const TDesignSource& source);

// The first record's fields, for the designer's drawing; nothing when there is no record.
// Throws labels::ELabelUsage or ELabelData when the file cannot be read.
labels::TFieldValues FirstRecord(const TDesignSource& source);

}  // namespace zimbrel
