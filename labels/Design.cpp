/*
 * Reads a label design from JSON, checks it and writes it back. TJsonReader turns the text into a
 * TJson tree that remembers where each value and key stands; TDesignReader maps that tree onto a
 * TDesign, refusing wrong kinds, keys and ranges with "FILE:LINE:COLUMN: " messages. ParseDesign
 * then runs ValidateDesign, which checks values and whether each object fits on the label.
 * WalkTemplate parses the {field} templates for ExpandTemplate and the field lists, and
 * SerializeDesign writes only what differs from defaults, in a form the reader takes back.
 */
#include "Design.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "StockCatalogue.h"

namespace zimbrel::labels {

namespace {

// A JSON value with where it starts in the file. Objects keep their members in file order and
// where each key stands, so messages can point at the key at fault.
struct TJson {
  // Kind tells which of the value fields below holds the value; the others keep their defaults.
  enum TKind { Null, Bool, Number, String, Array, Object };
  TKind Kind = Null;
  bool BoolValue = false;
  double NumberValue = 0;
  std::string StringValue;
  // Items are filled for a list and Members for an object; only the one matching Kind is used.
  std::vector<TJson> Items;
  struct TMember;
  std::vector<TMember> Members;
  // Where the value's first character stands, both counted from 1.
  int Line = 0, Column = 0;
};

struct TJson::TMember {
  std::string Key;
  // Where the key's opening quote stands, so an unknown or repeated key can be pointed at apart
  // from its value.
  int Line = 0, Column = 0;
  TJson Value;
};

// Kind names as messages use them, such as "must be a number, not a text".
const char* KindName(TJson::TKind kind) {
  switch (kind) {
    case TJson::Null:
      return "null";
    case TJson::Bool:
      return "true or false";
    case TJson::Number:
      return "a number";
    case TJson::String:
      return "a text";
    case TJson::Array:
      return "a list";
    case TJson::Object:
      return "an object";
  }
  return "a value";
}

// The prefix of every placed message, such as "shelf.json:4:12: ".
std::string Where(const std::string& file, int line, int column) {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// Nesting deeper than this is no design; the bound keeps the reader's stack small.
constexpr int MaxDepth = 64;
// A design file is a few kilobytes; this bound keeps a wrong file from costing memory.
constexpr std::size_t MaxDesignBytes = 16 << 20;

// Recursive-descent reader of JSON text. It keeps a byte position with the line and column of that
// position, and each failure throws ELabelUsage placed there. The text and the file name are held
// by reference and must outlive the reader.
class TJsonReader {
 public:
  TJsonReader(std::string_view text, const std::string& file) : FText(text), FFile(file) {}

  TJson Document() {
    // A UTF-8 byte order mark before the value is skipped.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") Advance(3);
    SkipSpace();
    TJson v = Value(0);
    SkipSpace();
    // Only white space may follow the single top-level value.
    if (FPos < FText.size()) Fail("text after the design's closing }");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const {
    throw ELabelUsage(Where(FFile, FLine, FColumn) + message);
  }

  // Moves up to n bytes ahead, never past the end, keeping FLine and FColumn in step.
  void Advance(std::size_t n = 1) {
    for (std::size_t i = 0; i < n && FPos < FText.size(); ++i, ++FPos) {
      const auto b = static_cast<unsigned char>(FText[FPos]);
      // A newline starts the next line at column 1; any other byte counts a column unless it is a
      // UTF-8 continuation byte (10xxxxxx), so "é" (C3 A9) counts as one.
      if (b == '\n') {
        ++FLine;
        FColumn = 1;
      } else if ((b & 0xC0) != 0x80) {
        ++FColumn;  // characters, not bytes: as an editor counts them
      }
    }
  }
  // Gives '\0' past the end, which none of the reader's checks take as a wanted character, so a
  // cut-off text fails at the check that follows.
  char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }
  bool AtEnd() const { return FPos >= FText.size(); }

  // Only the four JSON white-space characters; a comment or any other byte stops the skip.
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
      Advance();
  }

  // Two wordings: one when the text has ended, one naming what stands there instead.
  void Expect(char c, const char* what) {
    if (AtEnd()) Fail(std::string("the file ends where ") + what + " should follow");
    if (Peek() != c) Fail(std::string(what) + " expected, not " + Shown());
    Advance();
  }

  // How the current byte appears in a message: printable ASCII in quotes, any other byte in
  // hexadecimal, e.g. a tab as "byte 0x09".
  std::string Shown() const {
    if (AtEnd()) return "the end of the file";
    const auto b = static_cast<unsigned char>(Peek());
    if (b < 0x20 || b >= 0x7F) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "byte 0x%02X", b);
      return buf;
    }
    return std::string("\"") + Peek() + "\"";
  }

  TJson Value(int depth) {
    // The root is depth 0 and each list or object adds one, so at most 65 levels of nesting are
    // read; deeper input fails before it can exhaust the stack.
    if (depth > MaxDepth) Fail("the values nest too deep");
    TJson v;
    // The place is taken before anything is consumed, so messages about this value point at its
    // first character.
    v.Line = FLine;
    v.Column = FColumn;
    if (AtEnd()) Fail("the file ends where a value should follow");
    const char c = Peek();
    if (c == '{') {
      v.Kind = TJson::Object;
      Advance();
      SkipSpace();
      // An empty object; otherwise a key must follow, so a trailing comma as in {"a": 1,} is
      // refused at the "}".
      if (Peek() == '}') {
        Advance();
        return v;
      }
      while (true) {
        SkipSpace();
        TJson::TMember m;
        m.Line = FLine;
        m.Column = FColumn;
        if (Peek() != '"') Fail("a key in double quotes expected, not " + Shown());
        m.Key = StringBody();
        // A repeated key fails at the later key's opening quote rather than where reading stopped.
        // Because of this check, code reading Members may take the first member of a name as the
        // only one.
        for (const TJson::TMember& other : v.Members)
          if (other.Key == m.Key) {
            FLine = m.Line, FColumn = m.Column;
            Fail("the key \"" + m.Key + "\" is given twice");
          }
        SkipSpace();
        Expect(':', "\":\"");
        SkipSpace();
        m.Value = Value(depth + 1);
        v.Members.push_back(std::move(m));
        SkipSpace();
        if (Peek() == ',') {
          Advance();
          continue;
        }
        Expect('}', "\",\" or \"}\"");
        return v;
      }
    }
    if (c == '[') {
      v.Kind = TJson::Array;
      Advance();
      SkipSpace();
      // As with objects, [1,] is refused: after a comma a value must follow.
      if (Peek() == ']') {
        Advance();
        return v;
      }
      while (true) {
        SkipSpace();
        v.Items.push_back(Value(depth + 1));
        SkipSpace();
        if (Peek() == ',') {
          Advance();
          continue;
        }
        Expect(']', "\",\" or \"]\"");
        return v;
      }
    }
    if (c == '"') {
      v.Kind = TJson::String;
      v.StringValue = StringBody();
      return v;
    }
    // Numbers follow JSON's shape: optional minus, digits, an optional fraction with at least one
    // digit, an optional exponent. "1.", ".5" and "+1" are refused; "-0.5e+3" is read as -500.
    if (c == '-' || (c >= '0' && c <= '9')) {
      v.Kind = TJson::Number;
      const std::size_t start = FPos;
      std::size_t end = FPos;
      const auto digits = [&]() {
        const std::size_t from = end;
        while (end < FText.size() && FText[end] >= '0' && FText[end] <= '9') ++end;
        return end > from;
      };
      if (end < FText.size() && FText[end] == '-') ++end;
      bool ok = digits();
      if (ok && end < FText.size() && FText[end] == '.') {
        ++end;
        ok = digits();
      }
      if (ok && end < FText.size() && (FText[end] == 'e' || FText[end] == 'E')) {
        ++end;
        if (end < FText.size() && (FText[end] == '+' || FText[end] == '-')) ++end;
        ok = digits();
      }
      // from_chars must consume exactly the scanned span and give a finite value; "1e999" is out
      // of range and fails with the same message.
      const auto [ptr, ec] =
          std::from_chars(FText.data() + start, FText.data() + end, v.NumberValue);
      if (!ok || ec != std::errc() || ptr != FText.data() + end || !std::isfinite(v.NumberValue))
        Fail("a number such as 4, 0.5 or 12.75 expected");
      // The cursor moves only once the number is accepted, so a failure points at the number's
      // first character.
      Advance(end - start);
      return v;
    }
    struct TWord {
      std::string_view Text;
      TJson::TKind Kind;
      bool Value;
    };
    // true, false and null are matched as prefixes; a following letter, as in "trueish", is left
    // to the caller's next check, which then fails on it.
    for (const auto& [w, kind, value] :
         {TWord{"true", TJson::Bool, true}, TWord{"false", TJson::Bool, false},
          TWord{"null", TJson::Null, false}}) {
      if (FText.substr(FPos, w.size()) == w) {
        v.Kind = kind;
        v.BoolValue = value;
        Advance(w.size());
        return v;
      }
    }
    Fail("a value expected (a number, \"text\", true, false, [ or {), not " + Shown());
  }

  // Forwards to the namespace-level AppendUtf8, which writes cp as UTF-8.
  static void AppendUtf8(std::string& out, unsigned cp) { labels::AppendUtf8(out, cp); }

  unsigned Hex4() {
    unsigned cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = Peek();
      int d = -1;
      if (h >= '0' && h <= '9') d = h - '0';
      if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
      if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
      if (d < 0) Fail("\\u needs four hexadecimal digits");
      cp = cp * 16 + static_cast<unsigned>(d);
      Advance();
    }
    return cp;
  }

  // A string from its opening quote; UTF-8 in the file, escapes resolved.
  std::string StringBody() {
    // The opening quote's place, for messages about the text as a whole.
    const int line = FLine, column = FColumn;
    Advance();
    std::string out;
    while (true) {
      if (AtEnd()) {
        FLine = line, FColumn = column;
        Fail("a text in double quotes is not closed");
      }
      const char c = Peek();
      if (c == '"') {
        Advance();
        break;
      }
      // Raw bytes below 0x20 are refused; a raw newline is reported at the opening quote, as an
      // unclosed text, and any other control byte where it stands.
      if (static_cast<unsigned char>(c) < 0x20) {
        if (c == '\n') FLine = line, FColumn = column;
        Fail(c == '\n'
                 ? "a text in double quotes is not closed on its line (write \\n for a line break)"
                 : "a control character inside a text (write it as \\u00XX)");
      }
      // Ordinary bytes, UTF-8 multibyte sequences included, are copied unchanged.
      if (c != '\\') {
        out += c;
        Advance();
        continue;
      }
      Advance();
      // A backslash at the very end gives '\0' here, which falls to the unknown-escape failure.
      const char e = Peek();
      Advance();
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned cp = Hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (Peek() != '\\') Fail("a \\u surrogate without its second half");
            Advance();
            if (Peek() != 'u') Fail("a \\u surrogate without its second half");
            Advance();
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("a \\u surrogate without its second half");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low surrogate on its own is refused.
            Fail("a \\u surrogate without its first half");
          }
          // Escapes are written as UTF-8, so the result is UTF-8 whatever mix of raw bytes and
          // escapes the file used.
          AppendUtf8(out, cp);
          break;
        }
        default:
          Fail("an unknown escape in a text (\\\", \\\\, \\n, \\t, \\uXXXX ...)");
      }
    }
    // Only a failure whose reason mentions UTF-8 stops reading; valid UTF-8 that Utf8ToLatin1
    // refuses for another reason is accepted here.
    std::string latin1, why;
    // UTF-8 is checked here so that every later message can echo the text.
    if (!Utf8ToLatin1(out, latin1, why) && why.find("UTF-8") != std::string::npos) {
      FLine = line, FColumn = column;
      Fail("the text is not valid UTF-8");
    }
    return out;
  }

  // A view of the caller's text, which must outlive the reader.
  std::string_view FText;
  const std::string& FFile;
  std::size_t FPos = 0;
  // Both count from 1, and FColumn counts characters as Advance defines them.
  int FLine = 1;
  int FColumn = 1;
};

// Names as design files and messages write them, in lower case; StyleFromName lowers its input, so
// "EAN13" matches too. StyleNames lists them in this order.
struct TStyleName {
  const char* Name;
  TBarcodeStyle Style;
};
constexpr std::array<TStyleName, BarcodeStyleCount> StyleNamesTable{{
    {"code39", bsCode39},
    {"code128a", bsCode128A},
    {"code128b", bsCode128B},
    {"code128c", bsCode128C},
    {"itf", bsCode25Interleaved},
    {"codabar", bsCodabar},
    {"ean8", bsEAN8},
    {"ean13", bsEAN13},
    {"upca", bsUPCA},
    {"upce", bsUPCE},
    {"code128", bsCode128},
    {"gs1-128", bsGS1_128},
    {"itf14", bsITF14},
}};

// Indexed by TDesignObjectType: Object casts the index to the type and ObjectTypeName indexes by
// the type, so this order must match the enum's.
constexpr std::array<const char*, 5> TypeNames{"barcode", "text", "box", "line", "image"};

// Which keys each object type takes, beside "type", "x", "y".
bool KeyFits(TDesignObjectType type, std::string_view key) {
  // Rows in TypeNames' order. "text" is in both the barcode row, as a flag, and the text row, as
  // the text itself; Object tells the two apart by type.
  static const std::array<std::vector<std::string_view>, 5> keys{{
      {"width", "height", "rotation", "style", "data", "module", "text", "check", "addon",
       "bearers", "color"},
      {"width", "rotation", "text", "font", "size", "bold", "italic", "color", "align"},
      {"width", "height", "line", "fill", "color"},
      {"width", "height", "line", "color"},
      {"width", "height", "file"},
  }};
  for (const std::string_view k : keys[static_cast<std::size_t>(type)])
    if (k == key) return true;
  return false;
}

// Turns the TJson tree into a TDesign, checking kinds, known keys and ranges; each message starts
// with the file, line and column of the value or key at fault.
class TDesignReader {
 public:
  TDesignReader(const std::string& file) : FFile(file) {}

  // Both overloads throw ELabelUsage with the place prefixed; the TJson one uses the place where
  // that value starts.
  [[noreturn]] void Fail(int line, int column, const std::string& message) const {
    throw ELabelUsage(Where(FFile, line, column) + message);
  }
  [[noreturn]] void Fail(const TJson& at, const std::string& message) const {
    Fail(at.Line, at.Column, message);
  }

  // E.g. "objects[0] (barcode): "check" must be true or false, not a text".
  void Want(const TJson& v, TJson::TKind kind, const std::string& who, const std::string& key) {
    if (v.Kind != kind)
      Fail(v, who + "\"" + key + "\" must be " + KindName(kind) + ", not " + KindName(v.Kind));
  }

  // The range is low to high inclusive, or above low and at most high when lowIncluded is false,
  // as for "module", where 0 fails. Non-finite values never get here, since the JSON reader
  // refuses them.
  double Number(const TJson& v, const std::string& who, const std::string& key, double low,
                double high, bool lowIncluded = true) {
    Want(v, TJson::Number, who, key);
    const double n = v.NumberValue;
    if (n < low || n > high || (!lowIncluded && n == low))
      Fail(v, who + "\"" + key + "\" must be " + (lowIncluded ? "from " : "above ") +
                  FormatMm(low) + (lowIncluded ? " to " : " and at most ") + FormatMm(high) +
                  ", not " + FormatMm(n));
    return n;
  }

  // A stock is a known layout name, or an object read through the same parsers the command line
  // uses for --page, --label, --grid, --origin and --pitch.
  TLabelLayout Stock(const TJson& v) {
    if (v.Kind == TJson::String) {
      const std::optional<TLabelLayout> found = FindStock(v.StringValue);
      if (!found)
        Fail(v, "unknown stock \"" + v.StringValue + "\" (see zimbrel-cli --list-layouts)");
      return *found;
    }
    if (v.Kind != TJson::Object)
      Fail(v,
           "\"stock\" must be a layout name or an object with \"page\", \"label\", \"grid\", "
           "\"origin\" and \"pitch\", not " +
               std::string(KindName(v.Kind)));
    TLabelLayout l;
    bool hasLabel = false, hasPitch = false;
    for (const TJson::TMember& m : v.Members) {
      // Each as the command line writes it ("A4", "70x37"), or a list of two numbers.
      std::string text;
      // A list of two numbers is turned through FormatMm into the "AxB" text those parsers read.
      if (m.Value.Kind == TJson::Array && m.Value.Items.size() == 2 &&
          m.Value.Items[0].Kind == TJson::Number && m.Value.Items[1].Kind == TJson::Number) {
        text =
            FormatMm(m.Value.Items[0].NumberValue) + "x" + FormatMm(m.Value.Items[1].NumberValue);
      } else if (m.Value.Kind == TJson::String) {
        text = m.Value.StringValue;
      } else {
        Fail(m.Value, "stock: \"" + m.Key +
                          "\" must be a text such as \"70x37\" or a list of two "
                          "numbers, not " +
                          KindName(m.Value.Kind));
      }
      // Keys left out keep TLabelLayout's defaults; only "label" is required.
      try {
        if (m.Key == "page") {
          ParsePageSize("page", text, l.PageWidth, l.PageHeight);
        } else if (m.Key == "label") {
          ParseNumberPair("label", text, l.LabelWidth, l.LabelHeight);
          hasLabel = true;
        } else if (m.Key == "grid") {
          ParseGrid("grid", text, l.Columns, l.Rows);
        } else if (m.Key == "origin") {
          ParseNumberPair("origin", text, l.Left, l.Top);
        } else if (m.Key == "pitch") {
          ParseNumberPair("pitch", text, l.PitchX, l.PitchY);
          hasPitch = true;
        } else {
          Fail(m.Line, m.Column,
               "stock: unknown key \"" + m.Key + "\" (page, label, grid, origin, pitch)");
        }
      } catch (const ELabelUsage& e) {
        const std::string what = e.what();
        // An error that already carries this file's place, such as the unknown-key failure thrown
        // inside this try, passes through unchanged; the parsers' own messages are reworded and
        // placed at the value.
        if (what.rfind(FFile + ":", 0) == 0) throw;
        // "--label must be ..." becomes "stock: "label" must be ...".
        std::string message = what;
        const std::string option = "--" + m.Key;
        if (message.rfind(option, 0) == 0)
          message = "\"" + m.Key + "\"" + message.substr(option.size());
        Fail(m.Value, "stock: " + message);
      }
    }
    if (!hasLabel) Fail(v, "stock: the object needs \"label\", the label's size such as \"70x37\"");
    // Without "pitch" the labels sit edge to edge: each step is the label's own size.
    if (!hasPitch) l.PitchX = l.LabelWidth, l.PitchY = l.LabelHeight;
    // The layout as a whole is checked once every key has been read, and its message is placed at
    // the stock value.
    try {
      ValidateLayout(l);
    } catch (const ELabelUsage& e) {
      Fail(v, std::string("stock: ") + e.what());
    }
    return l;
  }

  // Reads objects[index]. "type" is found first, wherever it stands among the keys, since which
  // other keys fit and what "text" means depend on it.
  TDesignObject Object(const TJson& v, std::size_t index) {
    const std::string bare = "objects[" + std::to_string(index) + "]";
    if (v.Kind != TJson::Object) Fail(v, bare + " must be an object, not " + KindName(v.Kind));
    TDesignObject o;
    o.SourceLine = v.Line;
    o.SourceColumn = v.Column;
    const TJson* type = nullptr;
    // The JSON reader refuses repeated keys, so at most one "type" is found.
    for (const TJson::TMember& m : v.Members)
      if (m.Key == "type") type = &m.Value;
    if (type == nullptr)
      Fail(v, bare + ": the object has no \"type\" (barcode, text, box, line or image)");
    Want(*type, TJson::String, bare + ": ", "type");
    bool known = false;
    for (std::size_t t = 0; t < TypeNames.size(); ++t)
      if (type->StringValue == TypeNames[t]) {
        o.Type = static_cast<TDesignObjectType>(t);
        known = true;
      }
    if (!known)
      Fail(*type, bare + ": unknown object type \"" + type->StringValue +
                      "\" (barcode, text, box, line or image)");
    // The prefix of this object's messages, such as "objects[2] (text): ".
    const std::string who = bare + " (" + type->StringValue + "): ";
    bool hasStyle = false, hasData = false, hasText = false, hasFile = false, hasWidth = false,
         hasHeight = false;
    for (const TJson::TMember& m : v.Members) {
      const TJson& val = m.Value;
      const std::string& k = m.Key;
      if (k == "type") continue;
      // A key that no type takes is called unknown; a key that fits another type is reported as
      // not going with this one, e.g. "font" on a barcode.
      if (k != "x" && k != "y" && !KeyFits(o.Type, k)) {
        bool elsewhere = false;
        for (std::size_t t = 0; t < TypeNames.size(); ++t)
          elsewhere = elsewhere || KeyFits(static_cast<TDesignObjectType>(t), k);
        Fail(m.Line, m.Column,
             who + (elsewhere ? "the key \"" + k + "\" does not go with a " + type->StringValue
                              : "unknown key \"" + k + "\""));
      }
      // Positions and sizes are millimetres from 0 to 10000.
      if (k == "x")
        o.X = Number(val, who, k, 0, 10000);
      else if (k == "y")
        o.Y = Number(val, who, k, 0, 10000);
      else if (k == "width")
        o.Width = Number(val, who, k, 0, 10000), hasWidth = true;
      else if (k == "height")
        o.Height = Number(val, who, k, 0, 10000), hasHeight = true;
      else if (k == "rotation") {
        // Read as a number from 0 to 270, then only the four right angles are kept, so 45 fails
        // with its own message.
        const double r = Number(val, who, k, 0, 270);
        if (r != 0 && r != 90 && r != 180 && r != 270)
          Fail(val, who + "\"rotation\" must be 0, 90, 180 or 270, not " + FormatMm(r));
        o.Rotation = static_cast<int>(r);
      } else if (k == "style") {
        Want(val, TJson::String, who, k);
        // The style is kept as written, in whatever case; only whether it names a style is checked
        // here.
        if (!StyleFromName(val.StringValue))
          Fail(val, who + "unknown style \"" + val.StringValue + "\" (" + StyleNames() + ")");
        o.Style = val.StringValue;
        hasStyle = true;
      } else if (k == "data") {
        Want(val, TJson::String, who, k);
        o.Data = val.StringValue;
        hasData = true;
      } else if (k == "module") {
        // Above 0 and at most 10 mm; when the key is left out, ModuleMM stays empty.
        o.ModuleMM = Number(val, who, k, 0, 10, false);
      } else if (k == "text" && o.Type == TDesignObjectType::Barcode) {
        Want(val, TJson::Bool, who, k);
        o.ShowText = val.BoolValue;
      } else if (k == "text") {
        Want(val, TJson::String, who, k);
        o.Text = val.StringValue;
        hasText = true;
      } else if (k == "check") {
        Want(val, TJson::Bool, who, k);
        o.Check = val.BoolValue;
      } else if (k == "addon") {
        Want(val, TJson::String, who, k);
        o.AddOn = val.StringValue;
      } else if (k == "bearers") {
        Want(val, TJson::Bool, who, k);
        o.BearerBars = val.BoolValue;
      } else if (k == "font") {
        Want(val, TJson::String, who, k);
        if (val.StringValue.empty()) Fail(val, who + "\"font\" must name a font");
        o.Font = val.StringValue;
      } else if (k == "size") {
        // A point size above 0 and at most 500.
        o.Size = Number(val, who, k, 0, 500, false);
      } else if (k == "bold") {
        Want(val, TJson::Bool, who, k);
        o.Bold = val.BoolValue;
      } else if (k == "italic") {
        Want(val, TJson::Bool, who, k);
        o.Italic = val.BoolValue;
      } else if (k == "color" || k == "fill") {
        Want(val, TJson::String, who, k);
        // A colour is kept as the text given, once ParseColor accepts it.
        if (!ParseColor(val.StringValue))
          Fail(val,
               who + "\"" + k + "\" must be a colour as #RRGGBB, not \"" + val.StringValue + "\"");
        (k == "color" ? o.Color : o.Fill) = val.StringValue;
      } else if (k == "align") {
        Want(val, TJson::String, who, k);
        if (val.StringValue == "left")
          o.Align = TTextAlign::Left;
        else if (val.StringValue == "center")
          o.Align = TTextAlign::Center;
        else if (val.StringValue == "right")
          o.Align = TTextAlign::Right;
        else
          Fail(val,
               who + "\"align\" must be left, center or right, not \"" + val.StringValue + "\"");
      } else if (k == "line") {
        // Line thickness in millimetres from 0 to 100, with 0 allowed.
        o.Line = Number(val, who, k, 0, 100);
      } else if (k == "file") {
        Want(val, TJson::String, who, k);
        if (val.StringValue.empty()) Fail(val, who + "\"file\" must name a PNG or SVG file");
        o.File = val.StringValue;
        hasFile = true;
      }
    }
    // Fails at the object's opening brace, naming the missing key and what it holds.
    const auto need = [&](bool has, const char* key, const char* what) {
      if (!has) Fail(v, who + "the object needs \"" + key + "\", " + what);
    };
    switch (o.Type) {
      case TDesignObjectType::Barcode:
        need(hasStyle, "style", "the symbology (ean13, code128, ...)");
        need(hasData, "data", "the text to encode, such as \"{gtin}\"");
        break;
      case TDesignObjectType::Text:
        need(hasText, "text", "such as \"Lot {lot}\"");
        break;
      case TDesignObjectType::Box:
        // A box needs both sizes; the message names height when width is there, and width
        // otherwise, including when both are missing.
        need(hasWidth && hasHeight, hasWidth ? "height" : "width", "its size in mm");
        break;
      case TDesignObjectType::Line:
        // A line runs across or down, so either size will do.
        need(hasWidth || hasHeight, "width", "or \"height\": how far the line runs in mm");
        break;
      case TDesignObjectType::Image:
        need(hasFile, "file", "a PNG or SVG file beside the design");
        need(hasWidth, "width", "its width in mm (the height follows the picture)");
        break;
    }
    return o;
  }

  // The top level takes only "stock" and "objects", both required; the objects are read in order,
  // so a fault in an earlier object is reported first.
  TDesign Design(const TJson& root) {
    if (root.Kind != TJson::Object)
      Fail(root, std::string("a design is an object {\"stock\": ..., \"objects\": [...]}, not ") +
                     KindName(root.Kind));
    TDesign d;
    const TJson* stock = nullptr;
    const TJson* objects = nullptr;
    for (const TJson::TMember& m : root.Members) {
      if (m.Key == "stock")
        stock = &m.Value;
      else if (m.Key == "objects")
        objects = &m.Value;
      else
        Fail(m.Line, m.Column,
             "unknown key \"" + m.Key + "\" (a design has \"stock\" and \"objects\")");
    }
    if (stock == nullptr)
      Fail(root, "the design has no \"stock\": a layout name such as \"a4-3x8-70x37\"");
    if (objects == nullptr)
      Fail(root, "the design has no \"objects\": a list of what goes on the label");
    d.Stock = Stock(*stock);
    // The name is kept only when the stock was given by name, so SerializeDesign writes the name
    // back rather than the expanded layout.
    if (stock->Kind == TJson::String) d.StockName = d.Stock.Name;
    Want(*objects, TJson::Array, "", "objects");
    for (std::size_t i = 0; i < objects->Items.size(); ++i)
      d.Objects.push_back(Object(objects->Items[i], i));
    return d;
  }

 private:
  const std::string& FFile;
};

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (b < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      out += buf;
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Lowers ASCII letters only; other bytes pass unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// The type's name from TypeNames, as the design file writes it.
const char* ObjectTypeName(TDesignObjectType type) {
  return TypeNames[static_cast<std::size_t>(type)];
}

// Case-insensitive for ASCII letters: "Code128" finds bsCode128.
std::optional<TBarcodeStyle> StyleFromName(std::string_view name) {
  const std::string wanted = Lower(name);
  for (const TStyleName& s : StyleNamesTable)
    if (wanted == s.Name) return s.Style;
  return std::nullopt;
}

// Gives an empty string for a style missing from the table.
std::string StyleName(TBarcodeStyle style) {
  for (const TStyleName& s : StyleNamesTable)
    if (s.Style == style) return s.Name;
  return {};
}

std::string StyleNames() {
  std::string out;
  for (const TStyleName& s : StyleNamesTable)
    out += (out.empty() ? "" : ", ") + std::string(s.Name);
  return out;
}

// Exactly "#" and six hexadecimal digits in either case: "#1a2b3c" is read as 0x1A2B3C and handed
// to RGBToColor shifted by 16, 8 and 0 bits. "#12345", "#1234567" and "1A2B3C" are refused.
std::optional<TColor> ParseColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  unsigned rgb = 0;
  const auto [ptr, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  if (ec != std::errc() || ptr != text.data() + 7) return std::nullopt;
  return RGBToColor(rgb >> 16, rgb >> 8, rgb);
}

// Writes the colour as upper-case #RRGGBB.
std::string ColorText(TColor color) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ColorRed(color), ColorGreen(color),
                ColorBlue(color));
  return buf;
}

// A linear search in insertion order; the first entry with that name wins.
const std::string* TFieldValues::Find(std::string_view name) const {
  for (const auto& [key, value] : Values)
    if (key == name) return &value;
  return nullptr;
}

// Replaces an existing value in place, keeping its position, or appends; Set itself never adds a
// second entry for a name already present.
void TFieldValues::Set(std::string_view name, std::string value) {
  for (auto& [key, old] : Values)
    if (key == name) {
      old = std::move(value);
      return;
    }
  Values.emplace_back(std::string(name), std::move(value));
}

// E.g. "objects[3] (barcode)"; an index past the end gives just "objects[3]".
std::string ObjectName(const TDesign& design, std::size_t index) {
  std::string name = "objects[" + std::to_string(index) + "]";
  if (index < design.Objects.size())
    name += std::string(" (") + ObjectTypeName(design.Objects[index].Type) + ")";
  return name;
}

namespace {

// Walks a template: literal text to `literal`, each field name to `field`.
template <class TLiteral, class TField>
void WalkTemplate(std::string_view text, const std::string& objectName, TLiteral literal,
                  TField field) {
  // E.g. "Lot {lot} {{x}}" gives literal "Lot ", field "lot", then literals " ", "{", "x" and "}".
  // Doubled braces are checked before single ones, so "{{" never starts a field.
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      literal(std::string_view("{"));
      i += 2;
    } else if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
      literal(std::string_view("}"));
      i += 2;
    } else if (c == '{') {
      // A field ends at the first "}"; another "{" before it, as in "{a{b}", means the first field
      // is unclosed. The message quotes up to 20 bytes from the brace.
      const std::size_t close = text.find('}', i + 1);
      const std::size_t nested = text.find('{', i + 1);
      if (close == std::string_view::npos || (nested != std::string_view::npos && nested < close))
        throw ELabelUsage(objectName + ": the field at \"" + std::string(text.substr(i, 20)) +
                          "\" has no closing } (write {{ for a brace)");
      // The name is taken as written, spaces included: "{ lot }" looks for the field " lot ".
      const std::string_view name = text.substr(i + 1, close - i - 1);
      if (name.empty())
        throw ELabelUsage(objectName + ": an empty field {} (write {{}} for braces)");
      field(name);
      i = close + 1;
    } else if (c == '}') {
      throw ELabelUsage(objectName + ": a } without its { (write }} for a brace)");
    } else {
      // A run of plain text up to the next brace goes to literal in one call.
      const std::size_t next = text.find_first_of("{}", i);
      const std::size_t end = next == std::string_view::npos ? text.size() : next;
      literal(text.substr(i, end - i));
      i = end;
    }
  }
}

}  // namespace

// Template syntax errors raise ELabelUsage; a field missing from values raises ELabelData.
std::string ExpandTemplate(std::string_view text, const TFieldValues& values,
                           const std::string& objectName) {
  // Text with no brace at all is returned as it is, without walking.
  if (text.find_first_of("{}") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  WalkTemplate(
      text, objectName, [&out](std::string_view s) { out += s; },
      [&](std::string_view name) {
        const std::string* value = values.Find(name);
        if (value == nullptr)
          throw ELabelData(objectName + ": the data has no field {" + std::string(name) + "}");
        out += *value;
      });
  return out;
}

// Distinct field names in order of first appearance; syntax errors raise ELabelUsage naming
// objectName.
static std::vector<std::string> TemplateFieldsOf(std::string_view text,
                                                 const std::string& objectName) {
  std::vector<std::string> names;
  WalkTemplate(
      text, objectName, [](std::string_view) {},
      [&names](std::string_view name) {
        for (const std::string& n : names)
          if (n == name) return;
        names.emplace_back(name);
      });
  return names;
}

// Errors name "the template", since no object is known here.
std::vector<std::string> TemplateFields(std::string_view text) {
  return TemplateFieldsOf(text, "the template");
}

// Checks the layout, ranges, colours, per-type requirements and template syntax, and that each
// object starts inside the label and ends within it. A non-empty fileName adds each object's
// source place to messages.
void ValidateDesign(const TDesign& design, const std::string& fileName) {
  ValidateLayout(design.Stock);
  const double w = design.Stock.LabelWidth;
  const double h = design.Stock.LabelHeight;
  constexpr double Tolerance = 1e-6;
  for (std::size_t i = 0; i < design.Objects.size(); ++i) {
    const TDesignObject& o = design.Objects[i];
    // E.g. "shelf.json:4:5: objects[0] (barcode): "; an object with no source line gets only its
    // name.
    const std::string prefix =
        (fileName.empty() || o.SourceLine == 0 ? std::string()
                                               : Where(fileName, o.SourceLine, o.SourceColumn)) +
        ObjectName(design, i) + ": ";
    const auto fail = [&prefix](const std::string& message) {
      throw ELabelUsage(prefix + message);
    };
    // The negated test also catches NaN, which a test such as value < 0 would let through.
    for (const auto& [value, key] : {std::pair{o.X, "x"}, std::pair{o.Y, "y"},
                                     std::pair{o.Width, "width"}, std::pair{o.Height, "height"}})
      if (!(std::isfinite(value) && value >= 0))
        fail(std::string("\"") + key + "\" must be a number of millimetres from 0, not " +
             FormatMm(value));
    if (o.Rotation != 0 && o.Rotation != 90 && o.Rotation != 180 && o.Rotation != 270)
      fail("\"rotation\" must be 0, 90, 180 or 270, not " + std::to_string(o.Rotation));
    if (!ParseColor(o.Color))
      fail("\"color\" must be a colour as #RRGGBB, not \"" + o.Color + "\"");
    if (!o.Fill.empty() && !ParseColor(o.Fill))
      fail("\"fill\" must be a colour as #RRGGBB, not \"" + o.Fill + "\"");
    // The extent across and down that the object claims; rotation turns it about its corner.
    double across = o.Width, down = o.Height;
    switch (o.Type) {
      case TDesignObjectType::Barcode:
        if (!StyleFromName(o.Style))
          fail("unknown style \"" + o.Style + "\" (" + StyleNames() + ")");
        if (o.ModuleMM && !(*o.ModuleMM > 0 && std::isfinite(*o.ModuleMM)))
          fail("\"module\" must be above 0 mm");
        // The prefix without its final ": " names the object for template errors, which add their
        // own; only the syntax is checked here, not whether the fields exist.
        TemplateFieldsOf(o.Data, prefix.substr(0, prefix.size() - 2));
        TemplateFieldsOf(o.AddOn, prefix.substr(0, prefix.size() - 2));
        break;
      case TDesignObjectType::Text:
        if (!(o.Size > 0 && o.Size <= 500)) fail("\"size\" must be above 0 and at most 500 points");
        if (o.Font.empty()) fail("\"font\" must name a font");
        TemplateFieldsOf(o.Text, prefix.substr(0, prefix.size() - 2));
        // A text's extent down is not known from the design, so only its starting point must lie
        // within the label's height.
        down = 0;
        break;
      case TDesignObjectType::Box:
        if (!(o.Width > 0 && o.Height > 0)) fail("a box needs a width and a height above 0 mm");
        break;
      case TDesignObjectType::Line:
        if (!(o.Width > 0 || o.Height > 0)) fail("a line needs a width or a height above 0 mm");
        break;
      case TDesignObjectType::Image:
        if (o.File.empty()) fail("an image needs a PNG or SVG file");
        if (!(o.Width > 0)) fail("an image needs a width above 0 mm");
        break;
    }
    // Checked for every type, not only boxes and lines.
    if (!(std::isfinite(o.Line) && o.Line >= 0 && o.Line <= 100))
      fail("\"line\" must be from 0 to 100 mm, not " + FormatMm(o.Line));
    // A quarter turn swaps the extents: a barcode 30 wide and 10 high at 90 degrees claims 10
    // across and 30 down.
    if (o.Rotation == 90 || o.Rotation == 270) std::swap(across, down);
    // The start must lie strictly inside the label and the end at most on its edge, within 1e-6
    // mm. On a 70 mm label, x 60 with width 15 reaches 75 and fails, and x 70 with width 0 fails
    // too.
    if (o.X >= w - Tolerance || o.X + across > w + Tolerance)
      fail("reaches " + FormatMm(o.X + across) + " mm across, beyond the label's width of " +
           FormatMm(w) + " mm");
    if (o.Y >= h - Tolerance || o.Y + down > h + Tolerance)
      fail("reaches " + FormatMm(o.Y + down) + " mm down, beyond the label's height of " +
           FormatMm(h) + " mm");
  }
}

// Every field named in an object's data, add-on or text must be in available; the first one
// missing fails with the list of what the records bring, e.g. "{name}, {gtin}".
void CheckDesignFields(const TDesign& design, const std::vector<std::string>& available) {
  for (std::size_t i = 0; i < design.Objects.size(); ++i) {
    const TDesignObject& o = design.Objects[i];
    for (const std::string* text : {&o.Data, &o.AddOn, &o.Text}) {
      for (const std::string& name : TemplateFields(*text)) {
        bool found = false;
        for (const std::string& a : available) found = found || a == name;
        if (found) continue;
        std::string offer;
        for (const std::string& a : available) offer += (offer.empty() ? "{" : ", {") + a + "}";
        throw ELabelUsage(ObjectName(design, i) + ": the data has no field {" + name +
                          "}; the records bring " + (offer.empty() ? "no fields" : offer));
      }
    }
  }
}

// The size is checked before any parsing; then reading, mapping and ValidateDesign run in that
// order, and any of them may raise ELabelUsage.
TDesign ParseDesign(std::string_view json, const std::string& fileName,
                    const std::string& baseDir) {
  if (json.size() > MaxDesignBytes)
    throw ELabelUsage(fileName + ": the design file is larger than " +
                      std::to_string(MaxDesignBytes >> 20) + " MB");
  const TJson root = TJsonReader(json, fileName).Document();
  TDesign design = TDesignReader(fileName).Design(root);
  design.BaseDir = baseDir;
  ValidateDesign(design, fileName);
  return design;
}

TDesign LoadDesign(const std::string& path) {
  // Read in binary, so that every byte, line ends included, reaches the reader unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw ELabelUsage("cannot read the design \"" + path + "\": no such file or no permission");
  std::string text;
  char buf[65536];
  // Reading stops once the text passes MaxDesignBytes, so a huge file is not read to its end; the
  // last short read still counts through gcount.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > MaxDesignBytes)
      throw ELabelUsage(path + ": the design file is larger than " +
                        std::to_string(MaxDesignBytes >> 20) + " MB");
  }
  // A read error other than reaching the end of the file.
  if (in.bad()) throw ELabelUsage("cannot read the design \"" + path + "\"");
  // The folder part of the path becomes BaseDir: "labels/shelf.json" gives "labels", and a bare
  // "shelf.json" gives ".".
  const std::size_t slash = path.find_last_of('/');
  return ParseDesign(text, path, slash == std::string::npos ? "." : path.substr(0, slash));
}

// The shortest form that reads back as the same number: a value too small for a fixed number
// of decimals ("size": 1e-9) must not come back as 0, which the reader refuses.
namespace {

// If FormatMm's text parses back to exactly v it is used; otherwise to_chars gives the shortest
// text that does.
std::string JsonNumber(double v) {
  const std::string fixed = FormatMm(v);
  double back = 0;
  std::from_chars(fixed.data(), fixed.data() + fixed.size(), back);
  if (back == v) return fixed;
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : fixed;
}

}  // namespace

// Writes "type", "x" and "y" for every object, and any other key only where it is required or
// differs from a default-constructed TDesignObject; the reader leaves a missing key at that
// default.
std::string SerializeDesign(const TDesign& design) {
  std::string out = "{\"stock\": ";
  const TLabelLayout& l = design.Stock;
  if (!design.StockName.empty()) {
    AppendJsonString(out, design.StockName);
  } else {
    const auto pair = [](double a, double b) { return FormatMm(a) + "x" + FormatMm(b); };
    std::string page = l.PageName();
    // Only A4 and Letter are written by name; any other page is written as its width x height.
    if (page != "A4" && page != "Letter") page = pair(l.PageWidth, l.PageHeight);
    out += "{\"page\": ";
    AppendJsonString(out, page);
    out += ", \"label\": \"" + pair(l.LabelWidth, l.LabelHeight) + "\", \"grid\": \"" +
           std::to_string(l.Columns) + "x" + std::to_string(l.Rows) + "\", \"origin\": \"" +
           FormatMm(l.Left) + "," + FormatMm(l.Top) + "\", \"pitch\": \"" +
           pair(l.PitchX, l.PitchY) + "\"}";
  }
  out += ",\n \"objects\": [";
  // The values to compare against: a value equal to its default is left out.
  const TDesignObject defaults;
  for (std::size_t i = 0; i < design.Objects.size(); ++i) {
    const TDesignObject& o = design.Objects[i];
    out += i == 0 ? "\n  {" : ",\n  {";
    out += "\"type\": \"" + std::string(ObjectTypeName(o.Type)) + "\", \"x\": " + JsonNumber(o.X) +
           ", \"y\": " + JsonNumber(o.Y);
    const auto num = [&out](const char* key, double v) {
      out += std::string(", \"") + key + "\": " + JsonNumber(v);
    };
    const auto str = [&out](const char* key, const std::string& v) {
      out += std::string(", \"") + key + "\": ";
      AppendJsonString(out, v);
    };
    const auto flag = [&out](const char* key, bool v) {
      out += std::string(", \"") + key + "\": " + (v ? "true" : "false");
    };
    switch (o.Type) {
      case TDesignObjectType::Barcode:
        if (o.Width > 0) num("width", o.Width);
        if (o.Height > 0) num("height", o.Height);
        str("style", o.Style);
        str("data", o.Data);
        if (o.ModuleMM) num("module", *o.ModuleMM);
        if (!o.ShowText) flag("text", false);
        if (o.Check) flag("check", true);
        if (!o.AddOn.empty()) str("addon", o.AddOn);
        if (!o.BearerBars) flag("bearers", false);
        if (o.Color != defaults.Color) str("color", o.Color);
        break;
      case TDesignObjectType::Text:
        if (o.Width > 0) num("width", o.Width);
        str("text", o.Text);
        if (o.Font != defaults.Font) str("font", o.Font);
        if (o.Size != defaults.Size) num("size", o.Size);
        if (o.Bold) flag("bold", true);
        if (o.Italic) flag("italic", true);
        if (o.Color != defaults.Color) str("color", o.Color);
        if (o.Align != TTextAlign::Left)
          str("align", o.Align == TTextAlign::Center ? "center" : "right");
        break;
      case TDesignObjectType::Box:
      case TDesignObjectType::Line:
        // A box always writes both sizes, which the reader requires; a line writes only the sizes
        // above 0.
        if (o.Width > 0 || o.Type == TDesignObjectType::Box) num("width", o.Width);
        if (o.Height > 0 || o.Type == TDesignObjectType::Box) num("height", o.Height);
        if (o.Line != defaults.Line) num("line", o.Line);
        // "fill" is written only for boxes, the one type whose keys include it.
        if (o.Type == TDesignObjectType::Box && !o.Fill.empty()) str("fill", o.Fill);
        if (o.Color != defaults.Color) str("color", o.Color);
        break;
      case TDesignObjectType::Image:
        // An image's width is required, so it is always written.
        num("width", o.Width);
        if (o.Height > 0) num("height", o.Height);
        str("file", o.File);
        break;
    }
    // Rotation is written only for barcodes and texts, the two types whose keys include it.
    if (o.Rotation != 0 &&
        (o.Type == TDesignObjectType::Barcode || o.Type == TDesignObjectType::Text))
      out += ", \"rotation\": " + std::to_string(o.Rotation);
    out += '}';
  }
  // An empty list closes as "[]}"; otherwise the closing bracket goes on its own line.
  out += design.Objects.empty() ? "]}\n" : "\n ]}\n";
  return out;
}

}  // namespace zimbrel::labels
