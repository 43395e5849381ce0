/*
 * Turns three kinds of input into a stream of TLabelRecord values, one per call to Next: lines of
 * a list, rows of a CSV file and computed sequence numbers. The list and CSV sources read their
 * stream byte by byte through its streambuf and drop a leading UTF-8 byte-order mark. They convert
 * the chosen value and caption from UTF-8 to the Latin-1 bytes the engine takes or, when fields
 * are wanted, pass every field on in UTF-8. A bad record comes back with Error set rather than
 * thrown; only input that cannot be read on throws. TCsvSource reads its header in the
 * constructor, and TSequenceSource checks its whole run there before formatting each number on
 * demand.
 */
#include "RecordSource.h"

#include <algorithm>
#include <sstream>
#include <charconv>
#include <cstdio>
#include <limits>

#include "LabelLayout.h"

namespace zimbrel::labels {

namespace {

// Longer list lines cannot become a symbol that fits a label; the bound keeps one bad line
// from costing memory.
constexpr std::size_t MaxLineBytes = 64 * 1024;
// Upper bound for COUNT in --sequence; ParseSequence refuses more.
constexpr long long MaxSequenceCount = 100'000'000;

// Formats a code point for messages as "U+" and at least four upper-case hex digits: 0x20AC gives
// "U+20AC" and 0x1F600 gives "U+1F600".
std::string Hex4(unsigned cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", cp);
  return buf;
}

// True only when all of s is one integer. from_chars must succeed and consume every byte, so
// "12x", "" and " 12" fail. A leading '+' also fails, since from_chars does not take it, and a
// value out of range fails through ec.
bool ParseWhole(std::string_view s, long long& value) {
  if (s.empty()) return false;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// Every source says this of a record without a value, which no symbol can hold.
constexpr const char* EmptyValue = "the value is empty";

// Drops a UTF-8 byte-order mark at the start; returns the bytes taken that were not one.
std::string TakeBom(std::streambuf* sb) {
  static const char Bom[] = "\xEF\xBB\xBF";
  std::string taken;
  // Each matching byte is consumed and cannot be put back, so a partial mark such as EF BB
  // followed by other bytes is returned for the caller to use as the start of its first line or
  // field.
  for (int i = 0; i < 3 && sb->sgetc() == static_cast<unsigned char>(Bom[i]); ++i)
    taken += static_cast<char>(sb->sbumpc());
  // All three bytes matched: the mark is dropped and nothing is returned.
  return taken.size() == 3 ? std::string() : taken;
}

}  // namespace

// Only bytes 0x20 to 0x7E pass through, so tab, newline and every UTF-8 byte are escaped: "caf"
// followed by C3 A9 gives caf\xC3\xA9.
std::string PrintableText(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F) {
      out += ch;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out;
}

// Chooses the length by range: below 0x80 one byte, below 0x800 two, below 0x10000 three, else
// four. For example, 0xE9 gives C3 A9, which is 0xC0 | 0x03 followed by 0x80 | 0x29.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one sequence at a time and keeps the code point as a single byte when it is 0xFF or
// less. out is cleared first, so after a failure it holds only the bytes before the bad sequence.
// For example, "é" (C3 A9) becomes the byte E9, while "€" (E2 82 AC) decodes to 0x20AC and fails
// as outside Latin-1.
bool Utf8ToLatin1(std::string_view s, std::string& out, std::string& why) {
  out.clear();
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int extra = 0;
    unsigned cp = 0;
    // The lead byte gives the number of continuation bytes and the high bits of the code point. A
    // stray continuation byte (10xxxxxx) or a byte of F8 and above falls to the else.
    if ((b & 0xE0) == 0xC0)
      extra = 1, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
      extra = 2, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
      extra = 3, cp = b & 0x07;
    else {
      why = "the text is not valid UTF-8";
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must be below s.size(); a
    // sequence cut off at the end of the text fails here.
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
      why = "the text is not valid UTF-8";
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        why = "the text is not valid UTF-8";
        return false;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 would decode to 0 in two bytes), code points beyond 0x10FFFF
    // and UTF-16 surrogates.
    const unsigned minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      why = "the text is not valid UTF-8";
      return false;
    }
    if (cp > 0xFF) {
      why = "the character " + Hex4(cp) + " is outside Latin-1";
      return false;
    }
    out += static_cast<char>(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Reads one line per pass and loops only past blank lines, so each record returned is a non-blank
// line or a line that is too long. FLine counts blank lines too, so Where matches the line number
// in the file.
bool TListSource::Next(TLabelRecord& record) {
  std::streambuf* sb = FIn.rdbuf();
  while (true) {
    // Only the first line can begin with a byte-order mark; the bytes of a partial mark begin that
    // line.
    std::string line = FLine == 0 ? TakeBom(sb) : std::string();
    // End of input with nothing pending. A last line without a newline is still read below.
    if (line.empty() && sb->sgetc() == std::char_traits<char>::eof()) return false;
    ++FLine;
    bool tooLong = false;
    // Reads to the newline or the end of input. Past MaxLineBytes + 1 bytes the rest is consumed
    // but not stored, so the next call starts at the next line.
    for (int c = sb->sbumpc(); c != std::char_traits<char>::eof() && c != '\n'; c = sb->sbumpc()) {
      if (line.size() < MaxLineBytes + 1)
        line += static_cast<char>(c);
      else
        tooLong = true;
    }
    // A CR LF ending loses its CR; a CR anywhere else stays in the text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    record = TLabelRecord{};
    record.Where = "line " + std::to_string(FLine);
    // Storing one byte past the limit lets a line of exactly MaxLineBytes plus a CR pass once the
    // CR is dropped. A longer line without a CR still exceeds the limit here.
    if (tooLong || line.size() > MaxLineBytes) {
      record.Error = "the line is longer than " + std::to_string(MaxLineBytes) + " bytes";
      return true;
    }
    // A line of only spaces and tabs counts as blank and is skipped.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // Text is what comes before the first tab and Caption everything after it, later tabs
    // included. For example, "4006381<TAB>Shelf 3" gives Text "4006381" and Caption "Shelf 3".
    const std::size_t tab = line.find('\t');
    if (FWantFields) {
      // With fields wanted, only the part before the first tab becomes the "record" field,
      // unconverted; Text and Caption stay empty.
      record.Fields.Set("record", line.substr(0, tab));
      return true;
    }
    std::string why;
    if (!Utf8ToLatin1(std::string_view(line).substr(0, tab), record.Text, why) ||
        (tab != std::string::npos &&
         !Utf8ToLatin1(std::string_view(line).substr(tab + 1), record.Caption, why))) {
      record.Error = why;
    } else if (record.Text.empty()) {
      record.Error = EmptyValue;
    }
    return true;
  }
}

// The header must be read before the columns are looked up, because Column searches FHeader.
// Without a caption column, FCaption stays empty.
TCsvSource::TCsvSource(std::istream& in, const std::string& valueColumn,
                       const std::optional<std::string>& captionColumn,
                       std::optional<char> delimiter)
    : FIn(in) {
  ReadHeader(delimiter);
  FValue = Column(valueColumn, "--column");
  if (captionColumn) FCaption = Column(*captionColumn, "--caption-column");
}

// Fields mode needs no column lookup, because Next pairs every header name with its field.
TCsvSource::TCsvSource(std::istream& in, std::optional<char> delimiter) : FIn(in) {
  ReadHeader(delimiter);
  FWantFields = true;
}

// Collects the raw header bytes first, which is where the delimiter is guessed, and then parses
// them with ReadRow from a separate buffer. The header therefore keeps the same quoting rules as
// the data rows.
void TCsvSource::ReadHeader(std::optional<char> delimiter) {
  long long line = 0;
  // The header's line, read whole first so that it can tell the delimiter. Blank lines before
  // it are no header.
  std::streambuf* sb = FIn.rdbuf();
  std::string raw = TakeBom(sb);
  // The mark, if any, is taken here, so ReadRow must not look for one again.
  FAtStart = false;
  for (bool inQuotes = false;;) {
    const int c = sb->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    // A newline inside quotes belongs to a field and does not end the header.
    if (c == '"') inQuotes = !inQuotes;
    if (c == '\n' && !inQuotes) {
      // A line holding anything other than CR is the header. An empty line or a lone CR is blank
      // and skipped, moving FLine on to the header's line number.
      if (raw.find_first_not_of("\r") != std::string::npos) break;
      raw.clear();
      ++FLine;
      continue;
    }
    raw += static_cast<char>(c);
    if (raw.size() > MaxRowBytes)
      throw ELabelData("line " + std::to_string(FLine) + ": a row longer than " +
                       std::to_string(MaxRowBytes) + " bytes (a quote that is never closed?)");
  }
  if (delimiter) {
    FDelimiter = *delimiter;
  } else {
    std::size_t best = 0;
    // Counts each candidate outside quotes, and only a strictly higher count replaces the choice,
    // so ',' wins ties and stays when no candidate occurs. For example, "sku;name;price,eur"
    // counts ',' once and ';' twice, so ';' is chosen.
    for (const char candidate : {',', ';', '\t'}) {
      std::size_t count = 0;
      bool inQuotes = false;
      for (const char c : raw) {
        if (c == '"') inQuotes = !inQuotes;
        if (c == candidate && !inQuotes) ++count;
      }
      if (count > best) best = count, FDelimiter = candidate;
    }
  }
  // ReadRow ends a row at a newline; the appended newline also moves FLine past the header's line.
  raw += '\n';
  std::stringbuf headerLine(raw);
  ReadRow(&headerLine, FHeader, line);
  // A header line that yields no text parses as one empty field.
  if (FHeader.empty() || (FHeader.size() == 1 && FHeader[0].empty()))
    throw ELabelUsage("the CSV file is empty: it has no header row");
}

// Exact header names take precedence over numbers: with the header "2,sku", the name "2" means the
// first column, not the second. Otherwise a whole number n from 1 to the column count means index
// n - 1. Any other number, 0 included, throws, and an unknown name throws with the header names
// listed.
std::size_t TCsvSource::Column(const std::string& columnName, const char* what) const {
  for (std::size_t i = 0; i < FHeader.size(); ++i)
    if (FHeader[i] == columnName) return i;
  long long n = 0;
  if (ParseWhole(columnName, n)) {
    if (n >= 1 && static_cast<unsigned long long>(n) <= FHeader.size())
      return static_cast<std::size_t>(n - 1);
    throw ELabelUsage(std::string(what) + " " + columnName + ": the CSV file has " +
                      std::to_string(FHeader.size()) + " columns");
  }
  std::string names;
  for (const std::string& h : FHeader) names += (names.empty() ? "\"" : ", \"") + h + "\"";
  throw ELabelUsage(std::string(what) + ": the CSV file has no column \"" + columnName +
                    "\"; its header has " + names);
}

// Splits one row into fields byte by byte. A field is quoted only when its first byte is a quote;
// inside it, delimiters and newlines are data and a doubled quote is one quote. A quote inside an
// unquoted field is kept as a plain byte. Returns false only when the input ends before the row
// starts. FLine counts every newline consumed, so startLine is the row's first line even when
// quoted fields span lines.
bool TCsvSource::ReadRow(std::streambuf* sb, std::vector<std::string>& fields, long long& startLine) {
  using Traits = std::char_traits<char>;
  fields.clear();
  FRowQuoted = false;
  // The bytes of a partial byte-order mark start the first field and count toward MaxRowBytes
  // through bytes.
  std::string field = FAtStart ? TakeBom(sb) : std::string();
  FAtStart = false;
  if (field.empty() && sb->sgetc() == Traits::eof()) return false;
  startLine = FLine;
  std::size_t bytes = field.size();
  bool quoted = false;    // the field began with a quote
  bool inQuotes = false;  // inside that quote now
  bool afterQuote = false;
  while (true) {
    int c = sb->sbumpc();
    // Every byte read counts, terminators included, so an unclosed quote fails after MaxRowBytes
    // bytes instead of collecting the rest of the file.
    if (++bytes > MaxRowBytes)
      throw ELabelData("line " + std::to_string(startLine) + ": a row longer than " +
                       std::to_string(MaxRowBytes) + " bytes (a quote that is never closed?)");
    if (inQuotes) {
      if (c == Traits::eof())
        throw ELabelData("line " + std::to_string(startLine) +
                         ": a quoted field is not closed before the end of the file");
      // Looks at the next byte: "" inside a quoted field stays a quote, while a lone quote closes
      // the field. After that, only a delimiter or a line end may follow.
      if (c == '"') {
        if (sb->sgetc() == '"') {
          sb->sbumpc();
          field += '"';
        } else {
          inQuotes = false;
          afterQuote = true;
        }
        continue;
      }
      if (c == '\n') ++FLine;
      field += static_cast<char>(c);
      continue;
    }
    // A field ends at the delimiter, LF, CR LF or the end of input; a lone CR outside quotes is
    // field data. With ',' as delimiter, the row a,"b,c",d gives "a", "b,c" and "d".
    if (c == Traits::eof() || c == '\n' || c == FDelimiter || (c == '\r' && sb->sgetc() == '\n')) {
      if (c == '\r') sb->sbumpc();
      fields.push_back(std::move(field));
      field.clear();
      quoted = afterQuote = false;
      // A delimiter starts the next field, so a row that ends with a delimiter gets a final empty
      // field when the line end arrives.
      if (c == FDelimiter) continue;
      // At the end of input the row is returned without a line end, and the next call finds the
      // end and returns false.
      if (c != Traits::eof()) ++FLine;
      return true;
    }
    if (afterQuote) {
      throw ELabelData("line " + std::to_string(FLine) +
                       ": text after the closing quote of a field (a quote inside a quoted "
                       "field is written twice)");
    }
    // Setting FRowQuoted lets Next tell a row holding only "" from a blank line.
    if (c == '"' && field.empty() && !quoted) {
      quoted = inQuotes = FRowQuoted = true;
      continue;
    }
    field += static_cast<char>(c);
  }
}

// Pulls rows until one is not blank; Where carries the row's first line. A row whose field count
// differs from the header's comes back with Error set instead of throwing.
bool TCsvSource::Next(TLabelRecord& record) {
  long long line = 0;
  while (ReadRow(FIn.rdbuf(), FFields, line)) {
    // A blank line parses as one empty unquoted field. A line holding only "" is kept as a record
    // and, with one column, gets the empty-value error below.
    if (FFields.size() == 1 && FFields[0].empty() && !FRowQuoted) continue;  // a blank line
    record = TLabelRecord{};
    record.Where = "line " + std::to_string(line);
    if (FFields.size() != FHeader.size()) {
      record.Error = "the row has " + std::to_string(FFields.size()) + " fields, the header " +
                     std::to_string(FHeader.size());
      return true;
    }
    if (FWantFields) {
      record.Fields.Values.reserve(FHeader.size());
      for (std::size_t i = 0; i < FHeader.size(); ++i)
        record.Fields.Values.emplace_back(FHeader[i], FFields[i]);
      return true;
    }
    std::string why;
    // The value is converted first and the caption only when that succeeds, so why names the first
    // failure.
    if (!Utf8ToLatin1(FFields[FValue], record.Text, why) ||
        (FCaption && !Utf8ToLatin1(FFields[*FCaption], record.Caption, why))) {
      record.Error = why;
    } else if (record.Text.empty()) {
      record.Error = EmptyValue;
    }
    return true;
  }
  return false;
}

// Splits at the first and second colon: "100:5:10" gives Start 100, Count 5 and Step 10, and "7:3"
// keeps the default Step. A third colon makes the STEP part fail ParseWhole. A negative START or
// STEP parses here and is judged by TSequenceSource.
TSequence ParseSequence(std::string_view value) {
  const auto fail = [&value]() {
    return ELabelUsage("--sequence must be START:COUNT[:STEP] in whole numbers (COUNT 1 to " +
                       std::to_string(MaxSequenceCount) + ", STEP not 0), not \"" +
                       std::string(value) + "\"");
  };
  TSequence s;
  const std::size_t a = value.find(':');
  if (a == std::string_view::npos) throw fail();
  const std::size_t b = value.find(':', a + 1);
  if (!ParseWhole(value.substr(0, a), s.Start) ||
      !ParseWhole(
          value.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1),
          s.Count) ||
      (b != std::string_view::npos && !ParseWhole(value.substr(b + 1), s.Step))) {
    throw fail();
  }
  if (s.Count < 1 || s.Count > MaxSequenceCount || s.Step == 0) throw fail();
  // StartDigits is the length of START as written, without a sign and with leading zeros kept:
  // "0042:10" gives 4. TSequenceSource uses it to spot a start written with its check digit.
  std::string_view start = value.substr(0, a);
  if (!start.empty() && (start[0] == '+' || start[0] == '-')) start.remove_prefix(1);
  s.StartDigits = static_cast<int>(start.size());
  return s;
}

int DataDigits(TBarcodeStyle style) {
  switch (style) {
    case bsEAN8:
      return 7;
    case bsEAN13:
      return 12;
    case bsUPCA:
      return 11;
    case bsUPCE:
      return 6;
    case bsITF14:
      return 13;
    default:
      return 0;  // free length, also for styles added later unless listed here
  }
}

// Returns an empty string when the style has no fixed length, or when text is all digits and has
// the data length or, except for UPC-E, one more. For EAN-13, "400638133393" (12 digits) and
// "4006381333931" (13) pass, while 11 digits or "12A" get a message. An empty text also gets one,
// since its length is 0.
std::string FixedLengthProblem(TBarcodeStyle style, const std::string& symbology,
                               const std::string& text) {
  const int digits = DataDigits(style);
  if (digits == 0) return {};
  // UPC-E's check digit is not part of its text.
  const bool withCheck = style != bsUPCE;
  const auto n = static_cast<int>(text.size());
  const bool allDigits = text.find_first_not_of("0123456789") == std::string::npos;
  if (allDigits && (n == digits || (withCheck && n == digits + 1))) return {};
  // Puts "an" before symbology names starting with 'E', as in "an EAN-13 text".
  const std::string article = !symbology.empty() && symbology[0] == 'E' ? "an " : "a ";
  return article + symbology + " text is " + std::to_string(digits) + " digits" +
         (withCheck ? ", or " + std::to_string(digits + 1) + " with its check digit"
                    : std::string()) +
         ", not \"" + PrintableText(text) + "\"";
}

// Takes digits off the right with weights 3, 1, 3 and so on. Leading zeros add nothing, so one
// value serves any length. For example, 1234567 sums 7*3 + 6 + 5*3 + 4 + 3*3 + 2 + 1*3 = 60,
// giving (10 - 0) % 10 = 0. A data value of 0 gives 0.
int Gs1CheckDigit(long long data) {
  // Weights 3, 1, 3, ... from the rightmost data digit: EAN-8, EAN-13, UPC-A, ITF-14.
  int sum = 0;
  for (int weight = 3; data > 0; data /= 10, weight = 4 - weight)
    sum += static_cast<int>(data % 10) * weight;
  return (10 - sum % 10) % 10;
}

// Settles the run in the constructor, so Next and ValueAt only format numbers already checked.
// Start + (Count - 1) * Step is computed with overflow checks, and both ends must be 0 or more.
// For a fixed-length style, every number must also fit its data digits.
TSequenceSource::TSequenceSource(const TSequence& sequence, TBarcodeStyle style) : FSeq(sequence) {
  if (FSeq.Count < 1 || FSeq.Step == 0) throw ELabelUsage("the sequence is empty");
  if (FSeq.Start < 0)
    throw ELabelUsage("the sequence starts below 0, at " + std::to_string(FSeq.Start));
  long long span = 0;
  long long last = 0;
  if (__builtin_mul_overflow(FSeq.Count - 1, FSeq.Step, &span) ||
      __builtin_add_overflow(FSeq.Start, span, &last)) {
    throw ELabelUsage("the sequence runs beyond the largest number this program counts to");
  }
  // A negative Step can take the run below zero even when it starts above: 5:3:-3 runs 5, 2, -1.
  if (last < 0) throw ELabelUsage("the sequence runs below 0, to " + std::to_string(last));
  const int digits = DataDigits(style);
  if (digits > 0) {
    if (FSeq.Width > digits)
      throw ELabelUsage("--width " + std::to_string(FSeq.Width) + " is more than the " +
                        std::to_string(digits) + " data digits of this symbology");
    if (!FSeq.Prefix.empty() || !FSeq.Suffix.empty())
      throw ELabelUsage("--prefix and --suffix do not go with a symbology of digits only");
    // A start written with its check digit: the numbers count on in the data digits.
    const bool withCheck = style != bsUPCE;
    // A start written with digits + 1 digits is read as data digits plus check digit. For EAN-8,
    // 12345670 becomes data 1234567 with the given digit 0, which matches its check digit 0.
    if (withCheck && FSeq.StartDigits == digits + 1) {
      const long long data = FSeq.Start / 10;
      const int given = static_cast<int>(FSeq.Start % 10);
      const int check = Gs1CheckDigit(data);
      std::string text = std::to_string(FSeq.Start);
      // Puts back the leading zeros that to_string drops, so the message shows the start with its
      // full written length.
      text.insert(0,
                  static_cast<std::size_t>(digits + 1) -
                      std::min(text.size(), static_cast<std::size_t>(digits + 1)),
                  '0');
      if (given != check)
        throw ELabelUsage("the sequence's start " + text + " has " + std::to_string(digits + 1) +
                          " digits, but its last digit " + std::to_string(given) +
                          " is not the check digit of the first " + std::to_string(digits) +
                          " (that is " + std::to_string(check) + "); give the " +
                          std::to_string(digits) + " data digits, or all " +
                          std::to_string(digits + 1) + " with the right check digit");
      FSeq.Start = data;
      FSeq.StartDigits = digits;
      // The end is recomputed because dropping the check digit divided the start by ten.
      if (__builtin_mul_overflow(FSeq.Count - 1, FSeq.Step, &span) ||
          __builtin_add_overflow(FSeq.Start, span, &last) || last < 0)
        throw ELabelUsage("the sequence runs below 0, to " + std::to_string(last));
    } else if (FSeq.StartDigits > digits + (withCheck ? 1 : 0)) {
      throw ELabelUsage("the sequence's start has " + std::to_string(FSeq.StartDigits) +
                        " digits; this symbology takes " + std::to_string(digits) + " data digits" +
                        (withCheck ? ", or " + std::to_string(digits + 1) + " with the check digit"
                                   : std::string()));
    }
    // The data digits are filled from the left with zeros: the engine would fill from the
    // right, making another number.
    if (FSeq.Width == 0) FSeq.Width = digits;
    // With a negative Step the start is the highest number. For EAN-8 (7 data digits), 9999999:2
    // would reach 10000000, which has eight digits, and is refused.
    const long long highest = std::max(FSeq.Start, last);
    if (std::to_string(highest).size() > static_cast<std::size_t>(digits))
      throw ELabelUsage("the sequence runs out of digits: " + std::to_string(highest) +
                        " has more than the " + std::to_string(digits) +
                        " data digits of this symbology");
  }
}

// Callers keep index from 0 to Count - 1, the range the constructor checked. For example, Start 7,
// Step 3, Width 4 and index 2 give 13, padded to "0013", then placed between Prefix and Suffix.
std::string TSequenceSource::ValueAt(long long index) const {
  std::string digits = std::to_string(FSeq.Start + index * FSeq.Step);
  if (digits.size() < static_cast<std::size_t>(FSeq.Width))
    digits.insert(0, static_cast<std::size_t>(FSeq.Width) - digits.size(), '0');
  return FSeq.Prefix + digits + FSeq.Suffix;
}

bool TSequenceSource::Next(TLabelRecord& record) {
  if (FDone >= FSeq.Count) return false;
  record = TLabelRecord{};
  record.Text = ValueAt(FDone);
  ++FDone;
  // FDone is already one-based here, so the first record reads "record 1 (...)".
  record.Where = "record " + std::to_string(FDone) + " (" + record.Text + ")";
  if (FWantFields) record.Fields.Set("seq", record.Text);
  return true;
}

}  // namespace zimbrel::labels
