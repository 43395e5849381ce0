// GS1 element strings: the application identifiers this system knows, with their lengths,
// character sets, dates and check digits.
#include "GS1.h"

#include "Code128Auto.h"
#include "QuorvBarcode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zimbrel {

namespace {

enum class TGS1Format {
  Numeric,       // digits
  Text,          // GS1's 82 characters
  CountryText,   // a 3-digit country code, then GS1 characters
};

enum class TGS1Extra {
  None,
  CheckDigit,    // the last digit is the GS1 modulo 10 check digit
  Date,          // YYMMDD, day 00 allowed (a month without a day)
  DateTime,      // YYMMDDHHMM, a real day
};

struct TGS1Rule {
  const char* AI;
  TGS1Format Format;
  int MinLength;
  int MaxLength;
  TGS1Extra Extra;
};

using F = TGS1Format;
using E = TGS1Extra;

constexpr TGS1Rule Rules[] = {
    {"00", F::Numeric, 18, 18, E::CheckDigit},   // SSCC
    {"01", F::Numeric, 14, 14, E::CheckDigit},   // GTIN
    {"02", F::Numeric, 14, 14, E::CheckDigit},   // GTIN of contained trade items
    {"10", F::Text, 1, 20, E::None},             // batch or lot
    {"11", F::Numeric, 6, 6, E::Date},           // production date
    {"12", F::Numeric, 6, 6, E::Date},           // due date
    {"13", F::Numeric, 6, 6, E::Date},           // packaging date
    {"15", F::Numeric, 6, 6, E::Date},           // best before
    {"16", F::Numeric, 6, 6, E::Date},           // sell by
    {"17", F::Numeric, 6, 6, E::Date},           // expiry
    {"20", F::Numeric, 2, 2, E::None},           // variant
    {"21", F::Text, 1, 20, E::None},             // serial number
    {"22", F::Text, 1, 20, E::None},             // consumer product variant
    {"30", F::Numeric, 1, 8, E::None},           // variable count
    {"37", F::Numeric, 1, 8, E::None},           // count of trade items
    {"240", F::Text, 1, 30, E::None},            // additional product identification
    {"241", F::Text, 1, 30, E::None},            // customer part number
    {"250", F::Text, 1, 30, E::None},            // secondary serial number
    {"251", F::Text, 1, 30, E::None},            // reference to source entity
    {"400", F::Text, 1, 30, E::None},            // customer's purchase order number
    {"401", F::Text, 1, 30, E::None},            // global identification number for consignment
    {"402", F::Numeric, 17, 17, E::CheckDigit},  // global shipment identification number
    {"403", F::Text, 1, 30, E::None},            // routing code
    {"410", F::Numeric, 13, 13, E::CheckDigit},  // ship to GLN
    {"411", F::Numeric, 13, 13, E::CheckDigit},  // bill to GLN
    {"412", F::Numeric, 13, 13, E::CheckDigit},  // purchased from GLN
    {"413", F::Numeric, 13, 13, E::CheckDigit},  // ship for GLN
    {"414", F::Numeric, 13, 13, E::CheckDigit},  // physical location GLN
    {"415", F::Numeric, 13, 13, E::CheckDigit},  // invoicing party GLN
    {"416", F::Numeric, 13, 13, E::CheckDigit},  // production or service location GLN
    {"417", F::Numeric, 13, 13, E::CheckDigit},  // party GLN
    {"420", F::Text, 1, 20, E::None},            // ship to postal code
    {"421", F::CountryText, 4, 12, E::None},     // ship to postal code with country
    {"422", F::Numeric, 3, 3, E::None},          // country of origin
    {"7003", F::Numeric, 10, 10, E::DateTime},   // expiry date and time
    {"8005", F::Numeric, 6, 6, E::None},         // price per unit of measure
    {"8020", F::Text, 1, 25, E::None},           // payment slip reference number
};
static_assert(std::size(Rules) == 37);

// Trade and logistic measures 3100 to 3699 (the last digit places the decimal point): the
// first three digits of the identifiers that exist.
constexpr int MeasurePrefixes[][2] = {{310, 316}, {320, 337}, {340, 357}, {360, 369}};
constexpr TGS1Rule MeasureRule{"", F::Numeric, 6, 6, E::None};

// The first two digits of identifiers whose element length is predefined: readers split
// these without a separator.
constexpr const char* PredefinedLength[] = {"00", "01", "02", "03", "04", "11", "12", "13", "14", "15", "16",
                                            "17", "18", "19", "20", "31", "32", "33", "34", "35", "36", "41"};

// Enough of a long piece of data to recognise it in a message.
constexpr std::size_t MaxEcho = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


// GS1's character set 82: what element data may hold.
bool IsGS1Char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c)) return true;
  return c != '\0' && std::strchr("!\"%&'()*+,-./:;<=>?_", c) != nullptr;
}

const TGS1Rule* FindRule(std::string_view ai) {
  for (const TGS1Rule& r : Rules)
    if (ai == r.AI) return &r;
  if (ai.size() == 4 && IsAllDigits(ai)) {
    const int prefix = (ai[0] - '0') * 100 + (ai[1] - '0') * 10 + (ai[2] - '0');
    for (const auto& range : MeasurePrefixes)
      if (prefix >= range[0] && prefix <= range[1]) return &MeasureRule;
  }
  return nullptr;
}

int Two(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

std::string TwoDigits(int v) { return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)}; }

// Why YYMMDD is no date, or an empty string. Years are 2000 + YY for leap years: within the
// century GS1 reads a date in, a year divisible by 4 is a leap year.
std::string DateProblem(std::string_view d, bool dayZeroAllowed) {
  const int year = Two(d, 0);
  const int month = Two(d, 2);
  const int day = Two(d, 4);
  if (month < 1 || month > 12) return "month " + TwoDigits(month);
  if (day == 0) return dayZeroAllowed ? std::string() : "day 00";
  static constexpr int Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > Days[month - 1]) return "day " + TwoDigits(day) + " of month " + TwoDigits(month);
  if (month == 2 && day == 29 && year % 4 != 0) return "day 29 of month 02 in a year that is not a leap year";
  return {};
}

std::string Echo(std::string_view data) {
  if (data.size() <= MaxEcho) return std::string(data);
  return std::string(data.substr(0, MaxEcho)) + "...";
}

std::string CharName(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (c == ' ') return "a space";
  if (u < 0x20 || u >= 0x7F) {
    static const char Hex[] = "0123456789ABCDEF";
    return std::string("byte \\x") + Hex[u >> 4] + Hex[u & 0xF];
  }
  return std::string("\"") + c + "\"";
}

// Checks one element and completes its check digit when asked; returns the problem without
// the element's name.
std::string CheckElement(const TGS1Rule& rule, std::string& data, bool completeCheckDigits) {
  const auto length = static_cast<int>(data.size());
  if (data.empty()) return "no data";
  if (rule.Format == F::Numeric) {
    for (char c : data)
      if (!IsDigit(c)) return "only digits are allowed, not " + CharName(c);
  } else {
    for (char c : data)
      if (!IsGS1Char(c)) return CharName(c) + " is not allowed in GS1 data";
    if (rule.Format == F::CountryText && (length < 3 || !IsAllDigits(std::string_view(data).substr(0, 3))))
      return "it must start with a 3-digit country code";
  }
  if (rule.Extra == E::CheckDigit && completeCheckDigits && length == rule.MaxLength - 1) {
    data += static_cast<char>('0' + GS1CheckDigit(data));
    return {};
  }
  if (rule.MinLength == rule.MaxLength && length != rule.MaxLength) {
    std::string need = std::to_string(rule.MaxLength);
    if (rule.Extra == E::CheckDigit && completeCheckDigits) need = std::to_string(rule.MaxLength - 1) + " or " + need;
    return need + " digits needed, " + std::to_string(length) + " given";
  }
  if (length > rule.MaxLength)
    return "at most " + std::to_string(rule.MaxLength) + " characters, " + std::to_string(length) + " given";
  if (rule.Format == F::CountryText && length < rule.MinLength) return "no postal code after the country code";
  switch (rule.Extra) {
    case E::None: break;
    case E::CheckDigit: {
      const int check = GS1CheckDigit(std::string_view(data).substr(0, data.size() - 1));
      if (data.back() - '0' != check)
        return std::string("check digit ") + data.back() + ", should be " + static_cast<char>('0' + check);
      break;
    }
    case E::Date: return DateProblem(data, true);
    case E::DateTime: {
      std::string problem = DateProblem(data, false);
      if (!problem.empty()) return problem;
      if (Two(data, 6) > 23) return "hour " + TwoDigits(Two(data, 6));
      if (Two(data, 8) > 59) return "minute " + TwoDigits(Two(data, 8));
      break;
    }
  }
  return {};
}

}  // namespace

int GS1CheckDigit(std::string_view digits) {
  if (!IsAllDigits(digits)) return -1;
  int sum = 0;
  int weight = 3;
  for (std::size_t i = digits.size(); i-- > 0;) {
    sum += weight * (digits[i] - '0');
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

std::string ParseGS1(std::string_view text, bool completeCheckDigits, std::vector<TGS1Element>& elements) {
  elements.clear();
  if (text.empty()) return "no element string given, such as (01)09501101530003";
  if (text[0] != '(')
    return "the text must start with an application identifier in parentheses, such as (01)";
  std::size_t pos = 0;
  std::size_t dataChars = 0;
  while (pos < text.size()) {
    const std::size_t close = text.find(')', pos + 1);
    const std::size_t nextOpen = text.find('(', pos + 1);
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close))
      return Echo(text.substr(pos, nextOpen == std::string_view::npos ? std::string_view::npos : nextOpen - pos)) +
             ": the closing parenthesis is missing";
    const std::string_view ai = text.substr(pos + 1, close - pos - 1);
    std::string named(1, '(');
    named.append(Echo(ai)).push_back(')');
    if (ai.size() < 2 || ai.size() > 4 || !IsAllDigits(ai))
      return named + ": an application identifier is 2 to 4 digits";
    const TGS1Rule* rule = FindRule(ai);
    if (rule == nullptr) return named + ": unknown application identifier";
    const std::size_t end = std::min(text.find('(', close + 1), text.size());
    TGS1Element element;
    element.AI = std::string(ai);
    element.Data = std::string(text.substr(close + 1, end - close - 1));
    const std::string problem = CheckElement(*rule, element.Data, completeCheckDigits);
    if (!problem.empty()) {
      const std::string given(text.substr(close + 1, end - close - 1));
      if (!given.empty()) named.append(" ").append(Echo(given));
      return named.append(": ").append(problem);
    }
    element.NeedsSeparator = std::none_of(std::begin(PredefinedLength), std::end(PredefinedLength),
                                          [&ai](const char* p) { return ai.substr(0, 2) == p; });
    dataChars += element.AI.size() + element.Data.size();
    if (!elements.empty() && elements.back().NeedsSeparator) ++dataChars;
    elements.push_back(std::move(element));
    pos = end;
  }
  if (dataChars > GS1MaxDataChars) {
    const std::string n = std::to_string(dataChars);
    elements.clear();
    return "the element strings take " + n + " data characters (identifiers, data and separators); at most " +
           std::to_string(GS1MaxDataChars) + " fit one symbol";
  }
  return {};
}

std::string GS1HumanReadable(const std::vector<TGS1Element>& elements) {
  std::string s;
  for (const TGS1Element& e : elements) s += "(" + e.AI + ")" + e.Data;
  return s;
}

std::vector<int> GS1Code128Units(const std::vector<TGS1Element>& elements) {
  std::vector<int> units{Code128FNC1Unit};
  for (std::size_t k = 0; k < elements.size(); ++k) {
    for (char c : elements[k].AI + elements[k].Data) units.push_back(static_cast<unsigned char>(c));
    if (elements[k].NeedsSeparator && k + 1 < elements.size()) units.push_back(Code128FNC1Unit);
  }
  return units;
}

std::string GS1ScanText(const std::vector<TGS1Element>& elements) {
  std::string s;
  for (std::size_t k = 0; k < elements.size(); ++k) {
    s += elements[k].AI + elements[k].Data;
    if (elements[k].NeedsSeparator && k + 1 < elements.size()) s += '\x1D';
  }
  return s;
}

bool TQuorvBarcode::VerifyGS1_128() {
  std::vector<TGS1Element> elements;
  FRefusal = ParseGS1(FCode, FOptions.Contains(boCheckCRC), elements);
  if (!FRefusal.empty()) return false;
  FCode = GS1HumanReadable(elements);
  return true;
}

std::string TQuorvBarcode::EncodeGS1_128() const {
  std::vector<TGS1Element> elements;
  if (!ParseGS1(FCode, false, elements).empty()) return {};
  return Code128ValueTokens(Code128Shortest(GS1Code128Units(elements)));
}

std::string TQuorvBarcode::GS1_128ScanText() const {
  std::vector<TGS1Element> elements;
  if (!ParseGS1(FCode, false, elements).empty()) return FCode;
  return GS1ScanText(elements);
}

}  // namespace zimbrel
