/*
 * Builds a catalogue of label stock from an XML template collection and answers lookups and
 * searches over it together with the built-in layouts. ReadTemplateFolder scans every .xml file
 * with a small callback scanner, gathering paper sizes and one raw record per template. It then
 * resolves equivalent parts, turns each usable template into a TLabelLayout and keeps those
 * ValidateLayout accepts, sorted by name. Catalogue reads the first template folder that exists
 * once, on first use, and shares the result. FindStock tries the built-in layouts before a binary
 * search over that sorted list, and SearchStock matches words against both.
 */
#include "StockCatalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "RecordSource.h"

namespace zimbrel::labels {

namespace {

// ASCII only: bytes outside A to Z, UTF-8 letters included, are left as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The template collection's folder as Debian installs it.
constexpr const char* TemplateFolders[] = {"/usr/share/libglabels-3.0/templates",
                                           "/usr/local/share/libglabels-3.0/templates"};

// One element of an XML file: its name, attributes and depth; enough for the template files,
// which keep everything in attributes.
struct TXmlElement {
  std::string Name;
  // The transparent comparator lets Find look up a string_view without building a string. A
  // repeated attribute keeps its first value, since emplace does not overwrite.
  std::map<std::string, std::string, std::less<>> Attributes;
  const std::string* Find(std::string_view key) const {
    const auto it = Attributes.find(key);
    return it == Attributes.end() ? nullptr : &it->second;
  }
};

// Replaces the five named XML entities, and numeric references from 1 to 0x10FFFF as UTF-8:
// "&#233;" and "&#xE9;" both give C3 A9. Anything else starting with '&' keeps the '&' and
// scanning goes on at the next byte, so "&nbsp;" and a lone "&" pass through unchanged.
std::string DecodeEntities(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    if (semi == std::string_view::npos) {
      out += s[i];
      continue;
    }
    const std::string_view name = s.substr(i + 1, semi - i - 1);
    unsigned cp = 0;
    bool numeric = false;
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      // An x or X after '#' selects base 16; "&#x;" leaves no digits and stays literal.
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      const auto [ptr, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      numeric =
          ec == std::errc() && ptr == digits.data() + digits.size() && cp > 0 && cp <= 0x10FFFF;
      if (!numeric) {
        out += s[i];
        continue;
      }
    } else {
      out += s[i];
      continue;
    }
    if (numeric) AppendUtf8(out, cp);
    // Jumps to the ';', which the loop's ++i then steps past.
    i = semi;
  }
  return out;
}

// Calls open(element, depth) for each start tag and close(name, depth) for each end (also of
// an empty element). Text, comments, declarations and processing instructions are skipped.
// Stops quietly at anything malformed: a broken file yields what came before the break.
template <class TOpen, class TClose>
void ReadXml(std::string_view text, TOpen open, TClose close) {
  std::size_t i = 0;
  // depth counts open elements. A start tag is reported at the depth before it opens, and its end
  // tag, after the decrement, at that same depth.
  int depth = 0;
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (true) {
    i = text.find('<', i);
    if (i == std::string_view::npos) return;
    // Comments are matched before the general "<!" case, so a '>' inside a comment does not end
    // it.
    if (text.substr(i, 4) == "<!--") {
      const std::size_t end = text.find("-->", i + 4);
      if (end == std::string_view::npos) return;
      i = end + 3;
      continue;
    }
    if (text.substr(i, 2) == "<?" || text.substr(i, 2) == "<!") {
      const std::size_t end = text.find('>', i);
      if (end == std::string_view::npos) return;
      i = end + 1;
      continue;
    }
    // An end tag's name loses trailing whitespace and is not checked against the element it
    // closes.
    if (text.substr(i, 2) == "</") {
      const std::size_t end = text.find('>', i);
      if (end == std::string_view::npos) return;
      std::string_view name = text.substr(i + 2, end - i - 2);
      while (!name.empty() && space(name.back())) name.remove_suffix(1);
      close(name, --depth);
      i = end + 1;
      continue;
    }
    ++i;
    TXmlElement e;
    const std::size_t nameEnd = i;
    std::size_t j = nameEnd;
    while (j < text.size() && !space(text[j]) && text[j] != '>' && text[j] != '/') ++j;
    e.Name = std::string(text.substr(i, j - i));
    bool empty = false;
    while (true) {
      while (j < text.size() && space(text[j])) ++j;
      if (j >= text.size()) return;
      if (text[j] == '>') {
        ++j;
        break;
      }
      if (text[j] == '/') {
        empty = true;
        j = text.find('>', j);
        if (j == std::string_view::npos) return;
        ++j;
        break;
      }
      // Each attribute is key = quoted value. The value ends at the next quote of the same kind,
      // so it may hold the other kind, and entities in it are decoded.
      const std::size_t eq = text.find('=', j);
      if (eq == std::string_view::npos) return;
      std::string_view key = text.substr(j, eq - j);
      while (!key.empty() && space(key.back())) key.remove_suffix(1);
      std::size_t q = eq + 1;
      while (q < text.size() && space(text[q])) ++q;
      // An unquoted value ends the whole scan, as any malformed markup does.
      if (q >= text.size() || (text[q] != '"' && text[q] != '\'')) return;
      const std::size_t endQuote = text.find(text[q], q + 1);
      if (endQuote == std::string_view::npos) return;
      e.Attributes.emplace(std::string(key), DecodeEntities(text.substr(q + 1, endQuote - q - 1)));
      j = endQuote + 1;
    }
    open(e, depth);
    // An empty element is reported closed at once and leaves depth unchanged.
    if (empty)
      close(e.Name, depth);
    else
      ++depth;
    i = j;
  }
}

// Reads in 64 KiB pieces. A file that cannot be opened gives an empty string, as does one over 64
// MiB, and ReadXml finds nothing in either.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > (64u << 20)) return {};  // no template file is this large
  }
  return text;
}

// A name as the command line takes it: "Avery" "L7160" -> "avery-l7160".
std::string StockName(std::string_view brand, std::string_view part) {
  // Lowercases ASCII letters and keeps letters, digits and '.'. Any run of other bytes becomes one
  // '-', and trailing ones are removed: "3M" and "Post-it 654" give "3m-post-it-654".
  std::string out;
  const auto add = [&out](std::string_view s) {
    for (const char c : s) {
      const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      const bool keep = (l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '.';
      if (keep)
        out += l;
      else if (!out.empty() && out.back() != '-')
        out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
  };
  add(brand);
  out += '-';
  add(part);
  return out;
}

// Holds what one Template element and its children say, with lengths in millimetres. Nothing is
// judged until every file has been read, because an equivalent part may name a template from a
// later file.
struct TRawTemplate {
  std::string Brand, Part, Equiv, Description, Size;
  double PageW = 0, PageH = 0;
  double LabelW = 0, LabelH = 0;
  bool HasShape = false;
  bool Usable = true;  // false: continuous tape or an unknown shape
  // Counts Layout elements; only a template with exactly one becomes an entry.
  int Layouts = 0;
  // One column and one row when a Layout leaves out nx or ny.
  int Nx = 1, Ny = 1;
  double X0 = 0, Y0 = 0, Dx = 0, Dy = 0;
};

// A missing attribute gives 0 and leaves ok alone. One that does not parse gives 0 and clears ok,
// which the caller turns into an unusable template.
double Length(const TXmlElement& e, std::string_view key, bool& ok) {
  const std::string* v = e.Find(key);
  if (v == nullptr) return 0;
  const std::optional<double> mm = TemplateLength(*v);
  if (!mm) ok = false;
  return mm.value_or(0);
}

}  // namespace

// Trims spaces, reads a number with from_chars and converts its unit to millimetres; a bare number
// is in points. "2.5cm" gives 25, "72pt" and "72" both give MmPerInch, and "1pc" is 12 points.
// Another unit, an infinite value or a missing number gives nullopt.
std::optional<double> TemplateLength(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return 0.0;  // the collection leaves a few corners empty: at the edge
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  const std::string_view unit = text.substr(static_cast<std::size_t>(ptr - text.data()));
  if (unit.empty() || unit == "pt") return value * MmPerInch / 72.0;
  if (unit == "in") return value * MmPerInch;
  if (unit == "mm") return value;
  if (unit == "cm") return value * 10.0;
  if (unit == "pc") return value * 12.0 * MmPerInch / 72.0;
  return std::nullopt;
}

// Works in two passes: the first reads every file and only gathers, and the second turns each
// template into an entry. A folder that cannot be listed gives no files and an empty result. Every
// dropped template counts toward *leftOut, except a repeated name, which is passed over without
// counting.
std::vector<TStockEntry> ReadTemplateFolder(const std::string& folder, int* leftOut) {
  namespace fs = std::filesystem;
  int skipped = 0;
  std::map<std::string, std::pair<double, double>> paper;
  std::vector<TRawTemplate> raws;
  std::vector<fs::path> files;
  std::error_code ec;
  for (const fs::directory_entry& f : fs::directory_iterator(folder, ec))
    if (f.path().extension() == ".xml") files.push_back(f.path());
  // Files are read in sorted path order, so when two templates give the same stock name, the one
  // read first is kept.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string text = ReadFile(file);
    // current points at the template being read. It is set for each Template and cleared at its
    // end tag, so Label and Layout elements outside a template are ignored. raws may reallocate on
    // emplace_back, but only its newest element is pointed at then.
    TRawTemplate* current = nullptr;
    ReadXml(
        text,
        [&](const TXmlElement& e, int) {
          bool ok = true;
          if (e.Name == "Paper-size") {
            const std::string* id = e.Find("id");
            const double w = Length(e, "width", ok), h = Length(e, "height", ok);
            // Paper sizes from every file are kept by id and looked up only after all files are
            // read. A later id replaces an earlier one.
            if (id != nullptr && ok) paper[*id] = {w, h};
          } else if (e.Name == "Template") {
            raws.emplace_back();
            current = &raws.back();
            // When both description attributes occur, "description" comes later in this list and
            // wins.
            for (const auto& [key, field] :
                 {std::pair{"brand", &TRawTemplate::Brand}, std::pair{"part", &TRawTemplate::Part},
                  std::pair{"equiv", &TRawTemplate::Equiv}, std::pair{"size", &TRawTemplate::Size},
                  std::pair{"_description", &TRawTemplate::Description},
                  std::pair{"description", &TRawTemplate::Description}})
              if (const std::string* v = e.Find(key)) current->*field = *v;
            current->PageW = Length(e, "width", ok);
            current->PageH = Length(e, "height", ok);
            // A page width or height that does not parse makes the template unusable; a missing
            // one gives 0.
            current->Usable = ok;
          } else if (current != nullptr && e.Name.rfind("Label-", 0) == 0) {
            // A second Label element makes the whole template unusable.
            if (current->HasShape) {
              current->Usable = false;  // two label shapes on one sheet
              return;
            }
            current->HasShape = true;
            if (e.Name == "Label-rectangle" || e.Name == "Label-ellipse") {
              current->LabelW = Length(e, "width", ok);
              current->LabelH = Length(e, "height", ok);
            } else if (e.Name == "Label-round" || e.Name == "Label-cd") {
              // Round and CD labels become squares whose side is twice the radius.
              current->LabelW = current->LabelH = 2 * Length(e, "radius", ok);
            } else {
              ok = false;  // continuous tape and shapes the labels do not know
            }
            if (!ok) current->Usable = false;
          } else if (current != nullptr && e.Name == "Layout") {
            ++current->Layouts;
            // A missing nx or ny counts as 1, and a value that does not begin with a whole number
            // counts as 0.
            const auto whole = [&e](const char* key) {
              const std::string* v = e.Find(key);
              int n = 0;
              if (v == nullptr) return 1;
              const auto [p, err] = std::from_chars(v->data(), v->data() + v->size(), n);
              return err == std::errc() ? n : 0;
            };
            current->Nx = whole("nx");
            current->Ny = whole("ny");
            current->X0 = Length(e, "x0", ok);
            current->Y0 = Length(e, "y0", ok);
            current->Dx = Length(e, "dx", ok);
            current->Dy = Length(e, "dy", ok);
            if (!ok) current->Usable = false;
          }
        },
        [&](std::string_view name, int) {
          // Only the end of a Template ends the current one; other end tags are ignored.
          if (name == "Template") current = nullptr;
        });
  }
  // Equivalent parts take the numbers of the part they name, of the same brand.
  std::map<std::string, const TRawTemplate*> byName;
  // Only parts without equiv can be targets, keyed by lowercased brand and part joined by a
  // newline. The pointers are taken now that raws no longer grows, so they stay valid. An
  // equivalent of an equivalent finds no target and is skipped.
  for (const TRawTemplate& r : raws)
    if (r.Equiv.empty()) byName.emplace(Lower(r.Brand) + "\n" + Lower(r.Part), &r);
  std::vector<TStockEntry> entries;
  std::map<std::string, bool> seen;
  for (const TRawTemplate& raw : raws) {
    const TRawTemplate* r = &raw;
    if (!raw.Equiv.empty()) {
      const auto it = byName.find(Lower(raw.Brand) + "\n" + Lower(raw.Equiv));
      if (it == byName.end()) {
        ++skipped;
        continue;
      }
      // r supplies geometry and paper from the named part. The name, brand, part and any
      // description of its own stay the equivalent's.
      r = it->second;
    }
    // Brand and part are checked on the template itself; usability, shape and a single layout are
    // checked on the one whose geometry is used.
    if (raw.Brand.empty() || raw.Part.empty() || !r->Usable || !r->HasShape || r->Layouts != 1) {
      ++skipped;
      continue;
    }
    TStockEntry e;
    e.Name = StockName(raw.Brand, raw.Part);
    // A name already taken is passed over without counting as skipped.
    if (seen[e.Name]) continue;
    e.Brand = raw.Brand;
    e.Part = raw.Part;
    e.Description = raw.Description.empty() ? r->Description : raw.Description;
    TLabelLayout& l = e.Layout;
    l.Name = e.Name;
    // Size "Other" or no size means the Template's own page size. Any other id must be a known
    // Paper-size, or the template is skipped.
    if (r->Size == "Other" || r->Size.empty()) {
      l.PageWidth = r->PageW;
      l.PageHeight = r->PageH;
    } else if (const auto p = paper.find(r->Size); p != paper.end()) {
      l.PageWidth = p->second.first;
      l.PageHeight = p->second.second;
    } else {
      ++skipped;
      continue;
    }
    // The collection writes A4 and Letter in their own units; the labels know them exactly.
    if (std::abs(l.PageWidth - A4Width) < 1e-6 && std::abs(l.PageHeight - A4Height) < 1e-6)
      l.PageWidth = A4Width, l.PageHeight = A4Height;
    if (std::abs(l.PageWidth - LetterWidth) < 1e-6 && std::abs(l.PageHeight - LetterHeight) < 1e-6)
      l.PageWidth = LetterWidth, l.PageHeight = LetterHeight;
    l.LabelWidth = r->LabelW;
    l.LabelHeight = r->LabelH;
    l.Columns = r->Nx;
    l.Rows = r->Ny;
    l.Left = r->X0;
    l.Top = r->Y0;
    // With one column dx is not needed, so the label width serves as the pitch; the same holds for
    // rows.
    l.PitchX = r->Nx > 1 ? r->Dx : r->LabelW;
    l.PitchY = r->Ny > 1 ? r->Dy : r->LabelH;
    // If ValidateLayout throws ELabelUsage, the template is skipped. A name is marked seen only
    // after it passes, so a later template with the same name can still be used.
    try {
      ValidateLayout(l);
    } catch (const ELabelUsage&) {
      ++skipped;
      continue;
    }
    seen[e.Name] = true;
    entries.push_back(std::move(e));
  }
  // Sorted by name, which FindStock's binary search relies on.
  std::sort(entries.begin(), entries.end(),
            [](const TStockEntry& a, const TStockEntry& b) { return a.Name < b.Name; });
  if (leftOut != nullptr) *leftOut = skipped;
  return entries;
}

namespace {

struct TCatalogue {
  std::string Folder;
  std::vector<TStockEntry> Entries;
};

// Reads once, on the first call, through a function-local static, whose initialisation C++ runs
// only once even when threads race. Only the first folder that is a directory is read. With none,
// Folder and Entries stay empty.
const TCatalogue& Catalogue() {
  static const TCatalogue catalogue = [] {
    TCatalogue c;
    for (const char* folder : TemplateFolders) {
      std::error_code ec;
      if (std::filesystem::is_directory(folder, ec)) {
        c.Folder = folder;
        c.Entries = ReadTemplateFolder(folder);
        break;
      }
    }
    return c;
  }();
  return catalogue;
}

}  // namespace

const std::vector<TStockEntry>& CatalogueStock() {
  return Catalogue().Entries;
}

std::string CatalogueFolder() {
  return Catalogue().Folder;
}

// Built-in layouts win over catalogue entries of the same name. Otherwise the name is lowercased,
// trimmed of spaces and must equal an entry's name exactly: "Avery-L7160 " finds "avery-l7160",
// but "Avery L7160" does not.
std::optional<TLabelLayout> FindStock(std::string_view name) {
  if (const TLabelLayout* l = FindLayout(name)) return *l;
  std::string wanted = Lower(name);
  while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
  while (!wanted.empty() && wanted.front() == ' ') wanted.erase(0, 1);
  const std::vector<TStockEntry>& all = CatalogueStock();
  const auto it =
      std::lower_bound(all.begin(), all.end(), wanted,
                       [](const TStockEntry& e, const std::string& n) { return e.Name < n; });
  if (it != all.end() && it->Name == wanted) return it->Layout;
  return std::nullopt;
}

// Splits the query at spaces, tabs and commas. An entry matches when every word occurs somewhere
// in its lowercased name, brand, part and description, so "avery 7160" needs both words. An empty
// query has no words and matches everything. Built-in layouts come first, then the catalogue, and
// nothing more is added once limit is reached.
std::vector<TStockEntry> SearchStock(std::string_view query, std::size_t limit) {
  std::vector<std::string> words;
  const std::string q = Lower(query);
  for (std::size_t i = 0; i < q.size();) {
    const std::size_t end = q.find_first_of(" \t,", i);
    const std::size_t stop = end == std::string::npos ? q.size() : end;
    if (stop > i) words.push_back(q.substr(i, stop - i));
    i = stop + 1;
  }
  const auto matches = [&words](const TStockEntry& e) {
    const std::string hay = Lower(e.Name + " " + e.Brand + " " + e.Part + " " + e.Description);
    for (const std::string& w : words)
      if (hay.find(w) == std::string::npos) return false;
    return true;
  };
  std::vector<TStockEntry> out;
  // Each built-in layout is wrapped as an entry for matching. Part takes its Parts list, and
  // Description is "roll" or its page name followed by "sheet".
  for (const TLabelLayout& l : BuiltInLayouts()) {
    TStockEntry e;
    e.Name = l.Name;
    e.Part = l.Parts;
    e.Description = l.IsRoll() ? "roll" : l.PageName() + " sheet";
    e.Layout = l;
    e.BuiltIn = true;
    if (out.size() < limit && matches(e)) out.push_back(std::move(e));
  }
  for (const TStockEntry& e : CatalogueStock())
    if (out.size() < limit && matches(e)) out.push_back(e);
  return out;
}

}  // namespace zimbrel::labels
