// The runtime's files include each other in no circle. A unit is a header with its source
// (objects.h, objects.cpp; qvr/runtime/string.h with string.cpp); a unit depends on another
// when one of its files includes the other's header.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Graph = std::map<std::string, std::set<std::string>>;

// The name in `#include "name"`; empty for any other line.
std::string included_name(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  size_t open = line.find_first_not_of(" \t", at + 7);
  if (open == std::string::npos || line[open] != '"') return {};
  size_t close = line.find('"', open + 1);
  return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

Graph runtime_includes(const fs::path& root) {
  std::map<std::string, std::string> unit_of_header;  // as included, to its unit
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".h" && path.extension() != ".cpp") continue;
    files.push_back(path);
    if (path.extension() == ".h") {
      std::string relative = fs::relative(path, root).generic_string();
      std::string unit = path.stem().string();
      unit_of_header[path.filename().string()] = unit;
      if (relative.rfind("include/", 0) == 0) unit_of_header[relative.substr(8)] = unit;
    }
  }
  Graph graph;
  for (const fs::path& path : files) {
    std::string unit = path.stem().string();
    graph[unit];
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      auto found = unit_of_header.find(included_name(line));
      if (found != unit_of_header.end() && found->second != unit) graph[unit].insert(found->second);
    }
  }
  return graph;
}

// One circle per unit that reaches itself again, as "a -> b -> a".
std::vector<std::string> circles(const Graph& graph) {
  std::vector<std::string> found;
  std::map<std::string, int> state;  // 1: on the path, 2: done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& unit) {
    state[unit] = 1;
    path.push_back(unit);
    for (const std::string& next : graph.at(unit)) {
      if (state[next] == 1) {
        std::string circle;
        for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at)
          circle += *at + " -> ";
        found.push_back(circle + next);
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[unit] = 2;
  };
  for (const auto& [unit, includes] : graph)
    if (state[unit] == 0) visit(unit);
  return found;
}

TEST(IncludeCycles, TheRuntimesFilesIncludeEachOtherInNoCircle) {
  Graph graph = runtime_includes(RUNTIME_SOURCE_DIR);
  ASSERT_GT(graph.size(), 20u) << "the runtime's sources were not found in " RUNTIME_SOURCE_DIR;
  ASSERT_EQ(graph["object_store"].count("string_store"), 1u) << "includes were not read";
  std::vector<std::string> found = circles(graph);
  std::string text;
  for (const std::string& circle : found) text += circle + "\n";
  EXPECT_TRUE(found.empty()) << text;
}

TEST(IncludeCycles, ACircleIsFound) {
  Graph graph = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"a"}}};
  EXPECT_EQ(circles(graph), std::vector<std::string>{"a -> b -> c -> a"});
}

}  // namespace
