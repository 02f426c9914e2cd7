// qvr run [--screen] [--record OUT.png] FILE [ARGS] and qvr run ... -e 'CODE' [ARGS]: runs
// host code, with the screen shown on the X display or recorded as an animated PNG file. FILE
// is a program, or a project: a .rbvcp file, a .rbbas or .rbfrm item, or a folder of items.
#include <cstdio>

#include "command.h"
#include "qvr/lang/lang.h"

namespace {

constexpr const char* kUsage =
    "usage: qvr run [--screen] [--record OUT.png] FILE [ARGS] | qvr run [...] -e CODE [ARGS]\n";

int run(const std::vector<std::string>& args) {
  qvr::lang::RunOptions options;
  size_t first = 0;
  for (; first < args.size(); ++first) {
    if (args[first] == "--screen") {
      options.screen = true;
    } else if (args[first] == "--record") {
      if (first + 1 == args.size()) {
        std::fprintf(stderr, "qvr run: --record needs the file to write\n");
        return 2;
      }
      options.record = args[++first];
    } else {
      break;
    }
  }
  if (first == args.size()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (args[first] == "-e") {
    if (first + 1 == args.size()) {
      std::fprintf(stderr, "qvr run: -e needs the code to run\n");
      return 2;
    }
    options.args.assign(args.begin() + long(first) + 2, args.end());
    return qvr::lang::run_source("-e", args[first + 1] + "\n", options);
  }
  options.args.assign(args.begin() + long(first) + 1, args.end());
  return qvr::lang::run_file(args[first], options);
}

const bool added = qvr::tool::add_command(
    {"run", "run host code: [--screen] [--record OUT.png] FILE [ARGS], or -e CODE [ARGS]", run});

}  // namespace
