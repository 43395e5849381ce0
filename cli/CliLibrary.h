// zimbrel-cli's rendering for programs that link the library: one symbol drawn into memory,
// with the command line's own parser, defaults and messages.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QuorvBarcode.h"
#include "zimbrel/Render.h"

namespace zimbrel::cli {

// The bytes `zimbrel-cli --style STYLE [options] -o out.FORMAT DATA` would write. data is the
// engine's bytes; options are long option names without the dashes and their values (empty
// for a flag). An empty style is the command line's default. Warnings the command line would
// print go to warnings. Raises ERenderError with the command line's message.
std::string RenderToMemory(std::string_view style, std::string_view data, std::string_view format,
                           const std::vector<std::pair<std::string, std::string>>& options,
                           std::vector<std::string>* warnings = nullptr);
// The same with data as the command line gets its TEXT: UTF-8, turned into Latin-1 bytes.
std::string RenderTextToMemory(std::string_view style, std::string_view utf8Text,
                               std::string_view format,
                               const std::vector<std::pair<std::string, std::string>>& options,
                               std::vector<std::string>* warnings = nullptr);
// A component as the caller set it up, drawn as png, bmp or svg at dpi.
std::string RenderComponentToMemory(TQuorvBarcode& barcode, std::string_view format, int dpi);

// "key=value;key=value;flag" split into pairs; a backslash takes the next character as it is.
// Raises ERenderError for an item without a name.
std::vector<std::pair<std::string, std::string>> SplitOptionString(std::string_view options);

}  // namespace zimbrel::cli
