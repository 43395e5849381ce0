// The design file (read, refused with its line and column, written back), its fields, and the
// stock catalogue read from template files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Design.h"
#include "DesignDrawer.h"
#include "FakePlatform.h"
#include "StockCatalogue.h"

namespace zimbrel::labels {
namespace {

// The EAN-13 object starts on the fourth line of this text at column 3, after two spaces, which
// the SourceLine and SourceColumn checks below expect.
constexpr const char* IssueExample = R"({"stock": "a4-3x8-70x37",
 "objects": [
  {"type": "text", "x": 4, "y": 2, "text": "{name}", "font": "Liberation Sans", "size": 9, "bold": true},
  {"type": "barcode", "x": 4, "y": 7, "height": 12, "style": "ean13", "data": "{gtin}"},
  {"type": "barcode", "x": 4, "y": 24, "height": 7, "style": "code128", "data": "{lot}", "text": false},
  {"type": "text", "x": 4, "y": 32, "text": "Lot {lot}", "size": 7},
  {"type": "box", "x": 1, "y": 1, "width": 68, "height": 35, "line": 0.2}]})";

TEST(DesignFile, ReadsTheDocumentedFormAndWritesItBack) {
  // The named stock resolves to its layout, hence LabelWidth 70. The third argument comes back
  // unchanged as BaseDir.
  const TDesign d = ParseDesign(IssueExample, "d.json", "/data");
  EXPECT_EQ(d.StockName, "a4-3x8-70x37");
  EXPECT_EQ(d.Stock.LabelWidth, 70);
  ASSERT_EQ(d.Objects.size(), 5u);
  EXPECT_EQ(d.Objects[0].Type, TDesignObjectType::Text);
  EXPECT_TRUE(d.Objects[0].Bold);
  EXPECT_EQ(d.Objects[0].Size, 9);
  EXPECT_EQ(d.Objects[1].Style, "ean13");
  EXPECT_EQ(d.Objects[1].Data, "{gtin}");
  EXPECT_EQ(d.Objects[1].SourceLine, 4);
  EXPECT_EQ(d.Objects[1].SourceColumn, 3);
  // "text": false on the Code 128 object clears ShowText.
  EXPECT_FALSE(d.Objects[2].ShowText);
  EXPECT_EQ(d.Objects[4].Type, TDesignObjectType::Box);
  EXPECT_EQ(d.BaseDir, "/data");

  // Written back, read again, written again: the same text.
  const std::string once = SerializeDesign(d);
  const TDesign again = ParseDesign(once, "again.json", "");
  EXPECT_EQ(SerializeDesign(again), once);
  EXPECT_NE(once.find("\"style\": \"ean13\""), std::string::npos) << once;

  // A stock of numbers, colours, rotation, escapes and every type.
  const std::string other =
      R"({"stock": {"page": "Letter", "label": "100x50", "grid": "2x5", "origin": "4,12.7", "pitch": [106, 50.8]},
    "objects": [{"type": "text", "x": 1, "y": 1, "text": "Caf\u00e9 \"{{x}}\"\n", "align": "center", "width": 90,
                 "rotation": 180, "color": "#ff0000", "italic": true},
                {"type": "line", "x": 1, "y": 40, "width": 98, "line": 0.5},
                {"type": "image", "x": 60, "y": 5, "width": 30, "file": "logo.png"},
                {"type": "barcode", "x": 5, "y": 5, "height": 20, "width": 40, "style": "code39",
                 "data": "{sku}", "check": true, "module": 0.254}]})";
  const TDesign o = ParseDesign(other, "o.json", "");
  // A stock given as an object carries no name.
  EXPECT_TRUE(o.StockName.empty());
  EXPECT_EQ(o.Stock.Columns, 2);
  EXPECT_EQ(o.Stock.PitchX, 106);
  EXPECT_EQ(o.Objects[0].Text, "Caf\xC3\xA9 \"{{x}}\"\n");
  EXPECT_EQ(o.Objects[0].Rotation, 180);
  EXPECT_EQ(o.Objects[0].Align, TTextAlign::Center);
  EXPECT_TRUE(o.Objects[3].Check);
  // ModuleMM is optional and is set here only because the object gives "module".
  EXPECT_EQ(*o.Objects[3].ModuleMM, 0.254);
  const std::string written = SerializeDesign(o);
  EXPECT_EQ(SerializeDesign(ParseDesign(written, "w.json", "")), written);

  // Numbers beyond six decimals keep their value: a tiny size written as 0 would not read back.
  TDesign tiny = ParseDesign(IssueExample, "t.json", "");
  tiny.Objects[0].Size = 9e-10;
  tiny.Objects[0].X = 0.1 + 0.2;
  const TDesign back = ParseDesign(SerializeDesign(tiny), "t2.json", "");
  EXPECT_EQ(back.Objects[0].Size, 9e-10);
  EXPECT_EQ(back.Objects[0].X, 0.1 + 0.2);
}

TEST(DesignFile, BadDesignsAreRefusedWithLineColumnAndKey) {
  struct TRow {
    const char* Comment;
    const char* Json;
    const char* Message;
  };
  // Each Json must be refused with exactly its Message, and the column points at the offending
  // token. In the "duplicate key" row, for example, the second "stock" starts at column 27, after
  // the 26 characters of {"stock": "a4-3x8-70x37", and a space.
  const TRow rows[] = {
      {"not JSON", "{\"stock\": \"a4-3x8-70x37\",\n \"objects\": [}",
       "d.json:2:14: a value expected (a number, \"text\", true, false, [ or {), not \"}\""},
      {"unclosed text", "{\"stock\": \"a4-3x8-70x37,\n",
       "d.json:1:11: a text in double quotes is not closed on its line (write \\n for a line "
       "break)"},
      {"trailing", "{\"stock\": \"a4-3x8-70x37\", \"objects\": []} x",
       "d.json:1:42: text after the design's closing }"},
      {"duplicate key", "{\"stock\": \"a4-3x8-70x37\", \"stock\": \"x\"}",
       "d.json:1:27: the key \"stock\" is given twice"},
      {"no stock", "{\"objects\": []}",
       "d.json:1:1: the design has no \"stock\": a layout name such as \"a4-3x8-70x37\""},
      {"unknown stock", "{\"stock\": \"a4-9x9\", \"objects\": []}",
       "d.json:1:11: unknown stock \"a4-9x9\" (see zimbrel-cli --list-layouts)"},
      {"stock numbers", "{\"stock\": {\"label\": \"70x\"}, \"objects\": []}",
       "d.json:1:21: stock: \"label\" must be two numbers in millimetres such as 70x37, not "
       "\"70x\""},
      {"stock too big", "{\"stock\": {\"label\": \"300x37\"}, \"objects\": []}",
       "d.json:1:11: stock: the labels reach 300 mm across, beyond the page width 210 mm"},
      {"top-level key", "{\"stock\": \"a4-3x8-70x37\", \"object\": []}",
       "d.json:1:27: unknown key \"object\" (a design has \"stock\" and \"objects\")"},
      {"unknown key",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [\n  {\"type\": \"text\", \"x\": 1, \"y\": 1, "
       "\"text\": \"a\", \"colour\": \"#000000\"}]}",
       "d.json:2:49: objects[0] (text): unknown key \"colour\""},
      {"key of another type",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [\n  {\"type\": \"box\", \"x\": 1, \"y\": 1, "
       "\"width\": 5, \"height\": 5, \"size\": 9}]}",
       "d.json:2:60: objects[0] (box): the key \"size\" does not go with a box"},
      {"wrong type",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [\n  {\"type\": \"barcode\", \"x\": \"4\", "
       "\"y\": 1, \"style\": \"ean13\", \"data\": \"1\"}]}",
       "d.json:2:28: objects[0] (barcode): \"x\" must be a number, not a text"},
      {"unknown style",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [\n  {\"type\": \"barcode\", \"x\": 4, \"y\": "
       "1, \"style\": \"ean14\", \"data\": \"1\"}]}",
       "d.json:2:48: objects[0] (barcode): unknown style \"ean14\" (code39, code128a, code128b, "
       "code128c, itf, codabar, ean8, ean13, upca, upce, code128, gs1-128, itf14)"},
      {"unknown type",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [\n  {\"type\": \"circle\", \"x\": 4, \"y\": "
       "1}]}",
       "d.json:2:12: objects[0]: unknown object type \"circle\" (barcode, text, box, line or "
       "image)"},
      {"no type", "{\"stock\": \"a4-3x8-70x37\", \"objects\": [{\"x\": 4}]}",
       "d.json:1:39: objects[0]: the object has no \"type\" (barcode, text, box, line or image)"},
      {"missing data",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [{\"type\": \"barcode\", \"style\": "
       "\"ean13\"}]}",
       "d.json:1:39: objects[0] (barcode): the object needs \"data\", the text to encode, such as "
       "\"{gtin}\""},
      {"outside across",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [\n  {\"type\": \"text\", \"x\": 1, \"y\": 1, "
       "\"text\": \"a\"},\n  {\"type\": \"box\", \"x\": 3, \"y\": 1, \"width\": 68, \"height\": "
       "35}]}",
       "d.json:3:3: objects[1] (box): reaches 71 mm across, beyond the label's width of 70 mm"},
      {"outside down",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [{\"type\": \"barcode\", \"x\": 4, \"y\": 30, "
       "\"height\": 12, \"style\": \"ean13\", \"data\": \"{gtin}\"}]}",
       "d.json:1:39: objects[0] (barcode): reaches 42 mm down, beyond the label's height of 37 mm"},
      {"bad colour",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [{\"type\": \"text\", \"x\": 1, \"y\": 1, "
       "\"text\": \"a\", \"color\": \"red\"}]}",
       "d.json:1:94: objects[0] (text): \"color\" must be a colour as #RRGGBB, not \"red\""},
      {"rotation",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [{\"type\": \"text\", \"x\": 1, \"y\": 1, "
       "\"text\": \"a\", \"rotation\": 45}]}",
       "d.json:1:97: objects[0] (text): \"rotation\" must be 0, 90, 180 or 270, not 45"},
      {"open field",
       "{\"stock\": \"a4-3x8-70x37\", \"objects\": [{\"type\": \"text\", \"x\": 1, \"y\": 1, "
       "\"text\": \"Lot {lot\"}]}",
       "d.json:1:39: objects[0] (text): the field at \"{lot\" has no closing } (write {{ for a "
       "brace)"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Comment);
    // An exception of any type other than ELabelUsage escapes the loop and fails the whole test. A
    // design that parses without throwing is reported as "accepted".
    try {
      ParseDesign(row.Json, "d.json", "");
      ADD_FAILURE() << "accepted";
    } catch (const ELabelUsage& e) {
      EXPECT_EQ(std::string(e.what()), row.Message);
    }
  }
}

TEST(DesignFields, TemplatesTakeTheRecordsFields) {
  TFieldValues v;
  v.Set("name", "Bolt");
  v.Set("lot", "L-7");
  // "empty" is a field that is present with an empty value, which expands to nothing; a field that
  // is absent throws instead.
  v.Set("empty", "");
  struct TRow {
    const char* Template;
    const char* Expanded;
  };
  // A doubled brace becomes one literal brace, so "{{{name}}}" reads as an escaped brace, a field
  // and an escaped brace, giving "{Bolt}".
  const TRow rows[] = {
      {"plain", "plain"},
      {"{name}", "Bolt"},
      {"Lot {lot}, {name}/{lot}", "Lot L-7, Bolt/L-7"},
      {"{{name}} {{{name}}}", "{name} {Bolt}"},
      {"[{empty}]", "[]"},
  };
  for (const TRow& r : rows)
    EXPECT_EQ(ExpandTemplate(r.Template, v, "objects[0] (text)"), r.Expanded);
  try {
    // An absent field throws ELabelData, and its message starts with the context string passed as
    // the third argument.
    ExpandTemplate("{gtin}", v, "objects[1] (barcode)");
    ADD_FAILURE();
  } catch (const ELabelData& e) {
    EXPECT_STREQ(e.what(), "objects[1] (barcode): the data has no field {gtin}");
  }
  // A lone closing brace is a template mistake and throws ELabelUsage rather than ELabelData.
  EXPECT_THROW(ExpandTemplate("a}b", v, "o"), ELabelUsage);
  // Each field is listed once, in the order it is first seen; the escaped {{c}} is not a field.
  EXPECT_EQ(TemplateFields("{a} {b} {a} {{c}}"), (std::vector<std::string>{"a", "b"}));

  const TDesign d = ParseDesign(IssueExample, "d.json", "");
  // The records may bring more fields than the design uses: price is unused here and still
  // accepted.
  EXPECT_NO_THROW(CheckDesignFields(d, {"name", "gtin", "lot", "price"}));
  try {
    // Objects are checked in order. objects[0] finds {name}, so objects[1] is the first one
    // missing a field, and the message lists the record's fields in the order given. This check
    // throws ELabelUsage, unlike ExpandTemplate's ELabelData.
    CheckDesignFields(d, {"name", "lot"});
    ADD_FAILURE();
  } catch (const ELabelUsage& e) {
    EXPECT_STREQ(e.what(),
                 "objects[1] (barcode): the data has no field {gtin}; the records bring "
                 "{name}, {lot}");
  }
}

TEST(StockCatalogue, ReadsTemplatesWithUnitsAndEquivalents) {
  // "in" multiplies by 25.4, so 2.625 × 25.4 = 66.675 mm. A bare number is in points, with 72 pt =
  // 25.4 mm, and "cm" multiplies by 10. An unknown unit gives an empty optional.
  EXPECT_NEAR(*TemplateLength("2.625in"), 66.675, 1e-9);
  EXPECT_NEAR(*TemplateLength("72"), 25.4, 1e-9);
  EXPECT_NEAR(*TemplateLength("3.5cm"), 35, 1e-9);
  EXPECT_FALSE(TemplateLength("3furlong"));

  // The folder name carries the process id, so separate test processes do not share it.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zimbrel-stock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Defines the paper size that the templates' size="US-Letter" refers to.
  std::ofstream(dir / "paper-sizes.xml") << R"(<?xml version="1.0"?>
<Glabels-paper-sizes><Paper-size id="US-Letter" _name="US Letter" width="8.5in" height="11in"/></Glabels-paper-sizes>)";
  // The file holds a commented-out Template that must be ignored, a brand with an &amp; entity, a
  // part A200 equivalent to "A 100", a round roll label, and a part TWO with two Layout elements
  // on one sheet.
  std::ofstream(dir / "acme.xml") << R"(<?xml version="1.0"?>
<!-- a comment with <Template brand="No" part="1"/> inside -->
<Glabels-templates>
  <Template brand="Acme &amp; Co" part="A 100" size="US-Letter" _description="Address">
    <Meta category="label"/>
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="3" ny="10" x0="0.1875in" y0="0.5in" dx="2.75in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Acme &amp; Co" part="A200" equiv="A 100"/>
  <Template brand="Acme &amp; Co" part="R1" size="Other" width="57mm" height="32mm" description="Roll">
    <Label-round id="0" radius="10mm"><Layout nx="1" ny="1" x0="18.5mm" y0="6mm" dx="0" dy="0"/></Label-round>
  </Template>
  <Template brand="Acme &amp; Co" part="TWO" size="US-Letter">
    <Label-rectangle id="0" width="1in" height="1in"><Layout nx="1" ny="1" x0="0" y0="0" dx="1in" dy="1in"/>
      <Layout nx="1" ny="1" x0="2in" y0="0" dx="1in" dy="1in"/></Label-rectangle>
  </Template>
</Glabels-templates>)";
  int leftOut = 0;
  const std::vector<TStockEntry> entries = ReadTemplateFolder(dir.string(), &leftOut);
  // The folder is removed before any ASSERT, so a failed assertion, which ends the test, leaves no
  // temporary folder behind.
  std::filesystem::remove_all(dir);
  // Four templates are read. TWO is left out because it has two layouts, which leaves three
  // entries in file order.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(leftOut, 1);  // two layouts on one sheet
  // Brand and part are lowercased and runs of spaces and symbols become one hyphen: "Acme & Co"
  // and "A 100" give "acme-co-a-100".
  EXPECT_EQ(entries[0].Name, "acme-co-a-100");
  EXPECT_EQ(entries[0].Brand, "Acme & Co");
  EXPECT_EQ(entries[0].Description, "Address");
  const TLabelLayout& l = entries[0].Layout;
  EXPECT_EQ(l.PageWidth, LetterWidth);
  EXPECT_NEAR(l.LabelWidth, 66.675, 1e-9);
  // x0 of 0.1875 in is 4.7625 mm and dx of 2.75 in is 69.85 mm; nx 3 by ny 10 gives 30 cells.
  EXPECT_NEAR(l.Left, 4.7625, 1e-9);
  EXPECT_NEAR(l.PitchX, 69.85, 1e-9);
  EXPECT_EQ(l.Columns * l.Rows, 30);
  EXPECT_EQ(entries[1].Name, "acme-co-a200");
  // The equivalent part has no layout of its own and takes the one from "A 100".
  EXPECT_NEAR(entries[1].Layout.PitchX, 69.85, 1e-9);
  EXPECT_EQ(entries[2].Name, "acme-co-r1");
  // A round label with a radius of 10 mm counts as 20 mm wide.
  EXPECT_NEAR(entries[2].Layout.LabelWidth, 20, 1e-9);
}

TEST(StockCatalogue, BuiltInsAreFoundAndSearched) {
  EXPECT_TRUE(FindStock("Letter-2x10-101.6x25.4"));
  // Lookup ignores case: the lowercase spelling finds the same built-in as the mixed-case one
  // above.
  EXPECT_NEAR(FindStock("letter-2x10-101.6x25.4")->PitchX, 106.3625, 1e-12);
  EXPECT_FALSE(FindStock("nothing-like-this"));
  // Searching by a bare part number returns the built-in letter layout first.
  const std::vector<TStockEntry> hits = SearchStock("5161");
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].Name, "letter-2x10-101.6x25.4");
  EXPECT_TRUE(hits[0].BuiltIn);
  // The second argument caps the number of hits; an empty query matches at least three entries.
  EXPECT_EQ(SearchStock("", 3).size(), 3u);
}

// Every part a built-in layout names has the same numbers in the installed template
// collection (skipped when none is installed).
TEST(StockCatalogue, BuiltInsMatchTheInstalledTemplates) {
  // The check needs an installed template collection and is skipped without one.
  if (CatalogueStock().empty()) GTEST_SKIP() << "no label template collection installed";
  int checked = 0;
  for (const TLabelLayout& b : BuiltInLayouts()) {
    std::string parts = b.Parts;
    std::string brand;
    // Walks the list separated by ", ". i jumps past each separator; after the last item end
    // equals the length, so i overshoots it and the loop stops.
    for (std::size_t i = 0; i < parts.size();) {
      std::size_t end = parts.find(", ", i);
      if (end == std::string::npos) end = parts.size();
      std::string item = parts.substr(i, end - i);
      i = end + 2;
      // "Avery 5161" names the brand; a bare "5261" is the brand before it.
      if (const std::size_t space = item.rfind(' '); space != std::string::npos) {
        brand = item.substr(0, space);
        item = item.substr(space + 1);
      }
      // A bare part number keeps the brand of the item before it. "Avery 5161" becomes
      // "avery-5161", the same name form FindStock found earlier.
      std::string name = brand + "-" + item;
      for (char& c : name) c = (c == ' ') ? '-' : static_cast<char>(std::tolower(c));
      SCOPED_TRACE(b.Name + " ~ " + name);
      const std::optional<TLabelLayout> t = FindStock(name);
      // ASSERT_TRUE ends the whole test at the first part the catalogue lacks.
      ASSERT_TRUE(t);
      for (const auto& [ours, theirs] :
           {std::pair{b.PageWidth, t->PageWidth}, std::pair{b.PageHeight, t->PageHeight},
            std::pair{b.LabelWidth, t->LabelWidth}, std::pair{b.LabelHeight, t->LabelHeight},
            std::pair{b.Left, t->Left}, std::pair{b.Top, t->Top}, std::pair{b.PitchX, t->PitchX},
            std::pair{b.PitchY, t->PitchY}})
        EXPECT_NEAR(ours, theirs, 0.05);
      EXPECT_EQ(b.Columns, t->Columns);
      EXPECT_EQ(b.Rows, t->Rows);
      ++checked;
    }
  }
  // At least 20 parts must be compared and the catalogue must hold more than 1000 entries, so a
  // nearly empty collection cannot pass by checking little.
  EXPECT_GE(checked, 20);
  EXPECT_GT(CatalogueStock().size(), 1000u);
  EXPECT_EQ(FindStock("avery-l7160")->Columns, 3);
}

}  // namespace
}  // namespace zimbrel::labels

namespace zimbrel::labels {
namespace {

// Placing in whole dots, on the fake canvas (fixed text metrics).
TEST(DesignDrawing, SymbolsTakeWholeDotModulesWithinTheirRoom) {
  const TDesign d = ParseDesign(R"({"stock": "a4-3x8-70x37", "objects": [
    {"type": "barcode", "x": 4, "y": 2, "height": 12, "style": "ean13", "data": "{gtin}"},
    {"type": "barcode", "x": 4, "y": 20, "height": 6, "width": 30, "style": "code128", "data": "{lot}", "text": false},
    {"type": "text", "x": 4, "y": 30, "width": 60, "text": "Lot {lot}", "align": "right"},
    {"type": "box", "x": 1, "y": 1, "width": 68, "height": 35, "line": 0.5}]})",
                                "d.json", "");
  // Places the design at 600 dpi, with null passed as the third argument.
  TDesignDrawer drawer(d, 600, nullptr);
  test::TFakeCanvas canvas(600, 600);
  TFieldValues v;
  v.Set("gtin", "8690000100002");
  v.Set("lot", "L24000-A");
  TPlacedDesignLabel label;
  // With three columns, cell 4 is row 1, column 1 counting from zero.
  const int cell = 4;  // second row, second column
  drawer.Place(canvas, v, cell, label);
  // The cell's rectangle in dots at 600 dpi, which is the origin for every object offset checked
  // below.
  const TCellDots c = CellDots(d.Stock, cell, 600);
  const TPlacedObject& ean = label.Objects[0];
  // The largest module up to 0.66 mm: 15 dots at 600 dpi, whose 113 modules reach beyond the
  // label, so 13 (0.55 mm).
  EXPECT_EQ(ean.Module, 13);
  EXPECT_EQ(ean.Box.Left, c.Left + MmToDots(4, 600));
  EXPECT_EQ(ean.Box.Top, c.Top + MmToDots(2, 600));
  EXPECT_EQ(ean.Box.Bottom - ean.Box.Top, MmToDots(12, 600));
  // EAN-13 bars start after an 11-module quiet zone and span 95 modules: 11 × 13 = 143 dots and 95
  // × 13 = 1235 dots.
  EXPECT_EQ(ean.Bars.Left, ean.Box.Left + 11 * 13);
  EXPECT_EQ(ean.Bars.Right - ean.Bars.Left, 95 * 13);
  EXPECT_LE(ean.Box.Right, c.Right - MmToDots(1, 600));
  EXPECT_EQ(ean.Encoded, "8690000100002");

  const TPlacedObject& lot = label.Objects[1];
  // The design's 30 mm width caps the Code 128 box, and its bars begin after a 10-module quiet
  // zone.
  EXPECT_LE(lot.Box.Right - lot.Box.Left, MmToDots(30, 600));
  EXPECT_EQ(lot.Bars.Left - lot.Box.Left, 10 * lot.Module);
  EXPECT_EQ(lot.Box.Bottom - lot.Box.Top, MmToDots(6, 600));
  EXPECT_EQ(lot.Encoded, "L24000-A");  // no data check character unless asked

  const TPlacedObject& text = label.Objects[2];
  ASSERT_EQ(text.Lines.size(), 1u);
  EXPECT_EQ(text.Lines[0].Text, "Lot L24000-A");
  // Right alignment on the fake canvas, taking 6 dots per character: "Lot L24000-A" has 12
  // characters, so its start plus 72 dots meets the right end of the 60 mm field that begins 4 mm
  // into the cell.
  EXPECT_EQ(text.Lines[0].X + 12 * 6, c.Left + MmToDots(4, 600) + MmToDots(60, 600));

  // Draw renders what Place laid out into the label; the canvas then records lines and filled
  // edges.
  drawer.Draw(canvas, label);
  EXPECT_FALSE(canvas.Lines.empty());
  // The box: four edges of 12 dots.
  EXPECT_GE(canvas.Fills.size(), 4u);

  // A record without the field, and a module too wide for the room.
  TFieldValues none;
  try {
    // Place expands the templates, and objects[0]'s {gtin} is the first field missing from the
    // empty record.
    drawer.Place(canvas, none, 0, label);
    ADD_FAILURE();
  } catch (const ELabelData& e) {
    EXPECT_STREQ(e.what(), "objects[0] (barcode): the data has no field {gtin}");
  }
  TDesign wide = d;
  // 1 mm at 600 dpi is 600 / 25.4 ≈ 23.6 dots, rounded to 24. At that module the Code 128 of
  // "L24000-A" needs more than its 30 mm of room, so Place refuses with ELabelData.
  wide.Objects[1].ModuleMM = 1.0;
  TDesignDrawer wideDrawer(wide, 600, nullptr);
  try {
    wideDrawer.Place(canvas, v, 0, label);
    ADD_FAILURE();
  } catch (const ELabelData& e) {
    EXPECT_NE(std::string(e.what()).find("objects[1] (barcode): at a module of 24 dots the symbol "
                                         "of \"L24000-A\" needs"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace zimbrel::labels
