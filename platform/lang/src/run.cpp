// Running a program: read, check, run, and report what went wrong the way the host does.
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "qvr/lang/lang.h"

#include "calls.h"
#include "checker.h"
#include "host.h"
#include "lexer.h"
#include "machine.h"
#include "names.h"
#include "parser.h"
#include "variant_box.h"
#include "project.h"
#include "threads.h"
#include "qvr/runtime/array.h"
#include "qvr/runtime/string.h"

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
void report_exception(FILE* err, const SourceMap& files, const HostError& error) {
  rt::ObjectRef e = rt::ObjectRef::retain(static_cast<rt::Object*>(error.exception.get()));
  std::string name = e ? e.object_class().name() : "RuntimeException";
  std::string message = rt::exception_message(e);
  SourceMap::Place at = files.find(error.line);
  std::fprintf(err, "%s:%d: %s: %s\n", at.file.c_str(), at.line, name.c_str(), message.c_str());
  if (error.calls.empty()) return;
  for (const HostError::Call& call : error.calls) {
    SourceMap::Place in = files.find(call.line);
    std::fprintf(err, "  in %s at %s:%d\n", call.method.c_str(), in.file.c_str(), in.line);
  }
  if (error.here) {
    SourceMap::Place here = files.find(error.here);
    std::fprintf(err, "  in the main program at %s:%d\n", here.file.c_str(), here.line);
  }
}

// The files of the program running, for reports made while it runs.
const SourceMap* running_files = nullptr;

// The interpreter's error for an exception that came back through the runtime.
HostError host_error_of(const rt::HostException& e) {
  try {
    rethrow_host(e);
  } catch (HostError& error) {
    return std::move(error);
  }
  return HostError(Obj::retain(e.exception().get()), 0);
}

// Runs `step`, host code run as the run ends, with a Quit under way set aside: the events it
// raises are ordinary host code, whose Catch blocks take what they raise. An exception it
// lets out ends the run with it (a Quit with its status).
template <typename Step>
void at_the_end(Machine& m, Step step) {
  bool quitting = std::exchange(m.quitting, false);
  step();
  m.quitting = quitting || m.quitting;
}

// The run ends as the application quits, with windows still open: each is asked
// CancelClose(True), front to back, and unless one answers True each gets Close, as on Quit.
// Nothing is left to run, so an answer of True keeps the windows from their Close events but
// not the run from ending: they go with it.
void close_windows_at_end(rt::Runtime& runtime) {
  if (runtime.open_window_count() > 0 && runtime.ask_windows_to_quit()) runtime.close_windows();
}

// How a project starts once its globals have their values: its App is made and becomes the
// global App; a console project runs App.Run with the project and the arguments, its result
// the exit status; a desktop project raises App.Open, opens its default window, and runs the
// window server until its last window closes; then the windows still open (the screen was
// closed) are asked to close, and it raises App.Close. Quit asks App.CancelClose before the
// windows, and ends the run after App.Close.
class ProjectStart {
 public:
  ProjectStart(const Project& project, Machine& m, rt::Runtime& runtime,
               const CompiledProgram& compiled, const RunOptions& options)
      : project_(project), m_(m), runtime_(runtime), compiled_(compiled), options_(options) {}

  int run(const std::string& path) {
    for (const WindowForm& w : project_.code.windows) {
      rt::WindowForm form;
      form.left = w.left;
      form.top = w.top;
      form.width = w.width;
      form.height = w.height;
      form.centred = w.centred;
      form.title = w.title;
      form.visible = w.visible;
      runtime_.set_window_form(runtime_.get_class(w.class_name), form);
    }
    rt::ObjectRef app = runtime_.construct(runtime_.get_class(project_.app_class));
    set_global("App", app);
    // An exception a thread lets out goes to UnhandledException too; taken, the program goes on.
    m_.take_unhandled = [&runtime = runtime_, app](const HostError& error) {
      std::vector<rt::Value> args{rt::Value::object(
          rt::ObjectRef::retain(static_cast<rt::Object*>(error.exception.get())))};
      std::optional<rt::Value> taken = runtime.raise_event(app, "UnhandledException", args);
      return taken && taken->as_boolean();
    };
    if (project_.target == Target::console) {
      rt::ObjectRef args = rt::make_array(rt::TypeRef::scalar(rt::TypeKind::String));
      rt::array_append(args, rt::Value(rt::make_string(path)));
      for (const std::string& a : options_.args)
        rt::array_append(args, rt::Value(rt::make_string(a)));
      std::vector<rt::Value> values{rt::Value::object(args)};
      std::optional<rt::Value> result;
      // Run ended by an exception that UnhandledException took: nothing to report, and no
      // result.
      if (!guarded(app, [&] { result = runtime_.raise_event(app, "Run", values); }))
        return kRunUnhandledException;
      return result ? result->as_integer() : kRunOk;
    }
    std::vector<rt::Value> none;
    m_.app_cancels_quit = [&runtime = runtime_, app] {
      std::vector<rt::Value> no_args;
      std::optional<rt::Value> cancel = runtime.raise_event(app, "CancelClose", no_args);
      return cancel && cancel->kind() == rt::ValueKind::Boolean && cancel->as_boolean();
    };
    try {
      guarded(app, [&] { runtime_.raise_event(app, "Open", none); });
      if (!project_.default_window.empty()) guarded(app, [&] { open_default_window(); });
      // The event loop: the clock runs on a sixtieth of a second at a time (in real time while
      // the screen is shown, until its user closes it); an exception that UnhandledException
      // takes leaves it running.
      while (runtime_.open_window_count() > 0 && !runtime_.screen_closed())
        guarded(app, [&] {
          runtime_.run_window_server(1.0 / 60);
          thread_yield();  // host code's threads take their turns between the clock's steps
        });
    } catch (...) {
      // A failure ends the run at once; a quit closes what is still open, then App.Close.
      if (!m_.quitting || !m_.ending_by_quit) throw;
      at_the_end(m_, [&] { end_application(app); });
      throw;
    }
    end_application(app);
    return kRunOk;
  }

 private:
  // Runs `step`; an exception it lets out goes to App.UnhandledException, and on when that
  // does not return True (or when Quit is ending the program). False when it was taken.
  template <typename Step>
  bool guarded(const rt::ObjectRef& app, Step step) {
    try {
      step();
      return true;
    } catch (const rt::HostException& e) {
      if (m_.quitting) throw;
      std::vector<rt::Value> args{rt::Value::object(e.exception())};
      std::optional<rt::Value> taken = runtime_.raise_event(app, "UnhandledException", args);
      if (!taken || !taken->as_boolean()) throw;
      m_.carried = HostError{};
      return false;
    }
  }

  // The end of a desktop application: the windows still open are asked to close, then
  // App.Close.
  void end_application(const rt::ObjectRef& app) {
    guarded(app, [&] { close_windows_at_end(runtime_); });
    std::vector<rt::Value> none;
    guarded(app, [&] { runtime_.raise_event(app, "Close", none); });
  }

  // The default window is its implicit instance, made as host code naming it makes it (unless
  // App.Open has named it already); one without an implicit instance is made into its global.
  void open_default_window() {
    const std::string& name = project_.default_window;
    auto implicit = compiled_.implicit_instances.find(fold(name));
    if (implicit == compiled_.implicit_instances.end()) {
      set_global(name, runtime_.construct(runtime_.get_class(name)));
      return;
    }
    Frame f{nullptr, nullptr, nullptr, &m_, Slot{}, 0};
    try {
      implicit->second->object(f);
    } catch (HostError& e) {
      carry_through_runtime(e);
    }
  }

  void set_global(const std::string& name, const rt::ObjectRef& object) {
    auto found = compiled_.global_slots.find(fold(name));
    if (found == compiled_.global_slots.end()) return;
    Slot& slot = m_.globals[static_cast<size_t>(found->second)];
    const Type* type = m_.global_types[static_cast<size_t>(found->second)];
    slot_release(type, slot);
    slot = Slot{};
    from_value(type, rt::Value::object(object), slot);
  }

  const Project& project_;
  Machine& m_;
  rt::Runtime& runtime_;
  const CompiledProgram& compiled_;
  const RunOptions& options_;
};

}  // namespace

void report_uncaught(const HostError& error) {
  if (running_files) report_exception(machine().err, *running_files, error);
}

namespace {

// Checks the program and runs it; `project` is what starts a project, null for a program.
int run_program(const std::string& file_name, ast::Program& program, Diagnostics& diagnostics,
                const RunOptions& options, const Project* project) {
  const SourceMap& files = diagnostics.files();
  const SourceMap* previous_files = std::exchange(running_files, &files);
  RuntimeForRun runtime(options.err);
  Host host(runtime.get());
  Machine m;
  m.args = options.args;
  m.steps_left = options.step_limit > 0 ? options.step_limit : -1;
  m.string_limit = options.string_limit;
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
      // Runs a part of the program; what it lets out is reported (unless Quit raised it) and
      // fails the run. False when it did.
      auto run_part = [&](auto part) {
        try {
          part();
          return true;
        } catch (const HostError& e) {
          if (!m.quitting) report_exception(options.err, files, e);
        } catch (const rt::HostException& e) {
          // Taking the calls the exception left from the machine, also when Quit raised it.
          HostError error = host_error_of(e);
          if (!m.quitting) report_exception(options.err, files, error);
        } catch (const std::exception& e) {
          std::fprintf(options.err, "%s: internal error: %s\n", file_name.c_str(), e.what());
        }
        status = kRunUnhandledException;
        return false;
      };
      bool ended = run_part([&] {
        base = m.push_frame(main->frame_size);
        Frame f{base, nullptr, nullptr, &m, Slot{}, 0};
        main->body->exec(f);
        if (project)
          status = ProjectStart(*project, m, host_runtime, compiled, options).run(file_name);
        else
          // Shown on a display, the program goes on after its last line as an application
          // does, until its windows are gone or its user closes the screen.
          host_runtime.run_until_screen_closed();
      });
      // Ended, or quitting, the program closes the windows it left open as an application
      // that quits does; a failure ends the run at once.
      if (!m.stepped_out && (m.quitting ? m.ending_by_quit : ended))
        run_part([&] { at_the_end(m, [&] { close_windows_at_end(host_runtime); }); });
      // The program has ended; threads still running end with it.
      end_threads();
      m.take_unhandled = nullptr;
      m.app_cancels_quit = nullptr;
      if (m.quitting) status = m.quit_status;
      if (m.stepped_out)
        std::fprintf(options.err, "%s: the run was ended after its %ld steps\n", file_name.c_str(),
                     options.step_limit);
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
    forget_all_event_handlers();
    // An exception still carried for host code goes while its runtime is there.
    m.carried = HostError{};
    // Objects still alive belong to the runtime now; what host code kept in them goes now,
    // while its classes are still known.
    runtime.end();
    forget_variant_arrays();
    forget_host_objects();
  }
  set_machine(previous);
  running_files = previous_files;
  return status;
}

// A global of a class's type, given its object when the project starts: `Dim App As App`.
void declare_global(ast::Program& program, const std::string& name, const std::string& type) {
  auto s = std::make_unique<ast::Stmt>();
  s->kind = ast::StmtKind::dim;
  ast::DimName n;
  n.name = name;
  s->names.push_back(std::move(n));
  s->type.name = type;
  program.main.insert(program.main.begin(), std::move(s));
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
  return run_program(file_name, program, diagnostics, options, nullptr);
}

int run_project(const std::string& path, const RunOptions& options) {
  SourceMap files;
  Diagnostics diagnostics(files);
  Project project;
  read_project(path, files, diagnostics, project);
  for (const Diagnostic& w : project.code.warnings) {
    SourceMap::Place at = files.find(w.at.line);
    std::fprintf(options.err, "%s:%d:%d: warning: %s\n", at.file.c_str(), at.line, w.at.column,
                 w.message.c_str());
  }
  if (diagnostics.any()) {
    std::fputs(diagnostics.format().c_str(), options.err);
    return kRunErrors;
  }
  // A default window without an implicit instance is named by a global of its own.
  for (const ast::Class& c : project.code.program.classes)
    if (same_name(c.name, project.default_window) && !c.implicit_instance)
      declare_global(project.code.program, project.default_window, project.default_window);
  declare_global(project.code.program, "App", project.app_class);
  return run_program(path, project.code.program, diagnostics, options, &project);
}

int run_file(const std::string& path, const RunOptions& options) {
  if (is_project_path(path)) return run_project(path, options);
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
