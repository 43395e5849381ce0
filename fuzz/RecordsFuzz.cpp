// Label records and layouts: CSV (delimiter from the header or given), list and sequence
// sources and the layout options, from arbitrary bytes. Only the documented errors may escape,
// and every record is a value, or an error that names its line.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "LabelLayout.h"
#include "RecordSource.h"

using namespace zimbrel;
using namespace zimbrel::labels;

namespace {

void Drain(TRecordSource& source) {
  TLabelRecord record;
  for (int n = 0; n < 100000 && source.Next(record); ++n) {
    if (record.Where.empty()) std::abort();
    if (record.Error.empty() && record.Text.empty()) std::abort();  // an empty value is an error
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int kind = data[0] % 5;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  try {
    switch (kind) {
      case 0:
      case 1: {
        std::istringstream in(text);
        const std::string column = std::to_string(1 + data[1] % 4);
        const std::optional<char> delimiter =
            kind == 0 ? std::nullopt : std::optional<char>(";,\t|"[data[1] % 4]);
        TCsvSource source(
            in, column, data[1] & 0x40 ? std::optional<std::string>("2") : std::nullopt, delimiter);
        Drain(source);
        break;
      }
      case 2: {
        std::istringstream in(text);
        TListSource source(in);
        Drain(source);
        break;
      }
      case 3: {
        const TSequence sequence = ParseSequence(text);
        TSequenceSource source(sequence, static_cast<TBarcodeStyle>(data[1] % 13));
        TLabelRecord record;
        for (int n = 0; n < 1000 && source.Next(record);) ++n;
        break;
      }
      case 4: {
        // The layout options as the command line gives them, one per line.
        TLabelLayout layout;
        std::istringstream in(text);
        std::string page, label, grid, origin, pitch;
        std::getline(in, page);
        std::getline(in, label);
        std::getline(in, grid);
        std::getline(in, origin);
        std::getline(in, pitch);
        if (const TLabelLayout* builtIn = FindLayout(page))
          layout = *builtIn;
        else
          ParsePageSize("--page", page, layout.PageWidth, layout.PageHeight);
        ParseNumberPair("--label", label, layout.LabelWidth, layout.LabelHeight);
        ParseGrid("--grid", grid, layout.Columns, layout.Rows);
        ParseNumberPair("--origin", origin, layout.Left, layout.Top);
        ParseNumberPair("--pitch", pitch, layout.PitchX, layout.PitchY);
        ValidateLayout(layout);
        for (int i = 0; i < layout.LabelsPerPage() && i < 1000; ++i) {
          const TCellDots cell = CellDots(layout, i, 1 + data[1] * 40);
          if (cell.Right < cell.Left || cell.Bottom < cell.Top) std::abort();
        }
        break;
      }
    }
  } catch (const ELabelUsage&) {
  } catch (const ELabelData&) {
  }
  return 0;
}
