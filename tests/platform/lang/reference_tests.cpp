// The language reference (docs/language.md) against the library: every built-in function and
// member of a built-in class has an entry, and every entry names one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "qvr/lang/lang.h"

namespace {

// The names the reference's entries give: the lines "- `Name(…` of its sections on built-ins.
std::set<std::string> reference_entries(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path << " cannot be read";
  std::set<std::string> names;
  bool in_built_ins = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) in_built_ins = line.find("Built-in") != std::string::npos;
    if (!in_built_ins || line.rfind("- `", 0) != 0) continue;
    std::string entry = line.substr(3, line.find('`', 3) - 3);
    size_t end =
        entry.rfind("New ", 0) == 0 ? entry.find_first_of("(`", 4) : entry.find_first_of(" (`");
    names.insert(entry.substr(0, end));
  }
  return names;
}

TEST(LanguageReference, HasAnEntryForEveryBuiltInAndNoOther) {
  std::set<std::string> entries = reference_entries(LANGUAGE_REFERENCE);
  std::vector<std::string> built_ins = qvr::lang::library_names();
  std::set<std::string> library(built_ins.begin(), built_ins.end());
  for (const std::string& name : library)
    EXPECT_TRUE(entries.count(name)) << name << " has no entry in docs/language.md";
  for (const std::string& name : entries)
    EXPECT_TRUE(library.count(name))
        << "docs/language.md describes " << name << ", which the library does not have";
  EXPECT_GT(entries.size(), 100u);
}

}  // namespace
