// Every GS1 application identifier, valid and invalid, against the table of cases and
// against an independent linter (bwip-js, installed into the build tree by a fixture).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GS1.h"
#include "GS1Table.h"

namespace zimbrel {
namespace {

// One row of the case file: the expected verdict, the element string, and whether the outside
// linter is known to disagree on it. Line is the row's line number in the file, used in failure
// messages.
struct TLintCase {
  int Line = 0;
  std::string Verdict;  // ok, warn or error
  std::string Text;
  bool Differs = false;  // the linter is known to disagree
};

// The file is read from GS1_LINT_CASES with tab-separated fields. A missing file yields no cases,
// which the size assertion in the first test then catches.
std::vector<TLintCase> ReadCases() {
  std::ifstream in(GS1_LINT_CASES);
  std::vector<TLintCase> cases;
  std::string line;
  // n counts every line, including skipped blank and comment lines, so reported numbers match the
  // file.
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TLintCase c;
    c.Line = n;
    std::getline(fields, c.Verdict, '\t');
    std::getline(fields, c.Text, '\t');
    // The "# differs:" marker may sit anywhere on the line, after the fields.
    c.Differs = line.find("# differs:") != std::string::npos;
    cases.push_back(c);
  }
  return cases;
}

// ParseGS1 returns a non-empty string on failure, which counts as an error. Success with warnings
// is "warn", and success without them is "ok". The strict flag is passed through unchanged.
std::string Verdict(const std::string& text, bool strict) {
  std::vector<TGS1Element> elements;
  std::vector<std::string> warnings;
  if (!ParseGS1(text, false, elements, &warnings, strict).empty()) return "error";
  return warnings.empty() ? "ok" : "warn";
}

// The identifiers an element string names, in the order given.
std::vector<std::string> Identifiers(const std::string& text) {
  // A '(' directly after a backslash is escaped data and is skipped. Without a closing ')', find
  // returns npos and substr takes the rest of the text.
  std::vector<std::string> ais;
  for (std::size_t open = text.find('('); open != std::string::npos;
       open = text.find('(', open + 1)) {
    if (open > 0 && text[open - 1] == '\\') continue;
    ais.push_back(text.substr(open + 1, text.find(')', open) - open - 1));
  }
  return ais;
}

TEST(GS1Lint, CasesGiveTheirVerdict) {
  const std::vector<TLintCase> cases = ReadCases();
  ASSERT_GT(cases.size(), 500u);
  for (const TLintCase& c : cases) {
    EXPECT_EQ(Verdict(c.Text, false), c.Verdict) << "line " << c.Line << ": " << c.Text;
    // Strict refuses what only warned, and nothing else changes.
    EXPECT_EQ(Verdict(c.Text, true), c.Verdict == "warn" ? "error" : c.Verdict)
        << "line " << c.Line << ": " << c.Text;
  }
}

// Only rows judged ok or warn count as accepted cases for an identifier.
TEST(GS1Lint, EveryIdentifierHasAValidCase) {
  std::set<std::string> valid;
  for (const TLintCase& c : ReadCases())
    if (c.Verdict != "error")
      for (const std::string& ai : Identifiers(c.Text)) valid.insert(ai);
  int identifiers = 0;
  for (const TGS1AIRow& row : GS1AIRows()) {
    // LastDigitMax 0 means the row is one identifier. Otherwise it holds a digit character, and
    // the row stands for its prefix followed by each digit from 0 up to it. A row with '3', for
    // example, gives four identifiers.
    const int last = row.LastDigitMax == 0 ? -1 : row.LastDigitMax - '0';
    for (int d = last < 0 ? -1 : 0; d <= last; ++d) {
      const std::string ai =
          std::string(row.AI) + (d < 0 ? "" : std::string(1, static_cast<char>('0' + d)));
      ++identifiers;
      EXPECT_TRUE(valid.count(ai) > 0) << "(" << ai << ") has no accepted case";
    }
  }
  // The total over all expanded rows must stay at 541, so adding or removing a table row shows up
  // here.
  EXPECT_EQ(identifiers, 541);
}

TEST(GS1Lint, AgreesWithTheIndependentLinter) {
  const std::vector<TLintCase> cases = ReadCases();
  // Every case text is written one per line to a file in the build tree, then piped into the
  // script.
  const std::filesystem::path input = std::filesystem::path(GS1_LINT_PREFIX) / "cases.txt";
  {
    std::ofstream out(input);
    for (const TLintCase& c : cases) out << c.Text << '\n';
  }
  // popen runs the command through the shell; NODE_PATH points the script at the modules the
  // fixture installed.
  const std::string command = "NODE_PATH='" GS1_LINT_PREFIX "/node_modules' node '" GS1_LINT_SCRIPT
                              "' < '" +
                              input.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  // A non-zero exit status means the script failed, so its output is not trusted to line up with
  // the cases.
  ASSERT_EQ(pclose(pipe), 0) << "the linter did not run: " << command;
  std::istringstream lines(output);
  int agree = 0;
  int knownDifferences = 0;
  for (const TLintCase& c : cases) {
    std::string byDefault;
    std::string withReqs;
    // The script prints two tab-separated verdicts per case: a default one, then one with
    // requirement checks. A missing line means the output is out of step with the cases.
    ASSERT_TRUE(std::getline(lines, byDefault, '\t') && std::getline(lines, withReqs))
        << "line " << c.Line;
    // Their default error is our error. An error only under requirement checks is our warning.
    // Anything else is ok.
    const std::string theirs = byDefault == "error" ? "error" : withReqs == "error" ? "warn" : "ok";
    // For a known difference, agreement is the failure, since it means the row's marker is stale.
    if (c.Differs) {
      ++knownDifferences;
      // A fixed linter shows here: the row's comment then no longer holds.
      EXPECT_NE(theirs, c.Verdict) << "line " << c.Line << " no longer differs: " << c.Text;
      continue;
    }
    EXPECT_EQ(theirs, c.Verdict) << "line " << c.Line << ": " << c.Text;
    if (theirs == c.Verdict) ++agree;
  }
  std::printf("GS1 linter: %d of %zu cases agree, %d known differences\n", agree, cases.size(),
              knownDifferences);
}

}  // namespace
}  // namespace zimbrel
