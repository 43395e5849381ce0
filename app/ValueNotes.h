// What the engine's rules do to a value: the notes the status line adds after the scan
// result, so that nobody wonders why "123" became 1230000000000.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "Types.h"

namespace zimbrel {

// What a window's text hands to the engine: its Latin-1 bytes, marked unencodable when a
// character has no Latin-1 byte.
TSourceText EngineText(const QString& text);

// What the window hands the engine, as the window holds it.
struct TValueInput {
  TBarcodeStyle Style = bsCode39;
  QString StyleName;  // as the window names the style: "Code 39", "EAN 13", ...
  QString Text;
  QString AddOn;
  TBarcodeOptions Options;
  bool GS1Strict = false;  // GS1-128: a missing companion identifier refuses the value
};

struct TValueNotes {
  // Why no symbol can be made of the value ("'a' at position 3: Code 39 has no lower
  // case"); empty when it can.
  QString Problem;
  // What the rules did, in the order they ran: padded, cut, check character completed,
  // replaced or appended, add-on cut or ignored.
  QStringList Notes;
};

// Runs the engine's own steps (text preparation, the check step, encoding) on a scratch
// component and reads what they changed; nothing of the rules is repeated here.
TValueNotes ExplainValue(const TValueInput& input);

// A character as the notes quote it: 'a', 'space', or its code for one that does not print.
QString QuoteChar(QChar c);

}  // namespace zimbrel
