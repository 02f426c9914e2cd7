// The application classes a project's App inherits: Application, whose Open event starts a
// desktop application, whose CancelClose event may cancel a quit and whose Close event ends
// it, and ConsoleApplication, whose Run(args() As String) As Integer event is a console
// application's whole life; both raise UnhandledException with an exception nothing caught.
// DoEvents lets what is due on the window server's clock happen now.
#include "built_in_members.h"
#include "qvr/runtime/runtime.h"

namespace qvr::runtime {

namespace {

void add_events(Class& cls, std::initializer_list<const char*> declarations) {
  for (const char* declaration : declarations) {
    Event event;
    event.declaration = parse_declaration(declaration);
    ClassTable::add_event(cls, std::move(event));
  }
}

}  // namespace

void add_applications(ClassTable& classes) {
  Class& application = classes.add("Application", ClassKind::BuiltIn, nullptr, nullptr);
  add_events(application, {"Open", "CancelClose() as boolean", "Close",
                           "UnhandledException(error as RuntimeException) as boolean"});
  // DoEvents [milliseconds]: the clock runs on by that long (a sixtieth of a second when left
  // out or negative, as a turn of the desktop loop does: time passes while the host handles
  // events, so a loop waiting on DoEvents for a timer ends), and the other threads of host
  // code take their turn.
  add_host_method(application, "DoEvents(optional milliseconds as integer = -1)",
                  [](const ObjectRef&, std::vector<Value>& args) {
                    int32_t ms = args.empty() ? -1 : args[0].as_integer();
                    Runtime& runtime = Runtime::current();
                    runtime.run_window_server(ms >= 0 ? ms / 1000.0 : 1.0 / 60);
                    runtime.yield_to_threads();
                    return Value();
                  });
  Class& console = classes.add("ConsoleApplication", ClassKind::BuiltIn, &application, nullptr);
  add_events(console, {"Run(args() as string) as integer"});
}

}  // namespace qvr::runtime
