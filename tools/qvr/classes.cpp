// `qvr classes [NAME]`: the classes the plug-ins register, for a person to read: each class with
// its superclass, its properties and methods as declared, its events and its constants with
// their values; then the extensions of the host's classes and the global methods. Everything
// printed comes from the plug-ins' registrations.
#include <cstdio>
#include <string>
#include <strings.h>

#include "command.h"
#include "qvr/runtime/runtime.h"

namespace {

namespace rt = qvr::runtime;

// Loads the plug-ins into a runtime and prints what each has registered, one plug-in at a time.
// run walks a plug-in's registrations, prints classes and extensions through print_class as it
// meets them, and holds the global methods back until the end. A name given by the user is
// compared without regard to case and limits the output to the classes and extensions that bear
// it.
bool same_name(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// "kCGLineCapRound=1" as "kCGLineCapRound = 1".
std::string constant_text(const std::string& declaration) {
  // Splits at the first equals sign, so "a=b=c" becomes "a = b=c"; a declaration without one is
  // returned as it is.
  size_t equal = declaration.find('=');
  if (equal == std::string::npos) return declaration;
  return declaration.substr(0, equal) + " = " + declaration.substr(equal + 1);
}

// A section with nothing in it is left out, heading included, and a blank line ends each class.
void print_class(const rt::ClassRecordCopy& c, const std::string& heading) {
  std::printf("%s\n", heading.c_str());
  if (!c.properties.empty()) {
    std::printf("  Properties\n");
    // A property counts as read-only when its registration has no setter.
    for (const rt::PropertyRecord& p : c.properties)
      std::printf("    %s As %s%s\n", p.name.c_str(), p.type.c_str(),
                  p.setter == rt::AccessorKind::None ? "  (read-only)" : "");
  }
  if (!c.methods.empty()) {
    std::printf("  Methods\n");
    for (const rt::MethodRecord& m : c.methods)
      std::printf("    %s%s\n", m.declaration.c_str(), m.assignable ? "  (assignable)" : "");
  }
  if (!c.events.empty()) {
    std::printf("  Events\n");
    for (const rt::EventRecord& e : c.events) std::printf("    %s\n", e.declaration.c_str());
  }
  if (!c.constants.empty()) {
    std::printf("  Constants\n");
    for (const rt::ConstantRecord& k : c.constants)
      std::printf("    %s\n", constant_text(k.declaration).c_str());
  }
  std::printf("\n");
}

int run(const std::vector<std::string>& args) {
  // The directory can only be given after a name. An empty name lists everything, so "" followed
  // by a directory shows all of that directory's plug-ins.
  if (args.size() > 2) {
    std::fprintf(stderr, "usage: qvr classes [NAME] [PLUGIN-DIRECTORY]\n");
    return 2;
  }
  std::string wanted = args.empty() ? std::string() : args[0];
  try {
    rt::Runtime runtime(args.size() > 1 ? args[1] : std::string());
    runtime.load_standard_plugins();
    bool found = false;
    for (const auto& plugin : runtime.plugins()) {
      std::string from = plugin->file_name();
      std::vector<const rt::MethodRecord*> globals;
      for (size_t index : plugin->registrations()) {
        // A plug-in holds indexes into the runtime's one list of registrations, not the records
        // themselves.
        const rt::Registration& r = runtime.registrations()[index];
        const rt::ClassRecordCopy& c = r.record;
        // Collected here and printed after the loop, so that global methods do not break up the
        // classes. The next test then skips them along with the other kinds.
        if (r.kind == rt::RegistrationKind::Global) globals.push_back(&r.method);
        if (r.kind != rt::RegistrationKind::Class && r.kind != rt::RegistrationKind::Extension)
          continue;
        // Must come before found is set, or a wrong name would pass as found. The loop does not
        // stop at a match, since other plug-ins may extend the same class.
        if (!wanted.empty() && !same_name(wanted, c.name)) continue;
        found = true;
        std::string heading =
            r.kind == rt::RegistrationKind::Extension
                ? "Extension of " + c.name + " (" + from + ")"
                : "Class " + c.name +
                      (c.super_name.empty() ? std::string() : " Inherits " + c.super_name) + " (" +
                      from + ")";
        print_class(c, heading);
      }
      // Someone asking for one class does not get the global methods.
      if (!wanted.empty() || globals.empty()) continue;
      std::printf("Global methods (%s)\n", from.c_str());
      for (const rt::MethodRecord* m : globals) std::printf("    %s\n", m->declaration.c_str());
      std::printf("\n");
    }
    // Finding nothing is an error only when a name was given; a listing with no classes still
    // returns 0.
    if (!found && !wanted.empty()) {
      std::fprintf(stderr, "qvr classes: no plug-in registers a class named %s\n", wanted.c_str());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qvr classes: %s\n", e.what());
    return 1;
  }
}

// Registers the command while statics are initialised, before main looks at the arguments.
const bool added = qvr::tool::add_command(
    {"classes",
     "print each class the plug-ins register, with its members, events and constants [NAME]", run});

}  // namespace
