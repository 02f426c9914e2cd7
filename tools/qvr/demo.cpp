// `qvr demo`: loads the plug-ins and tells what each one registered.
#include <cstdio>
#include <string>

#include "command.h"
#include "qvr/runtime/runtime.h"

namespace {

using qvr::runtime::Registration;
using qvr::runtime::RegistrationKind;

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

void summarise(const qvr::runtime::Runtime& runtime, const qvr::runtime::Plugin& plugin) {
  std::vector<std::string> classes, extensions, globals;
  size_t properties = 0, methods = 0, events = 0, constants = 0, problems = 0;
  for (size_t index : plugin.registrations()) {
    const Registration& r = runtime.registrations()[index];
    problems += r.problem.empty() ? 0 : 1;
    switch (r.kind) {
      case RegistrationKind::Version:
        break;
      case RegistrationKind::Class:
        classes.push_back(r.record.name);
        break;
      case RegistrationKind::Extension:
        extensions.push_back(r.record.name);
        break;
      case RegistrationKind::Global:
        globals.push_back(r.method.declaration.substr(0, r.method.declaration.find_first_of(" (")));
        break;
    }
    properties += r.record.properties.size();
    methods += r.record.methods.size();
    events += r.record.events.size();
    constants += r.record.constants.size();
  }
  std::printf("%s\n", plugin.file_name().c_str());
  std::printf("  %zu classes: %s\n", classes.size(), joined(classes).c_str());
  std::printf("  %zu class extensions: %s\n", extensions.size(), joined(extensions).c_str());
  std::printf("  %zu properties, %zu methods, %zu events, %zu constants\n", properties, methods,
              events, constants);
  std::printf("  %zu global methods: %s\n", globals.size(), joined(globals).c_str());
  if (problems) std::printf("  %zu registrations the host could not fully accept\n", problems);
}

int run(const std::vector<std::string>& args) {
  try {
    qvr::runtime::Runtime runtime(args.empty() ? std::string() : args[0]);
    runtime.load_standard_plugins();
    for (const auto& plugin : runtime.plugins()) summarise(runtime, *plugin);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvr demo: %s\n", e.what());
    return 1;
  }
}

const bool added = qvr::tool::add_command(
    {"demo", "load the plug-ins and summarise what each registered [PLUGIN-DIRECTORY]", run});

}  // namespace
