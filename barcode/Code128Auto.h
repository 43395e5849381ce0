// Code 128 with automatic code sets: the shortest run of symbol characters for any bytes,
// shared by the Code 128 and GS1-128 styles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zimbrel {

// One unit of Code 128 input: a byte (0 to 255), or the function character FNC1.
inline constexpr int Code128FNC1Unit = 256;

// Symbol character values that stand for functions rather than data. Values 100 and 101
// mean FNC4 in their own code set and a switch to the other one.
namespace Code128Values {
inline constexpr int FNC3 = 96;
inline constexpr int FNC2 = 97;
inline constexpr int Shift = 98;
inline constexpr int CodeC = 99;
inline constexpr int CodeB = 100;  // FNC4 in code set B
inline constexpr int CodeA = 101;  // FNC4 in code set A
inline constexpr int FNC1 = 102;
inline constexpr int StartA = 103;
inline constexpr int StartB = 104;
inline constexpr int StartC = 105;
inline constexpr int Stop = 106;
}  // namespace Code128Values

// The values of a shortest symbol for the units: the start character and every character up
// to the last data character (no check character, no stop). The choice of start, code-set
// switches, shifts and FNC4 (single, or doubled to latch bytes 128 to 255) is a shortest path
// over the states (code set, latch) at each position, so no other choice is shorter.
std::vector<std::uint8_t> Code128Shortest(const std::vector<int>& units);

// The symbol's mod 103 check character for values that start with the start character.
int Code128Check(const std::vector<std::uint8_t>& values);

// A token string of the Code 128 value table: each value as one byte, then the check
// character and the stop.
std::string Code128ValueTokens(const std::vector<std::uint8_t>& values);

// The tokens of such a string by what they mean to a reader: "StartA" to "StartC", "CodeA" to
// "CodeC", "Shift", "FNC1" to "FNC4", a data character as the byte it stands for (two digits
// in code set C), the check character as "#" and its value, and "Stop".
std::vector<std::string> Code128TokenNames(std::string_view tokens);

}  // namespace zimbrel
