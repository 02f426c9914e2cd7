/*
 * Dispatches the first argument to a command from a table that the other sources fill during
 * static initialisation, before main reads it.
 */
#include <cstdio>
#include <cstring>

#include "command.h"

namespace qvr::tool {

// Built on the first call, so add_command works from any file's static initialiser, whatever order
// they run in.
static std::vector<Command>& command_table() {
  static std::vector<Command> table;
  return table;
}

bool add_command(const Command& command) {
  command_table().push_back(command);
  return true;
}

const std::vector<Command>& commands() {
  return command_table();
}

}  // namespace qvr::tool

static int usage(FILE* out) {
  std::fprintf(out, "usage: qvr COMMAND [ARGS]\n\ncommands:\n");
  for (const auto& command : qvr::tool::commands())
    std::fprintf(out, "  %-14s %s\n", command.name, command.usage);
  std::fprintf(out, "  %-14s %s\n", "test", "build and run every test (through ./qvr)");
  // Help that was asked for goes to stdout and succeeds; after a mistake it goes to stderr and
  // gives 2.
  return out == stdout ? 0 : 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return usage(stderr);
  if (!std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help")) return usage(stdout);
  for (const auto& command : qvr::tool::commands()) {
    if (std::strcmp(command.name, argv[1]) != 0) continue;
    return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "qvr: unknown command '%s'\n", argv[1]);
  return usage(stderr);
}
