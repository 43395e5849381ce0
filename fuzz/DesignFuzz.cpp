// Design files from arbitrary bytes: the reader either refuses them with a message that names
// the place ("FILE:LINE:COLUMN: ..."), or gives a design that writes back as a file it reads
// again to the same design, and whose templates expand or name the missing field.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Design.h"
#include "LabelLayout.h"

using namespace zimbrel::labels;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  TDesign design;
  try {
    design = ParseDesign(json, "fuzz.json", "");
  } catch (const ELabelUsage& e) {
    if (std::string_view(e.what()).rfind("fuzz.json:", 0) != 0) std::abort();
    return 0;
  } catch (const ELabelData&) {
    return 0;
  }
  const std::string written = SerializeDesign(design);
  TDesign again;
  try {
    again = ParseDesign(written, "again.json", "");
  } catch (const std::exception&) {
    std::abort();  // what was written must read back
  }
  if (SerializeDesign(again) != written) std::abort();

  TFieldValues values;
  values.Values = {{"name", "Olive oil"}, {"gtin", "590123412345"}, {"record", "r"}, {"seq", "1"}};
  for (std::size_t i = 0; i < design.Objects.size(); ++i) {
    const TDesignObject& o = design.Objects[i];
    for (const std::string* text : {&o.Data, &o.Text, &o.AddOn}) {
      try {
        (void)ExpandTemplate(*text, values, ObjectName(design, i));
      } catch (const ELabelData&) {
      } catch (const ELabelUsage&) {
      }
    }
  }
  return 0;
}
