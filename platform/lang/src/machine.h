// The state of one running program: the slot stack for frames, the globals, where output
// goes, and the command-line arguments.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "exec.h"

namespace qvr::lang {

struct ClassInfo;

class Machine {
 public:
  Machine();
  ~Machine();

  // Frames come from one stack of slots; a call takes `count` slots, zeroed from `first` (a
  // call writes its arguments into the slots below that itself). A call is also refused when
  // the native stack runs low: host code that re-enters itself through plug-in calls (an
  // Evaluate that draws a shading) spends native stack in the plug-in and its libraries at
  // each level, beyond what its own frames count.
  Slot* push_frame(int count, int first = 0) {
    step();
    if (limit_ - sp_ < count || depth >= kMaxDepth ||
        reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < native_floor_)
      overflow();
    Slot* base = sp_;
    sp_ += count;
    for (int i = first; i < count; ++i) base[i].d = 0;
    return base;
  }
  static constexpr int kMaxDepth = 4000;
  void pop_frame(Slot* base) { sp_ = base; }
  int depth = 0;
  // Raises StackOverflowException, and notes that one is unwinding until host code catches
  // an exception.
  [[noreturn]] void overflow();
  bool overflowing = false;

  std::vector<Slot> globals;
  std::vector<const Type*> global_types;
  // The Static variables of methods, made as the methods are checked (after the globals), each
  // with its type; a deque, so that the nodes reading them may keep their addresses.
  std::deque<std::pair<Slot, const Type*>> statics;
  std::vector<std::string> args;
  FILE* out = stdout;
  FILE* err = stderr;
  std::string file;  // shown in messages
  // The calls an exception left in host code called by a plug-in, for when it comes back.
  HostError carried;
  // Quit: the program ends by an exception no Catch takes, with this status.
  bool quitting = false;
  int quit_status = 0;
  // The run is ending as the application quits (Quit, or its user closed the screen), not by
  // a failure: the windows still open at its end are asked to close as on a quit.
  bool ending_by_quit = false;
  // Asks the application whether it cancels a quit (its CancelClose event): true when it
  // does. Unset outside desktop projects. While it is asked, a Quit asks it nothing more.
  std::function<bool()> app_cancels_quit;
  bool asking_app = false;
  // The steps (loop passes and calls) the run may still make; -1 for no limit. The step past
  // the last ends the run as Quit does, and so does every step after it (in a Finally).
  long steps_left = -1;
  void step() {
    if (steps_left > 0)
      --steps_left;
    else if (steps_left == 0)
      out_of_steps();
  }
  [[noreturn]] void out_of_steps();
  bool stepped_out = false;  // the run was ended by its step limit
  size_t string_limit = 0;   // the longest string a concatenation may make; 0 for no limit
  const unsigned id;         // tells this run's event handlers from those of runs that have ended
  // The objects being made by New, innermost last, for their constructor calls.
  std::vector<void*> building;
  // Offers an exception no Catch of a thread took to the application (its UnhandledException
  // event): true when it was taken. Unset outside projects.
  std::function<bool(const HostError&)> take_unhandled;

  // What each thread of host code has of its own: the slots of its frames, how deep it is,
  // and what its unwinding is doing. The running thread's is in the machine; a cooperative
  // thread keeps its own here while another runs.
  struct ThreadState {
    std::unique_ptr<Slot[]> stack;
    Slot* sp = nullptr;
    Slot* limit = nullptr;
    uintptr_t native_floor = 0;
    int depth = 0;
    bool overflowing = false;
    bool quitting = false;
    HostError carried;
    std::vector<void*> building;
  };
  // A thread's state with `slots` slots for its frames, on a native stack of `size` bytes
  // from `low`.
  static ThreadState new_thread_state(size_t slots, uintptr_t low, size_t size);
  // Exchanges the running thread's state with `other`.
  void swap_thread_state(ThreadState& other);

 private:
  std::unique_ptr<Slot[]> stack_;
  Slot* sp_;
  Slot* limit_;
  uintptr_t native_floor_ = 0;  // the lowest frame address at which a call may start
};

// The machine that is running now (host code runs on one thread, one program at a time).
Machine& machine();
void set_machine(Machine* m);
// True while the run with that id is the one running: the runtime may keep host code's
// handlers after their program has ended, and then they must do nothing.
bool running(unsigned machine_id);

// Reports an exception no Catch took, as the program's end reports it; the status it ends with.
void report_uncaught(const HostError& error);
constexpr int kUnhandledStatus = 1;

// Host exceptions raised by the interpreter itself, of the runtime's exception classes.
[[noreturn]] void raise_error(const char* class_name, const std::string& message);
[[noreturn]] void raise_nil_object(const std::string& what);
[[noreturn]] void raise_out_of_bounds(const std::string& what);
// OutOfMemoryException: no room for a string of `bytes` bytes.
[[noreturn]] void raise_out_of_memory(size_t bytes);

}  // namespace qvr::lang
