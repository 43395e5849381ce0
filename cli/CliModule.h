// zimbrel-cli's Qt part lives in a module of its own, opened only for a command that needs it
// (PDF, --verify, --labels, printing): the program loads no Qt library for bitmaps, SVG or ZPL.
#pragma once

#include <string>

// The one function the module exports: runs the whole command line as the program would.
#define ZIMBREL_CLI_QT_ENTRY ZimbrelCliQtRun

namespace zimbrel::cli {

using TQtEntry = int (*)(int argc, char** argv);

// The module's entry, opened from beside the program or from the installed library folder
// (both found from the program's own path, never from the current directory or a search
// path). Raises std::runtime_error with a readable reason when the module cannot be opened.
TQtEntry LoadQtModule();

// Where the module is looked for, first found first; for messages and tests.
std::string QtModulePlaces();

}  // namespace zimbrel::cli
