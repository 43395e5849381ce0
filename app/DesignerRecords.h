// Where a design's records come from in the designer: a CSV file (its columns are the fields),
// a list file ({record}) or a sequence of numbers ({seq}).
#pragma once

#include <QString>
#include <QStringList>

#include "Design.h"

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

// The fields the records bring, in the file's order. Throws labels::ELabelUsage when the file
// cannot be read.
QStringList SourceFields(const TDesignSource& source);

// The first record's fields, for the designer's drawing; nothing when there is no record.
// Throws labels::ELabelUsage or ELabelData when the file cannot be read.
labels::TFieldValues FirstRecord(const TDesignSource& source);

}  // namespace zimbrel
