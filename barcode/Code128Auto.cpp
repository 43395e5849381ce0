// Code 128 with automatic code sets: a shortest-path choice of start, code sets, shifts and
// FNC4 over the whole text, not a look-ahead rule.
#include "Code128Auto.h"

#include <algorithm>
#include <array>
#include <limits>

#include "QuorvBarcode.h"

namespace zimbrel {

namespace {

using namespace Code128Values;

enum TSet : int { SetA, SetB, SetC };
constexpr int SetCount = 3;
// A state is a code set and whether FNC4 FNC4 has latched bytes 128 to 255 (state index
// set * 2 + latch). Code set C has no FNC4 of its own; the latch lives on across it.
constexpr int StateCount = SetCount * 2;
constexpr int Unreachable = std::numeric_limits<int>::max() / 4;

int State(int set, int latch) { return set * 2 + latch; }

bool IsDigitUnit(int u) { return u >= '0' && u <= '9'; }

// Whether code set A or B has the character for the low seven bits of a byte.
bool InSet(int base, int set) { return set == SetA ? base < 96 : base >= 32; }

int ValueIn(int base, int set) {
  if (set == SetA) return base < 32 ? base + 64 : base - 32;
  return base - 32;
}

int OtherSet(int set) { return set == SetA ? SetB : SetA; }

int FNC4In(int set) { return set == SetA ? CodeA : CodeB; }

int SwitchTo(int set) { return set == SetA ? CodeA : set == SetB ? CodeB : CodeC; }

// The ways of encoding the unit at a position without changing state, in the order in which
// equally short choices are preferred.
enum TStep : int { StepDirect, StepShift, StepNone };

struct TConsume {
  TStep Step = StepNone;
  int Cost = 0;     // symbol characters
  int Advance = 0;  // units
};

TConsume Consume(const std::vector<int>& units, std::size_t i, int set, int latch, TStep step) {
  const int u = units[i];
  if (u == Code128FNC1Unit) return step == StepDirect ? TConsume{StepDirect, 1, 1} : TConsume{};
  if (set == SetC) {
    if (step == StepDirect && IsDigitUnit(u) && i + 1 < units.size() && IsDigitUnit(units[i + 1]))
      return {StepDirect, 1, 2};
    return {};
  }
  const int base = u & 0x7F;
  const int extra = (u >= 128) != (latch != 0) ? 1 : 0;  // a single FNC4 before the character
  if (step == StepDirect && InSet(base, set)) return {StepDirect, 1 + extra, 1};
  if (step == StepShift && InSet(base, OtherSet(set))) return {StepShift, 2 + extra, 1};
  return {};
}

// Digits that code set C takes from position i on, in pairs, across FNC1.
int PairedDigits(const std::vector<int>& units, std::size_t i) {
  int digits = 0;
  while (i < units.size()) {
    if (units[i] == Code128FNC1Unit) {
      ++i;
    } else if (IsDigitUnit(units[i]) && i + 1 < units.size() && IsDigitUnit(units[i + 1])) {
      digits += 2;
      i += 2;
    } else {
      break;
    }
  }
  return digits;
}

// Consecutive digits from position i on.
std::size_t DigitRun(const std::vector<int>& units, std::size_t i) {
  std::size_t k = i;
  while (k < units.size() && IsDigitUnit(units[k])) ++k;
  return k - i;
}

// The code set of the first unit that only one of A and B holds: a control character (A) or
// a lower-case letter and the like (B); B when there is none.
int FirstOnlyIn(const std::vector<int>& units) {
  for (const int u : units) {
    if (u == Code128FNC1Unit) continue;
    const int base = u & 0x7F;
    if (!InSet(base, SetB)) return SetA;
    if (!InSet(base, SetA)) return SetB;
  }
  return SetB;
}

}  // namespace

std::vector<std::uint8_t> Code128Shortest(const std::vector<int>& units) {
  const std::size_t n = units.size();
  // best[i][state]: the fewest symbol characters for units i.. onward, starting in state.
  std::vector<std::array<int, StateCount>> best(n + 1);
  best[n].fill(0);
  for (std::size_t i = n; i-- > 0;) {
    std::array<int, StateCount>& b = best[i];
    for (int set = 0; set < SetCount; ++set) {
      for (int latch = 0; latch < 2; ++latch) {
        int cost = Unreachable;
        for (TStep step : {StepDirect, StepShift}) {
          const TConsume c = Consume(units, i, set, latch, step);
          if (c.Step != StepNone) cost = std::min(cost, c.Cost + best[i + c.Advance][static_cast<std::size_t>(State(set, latch))]);
        }
        b[static_cast<std::size_t>(State(set, latch))] = cost;
      }
    }
    // Switches and latches stay at the position: relax until nothing improves (every
    // step costs at least one character, so a few rounds settle it).
    for (bool changed = true; changed;) {
      changed = false;
      for (int set = 0; set < SetCount; ++set) {
        for (int latch = 0; latch < 2; ++latch) {
          int& here = b[static_cast<std::size_t>(State(set, latch))];
          for (int to = 0; to < SetCount; ++to) {
            if (to == set) continue;
            const int via = 1 + b[static_cast<std::size_t>(State(to, latch))];
            if (via < here) here = via, changed = true;
          }
          if (set != SetC) {
            const int via = 2 + b[static_cast<std::size_t>(State(set, 1 - latch))];
            if (via < here) here = via, changed = true;
          }
        }
      }
    }
  }

  // The start. Among equally short symbols the choice follows the common rules of thumb that
  // other encoders follow, so that equal data gives equal symbols: C before a run of four
  // digits or more, A when a control character comes before any lower-case letter, else B.
  int total = Unreachable;
  for (int s : {SetA, SetB, SetC}) total = std::min(total, best[0][static_cast<std::size_t>(State(s, 0))]);
  const auto optimalStart = [&](int s) { return best[0][static_cast<std::size_t>(State(s, 0))] == total; };
  int set = SetB;
  if (optimalStart(SetC) && PairedDigits(units, 0) >= 4) set = SetC;
  else if (optimalStart(SetA) && (!optimalStart(SetB) || FirstOnlyIn(units) == SetA)) set = SetA;
  else if (!optimalStart(SetB)) set = SetC;
  int latch = 0;
  std::vector<std::uint8_t> values;
  values.reserve(static_cast<std::size_t>(total) + 1);
  values.push_back(static_cast<std::uint8_t>(set == SetA ? StartA : set == SetB ? StartB : StartC));
  const auto emit = [&values](int v) { values.push_back(static_cast<std::uint8_t>(v)); };

  std::size_t i = 0;
  while (i < n) {
    const int target = best[i][static_cast<std::size_t>(State(set, latch))];
    bool done = false;
    // In A or B, a run of an even number of four digits or more goes to C when that is as
    // short (an odd run leaves its first digit here).
    if (set != SetC && 1 + best[i][static_cast<std::size_t>(State(SetC, latch))] == target &&
        PairedDigits(units, i) >= 4 && DigitRun(units, i) % 2 == 0) {
      emit(CodeC);
      set = SetC;
      continue;
    }
    // Encode the unit in this state when that is as short as anything else...
    for (TStep step : {StepDirect, StepShift}) {
      const TConsume c = Consume(units, i, set, latch, step);
      if (c.Step == StepNone || c.Cost + best[i + c.Advance][static_cast<std::size_t>(State(set, latch))] != target)
        continue;
      const int u = units[i];
      if (u == Code128FNC1Unit) {
        emit(FNC1);
      } else if (set == SetC) {
        emit((u - '0') * 10 + (units[i + 1] - '0'));
      } else {
        const int base = u & 0x7F;
        if ((u >= 128) != (latch != 0)) emit(FNC4In(set));
        if (step == StepShift) {
          emit(Shift);
          emit(ValueIn(base, OtherSet(set)));
        } else {
          emit(ValueIn(base, set));
        }
      }
      i += static_cast<std::size_t>(c.Advance);
      done = true;
      break;
    }
    if (done) continue;
    // ...else change the code set or the latch, whichever leads on as short.
    for (int to : {SetC, SetB, SetA}) {
      if (to == set || 1 + best[i][static_cast<std::size_t>(State(to, latch))] != target) continue;
      emit(SwitchTo(to));
      set = to;
      done = true;
      break;
    }
    if (done) continue;
    emit(FNC4In(set));
    emit(FNC4In(set));
    latch = 1 - latch;
  }
  return values;
}

int Code128Check(const std::vector<std::uint8_t>& values) {
  std::int64_t sum = 0;
  for (std::size_t k = 0; k < values.size(); ++k)
    sum += static_cast<std::int64_t>(k == 0 ? 1 : k) * values[k];
  return static_cast<int>(sum % 103);
}

std::string Code128ValueTokens(const std::vector<std::uint8_t>& values) {
  std::string tokens(values.begin(), values.end());
  tokens += static_cast<char>(Code128Check(values));
  tokens += static_cast<char>(Stop);
  return tokens;
}

std::vector<std::string> Code128TokenNames(std::string_view tokens) {
  std::vector<std::string> names;
  int set = SetB;
  bool latch = false;
  bool fnc4Next = false;
  bool shifted = false;
  const std::size_t n = tokens.size();
  const bool hasCheck = n >= 3 && static_cast<unsigned char>(tokens[n - 1]) == Stop;
  for (std::size_t k = 0; k < n; ++k) {
    const int v = static_cast<unsigned char>(tokens[k]);
    if (v == Stop) {
      names.emplace_back("Stop");
      continue;
    }
    if (hasCheck && k == n - 2) {
      names.push_back('#' + std::to_string(v));
      continue;
    }
    if (k == 0 && v >= StartA && v <= StartC) {
      set = v - StartA;
      names.emplace_back(v == StartA ? "StartA" : v == StartB ? "StartB" : "StartC");
      continue;
    }
    const bool unshift = shifted;
    shifted = false;
    if (set == SetC) {
      if (v < 100) names.push_back({static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)});
      else if (v == FNC1) names.emplace_back("FNC1");
      else if (v == CodeA || v == CodeB) {
        names.emplace_back(v == CodeA ? "CodeA" : "CodeB");
        set = v == CodeA ? SetA : SetB;
      } else {
        names.emplace_back("?");
      }
      continue;
    }
    switch (v) {
      case FNC1: names.emplace_back("FNC1"); break;
      case FNC2: names.emplace_back("FNC2"); break;
      case FNC3: names.emplace_back("FNC3"); break;
      case CodeC: names.emplace_back("CodeC"); set = SetC; break;
      case Shift:
        names.emplace_back("Shift");
        set = OtherSet(set);
        shifted = true;
        break;
      case CodeA:
      case CodeB:
        if (FNC4In(set) == v) {
          names.emplace_back("FNC4");
          if (fnc4Next) latch = !latch;
          fnc4Next = !fnc4Next;
        } else {
          names.emplace_back(v == CodeA ? "CodeA" : "CodeB");
          set = v == CodeA ? SetA : SetB;
        }
        break;
      default: {
        if (v > Stop) {
          names.emplace_back("?");
          break;
        }
        int base = set == SetA ? (v < 64 ? v + 32 : v - 64) : v + 32;
        if (latch != fnc4Next) base |= 0x80;
        fnc4Next = false;
        names.emplace_back(1, static_cast<char>(base));
        break;
      }
    }
    if (unshift) set = OtherSet(set);
  }
  return names;
}

bool TQuorvBarcode::VerifyCode128Auto() {
  // Every byte has a way into the symbol; only an empty text has nothing to encode. No data
  // check character is added: the symbol's own check character guards it.
  if (FCode.empty()) {
    FRefusal = "the text is empty";
    return false;
  }
  return true;
}

std::string TQuorvBarcode::EncodeCode128Auto() const {
  if (FCode.empty()) return {};
  std::vector<int> bytes;
  bytes.reserve(FCode.size());
  for (char c : FCode) bytes.push_back(static_cast<unsigned char>(c));
  return Code128ValueTokens(Code128Shortest(bytes));
}

std::vector<std::string> TQuorvBarcode::NamedTokens(std::string_view pattern) const {
  if (FStyle == bsCode128 || FStyle == bsGS1_128) return Code128TokenNames(pattern);
  return SplitTokens(pattern);
}

}  // namespace zimbrel
