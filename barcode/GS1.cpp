// GS1 element strings: parsing, the checks each identifier's row asks for, associations
// between identifiers, and what the symbol and a reader make of them.
#include "GS1.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "Code128Auto.h"
#include "GS1Table.h"
#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

// Enough of a long piece of data to recognise it in a message.
constexpr std::size_t MaxEcho = 40;

// The first two digits of identifiers whose element length is predefined: readers split
// these without a separator.
constexpr std::string_view PredefinedLength[] = {"00", "01", "02", "03", "04", "11", "12", "13",
                                                 "14", "15", "16", "17", "18", "19", "20", "31",
                                                 "32", "33", "34", "35", "36", "41"};

// GS1's character set 82 in the order of its values (the check pair of CSET 32 weighs them).
constexpr std::string_view CSet82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
// Alphabet of the two check characters; a character's position here is its value, 0 to 31.
constexpr std::string_view CSet32 = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
// CheckPair turns each character's position in CSet82 into its weight and picks check characters
// by indices 0 to 31 in CSet32, so both strings must keep exactly these lengths.
static_assert(CSet82.size() == 82 && CSet32.size() == 32);

// Plain range tests rather than <cctype>, so the answer depends neither on the locale nor on
// whether char is signed.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
// Membership in CSet82, the set used by every part whose set letter is not N, Y or Z.
bool IsGS1Char(char c) {
  return c != '\0' && CSet82.find(c) != std::string_view::npos;
}
// CSET 39: digits, capitals, "#", "-" and "/".
bool IsGS1Char39(char c) {
  return IsDigit(c) || IsUpper(c) || c == '#' || c == '-' || c == '/';
}
// CSET 64: the URL-safe base 64 alphabet and its "=" padding.
bool IsGS1Char64(char c) {
  return IsDigit(c) || IsUpper(c) || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '=';
}

// Precondition: s[at] and s[at + 1] exist and are digits; nothing is checked here. For example,
// Two("0931", 2) is 31.
int Two(std::string_view s, std::size_t at) {
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// Zero-padded for 0 to 99, so 7 becomes "07"; larger values do not give two digits.
std::string TwoDigits(int v) {
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

bool LeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Why a date is none, or an empty string. With a two-digit year the century is the one GS1
// reads the date in, in which a year divisible by 4 is a leap year.
std::string DateProblem(int year, int month, int day, bool dayZeroAllowed) {
  // The table lets February have 29 days so that the leap-year test below can give its own
  // message. For example, 2023, 02, 29 passes the table and then fails as not a leap year.
  if (month < 1 || month > 12) return "month " + TwoDigits(month);
  // Day 00 is accepted only for the "date0" check.
  if (day == 0) return dayZeroAllowed ? std::string() : "day 00";
  static constexpr int Days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > Days[month - 1]) return "day " + TwoDigits(day) + " of month " + TwoDigits(month);
  if (month == 2 && day == 29 && !LeapYear(year))
    return "day 29 of month 02 in a year that is not a leap year";
  return {};
}

std::string YYMMDDProblem(std::string_view d, bool dayZeroAllowed) {
  // The year is always 2000 plus YY. Within 2000 to 2099 the Gregorian rule of LeapYear reduces to
  // divisibility by 4, so "240229" is accepted and "230229" is not.
  return DateProblem(2000 + Two(d, 0), Two(d, 2), Two(d, 4), dayZeroAllowed);
}

// t holds HHMM, or HHMMSS when withSeconds is set. Hours run 00 to 23, and minutes and seconds 00
// to 59.
std::string TimeProblem(std::string_view t, bool withSeconds = false) {
  if (Two(t, 0) > 23) return "hour " + TwoDigits(Two(t, 0));
  if (Two(t, 2) > 59) return "minute " + TwoDigits(Two(t, 2));
  if (withSeconds && Two(t, 4) > 59) return "second " + TwoDigits(Two(t, 4));
  return {};
}

// Keeps messages short: data longer than 40 characters is cut to its first 40 and followed by
// "...".
std::string Echo(std::string_view data) {
  if (data.size() <= MaxEcho) return std::string(data);
  return std::string(data.substr(0, MaxEcho)) + "...";
}

// Spaces, control bytes and bytes from 0x7F up are hard to see inside quotes, so they are named in
// words or as a hex escape, such as byte \x1D. Every other character is shown in double quotes.
std::string CharName(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (c == ' ') return "a space";
  if (u < 0x20 || u >= 0x7F) {
    static const char Hex[] = "0123456789ABCDEF";
    return std::string("byte \\x") + Hex[u >> 4] + Hex[u & 0xF];
  }
  return std::string("\"") + c + "\"";
}

// The IBAN check: the country and check digits moved to the end, letters as 10 to 35,
// the number modulo 97 is 1.
bool IbanValid(std::string_view iban) {
  // Requires two capitals, two digits and at least one more character. Letters and digits after
  // them are accepted, and anything else fails.
  if (iban.size() < 5 || !IsUpper(iban[0]) || !IsUpper(iban[1]) || !IsDigit(iban[2]) ||
      !IsDigit(iban[3]))
    return false;
  int rest = 0;
  const std::string moved = std::string(iban.substr(4)) + std::string(iban.substr(0, 4));
  // The remainder is kept below 97 after each step, so rest * 100 + 35 stays under 9,735 and no
  // big-number arithmetic is needed. A letter adds two decimal digits, so it multiplies by 100.
  for (char c : moved) {
    if (IsDigit(c))
      rest = (rest * 10 + (c - '0')) % 97;
    else if (IsUpper(c))
      rest = (rest * 100 + (c - 'A' + 10)) % 97;
    else
      return false;
  }
  return rest == 1;
}

// The two CSET 32 check characters of the characters before them: their CSET 82 values
// weighted by the primes from 2 upward, right to left, modulo 1021.
std::string CheckPair(std::string_view data) {
  // The rightmost character is weighted by 2, the next by 3, and so on. Only the last 25
  // characters are weighed, and any further left are ignored.
  static constexpr int Primes[] = {2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                   43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};
  int sum = 0;
  std::size_t k = 0;
  for (std::size_t i = data.size(); i-- > 0 && k < std::size(Primes); ++k)
    sum += static_cast<int>(CSet82.find(data[i])) * Primes[k];
  // The sum is now 0 to 1020. It is written as sum / 32 and sum % 32. For example, "A" sits at
  // position 29 in CSet82, so the sum is 58, giving CSet32[1] and CSet32[26], that is "3U".
  sum %= 1021;
  return {CSet32[static_cast<std::size_t>(sum / 32)], CSet32[static_cast<std::size_t>(sum % 32)]};
}

// One part of a row's format.
struct TPart {
  // The set letter: N for digits, Y and Z for the 39- and 64-character sets, and anything else for
  // CSET 82.
  char Set = 'N';
  // Min and Max are the part's length range in characters. Min equals Max for a fixed length.
  int Min = 0;
  int Max = 0;
  // Set by a leading "?". An optional part adds nothing to the element's minimum length.
  bool Optional = false;
  // A view into the format string handed to Parts, which must outlive the part. It keeps the
  // leading "/", and Has relies on that.
  std::string_view Checks;  // "/mod10/zero" and the like
  bool Fixed() const { return Min == Max; }
  bool Has(std::string_view check) const {
    // Only whole slash-delimited words match. For Checks "/date0", "date" is found at 1 but is
    // followed by '0', so it does not match. In the same way, "country" never matches
    // "/country999".
    std::size_t at = 0;
    while ((at = Checks.find(check, at)) != std::string_view::npos) {
      const std::size_t end = at + check.size();
      if (at > 0 && Checks[at - 1] == '/' && (end == Checks.size() || Checks[end] == '/'))
        return true;
      at = end;
    }
    return false;
  }
};

int Number(std::string_view s) {
  // Used on format lengths and on four-digit years. An empty view gives 0, and there is no
  // overflow check.
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// A format is words separated by single spaces, each of the form [?]set length[/check...]. The
// length is n, or min..max, where a missing min means 1. For example, "N14/mod10" gives Set N, Min
// = Max = 14 and Checks "/mod10", and "?X..20" gives an optional part of 1 to 20.
std::vector<TPart> Parts(std::string_view format) {
  std::vector<TPart> parts;
  while (!format.empty()) {
    // find returns npos for the last word, and min clamps that to the end.
    const std::size_t space = std::min(format.find(' '), format.size());
    std::string_view word = format.substr(0, space);
    // The clamp lets the last word consume the rest of the format, which ends the loop.
    format.remove_prefix(std::min(space + 1, format.size()));
    TPart part;
    if (word.front() == '?') {
      part.Optional = true;
      word.remove_prefix(1);
    }
    part.Set = word.front();
    word.remove_prefix(1);
    const std::size_t slash = std::min(word.find('/'), word.size());
    // Checks starts at the first "/", or is empty when the word has none.
    part.Checks = word.substr(slash);
    const std::string_view length = word.substr(0, slash);
    const std::size_t dots = length.find("..");
    if (dots == std::string_view::npos) {
      part.Min = part.Max = Number(length);
    } else {
      part.Min = dots == 0 ? 1 : Number(length.substr(0, dots));
      part.Max = Number(length.substr(dots + 2));
    }
    parts.push_back(part);
  }
  return parts;
}

// Why a part's characters are not of its set, or an empty string.
std::string CharsetProblem(char set, std::string_view data) {
  // Reports only the first character outside the part's set.
  for (char c : data) {
    switch (set) {
      case 'N':
        if (!IsDigit(c)) return "only digits are allowed, not " + CharName(c);
        break;
      case 'Y':
        if (!IsGS1Char39(c))
          return CharName(c) + " is not one of the 39 characters this element allows";
        break;
      case 'Z':
        if (!IsGS1Char64(c))
          return CharName(c) + " is not one of the 64 characters this element allows";
        break;
      default:
        if (!IsGS1Char(c)) return CharName(c) + " is not allowed in GS1 data";
        break;
    }
  }
  return {};
}

// Why the data of one part fails its checks, or an empty string.
std::string PartProblem(const TPart& part, std::string_view d) {
  // The checks are tried in this order. Each date or time branch returns at once, so for such a
  // part any check tested after it is not reached.
  if (part.Has("zero") && d.front() != '0') return "the first digit must be 0";
  if (part.Has("mod10")) {
    // The last digit must equal GS1CheckDigit of all the digits before it.
    const int check = GS1CheckDigit(d.substr(0, d.size() - 1));
    if (d.back() - '0' != check)
      return std::string("check digit ") + d.back() + ", should be " +
             static_cast<char>('0' + check);
  }
  if (part.Has("date0")) return YYMMDDProblem(d, true);
  if (part.Has("date")) return YYMMDDProblem(d, false);
  if (part.Has("hourmin")) return TimeProblem(d);
  if (part.Has("datehour")) {
    std::string problem = YYMMDDProblem(d, false);
    if (problem.empty() && Two(d, 6) > 23) problem = "hour " + TwoDigits(Two(d, 6));
    return problem;
  }
  if (part.Has("minsec")) {
    // Two digits are minutes alone and four are minutes and seconds. "00" is prefixed as the hour
    // so TimeProblem can read them: for example, "5960" becomes "005960" and fails on second 60.
    if (d.size() != 2 && d.size() != 4) return "minutes need 2 digits, or 4 with the seconds";
    return TimeProblem("00" + std::string(d), d.size() == 4);
  }
  if (part.Has("yyyymmdd") || part.Has("yyyymmddhhmm")) {
    // Here the year is four digits. With 12 characters the last four, from offset 8, are checked
    // as HHMM.
    std::string problem = DateProblem(Number(d.substr(0, 4)), Two(d, 4), Two(d, 6), false);
    if (problem.empty() && d.size() == 12) problem = TimeProblem(d.substr(8));
    return problem;
  }
  if (part.Has("country") && !IsISO3166Numeric(d))
    return std::string(d) + " is not an ISO 3166 country code";
  if (part.Has("country999") && d != "999" && !IsISO3166Numeric(d))
    return std::string(d) + " is not an ISO 3166 country code, nor 999";
  if (part.Has("countries")) {
    if (d.size() % 3 != 0) return "country codes take 3 digits each";
    for (std::size_t at = 0; at < d.size(); at += 3)
      if (!IsISO3166Numeric(d.substr(at, 3)))
        return std::string(d.substr(at, 3)) + " is not an ISO 3166 country code";
  }
  if (part.Has("alpha2") && !IsISO3166Alpha2(d))
    return std::string(d) + " is not an ISO 3166 two-letter country code";
  if (part.Has("currency") && !IsISO4217Numeric(d))
    return std::string(d) + " is not an ISO 4217 currency code";
  if (part.Has("iban") && !IbanValid(d)) return "not an IBAN: its check digits do not match";
  if (part.Has("pair")) {
    if (d.size() < 2) return "the two check characters are missing";
    for (char c : d.substr(d.size() - 2))
      if (CSet32.find(c) == std::string_view::npos)
        return CharName(c) + " cannot be a check character";
    // The last two characters must belong to CSet32 and equal the pair CheckPair computes from
    // everything before them.
    const std::string expected = CheckPair(d.substr(0, d.size() - 2));
    if (d.substr(d.size() - 2) != expected)
      return "check characters " + std::string(d.substr(d.size() - 2)) + ", should be " + expected;
  }
  if (part.Has("key") && (d.size() < 2 || !IsDigit(d[0]) || !IsDigit(d[1])))
    return "it must start with the digits of a GS1 Company Prefix";
  if (part.Has("yesno") && d != "0" && d != "1") return "0 (no) or 1 (yes), not " + std::string(d);
  if (part.Has("winding") && d != "0" && d != "1" && d != "9")
    return "winding direction " + std::string(d) + ", should be 0, 1 or 9";
  if (part.Has("sex") && d != "0" && d != "1" && d != "2" && d != "9")
    return std::string(d) + " is not a biological sex code (0, 1, 2 or 9)";
  if (part.Has("pieces")) {
    // Four digits, piece then total. Both must be at least 01 and the piece no more than the
    // total, so "0302" is refused.
    const int piece = Two(d, 0);
    const int total = Two(d, 2);
    if (piece == 0) return "piece 00";
    if (total == 0) return "total 00";
    if (piece > total) return "piece " + TwoDigits(piece) + " of " + TwoDigits(total);
  }
  if (part.Has("posslash")) {
    // Single digits only: position, "/", count, such as 1/2.
    if (!IsDigit(d[0]) || d[1] != '/' || !IsDigit(d[2]))
      return "the form is position/count, such as 1/2";
    if (d[0] == '0' || d[2] == '0') return "position and count start at 1";
    if (d[0] > d[2]) return std::string("position ") + d[0] + " of " + d[2];
  }
  if (part.Has("pcenc")) {
    // Each "%" needs two hexadecimal digits after it. i + 2 >= d.size() means fewer than two
    // characters follow.
    for (std::size_t i = 0; i < d.size(); ++i)
      if (d[i] == '%' &&
          (i + 2 >= d.size() || !std::isxdigit(static_cast<unsigned char>(d[i + 1])) ||
           !std::isxdigit(static_cast<unsigned char>(d[i + 2]))))
        return "\"%\" must start two hexadecimal digits";
  }
  if (part.Has("latlong")) {
    // These are comparisons of text. For digit strings of equal length they give numeric order;
    // the first ten characters are the latitude and the rest the longitude.
    if (d.substr(0, 10) > "1800000000")
      return "latitude " + std::string(d.substr(0, 10)) + " above 1800000000";
    if (d.substr(10) > "3600000000")
      return "longitude " + std::string(d.substr(10)) + " above 3600000000";
  }
  if (part.Has("hyphen") && d != "-")
    return "only \"-\" may follow the temperature, not " + CharName(d.front());
  // A lone "0" is still accepted; only a longer value may not start with 0.
  if (part.Has("nozero") && d.size() > 1 && d.front() == '0') return "a leading 0 is not allowed";
  if (part.Has("media")) {
    const int v = Two(d, 0);
    // Accepted values are 01 to 10 and 80 to 99.
    if (!((v >= 1 && v <= 10) || v >= 80)) return std::string(d) + " is not an AIDC media type";
  }
  if (part.Has("importer")) {
    const char c = d.front();
    if (!IsDigit(c) && !IsUpper(c) && !(c >= 'a' && c <= 'z') && c != '-' && c != '_')
      return CharName(c) + " is not an importer index";
  }
  return {};
}

// Checks one element against its row and completes its check digit when asked; returns
// the problem without the element's name.
std::string CheckElement(const TGS1AIRow& row, std::string& data, bool completeCheckDigits) {
  // The order is: empty data, character sets, check-digit completion, total length, then each
  // part's own checks. data is changed only when a check digit is appended.
  if (data.empty()) return "no data";
  const std::vector<TPart> parts = Parts(row.Format);
  int minLength = 0;
  int maxLength = 0;
  bool allDigits = true;
  for (const TPart& p : parts) {
    if (!p.Optional) minLength += p.Min;
    maxLength += p.Max;
    allDigits = allDigits && p.Set == 'N';
  }
  // The character set first: "only digits" says more than a length.
  {
    std::size_t at = 0;
    for (const TPart& p : parts) {
      if (at >= data.size()) break;
      // Parts take characters greedily, each up to its Max. For the format "N6 ?N..4", data
      // "12345678" gives 6 characters to the first part and 2 to the second.
      const std::size_t take = std::min(data.size() - at, static_cast<std::size_t>(p.Max));
      std::string problem = CharsetProblem(p.Set, std::string_view(data).substr(at, take));
      if (!problem.empty()) return problem;
      at += take;
    }
  }
  const auto length = static_cast<int>(data.size());
  // Completion applies only to a row of one fixed mod10 part. For example, an N14/mod10 row given
  // 13 digits gets the 14th appended.
  const bool completes =
      parts.size() == 1 && parts[0].Fixed() && parts[0].Has("mod10") && completeCheckDigits;
  if (completes && length == maxLength - 1) {
    data += static_cast<char>('0' + GS1CheckDigit(data));
    return {};
  }
  const std::string unit = allDigits ? " digits" : " characters";
  // For a fixed total length the message names the exact count, and also one fewer when completion
  // would apply, as in "13 or 14 digits needed, 12 given".
  if (minLength == maxLength && length != maxLength) {
    std::string need = std::to_string(maxLength);
    if (completes) need = std::to_string(maxLength - 1) + " or " + need;
    return need + unit + " needed, " + std::to_string(length) + " given";
  }
  if (length > maxLength)
    return "at most " + std::to_string(maxLength) + unit + ", " + std::to_string(length) + " given";
  if (length < minLength)
    return "at least " + std::to_string(minLength) + unit + ", " + std::to_string(length) +
           " given";
  std::size_t at = 0;
  for (const TPart& p : parts) {
    if (at == data.size()) break;  // the parts left may be left out: the lengths said so
    const std::size_t take = std::min(data.size() - at, static_cast<std::size_t>(p.Max));
    // Reached when the total length passes but a later part gets too little. For example, "N2 ?N3"
    // given 4 digits says "3 digits needed after the first 2".
    if (static_cast<int>(take) < p.Min)
      return std::to_string(p.Min) + unit + " needed after the first " + std::to_string(at);
    std::string problem = PartProblem(p, std::string_view(data).substr(at, take));
    if (!problem.empty()) return problem;
    at += take;
  }
  return {};
}

// Whether an identifier of the element strings matches a name of a row's associations:
// "01", or a family "310n", or any four digits "31nn".
bool Matches(std::string_view name, std::string_view ai) {
  // Each 'n' in a name matches any character, and the lengths must be equal. So "310n" matches
  // "3103" but not "31030".
  if (name.size() != ai.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] != 'n' && name[i] != ai[i]) return false;
  return true;
}

bool Present(const std::vector<TGS1Element>& elements, std::string_view name) {
  return std::any_of(elements.begin(), elements.end(),
                     [name](const TGS1Element& e) { return Matches(name, e.AI); });
}

std::vector<std::string_view> Split(std::string_view s, std::string_view separator) {
  // Consecutive separators give an empty piece, but a trailing separator does not, and an empty
  // input gives no pieces at all. A row with empty Requires or Excludes therefore adds no clauses.
  std::vector<std::string_view> pieces;
  while (!s.empty()) {
    const std::size_t at = std::min(s.find(separator), s.size());
    pieces.push_back(s.substr(0, at));
    s.remove_prefix(std::min(at + separator.size(), s.size()));
  }
  return pieces;
}

// "(01)", "(01) with (21)", "any of (31nn)".
std::string NameAlternative(std::string_view alternative) {
  std::string named;
  for (std::string_view ai : Split(alternative, "+")) {
    if (!named.empty()) named += " with ";
    named.append("(").append(ai).append(")");
  }
  return named;
}

// "(01), (03) or (8006)".
std::string NameClause(const std::vector<std::string_view>& alternatives) {
  std::string named;
  for (std::size_t k = 0; k < alternatives.size(); ++k) {
    if (k > 0) named += k + 1 == alternatives.size() ? " or " : ", ";
    named += NameAlternative(alternatives[k]);
  }
  return named;
}

std::string Named(const TGS1Element& e) {
  return "(" + e.AI + ") " + Echo(e.Data);
}

// Pairs that must not stand together, and one identifier given twice with other data.
std::string ExclusionProblem(const std::vector<TGS1Element>& elements) {
  // Every ordered pair is tested against the first element's Excludes list. The same identifier
  // with the same data is allowed and skips the exclusion test. Differing data is reported once,
  // thanks to j > i.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const TGS1AIRow* row = FindGS1AIRow(elements[i].AI);
    for (std::size_t j = 0; j < elements.size(); ++j) {
      if (j == i) continue;
      if (elements[j].AI == elements[i].AI) {
        if (j > i && elements[j].Data != elements[i].Data)
          return "(" + elements[i].AI + ") is given twice with different data";
        continue;
      }
      for (std::string_view name : Split(row->Excludes, " "))
        if (Matches(name, elements[j].AI))
          return "(" + elements[std::min(i, j)].AI + ") and (" + elements[std::max(i, j)].AI +
                 ") must not appear together";
    }
  }
  return {};
}

// What each element's required companions miss: "(21) ABC: needs (01), (03) or (8006)".
std::vector<std::string> MissingAssociations(const std::vector<TGS1Element>& elements) {
  // Requires holds clauses separated by "; ". A clause is met when any of its space-separated
  // alternatives has every "+"-joined identifier present, and an element's own identifier counts
  // as present.
  std::vector<std::string> missing;
  for (const TGS1Element& e : elements) {
    const TGS1AIRow* row = FindGS1AIRow(e.AI);
    for (std::string_view clause : Split(row->Requires, "; ")) {
      const std::vector<std::string_view> alternatives = Split(clause, " ");
      const bool met =
          std::any_of(alternatives.begin(), alternatives.end(), [&elements](std::string_view alt) {
            const std::vector<std::string_view> ais = Split(alt, "+");
            return std::all_of(ais.begin(), ais.end(),
                               [&elements](std::string_view ai) { return Present(elements, ai); });
          });
      if (!met) missing.push_back(Named(e) + ": needs " + NameClause(alternatives));
    }
  }
  return missing;
}

// Why the identifier is unknown, saying what is close when it is a measure whose decimal
// point is out of range.
std::string UnknownProblem(std::string_view ai) {
  // Applies to four-digit identifiers starting with 3 whose last digit is above 5 and whose row
  // ending in 0 exists. The message gives that row's largest last digit instead of "unknown".
  if (ai.size() == 4 && ai[0] == '3' && ai[3] > '5' &&
      FindGS1AIRow(std::string(ai.substr(0, 3)) + "0") != nullptr)
    return "the last digit places the decimal point and is 0 to " +
           std::string(1, FindGS1AIRow(std::string(ai.substr(0, 3)) + "0")->LastDigitMax);
  return "unknown application identifier";
}

}  // namespace

int GS1CheckDigit(std::string_view digits) {
  // -1 marks input that is not all digits; callers compare the result with a digit.
  if (!IsAllDigits(digits)) return -1;
  int sum = 0;
  int weight = 3;
  // Weights alternate 3, 1, 3 from the rightmost digit. For "0950110153000" the sum is 47, so the
  // check digit is (10 - 7) % 10 = 3, completing 09501101530003.
  for (std::size_t i = digits.size(); i-- > 0;) {
    sum += weight * (digits[i] - '0');
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

// Returns an empty string on success. On any refusal, elements is left empty and the message names
// the element, its data and the problem.
std::string ParseGS1(std::string_view text, bool completeCheckDigits,
                     std::vector<TGS1Element>& elements, std::vector<std::string>* warnings,
                     bool strict) {
  elements.clear();
  if (warnings != nullptr) warnings->clear();
  if (text.empty()) return "no element string given, such as (01)09501101530003";
  if (text[0] != '(')
    return "the text must start with an application identifier in parentheses, such as (01)";
  std::size_t pos = 0;
  std::size_t dataChars = 0;
  while (pos < text.size()) {
    // Refused when no ")" follows, or when a "(" comes before it.
    const std::size_t close = text.find(')', pos + 1);
    const std::size_t nextOpen = text.find('(', pos + 1);
    if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close))
      return Echo(text.substr(pos, nextOpen == std::string_view::npos ? std::string_view::npos
                                                                      : nextOpen - pos)) +
             ": the closing parenthesis is missing";
    const std::string_view ai = text.substr(pos + 1, close - pos - 1);
    std::string named(1, '(');
    named.append(Echo(ai)).push_back(')');
    if (ai.size() < 2 || ai.size() > 4 || !IsAllDigits(ai))
      return named + ": an application identifier is 2 to 4 digits";
    const TGS1AIRow* row = FindGS1AIRow(ai);
    if (row == nullptr) return named + ": " + UnknownProblem(ai);
    // The data runs to the next "(" that no backslash escapes.
    TGS1Element element;
    element.AI = std::string(ai);
    std::size_t end = close + 1;
    // "\(" and "\\" yield a literal "(" or "\". A backslash before any other character stays in
    // the data.
    while (end < text.size() && text[end] != '(') {
      if (text[end] == '\\' && end + 1 < text.size() &&
          (text[end + 1] == '(' || text[end + 1] == '\\'))
        ++end;
      element.Data += text[end++];
    }
    // The data as typed, before completion may append a digit, so that a refusal echoes what was
    // given.
    const std::string given = element.Data;
    const std::string problem = CheckElement(*row, element.Data, completeCheckDigits);
    if (!problem.empty()) {
      if (!given.empty()) named.append(" ").append(Echo(given));
      return named.append(": ").append(problem);
    }
    // Identifiers not among the predefined-length prefixes need a separator before the next
    // element.
    element.NeedsSeparator =
        std::none_of(std::begin(PredefinedLength), std::end(PredefinedLength),
                     [&ai](std::string_view p) { return ai.substr(0, 2) == p; });
    dataChars += element.AI.size() + element.Data.size();
    // One separator is counted for each element that needs one and is followed by another, so none
    // is counted after the last.
    if (!elements.empty() && elements.back().NeedsSeparator) ++dataChars;
    elements.push_back(std::move(element));
    pos = end;
  }
  std::string problem = ExclusionProblem(elements);
  std::vector<std::string> missing = MissingAssociations(elements);
  // Missing companions refuse the text only in strict mode. Otherwise they become warnings.
  if (problem.empty() && strict && !missing.empty()) problem = missing.front();
  if (problem.empty() && dataChars > GS1MaxDataChars)
    problem = "the element strings take " + std::to_string(dataChars) +
              " data characters (identifiers, data and separators); at most " +
              std::to_string(GS1MaxDataChars) + " fit one symbol";
  if (!problem.empty()) {
    elements.clear();
    return problem;
  }
  // Warnings are filled only on success; any earlier return leaves them cleared.
  if (warnings != nullptr) *warnings = std::move(missing);
  return {};
}

// The inverse of the unescaping in ParseGS1, so "A(B" becomes "A\(B".
std::string GS1EscapeData(std::string_view data) {
  std::string s;
  for (char c : data) {
    if (c == '(' || c == '\\') s += '\\';
    s += c;
  }
  return s;
}

// For display only: each identifier and its data are separated by spaces and not escaped, so
// ParseGS1 would read those spaces as data.
std::string GS1Bracketed(const std::vector<TGS1Element>& elements) {
  std::string s;
  for (const TGS1Element& e : elements) {
    if (!s.empty()) s += ' ';
    s += "(" + e.AI + ") " + e.Data;
  }
  return s;
}

// Rebuilds bracketed text from scanned data such as GS1ScanText gives. It returns an empty string
// as soon as no row matches 2 to 4 digits.
std::string GS1BracketedScan(std::string_view scan) {
  std::string s;
  std::size_t at = 0;
  while (at < scan.size()) {
    // The identifier is the shortest prefix of 2 to 4 digits that names one.
    const TGS1AIRow* row = nullptr;
    std::size_t aiLength = 2;
    for (; aiLength <= 4 && at + aiLength <= scan.size(); ++aiLength)
      if ((row = FindGS1AIRow(scan.substr(at, aiLength))) != nullptr) break;
    if (row == nullptr) return {};
    const std::string_view ai = scan.substr(at, aiLength);
    at += aiLength;
    std::size_t end = std::min(scan.find('\x1D', at), scan.size());
    const bool predefined = std::any_of(std::begin(PredefinedLength), std::end(PredefinedLength),
                                        [ai](std::string_view p) { return ai.substr(0, 2) == p; });
    // A predefined-length element ends after its format's total maximum length even when no 0x1D
    // follows it.
    if (predefined) {
      int length = 0;
      for (const TPart& p : Parts(row->Format)) length += p.Max;
      end = std::min(end, at + static_cast<std::size_t>(length));
    }
    if (!s.empty()) s += ' ';
    s.append("(").append(ai).append(") ").append(scan.substr(at, end - at));
    // Steps over the 0x1D that ends a variable-length element.
    at = end < scan.size() && scan[end] == '\x1D' ? end + 1 : end;
  }
  return s;
}

// With escaped set, the result is text ParseGS1 accepts again with the same data.
std::string GS1HumanReadable(const std::vector<TGS1Element>& elements, bool escaped) {
  std::string s;
  for (const TGS1Element& e : elements)
    s += "(" + e.AI + ")" + (escaped ? GS1EscapeData(e.Data) : e.Data);
  return s;
}

// A leading FNC1 marks the symbol as GS1. A further FNC1 acts as the separator after each element
// that needs one, except the last, mirroring the 0x1D of GS1ScanText.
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
  // Check digits are completed only when boCheckCRC is set.
  FRefusal = ParseGS1(FCode, FOptions.Contains(boCheckCRC), elements, &FWarnings, FGS1Strict);
  if (!FRefusal.empty()) return false;
  // FCode becomes the escaped canonical form with any completed digit. The other GS1-128 methods
  // re-parse it with completion off, so they see the same elements.
  FCode = GS1HumanReadable(elements, true);
  return true;
}

std::string TQuorvBarcode::EncodeGS1_128() const {
  std::vector<TGS1Element> elements;
  // An empty token string when the text no longer parses.
  if (!ParseGS1(FCode, false, elements).empty()) return {};
  return Code128ValueTokens(Code128Shortest(GS1Code128Units(elements)));
}

std::string TQuorvBarcode::GS1_128ScanText() const {
  std::vector<TGS1Element> elements;
  // Falls back to the text unchanged when it does not parse.
  if (!ParseGS1(FCode, false, elements).empty()) return FCode;
  return GS1ScanText(elements);
}

std::string TQuorvBarcode::GS1_128DisplayText() const {
  std::vector<TGS1Element> elements;
  if (!ParseGS1(FCode, false, elements).empty()) return FCode;
  return GS1HumanReadable(elements, false);
}

}  // namespace zimbrel
