// qvr run FILE [ARGS] and qvr run -e 'CODE' [ARGS]: runs host code.
#include <cstdio>

#include "command.h"
#include "qvr/lang/lang.h"

namespace {

int run(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: qvr run FILE [ARGS] | qvr run -e CODE [ARGS]\n");
    return 2;
  }
  qvr::lang::RunOptions options;
  if (args[0] == "-e") {
    if (args.size() < 2) {
      std::fprintf(stderr, "qvr run: -e needs the code to run\n");
      return 2;
    }
    options.args.assign(args.begin() + 2, args.end());
    return qvr::lang::run_source("-e", args[1] + "\n", options);
  }
  options.args.assign(args.begin() + 1, args.end());
  return qvr::lang::run_file(args[0], options);
}

const bool added =
    qvr::tool::add_command({"run", "run host code: FILE [ARGS], or -e CODE [ARGS]", run});

}  // namespace
