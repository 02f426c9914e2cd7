// The library's Thread: host code's cooperative threads. A Thread's Run method starts its Run
// event (implemented by a subclass, or handled with AddHandler) on a native stack of its own,
// with its own frames; threads take turns at loop boundaries, each for as many boundaries as
// its Priority times ten, the main program among them, in the order they were started. Sleep,
// Suspend and Kill take a thread out of the turns; the main program is always ready. An
// exception no Catch in the thread takes ends the program, as the host's unhandled exception
// does; Quit in a thread ends the program too.
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

#include "library_functions.h"
#include "machine.h"
#include "names.h"
#include "threads.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define QVR_FIBER_ASAN 1
#endif
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define VALGRIND_STACK_REGISTER(start, end) 0
#define VALGRIND_STACK_DEREGISTER(id)
#endif

// Switches native stacks: pushes the callee-saved registers, leaves the stack pointer in
// *save_sp, takes load_sp and pops what was pushed there. swapcontext would do, but it also
// makes a system call for the signal mask on every turn, and the address sanitizer warns that
// it cannot follow it, where the fiber annotations below tell it everything it needs.
extern "C" __attribute__((visibility("hidden"))) void qvr_switch_stack(void** save_sp,
                                                                       void* load_sp);
#if !defined(__i386__)
#error "the threads' stack switch is written for i386"
#endif
asm(R"(
  .text
  .globl qvr_switch_stack
  .hidden qvr_switch_stack
  .type qvr_switch_stack, @function
qvr_switch_stack:
  movl 4(%esp), %eax
  movl 8(%esp), %edx
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl %esp, (%eax)
  movl %edx, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
  .size qvr_switch_stack, .-qvr_switch_stack
)");

namespace qvr::lang {

int threads_alive = 0;

namespace {

constexpr const char* kThread = "Thread";
enum ThreadState : int32_t {
  kRunning = 0,
  kWaiting = 1,
  kSuspended = 2,
  kSleeping = 3,
  kNotRunning = 4
};
constexpr int32_t kPriorityNormal = 5;
constexpr size_t kNativeStack = 8 << 20;  // reserved, taken as used
constexpr size_t kFrameSlots = 1 << 16;
constexpr int kBoundariesPerPriority = 10;

double seconds_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One running thread: its native stack and context, and its interpreter state while another
// runs.
struct Fiber {
  rt::ObjectRef thread;  // kept alive while it runs
  void* sp = nullptr;    // its stack pointer while another runs
  void* stack = nullptr;
  unsigned valgrind_stack = 0;
  Machine::ThreadState parked;
  bool started = false;  // its context has been entered
  bool killed = false;   // Kill: it unwinds when it next runs
  bool done = false;
};

// What a Thread object holds.
struct ThreadData {
  int32_t priority = kPriorityNormal;
  bool suspended = false;
  double wake_at = 0;      // sleeping until then (seconds_now)
  Fiber* fiber = nullptr;  // while it runs
};

std::unordered_map<const void*, ThreadData>& thread_data() {
  static std::unordered_map<const void*, ThreadData> held;
  return held;
}

// The threads and whose turn it is; the main program is the null fiber.
struct Scheduler {
  std::vector<Fiber*> fibers;  // in the order they were started
  Fiber* current = nullptr;
  void* main_sp = nullptr;
  Machine::ThreadState main_parked;
  int turn_left = kPriorityNormal * kBoundariesPerPriority;
  Fiber* finished = nullptr;  // ended; its stack goes once another runs
  Fiber* starting = nullptr;  // the fiber whose context is entered for the first time
  // How a thread ended the program: by Quit, or by an exception nothing caught.
  bool quit = false;
  int quit_status = 0;
  bool failed = false;
  HostError failure;
};
Scheduler& scheduler() {
  static Scheduler s;
  return s;
}

ThreadData* data_of(Fiber* fiber) {
  if (!fiber) return nullptr;
  auto found = thread_data().find(fiber->thread.get());
  return found == thread_data().end() ? nullptr : &found->second;
}

bool ready(Fiber* fiber, double now) {
  if (!fiber) return true;  // the main program
  if (fiber->done) return false;
  if (fiber->killed) return true;  // to unwind
  ThreadData* d = data_of(fiber);
  return d && !d->suspended && d->wake_at <= now;
}

void free_fiber(Fiber* fiber) {
  VALGRIND_STACK_DEREGISTER(fiber->valgrind_stack);
  if (fiber->stack) munmap(fiber->stack, kNativeStack);
  delete fiber;
}

[[noreturn]] void fiber_main();

#ifdef QVR_FIBER_ASAN
// The native stack a context runs on, for the address sanitizer.
void stack_of(Fiber* fiber, const void** bottom, size_t* size) {
  if (fiber) {
    *bottom = fiber->stack;
    *size = kNativeStack;
    return;
  }
  static const void* main_bottom = nullptr;
  static size_t main_size = 0;
  if (!main_bottom) {
    pthread_attr_t attr;
    void* low = nullptr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &low, &main_size);
      pthread_attr_destroy(&attr);
    }
    main_bottom = low;
  }
  *bottom = main_bottom;
  *size = main_size;
}
#endif

// Runs `to` (null: the main program) until it gives way again. A fiber that has ended
// switches away for good (`leaving`).
void switch_to(Fiber* to, bool leaving = false) {
  Scheduler& s = scheduler();
  Fiber* from = s.current;
  Machine& m = machine();
  m.swap_thread_state(from ? from->parked : s.main_parked);
  m.swap_thread_state(to ? to->parked : s.main_parked);
  s.current = to;
  ThreadData* d = data_of(to);
  // A priority below 1 counts as 1; a huge one keeps the turn as long as an Integer counts.
  int32_t priority =
      d ? std::min(std::max(1, d->priority), INT32_MAX / kBoundariesPerPriority) : kPriorityNormal;
  s.turn_left = priority * kBoundariesPerPriority;
  if (to && !to->started) {
    to->started = true;
    s.starting = to;
    // What qvr_switch_stack pops: four registers, then fiber_main as the return address, with
    // a null return address of its own above it, at the alignment a call leaves.
    auto top = reinterpret_cast<uintptr_t>(to->stack) + kNativeStack;
    void** frame = reinterpret_cast<void**>((top & ~uintptr_t(15)) - 6 * sizeof(void*));
    frame[0] = frame[1] = frame[2] = frame[3] = nullptr;
    frame[4] = reinterpret_cast<void*>(&fiber_main);
    frame[5] = nullptr;
    to->sp = frame;
  }
  void** from_sp = from ? &from->sp : &s.main_sp;
  void* to_sp = to ? to->sp : s.main_sp;
#ifdef QVR_FIBER_ASAN
  void* fake_stack = nullptr;
  const void* bottom;
  size_t size;
  stack_of(to, &bottom, &size);
  __sanitizer_start_switch_fiber(leaving ? nullptr : &fake_stack, bottom, size);
#else
  (void)leaving;
#endif
  qvr_switch_stack(from_sp, to_sp);
#ifdef QVR_FIBER_ASAN
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
}

// What a context does once it runs again: the stack of a thread that ended goes, a killed
// thread unwinds, and the main program ends when a thread ended it.
void after_switch() {
  Scheduler& s = scheduler();
  if (s.finished) {
    free_fiber(s.finished);
    s.finished = nullptr;
  }
  Machine& m = machine();
  if (s.current && s.current->killed) {
    m.quitting = true;  // no Catch stops it; Finally blocks run
    raise_error("RuntimeException", "the thread was killed");
  }
  if (!s.current && (s.quit || s.failed)) {
    if (s.failed) {
      HostError failure = std::move(s.failure);
      s.failed = false;
      s.failure = HostError();
      if (m.take_unhandled) {
        std::function<bool(const HostError&)> take = m.take_unhandled;
        bool taken = false;
        try {
          taken = take(failure);
        } catch (const rt::HostException& e) {
          rethrow_host(e);  // the handler's own exception goes on in the main program
        }
        if (taken) return;
      }
      report_uncaught(failure);
      m.quit_status = kUnhandledStatus;
    } else {
      m.quit_status = s.quit_status;
    }
    s.quit = false;
    m.quitting = true;
    raise_error("RuntimeException", "Quit");
  }
}

// The next ready context after the current one, in the order of the turns.
Fiber* next_ready() {
  Scheduler& s = scheduler();
  double now = seconds_now();
  std::vector<Fiber*> order;
  order.push_back(nullptr);
  order.insert(order.end(), s.fibers.begin(), s.fibers.end());
  size_t here = std::find(order.begin(), order.end(), s.current) - order.begin();
  for (size_t i = 1; i <= order.size(); ++i) {
    Fiber* candidate = order[(here + i) % order.size()];
    if (ready(candidate, now)) return candidate;
  }
  return s.current;
}

void give_way() {
  Fiber* next = next_ready();
  if (next != scheduler().current) switch_to(next);
  after_switch();
}

void fiber_main() {
  Scheduler& s = scheduler();
  Fiber* self = s.starting;
#ifdef QVR_FIBER_ASAN
  __sanitizer_finish_switch_fiber(nullptr, nullptr, nullptr);
#endif
  // How the thread ended the program, unless it was killed: by Quit, or by `failure`.
  auto ended_by = [&](const HostError& failure) {
    Machine& m = machine();
    if (self->killed) return;
    if (m.quitting) {
      s.quit = true;
      s.quit_status = m.quit_status;
    } else {
      s.failed = true;
      s.failure = failure;
    }
  };
  try {
    after_switch();
    std::vector<rt::Value> args;
    rt::Runtime::current().raise_event(self->thread, "Run", args);
  } catch (const rt::HostException& e) {
    Machine& m = machine();
    ended_by(m.carried.exception ? m.carried : HostError(Obj::retain(e.exception().get()), 0));
  } catch (const HostError& e) {
    ended_by(e);
  } catch (...) {
    // Nothing else may leave a native stack of its own.
  }
  self->done = true;
  if (ThreadData* d = data_of(self)) d->fiber = nullptr;
  s.fibers.erase(std::find(s.fibers.begin(), s.fibers.end(), self));
  --threads_alive;
  rt::ObjectRef gone = std::move(self->thread);
  gone = rt::ObjectRef();  // its finalizer may run host code, here, while the stack is ours
  s.finished = self;
  switch_to(next_ready(), true);
  std::abort();  // an ended thread is never run again
}

ThreadData& data_arg(LibCall& c, Frame& f, const char* member) {
  Obj o = c.args[0]->object(f);
  if (!o) raise_nil_object(std::string("Thread.") + member + " was used on Nil");
  return thread_data()[o.get()];
}

void start(LibCall& c, Frame& f) {
  Obj o = c.args[0]->object(f);
  if (!o) raise_nil_object("Thread.Run was used on Nil");
  ThreadData& d = thread_data()[o.get()];
  if (d.fiber) raise_error("UnsupportedOperationException", "the thread is running already");
  auto* fiber = new Fiber;
  fiber->stack = mmap(nullptr, kNativeStack, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (fiber->stack == MAP_FAILED) {
    delete fiber;
    raise_error("RuntimeException", "no memory for the thread's stack");
  }
  fiber->valgrind_stack =
      VALGRIND_STACK_REGISTER(fiber->stack, static_cast<char*>(fiber->stack) + kNativeStack);
  fiber->parked = Machine::new_thread_state(kFrameSlots, reinterpret_cast<uintptr_t>(fiber->stack),
                                            kNativeStack);
  fiber->thread = rt::ObjectRef::retain(static_cast<rt::Object*>(o.get()));
  d.fiber = fiber;
  d.suspended = false;
  d.wake_at = 0;
  scheduler().fibers.push_back(fiber);
  ++threads_alive;
}

enum class Member { run, sleep, suspend, resume, kill, state, priority };

struct ThreadMember {
  const char* name;
  Member member;
  LibType result;
  LibType params[2];
  unsigned char least, most;
};
const ThreadMember kMembers[] = {
    {"Run", Member::run, LibType::none, {}, 0, 0},
    {"Sleep", Member::sleep, LibType::none, {LibType::integer, LibType::boolean}, 1, 2},
    {"Suspend", Member::suspend, LibType::none, {}, 0, 0},
    {"Resume", Member::resume, LibType::none, {}, 0, 0},
    {"Kill", Member::kill, LibType::none, {}, 0, 0},
    {"State", Member::state, LibType::integer, {}, 0, 0},
    {"Priority", Member::priority, LibType::integer, {}, 0, 0},
};

bool is_current(const ThreadData& d) {
  return d.fiber && d.fiber == scheduler().current;
}

void run_member(LibCall& c, Frame& f, Slot& out) {
  const ThreadMember& m = kMembers[c.parameter];
  if (m.member == Member::run) return start(c, f);
  ThreadData& d = data_arg(c, f, m.name);
  switch (m.member) {
    case Member::run:
      return;
    case Member::sleep: {
      int32_t ms = c.args[1]->integer(f);
      if (!d.fiber) return;
      d.wake_at = seconds_now() + (ms > 0 ? ms : 0) / 1000.0;
      if (is_current(d)) give_way();
      return;
    }
    case Member::suspend:
      if (!d.fiber) return;
      d.suspended = true;
      if (is_current(d)) give_way();
      return;
    case Member::resume:
      d.suspended = false;
      d.wake_at = 0;
      return;
    case Member::kill: {
      Fiber* fiber = d.fiber;
      if (!fiber) return;
      fiber->killed = true;
      if (is_current(d)) after_switch();  // unwinds now
      if (fiber->started) {
        switch_to(fiber);  // it unwinds, and ends
        after_switch();
      } else {
        // Never entered: it ends here, without running.
        Scheduler& s = scheduler();
        s.fibers.erase(std::find(s.fibers.begin(), s.fibers.end(), fiber));
        --threads_alive;
        d.fiber = nullptr;
        rt::ObjectRef gone = std::move(fiber->thread);
        free_fiber(fiber);
      }
      return;
    }
    case Member::state:
      out.i = !d.fiber                    ? kNotRunning
              : is_current(d)             ? kRunning
              : d.suspended               ? kSuspended
              : d.wake_at > seconds_now() ? kSleeping
                                          : kWaiting;
      return;
    case Member::priority:
      out.i = d.priority;
      return;
  }
}

void store_priority(LibCall& c, Frame& f, Slot& value) {
  data_arg(c, f, "Priority").priority = value.i;
}

}  // namespace

void thread_boundary() {
  if (--scheduler().turn_left > 0) return;
  give_way();
}

void thread_yield() {
  if (threads_alive) give_way();
}

void end_threads() {
  Scheduler& s = scheduler();
  // Each thread left unwinds on its own stack; Quit and exceptions of theirs change nothing now.
  while (!s.fibers.empty()) {
    Fiber* fiber = s.fibers.front();
    fiber->killed = true;
    if (!fiber->started) {
      s.fibers.erase(s.fibers.begin());
      --threads_alive;
      if (ThreadData* d = data_of(fiber)) d->fiber = nullptr;
      rt::ObjectRef gone = std::move(fiber->thread);
      free_fiber(fiber);
      continue;
    }
    switch_to(fiber);
    if (s.finished) {
      free_fiber(s.finished);
      s.finished = nullptr;
    }
  }
  s.quit = false;
  s.failed = false;
  s.failure = HostError();
}

void define_thread_class(rt::Runtime& runtime) {
  if (runtime.find_class(kThread)) return;
  rt::Class& cls = runtime.define_class(kThread);
  cls.define_event("Run");
  for (auto [name, value] : {std::pair<const char*, int32_t>{"Running", kRunning},
                             {"Waiting", kWaiting},
                             {"Suspended", kSuspended},
                             {"Sleeping", kSleeping},
                             {"NotRunning", kNotRunning},
                             {"PriorityLow", 1},
                             {"PriorityNormal", kPriorityNormal},
                             {"PriorityHigh", 10}})
    cls.define_constant(name, rt::Value::integer(value));
  cls.set_finalizer([](rt::Object* o) { thread_data().erase(o); });
}

bool thread_has_member(const std::string& name) {
  for (const ThreadMember& m : kMembers)
    if (same_name(m.name, name)) return true;
  return false;
}

bool thread_member_assignable(const std::string& name) {
  return same_name(name, "Priority");
}

void add_thread_member_names(std::vector<std::string>& names) {
  for (const ThreadMember& m : kMembers) names.push_back(std::string(kThread) + "." + m.name);
}

ExprPtr thread_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                      const std::vector<const ast::Expr*>* args) {
  for (const ThreadMember& m : kMembers) {
    if (!same_name(m.name, name)) continue;
    size_t given = args ? args->size() : 0;
    if (given < m.least || given > m.most) {
      checker.error(
          at, std::string("Thread.") + m.name + " takes " +
                  (m.least == m.most ? std::to_string(m.most)
                                     : std::to_string(m.least) + " or " + std::to_string(m.most)) +
                  (m.most == 1 ? " argument" : " arguments"));
      return checker.error_node(at);
    }
    auto call = std::make_unique<LibCall>(lib_type(checker, m.result), at, run_member);
    call->parameter = static_cast<int>(&m - kMembers);
    if (m.member == Member::priority) call->store = store_priority;
    call->args.push_back(std::move(self));
    for (size_t i = 0; i < given; ++i) {
      const ast::Expr* a = (*args)[i];
      if (!a) {
        checker.error(at, std::string("Thread.") + m.name + "'s arguments may not be left out");
        return checker.error_node(at);
      }
      call->args.push_back(checker.expr_as(*a, lib_type(checker, m.params[i]),
                                           "argument " + std::to_string(i + 1) + " of " + name));
      if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
    }
    return call;
  }
  return nullptr;
}

}  // namespace qvr::lang
