// The --explain notation of tokens and text.
#pragma once

#include <string>
#include <vector>

namespace zimbrel::cli {

// A token string as --explain writes it: tokens separated by single spaces, bytes outside
// printable ASCII (and the backslash and the space) as \xNN, a row named by its value as #N.
// Code 128 and GS1-128 tokens come named (StartB, CodeC, Shift, FNC1, FNC4, #check, Stop).
std::string ExplainTokens(const std::vector<std::string>& tokens);
std::string ExplainText(const std::string& bytes);

}  // namespace zimbrel::cli
