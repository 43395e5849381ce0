/*
 * Explains, for a style and a typed value, what the engine will do with the value or why it
 * refuses it. ExplainValue runs a scratch barcode through PrepareText, VerifyCheckChar and
 * EncodeText in that order, keeping the text after each step. The first failing step becomes the
 * Problem. Otherwise helpers compare neighbouring snapshots (typed to prepared, prepared to
 * checked, checked to encoded) and add a note for each change. EngineText maps text to single
 * bytes, putting '?' for characters beyond Latin-1 and flagging them; QuoteChar names a character
 * for messages.
 */
#include "ValueNotes.h"

#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

bool IsDigitByte(char c) {
  return c >= '0' && c <= '9';
}

// Styles whose every character is one row of the symbol table, looked up by name.
bool CharPerRow(TBarcodeStyle style) {
  // For these styles each character is looked up with FindSymbol, so a character without a row is
  // named exactly.
  return style == bsCode39 || style == bsCode128A || style == bsCode128B || style == bsCodabar;
}

// Styles that take digits only.
bool DigitsOnly(TBarcodeStyle style) {
  return style == bsCode128C || style == bsCode25Interleaved || style == bsEAN8 ||
         style == bsEAN13 || style == bsUPCA || style == bsUPCE;
}

// For these styles the prepared text has the style's fixed length, which serves as both the scan
// limit and the basis of the padding and cut notes.
bool FixedLength(TBarcodeStyle style) {
  return style == bsEAN8 || style == bsEAN13 || style == bsUPCA || style == bsUPCE;
}

QString Quoted(const std::string& bytes, std::size_t i) {
  // The cast through unsigned char turns bytes 0x80 to 0xFF into their Latin-1 characters instead
  // of negative values.
  return QuoteChar(QChar(static_cast<unsigned char>(bytes[i])));
}

// Why the style's table has no row for the character.
QString MissingRow(const TQuorvBarcode& scratch, const QString& styleName, char c) {
  const auto u = static_cast<unsigned char>(c);
  // A lower-case letter whose upper case has a row means the style lacks only lower case, for
  // example 'a' where 'A' is in the table.
  if (u >= 'a' && u <= 'z' &&
      scratch.FindSymbol(std::string(1, static_cast<char>(u - 'a' + 'A'))) != nullptr)
    return QStringLiteral("%1 has no lower case").arg(styleName);
  // Control characters are 0x00 to 0x1F and DEL (0x7F).
  if (u < 0x20 || u == 0x7F) return QStringLiteral("%1 has no control characters").arg(styleName);
  if (u >= 0x80) return QStringLiteral("%1 has no characters beyond ASCII").arg(styleName);
  return QStringLiteral("%1 has no %2").arg(styleName, QuoteChar(QChar(u)));
}

// The first character of the typed text (up to limit) that the style cannot hold, with why.
QString CharacterProblem(const TQuorvBarcode& scratch, const TValueInput& input,
                         const std::string& typed, std::size_t limit) {
  // For fixed-length styles the limit is the prepared length, so a character beyond the digits
  // that were kept is not reported.
  for (std::size_t i = 0; i < typed.size() && i < limit; ++i) {
    const char c = typed[i];
    QString why;
    if (CharPerRow(input.Style) && scratch.FindSymbol(std::string_view(&c, 1)) == nullptr)
      why = MissingRow(scratch, input.StyleName, c);
    else if (DigitsOnly(input.Style) && !IsDigitByte(c))
      why = QStringLiteral("%1 encodes digits only").arg(input.StyleName);
    if (!why.isEmpty())
      return QStringLiteral("%1 at position %2: %3").arg(Quoted(typed, i)).arg(i + 1).arg(why);
  }
  return {};
}

// A character outside Latin-1, in the value or in an add-on the style draws.
QString OutsideLatin1(const QString& text, const QString& what) {
  // Positions count UTF-16 units, so a character outside the Basic Multilingual Plane is reported
  // at the position of its first half.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i).unicode() > 0xFF)
      return QStringLiteral("%1%2 at position %3: not a Latin-1 character")
          .arg(what, QuoteChar(text.at(i)))
          .arg(i + 1);
  }
  return {};
}

// What preparing the text did: padded or cut to the style's length, start and stop added.
void PreparationNotes(const TValueInput& input, const std::string& typed,
                      const std::string& prepared, QStringList& notes) {
  // UPC-E is left out here, so its check never takes a place from the data length.
  const bool checkDigitDone = input.Options.Contains(boCheckCRC) && input.Style != bsUPCE;
  if (FixedLength(input.Style)) {
    const std::size_t n = prepared.size();
    if (typed.size() > n) notes << QStringLiteral("cut to %1 digits").arg(n);
    // With the check, the last place is the check digit's, reported by the check step.
    const std::size_t data = checkDigitDone ? n - 1 : n;
    if (typed.size() < data) notes << QStringLiteral("padded with zeros to %1 digits").arg(data);
    return;
  }
  if (prepared == typed) return;
  if (input.Style == bsCode128C && prepared.size() == typed.size() + 1) {
    notes << QStringLiteral("padded with a 0 to an even number of digits");
    return;
  }
  if (input.Style == bsCodabar) {
    // A start letter was added when the typed text is not a prefix of the prepared one. For typed
    // "123" prepared as "A123A", start is true, and 5 > 3 + 1 makes stop true too.
    const bool start = typed.empty() || prepared.compare(0, typed.size(), typed) != 0;
    const bool stop = prepared.size() > typed.size() + (start ? 1 : 0);
    if (start) notes << QStringLiteral("start letter %1 added").arg(QChar(prepared.front()));
    if (stop) notes << QStringLiteral("stop letter %1 added").arg(QChar(prepared.back()));
    return;
  }
  // Other styles: a shorter result is reported as cut, and any other change shows the whole
  // prepared text.
  if (prepared.size() < typed.size())
    notes << QStringLiteral("cut to %1 characters").arg(prepared.size());
  else
    notes << QStringLiteral("prepared as \"%1\"")
                 .arg(QString::fromLatin1(prepared.data(), qsizetype(prepared.size())));
}

// What the check step did to the prepared text.
void CheckNotes(const TValueInput& input, const std::string& typed, const std::string& prepared,
                const std::string& checked, QStringList& notes) {
  if (!input.Options.Contains(boCheckCRC)) return;
  if (input.Style == bsEAN8 || input.Style == bsEAN13 || input.Style == bsUPCA) {
    // The last place is the check digit's: filled in when the value stopped short of it.
    const char now = checked.back();
    // Typed shorter than prepared means the check place was padding and now holds the computed
    // digit. When 13 digits are typed, a last digit that differs from the computed one is reported
    // as replaced.
    if (typed.size() < prepared.size())
      notes << QStringLiteral("check digit %1 completed").arg(QChar(now));
    else if (now != prepared.back())
      notes << QStringLiteral("check digit replaced (%1 \u2192 %2)")
                   .arg(QChar(prepared.back()), QChar(now));
    return;
  }
  // An unchanged text here means the check added nothing; for Code 128 A and B that is the
  // function-character case.
  if (checked == prepared) {
    // Code 128 A and B append the check character's name; a function character has none.
    if (input.Style == bsCode128A || input.Style == bsCode128B)
      notes << QStringLiteral("CRC Check: the check value is a function character; nothing appended");
    return;
  }
  switch (input.Style) {
    case bsGS1_128:
      notes << QStringLiteral("check digits completed: %1")
                   .arg(QString::fromLatin1(checked.data(), qsizetype(checked.size())));
      return;
    case bsCode128A:
    case bsCode128B:
      notes << QStringLiteral("CRC Check appended the check character %1 to the data")
                   .arg(Quoted(checked, checked.size() - 1));
      return;
    case bsCode25Interleaved:
      // Two added characters mean a leading 0 as well as the check digit.
      if (checked.size() == prepared.size() + 2) notes << QStringLiteral("padded with a leading 0");
      notes << QStringLiteral("check digit %1 appended").arg(QChar(checked.back()));
      return;
    case bsCodabar:
      // Codabar's check goes before the stop letter, so it is read second from the end.
      if (checked.size() == prepared.size() + 1)
        notes << QStringLiteral("check character %1 inserted before the stop letter")
                     .arg(Quoted(checked, checked.size() - 2));
      return;
    default:
      // A text that is the prepared text plus one character is reported as that character
      // appended; any other change shows the whole checked text.
      if (checked.size() == prepared.size() + 1 &&
          checked.compare(0, prepared.size(), prepared) == 0)
        notes << QStringLiteral("check character %1 appended")
                     .arg(Quoted(checked, checked.size() - 1));
      else
        notes << QStringLiteral("check step made it \"%1\"")
                     .arg(QString::fromLatin1(checked.data(), qsizetype(checked.size())));
      return;
  }
}

// What encoding changed: a leading 0 for pairs of digits, characters drawn as 0.
void EncodingNotes(const std::string& checked, const std::string& encoded, QStringList& notes) {
  if (encoded == checked) return;
  // One character longer, starting with '0', and otherwise equal to the checked text gives the
  // leading-0 note.
  if (encoded.size() == checked.size() + 1 && encoded.front() == '0' &&
      encoded.compare(1, checked.size(), checked) == 0) {
    notes << QStringLiteral("padded with a leading 0");
    return;
  }
  // At equal length each differing place gets its own note: checked "A?B" encoded as "A0B" gives
  // "'?' at position 2 drawn as 0".
  if (encoded.size() == checked.size()) {
    for (std::size_t i = 0; i < encoded.size(); ++i) {
      if (encoded[i] != checked[i])
        notes << QStringLiteral("%1 at position %2 drawn as %3")
                     .arg(Quoted(checked, i))
                     .arg(i + 1)
                     .arg(QChar(encoded[i]));
    }
  }
}

void AddOnNotes(const std::string& typed, const TQuorvBarcode& scratch, QStringList& notes) {
  if (typed.empty()) return;
  // An empty encoded add-on means it was dropped; the message separates a wrong digit count from
  // non-digits.
  if (scratch.AddOnEncoded().empty()) {
    notes << (IsAllDigits(typed) ? QStringLiteral("add-on ignored: it takes 2 or 5 digits")
                                 : QStringLiteral("add-on ignored: digits only"));
    return;
  }
  // A stored add-on shorter than the typed one means it was cut.
  if (scratch.AddOn().size() < typed.size())
    notes << QStringLiteral("add-on cut to %1 digits").arg(scratch.AddOn().size());
}

}  // namespace

// One byte per UTF-16 unit: 'é' (0xE9) is kept, while '€' becomes '?' and sets Unencodable.
TSourceText EngineText(const QString& text) {
  TSourceText result;
  result.Bytes.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    const bool latin1 = c.unicode() <= 0xFF;
    result.Bytes += latin1 ? static_cast<char>(c.unicode()) : '?';
    result.Unencodable = result.Unencodable || !latin1;
  }
  return result;
}

QString QuoteChar(QChar c) {
  if (c == QLatin1Char(' ')) return QStringLiteral("space");
  // A space is named, a printable character is quoted, and anything else is shown in hex with at
  // least two digits: a tab gives "character 0x09".
  if (c.isPrint()) return QLatin1Char('\'') + c + QLatin1Char('\'');
  return QStringLiteral("character 0x%1")
      .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

TValueNotes ExplainValue(const TValueInput& input) {
  TValueNotes result;
  // Only EAN-13 and UPC-A have their add-on checked and explained here.
  const bool takesAddOn = input.Style == bsEAN13 || input.Style == bsUPCA;
  TQuorvBarcode scratch;
  scratch.SetStyle(input.Style);
  scratch.SetText(EngineText(input.Text));
  scratch.SetAddOn(EngineText(input.AddOn));
  scratch.SetOptions(input.Options);
  scratch.SetGS1Strict(input.GS1Strict);
  // Read back from the scratch, so these are the bytes the engine holds.
  const std::string typed = scratch.Text();
  const std::string typedAddOn = scratch.AddOn();

  // Code() after each step is that step's snapshot; the steps must run in this order for the
  // comparisons below to hold.
  scratch.PrepareText();
  const std::string prepared = scratch.Code();
  if (scratch.HoldsUnencodable()) {
    // The value is searched first, the add-on only for styles that draw one, then a general
    // message is given if neither shows the character.
    result.Problem = OutsideLatin1(input.Text, {});
    if (result.Problem.isEmpty() && takesAddOn)
      result.Problem = OutsideLatin1(input.AddOn, QStringLiteral("add-on: "));
    if (result.Problem.isEmpty())
      result.Problem =
          QStringLiteral("the value holds a character %1 cannot encode").arg(input.StyleName);
    return result;
  }
  const std::size_t limit = FixedLength(input.Style) ? prepared.size() : typed.size();
  // A refusal text from the engine is preferred; otherwise the character scan names the culprit,
  // and the fixed fallbacks below follow in order.
  if (!scratch.VerifyCheckChar()) {
    // The styles of shipping labels say what is wrong themselves: "(17) 251301: month 13".
    const std::string& refusal = scratch.LastRefusal();
    if (!refusal.empty()) {
      result.Problem = QString::fromLatin1(refusal.data(), static_cast<qsizetype>(refusal.size()));
      return result;
    }
    result.Problem = CharacterProblem(scratch, input, typed, limit);
    if (result.Problem.isEmpty()) {
      if (input.Style == bsCodabar)
        result.Problem = QStringLiteral(
            "with CRC Check, Codabar needs a character between its start and stop letters");
      else if (prepared.size() < 2)
        result.Problem = QStringLiteral("with CRC Check, the value needs at least 2 characters");
      else
        result.Problem =
            QStringLiteral("%1 refuses this value with CRC Check").arg(input.StyleName);
    }
    return result;
  }
  const std::string checked = scratch.Code();
  const std::string encoded = scratch.EncodeText();
  // An empty result or a zero-width pattern means nothing can be drawn; the character scan names a
  // culprit where it can.
  if (encoded.empty() || scratch.PatternWidth(encoded) <= 0) {
    result.Problem = CharacterProblem(scratch, input, typed, limit);
    if (result.Problem.isEmpty())
      result.Problem = QStringLiteral("the value can't be encoded as %1").arg(input.StyleName);
    return result;
  }
  PreparationNotes(input, typed, prepared, result.Notes);
  CheckNotes(input, typed, prepared, checked, result.Notes);
  // scratch.Code() here is the text after EncodeText, so it must be called after the EncodeText
  // call above.
  EncodingNotes(checked, scratch.Code(), result.Notes);
  if (takesAddOn) AddOnNotes(typedAddOn, scratch, result.Notes);
  if (input.Style == bsUPCE) {
    // Six digits are drawn; a reader reports eight, the number system and the check digit
    // coming from the bars' parities.
    const std::string scan = scratch.ExpectedScan().Text;
    // A scan two characters longer than the prepared text implies both the number system and the
    // check digit; one longer implies only the number system.
    if (scan.size() == prepared.size() + 2)
      result.Notes << QStringLiteral("number system %1 and check digit %2 implied")
                          .arg(QChar(scan.front()), QChar(scan.back()));
    else if (scan.size() == prepared.size() + 1)
      result.Notes << QStringLiteral("number system %1 implied").arg(QChar(scan.front()));
  }
  // Accepted, but worth knowing: a GS1 element whose companion is not in this symbol.
  for (const std::string& w : scratch.LastWarnings())
    result.Notes << QString::fromLatin1(w.data(), static_cast<qsizetype>(w.size()));
  return result;
}

}  // namespace zimbrel
