// Running a program: read, check, run, and report what went wrong the way the host does.
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "qvr/lang/lang.h"

#include "checker.h"
#include "host.h"
#include "lexer.h"
#include "machine.h"
#include "parser.h"

namespace qvr::lang {

namespace {

// The runtime for one run: the current one, or a new one with the standard plug-ins.
class RuntimeForRun {
 public:
  explicit RuntimeForRun(FILE* err) {
    if (rt::Runtime::current_or_null()) return;
    own_ = std::make_unique<rt::Runtime>();
    // The plug-ins that are there are loaded; a program that uses none runs without them.
    for (const char* name : {"libqvr-siblings.so", "libqvr.so"}) {
      std::string path = own_->plugin_directory() + "/" + name;
      if (!std::ifstream(path)) continue;
      try {
        own_->load_plugin(path);
      } catch (const std::exception& e) {
        std::fprintf(err, "qvr: %s was not loaded: %s\n", name, e.what());
      }
    }
  }
  rt::Runtime& get() { return own_ ? *own_ : rt::Runtime::current(); }
  void end() { own_.reset(); }

 private:
  std::unique_ptr<rt::Runtime> own_;
};

// The exception's class and message at the line it was raised, then the calls it left: each
// method and the line it was at, and the line of the main program.
void report_exception(FILE* err, const std::string& file, const HostError& error) {
  rt::ObjectRef e = rt::ObjectRef::retain(static_cast<rt::Object*>(error.exception.get()));
  std::string name = e ? e.object_class().name() : "RuntimeException";
  std::string message = rt::exception_message(e);
  std::fprintf(err, "%s:%d: %s: %s\n", file.c_str(), error.line, name.c_str(), message.c_str());
  if (error.calls.empty()) return;
  for (const HostError::Call& call : error.calls)
    std::fprintf(err, "  in %s at %s:%d\n", call.method.c_str(), file.c_str(), call.line);
  std::fprintf(err, "  in the main program at %s:%d\n", file.c_str(), error.here);
}

}  // namespace

int run_source(const std::string& file_name, const std::string& source, const RunOptions& options) {
  Diagnostics diagnostics(file_name);
  std::vector<Token> tokens = tokenize(source, diagnostics);
  ast::Program program = parse(tokens, diagnostics);
  if (diagnostics.any()) {
    std::fputs(diagnostics.format().c_str(), options.err);
    return kRunErrors;
  }
  RuntimeForRun runtime(options.err);
  Host host(runtime.get());
  Machine m;
  m.args = options.args;
  m.out = options.out;
  m.err = options.err;
  m.file = file_name;
  Machine* previous = nullptr;
  try {
    previous = &machine();
  } catch (const std::logic_error&) {
  }
  set_machine(&m);
  int status = kRunOk;
  {
    CompiledProgram compiled;
    Checker checker(program, compiled, diagnostics, m, host);
    try {
      checker.run();
    } catch (const std::exception& e) {
      // A fault of the checker itself is reported, never left to end the process.
      diagnostics.error({1, 1}, std::string("the program could not be checked: ") + e.what());
    } catch (const HostError& e) {
      diagnostics.error({1, 1}, "the program could not be checked: " +
                                    rt::exception_message(rt::ObjectRef::retain(
                                        static_cast<rt::Object*>(e.exception.get()))));
    }
    if (diagnostics.any()) {
      std::fputs(diagnostics.format().c_str(), options.err);
      status = kRunErrors;
    } else if (!options.check_only) {
      Function* main = compiled.main;
      Slot* base = nullptr;
      rt::Runtime& host_runtime = runtime.get();
      if (options.screen) {
        std::string why = host_runtime.show_screen();
        if (!why.empty())
          std::fprintf(options.err, "qvr run: --screen: %s; running without showing the screen\n",
                       why.c_str());
      }
      if (!options.record.empty())
        host_runtime.start_recording(options.record, kRecordFramesPerSecond);
      try {
        base = m.push_frame(main->frame_size);
        Frame f{base, nullptr, nullptr, &m, Slot{}, 0};
        main->body->exec(f);
        // Shown on a display, the program goes on after its last line as an application
        // does, until its windows are gone or its user closes the screen.
        host_runtime.run_until_screen_closed();
      } catch (const HostError& e) {
        if (!m.quitting) report_exception(options.err, file_name, e);
        status = kRunUnhandledException;
      } catch (const rt::HostException& e) {
        if (!m.quitting)
          report_exception(options.err, file_name, HostError(Obj::retain(e.exception().get()), 0));
        status = kRunUnhandledException;
      } catch (const std::exception& e) {
        std::fprintf(options.err, "%s: internal error: %s\n", file_name.c_str(), e.what());
        status = kRunUnhandledException;
      }
      if (m.quitting) status = m.quit_status;
      // A recording still under way, the run's or host code's, is written now.
      std::string recorded = host_runtime.recording() ? host_runtime.recording_path() : "";
      if (!host_runtime.stop_recording()) {
        std::fprintf(options.err, "%s: the recording could not be written to %s\n",
                     file_name.c_str(), recorded.c_str());
        if (status == kRunOk) status = kRunUnhandledException;
      }
      if (base) {
        for (auto& [slot, type] : main->counted_slots) slot_release(type, base[slot]);
        m.pop_frame(base);
      }
    }
    std::fflush(options.out);
    for (size_t i = 0; i < m.global_types.size(); ++i)
      slot_release(m.global_types[i], m.globals[i]);
    for (auto& [slot, type] : m.statics) slot_release(type, slot);
    // Objects still alive belong to the runtime now; what host code kept in them goes now,
    // while its classes are still known.
    runtime.end();
    forget_host_objects();
  }
  set_machine(previous);
  return status;
}

int run_file(const std::string& path, const RunOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(options.err, "%s: cannot be read\n", path.c_str());
    return kRunErrors;
  }
  std::stringstream text;
  text << in.rdbuf();
  return run_source(path, text.str(), options);
}

}  // namespace qvr::lang
