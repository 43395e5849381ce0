// zimbrel-cli --batch to BMP, PNG or SVG, without Qt.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "CliArgs.h"

namespace zimbrel::cli {

// One line of a batch file: "TEXT" or "TEXT<TAB>NAME", without its line end.
struct TCoreBatchLine {
  std::string Text;  // UTF-8
  std::optional<std::string> TextBytes;
  std::string Name;    // empty when the line gives none
  std::string Error;   // why the line cannot be used; empty when it can
  bool Blank = false;  // nothing on the line: skipped, not an error
};
TCoreBatchLine ParseCoreBatchLine(const std::string& line);

// Why a NAME cannot be a plain file name inside the output directory, or an empty string
// when it can.
std::string FileNameProblem(const std::string& name);

// Runs a batch; messages go to err, in the order of the lines whatever the number of jobs,
// and an engine's warning names its line. Returns the exit code.
int RunCoreBatch(const TCliArgs& args, std::FILE* err);

}  // namespace zimbrel::cli
