// The records a label job prints, one at a time: lines of a list, rows of a CSV file or the
// numbers of a sequence. Sources read as they go, so memory does not grow with the records.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Types.h"

namespace zimbrel::labels {

// What one record brings for a design's fields: CSV columns by header name, "record" for a list
// line, "seq" for the sequence number. UTF-8, as read.
struct TFieldValues {
  std::vector<std::pair<std::string, std::string>> Values;
  // nullptr when the record has no such field.
  const std::string* Find(std::string_view name) const;
  void Set(std::string_view name, std::string value);
};

struct TLabelRecord {
  std::string Text;     // Latin-1 bytes for the engine
  std::string Caption;  // Latin-1 bytes; empty for none
  std::string Where;    // "line 12", "record 3 (00000003)": for messages
  std::string Error;    // why the record cannot be used; empty when it can
  TFieldValues Fields;  // filled by sources asked for every field (a design's job)
};

class TRecordSource {
 public:
  virtual ~TRecordSource() = default;
  // The next record; false at the end. Throws ELabelUsage or ELabelData when the input as a
  // whole cannot be read on (a file that breaks off inside a quoted field).
  virtual bool Next(TLabelRecord& record) = 0;
  // The fields each record brings for a design ({column}, {record}, {seq}).
  virtual std::vector<std::string> FieldNames() const = 0;
  // Asks for TLabelRecord::Fields (a design's job): every field as read, in UTF-8; Text and
  // Caption are then left empty.
  void SetWantFields(bool on) { FWantFields = on; }

 protected:
  bool FWantFields = false;
};

// Bytes outside printable ASCII as \xNN, for messages that echo a record.
std::string PrintableText(const std::string& bytes);

// A code point appended as UTF-8.
void AppendUtf8(std::string& out, unsigned codePoint);

// UTF-8 as Latin-1 bytes; false, with the reason, for bad UTF-8 or a character beyond Latin-1.
bool Utf8ToLatin1(std::string_view utf8, std::string& latin1, std::string& why);

// Lines of TEXT or TEXT<TAB>CAPTION (UTF-8, LF or CR LF); blank lines are skipped.
class TListSource final : public TRecordSource {
 public:
  explicit TListSource(std::istream& in) : FIn(in) {}
  bool Next(TLabelRecord& record) override;
  std::vector<std::string> FieldNames() const override { return {"record"}; }

 private:
  std::istream& FIn;
  long long FLine = 0;
};

// Comma-separated values (quotes, doubled quotes, line ends inside quotes, a UTF-8 byte-order
// mark). The first row is the header; every further row is a record.
class TCsvSource final : public TRecordSource {
 public:
  // Reads the header and finds the columns, each by its header name or its number (1 is the
  // first); throws ELabelUsage when a column is not there.
  // The fields are separated by the delimiter given, or else by the one of ',', ';' and tab
  // that the header holds most often (spreadsheets in many locales write ';').
  TCsvSource(std::istream& in, const std::string& valueColumn,
             const std::optional<std::string>& captionColumn,
             std::optional<char> delimiter = std::nullopt);
  // Every column by its header name, for a design (SetWantFields is implied).
  explicit TCsvSource(std::istream& in, std::optional<char> delimiter = std::nullopt);
  bool Next(TLabelRecord& record) override;
  std::vector<std::string> FieldNames() const override { return FHeader; }
  const std::vector<std::string>& Header() const { return FHeader; }
  char Delimiter() const { return FDelimiter; }

  // Longer rows are refused rather than held: most likely a quote that is never closed.
  static constexpr std::size_t MaxRowBytes = 1 << 20;

 private:
  // The fields of the next row, and the line it starts on; false at the end of the input.
  bool ReadRow(std::streambuf* sb, std::vector<std::string>& fields, long long& startLine);
  void ReadHeader(std::optional<char> delimiter);
  std::size_t Column(const std::string& columnName, const char* what) const;

  std::istream& FIn;
  long long FLine = 1;
  bool FAtStart = true;
  char FDelimiter = ',';
  bool FRowQuoted = false;  // the row read last had a quoted field: "" is a value, not a blank line
  std::vector<std::string> FHeader;
  std::vector<std::string> FFields;
  std::size_t FValue = 0;
  std::optional<std::size_t> FCaption;
};

// Numbers START, START+STEP, ... COUNT of them, zero-padded to a width, between a prefix and a
// suffix.
struct TSequence {
  long long Start = 1;
  int StartDigits = 0;  // as written, leading zeros included; 0 when not known
  long long Count = 1;
  long long Step = 1;
  int Width = 0;  // digits at least; 0 for none
  std::string Prefix;
  std::string Suffix;
};

// Parses START:COUNT[:STEP]; throws ELabelUsage.
TSequence ParseSequence(std::string_view value);

// The digits before the check digit that a style of fixed length takes (EAN-13: 12), or 0
// when its texts have no fixed length.
int DataDigits(TBarcodeStyle style);
// Why a text cannot be a record of a style of fixed length (the engine would pad or cut it to
// that length, or read a letter as 0: another number on the label), or an empty text.
std::string FixedLengthProblem(TBarcodeStyle style, const std::string& symbology,
                               const std::string& text);

// The GS1 check digit of data digits (EAN-8, EAN-13, UPC-A, ITF-14).
int Gs1CheckDigit(long long data);

class TSequenceSource final : public TRecordSource {
 public:
  // Checks the whole run before the first record: every number must be 0 or more, and for a
  // style of fixed length fit its data digits (the check digit follows from the check option).
  // Throws ELabelUsage.
  TSequenceSource(const TSequence& sequence, TBarcodeStyle style);
  bool Next(TLabelRecord& record) override;
  std::vector<std::string> FieldNames() const override { return {"seq"}; }
  std::string ValueAt(long long index) const;

 private:
  TSequence FSeq;
  long long FDone = 0;
};

}  // namespace zimbrel::labels
