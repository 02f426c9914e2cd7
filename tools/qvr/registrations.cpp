// `qvr registrations`: what libqvr.so registers with the host, one item a line, in order.
#include <cstdio>

#include "command.h"
#include "qvr/runtime/runtime.h"

namespace {

// Gives 2 for wrong usage, and 1 when loading throws or the plug-in isn't found.
int run(const std::vector<std::string>& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: qvr registrations [PLUGIN-DIRECTORY]\n");
    return 2;
  }
  try {
    qvr::runtime::Runtime runtime(args.empty() ? std::string() : args[0]);
    runtime.load_standard_plugins();
    const qvr::runtime::Plugin* plugin = runtime.find_plugin("libqvr.so");
    if (!plugin) {
      std::fprintf(stderr, "qvr registrations: libqvr.so is not loaded\n");
      return 1;
    }
    // Follows the plug-in's own index order, which is the order printed.
    for (size_t index : plugin->registrations()) {
      const qvr::runtime::Registration& registration = runtime.registrations()[index];
      for (const std::string& line : qvr::runtime::format_registration(registration))
        std::printf("%s\n", line.c_str());
      // Problems go to stderr, keeping stdout to the listing alone, and don't change the exit
      // status of 0.
      if (!registration.problem.empty())
        std::fprintf(stderr, "qvr registrations: %s\n", registration.problem.c_str());
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvr registrations: %s\n", e.what());
    return 1;
  }
}

// The initialiser adds the command before main starts; the bool exists just to give that call a
// place to run.
const bool added = qvr::tool::add_command(
    {"registrations", "print what libqvr.so registers with the host, in order [PLUGIN-DIRECTORY]",
     run});

}  // namespace
