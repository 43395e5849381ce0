// Label stock by name: the built-in layouts, and when the system has the label template
// collection installed (Debian's glabels-data), its sheets and rolls by brand and part number
// ("avery-l7160"), read from its XML files on first use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LabelLayout.h"

namespace zimbrel::labels {

struct TStockEntry {
  std::string Name;         // what --layout and a design's "stock" take: "avery-l7160"
  std::string Brand;        // "Avery"; empty for a built-in layout
  std::string Part;         // "L7160"; for a built-in layout the parts it matches
  std::string Description;  // "Address Labels"
  TLabelLayout Layout;      // Layout.Name is Name
  bool BuiltIn = false;
};

// The stock a name gives: a built-in layout first, then the catalogue (any case). nullopt
// when neither has it.
std::optional<TLabelLayout> FindStock(std::string_view name);

// Stock whose name, brand, part or description holds every word of the query (any case,
// "l7160", "avery 5160", "63.5x38.1"): built-in layouts first, then the catalogue by name. An
// empty query lists everything. At most `limit` entries.
std::vector<TStockEntry> SearchStock(std::string_view query, std::size_t limit = 500);

// The catalogue read from the template folder (empty when none is installed); read once, on
// first use, and kept for the process (a few hundred kilobytes).
const std::vector<TStockEntry>& CatalogueStock();
// Where the catalogue was read from; empty when no template folder was found.
std::string CatalogueFolder();

// Reads every template file of a folder. Templates the labels cannot use (several label
// layouts on one sheet, continuous tape, numbers that do not fit the page) are left out and
// counted in `leftOut` when given. Throws nothing: an unreadable file is left out.
std::vector<TStockEntry> ReadTemplateFolder(const std::string& folder, int* leftOut = nullptr);

// A length as the template files write it ("2.625in", "70mm", "180.2" in points) in mm;
// nullopt when it is no length.
std::optional<double> TemplateLength(std::string_view text);

}  // namespace zimbrel::labels
