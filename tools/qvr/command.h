// The subcommands of the qvr tool. Each lives in a file of its own and registers itself.
#pragma once

#include <string>
#include <vector>

namespace qvr::tool {

using CommandMain = int (*)(const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* usage;  // one line for `qvr help`
  CommandMain run;
};

// Adds a command; call from a static initialiser: `static const bool added = add_command(...)`.
bool add_command(const Command& command);
const std::vector<Command>& commands();

}  // namespace qvr::tool
