// libzimbrel for C++: the component drawn in memory, and the command line's rendering with
// its options as strings. The component itself is <zimbrel/QuorvBarcode.h>.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QuorvBarcode.h"
#include "zimbrel.h"

namespace zimbrel {

// Why a rendering failed: the message is worded as zimbrel-cli words it; the code is one of
// zimbrel.h's ZIMBREL_ERROR_ codes.
class ZIMBREL_API ERenderError : public std::runtime_error {
 public:
  ERenderError(int code, const std::string& message);
  ~ERenderError() override;
  int Code() const noexcept { return FCode; }

 private:
  int FCode;
};

using TRenderOptions = std::vector<std::pair<std::string, std::string>>;

// The bytes of the file `zimbrel-cli --style STYLE [options] -o out.FORMAT DATA` would write.
// data is the engine's bytes; options are zimbrel-cli's long names without the dashes, with
// an empty value for a flag ({"density", "2"}, {"no-text", ""}). What the engine accepted with
// a warning is added to warnings. Raises ERenderError. Safe to call from many threads.
ZIMBREL_API std::string Render(std::string_view style, std::string_view data,
                               std::string_view format, const TRenderOptions& options = {},
                               std::vector<std::string>* warnings = nullptr);
// The same with the data as text in UTF-8, as zimbrel-cli gets it from its command line: a
// character outside Latin-1 cannot be encoded.
ZIMBREL_API std::string RenderText(std::string_view style, std::string_view utf8Text,
                                   std::string_view format, const TRenderOptions& options = {},
                                   std::vector<std::string>* warnings = nullptr);

// The component's symbol as a "png", "bmp" or "svg" file at dpi dots per inch, drawn with the
// library's own platform (the component's platform is left as it was). Raises ERenderError
// when the text gives no symbol, and the engine's errors as they are.
ZIMBREL_API std::string RenderSymbol(TQuorvBarcode& barcode, std::string_view format, int dpi = 96);

}  // namespace zimbrel
