// The host language: runs REALbasic host code over the host runtime.
//
// A program is read, then checked as a whole: every name is resolved and every expression
// typed before anything runs, and all the errors found are reported as FILE:LINE:COLUMN. It
// then runs from its top-level statements (or Sub Main). Classes, methods, properties, events
// and constants of the loaded plug-ins are used through the runtime, as their declarations
// say; classes written in host code become runtime classes, so they can inherit plug-in
// classes and implement their events.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace qvr::lang {

struct RunOptions {
  std::vector<std::string> args;  // what Args() gives the program
  FILE* out = stdout;             // Print
  FILE* err = stderr;             // MsgBox, errors, unhandled exceptions
  bool check_only = false;        // read and check the program, and run none of it
  // Show the screen in a window of the X display while the program runs (and after its end,
  // until no window is visible or the user closes that window); without a display the
  // program runs headless, said in one line on err.
  bool screen = false;
  // Record the screen into this animated PNG file over the whole run; "" for none.
  std::string record;
  // For programs nobody has read: the loop passes and calls the run may make (0: no limit).
  // The run that has made them all ends as Quit ends it, whatever Catch it is in, with
  // kRunUnhandledException and a line on err.
  long step_limit = 0;
  // The longest string a `+` may make, in bytes (0: as long as memory allows); past it, or when
  // memory runs out, the `+` raises OutOfMemoryException.
  size_t string_limit = 0;
};

// The frames a second of a recording that RunOptions::record asks for.
constexpr int kRecordFramesPerSecond = 30;

// Exit statuses of a run.
enum : int {
  kRunOk = 0,
  kRunUnhandledException = 1,  // "FILE:LINE: ExceptionClass: message" was written to err
  kRunErrors = 2,              // "FILE:LINE:COLUMN: message" for each error, nothing ran
};

// Runs host code. It uses the current host runtime when there is one (its plug-ins are what
// the program sees); otherwise it makes one for the run and loads the standard plug-ins that
// are there. `file_name` is what messages name.
__attribute__((visibility("default"))) int run_source(const std::string& file_name,
                                                      const std::string& source,
                                                      const RunOptions& options = {});
// Reads the file and runs it; a file that cannot be read is reported and gives kRunErrors. A
// project (a .rbvcp file, a .rbbas or .rbfrm item, or a folder of items) runs as run_project.
__attribute__((visibility("default"))) int run_file(const std::string& path,
                                                    const RunOptions& options = {});
// Reads a project's items, checks them as one program and starts it: a console project's
// App.Run gets the project's path and `options.args`, and its result is the status; a desktop
// project raises App.Open and runs until its last window closes. Errors name each item's own
// FILE:LINE:COLUMN.
__attribute__((visibility("default"))) int run_project(const std::string& path,
                                                       const RunOptions& options = {});

// Every built-in function and member of a built-in class, named as the language reference
// lists them: "InStr", "Encodings.UTF8", "Array.Append", "MemoryBlock.Long", "New MemoryBlock".
__attribute__((visibility("default"))) std::vector<std::string> library_names();

}  // namespace qvr::lang
