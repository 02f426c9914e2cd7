// `qvr demo`: loads the plug-ins, tells what each one registered, then runs every example
// program in host code. The examples write their pictures and documents into the demo folder.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "command.h"
#include "qvr/lang/lang.h"
#include "qvr/runtime/runtime.h"

namespace {

using qvr::runtime::Registration;
using qvr::runtime::RegistrationKind;

// Puts a comma before every name but the first by testing whether the text is still empty, so
// {"A", "B"} gives "A, B" and an empty list gives "none".
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

// The plug-in holds only indexes into the runtime's own list of registrations, so both must come
// from the same runtime.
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
        // Cuts the name off the front of the declaration: "Beep(times)" gives "Beep". With neither
        // a space nor a parenthesis, the whole declaration is kept.
        globals.push_back(r.method.declaration.substr(0, r.method.declaration.find_first_of(" (")));
        break;
    }
    // Runs for every kind, since the breaks above leave only the switch; the totals therefore mix
    // members of classes and of class extensions.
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

std::vector<std::filesystem::path> example_programs() {
  namespace fs = std::filesystem;
  std::vector<fs::path> programs;
  std::error_code error;
  // With the error code, a folder that can't be opened gives an empty list instead of an
  // exception, and an error further on ends the walk with the programs found so far.
  for (fs::recursive_directory_iterator it(QVR_EXAMPLES_DIR, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && it->path().extension() == ".rbs") programs.push_back(it->path());
  // Directory order is unspecified; sorting keeps the run order the same each time.
  std::sort(programs.begin(), programs.end());
  return programs;
}

// Runs each example in the demo folder, so that what it writes lands there; gives the number
// that failed.
int run_examples() {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(QVR_DEMO_DIR, error);
  // Taken before chdir, as it is the way back once the examples are done.
  fs::path home = fs::current_path();
  if (error || chdir(QVR_DEMO_DIR) != 0) {
    std::fprintf(stderr, "qvr demo: cannot use the folder %s\n", QVR_DEMO_DIR);
    return 1;
  }
  int failed = 0;
  for (const fs::path& program : example_programs()) {
    std::printf("\n== %s\n", fs::relative(program, QVR_EXAMPLES_DIR).c_str());
    // Flushed so that the heading comes out ahead of anything the example writes past this stdio
    // buffer, such as to stderr.
    std::fflush(stdout);
    // A failure is only counted, and the next example still runs.
    if (qvr::lang::run_file(program.string()) != qvr::lang::kRunOk) ++failed;
    std::fflush(stdout);
  }
  if (chdir(home.c_str()) != 0) ++failed;
  std::printf("\nThe examples wrote their files into %s\n", QVR_DEMO_DIR);
  return failed;
}

int run(const std::vector<std::string>& args) {
  try {
    // The runtime lives only inside the try block, so it is destroyed before run_examples starts.
    qvr::runtime::Runtime runtime(args.empty() ? std::string() : args[0]);
    runtime.load_standard_plugins();
    for (const auto& plugin : runtime.plugins()) summarise(runtime, *plugin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvr demo: %s\n", e.what());
    return 1;
  }
  int failed = run_examples();
  if (failed) std::fprintf(stderr, "qvr demo: %d example(s) failed\n", failed);
  return failed ? 1 : 0;
}

const bool added = qvr::tool::add_command(
    {"demo", "summarise what the plug-ins registered, then run the examples [PLUGIN-DIRECTORY]",
     run});

}  // namespace
