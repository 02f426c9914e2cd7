#include "machine.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "nodes.h"
#include "qvr/lang/lang.h"

namespace qvr::lang {

namespace {
Machine* current_machine = nullptr;
// Enough for deep recursion in host code; a call beyond it raises StackOverflowException.
constexpr size_t kStackSlots = 1 << 20;
// What is kept of the native stack for the deepest walk of one call's statements and
// expressions (bounded by the parser's nesting limit) and one pass through a plug-in.
constexpr size_t kNativeReserve = 2 << 20;

// The lowest address a call may start from on this thread's stack; 0 when it is not known.
// Found once for each thread: for the main thread the C library reads it from
// /proc/self/maps, which costs more than a short program's run.
uintptr_t find_native_floor() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  int got = pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  if (got != 0 || !low) return 0;
  return reinterpret_cast<uintptr_t>(low) + std::min(kNativeReserve, size / 2);
}

uintptr_t native_floor() {
  static thread_local uintptr_t floor = find_native_floor();
  return floor;
}
}  // namespace

static unsigned next_machine_id = 1;

Machine::Machine()
    : id(next_machine_id++),
      stack_(new Slot[kStackSlots]),
      sp_(stack_.get()),
      limit_(stack_.get() + kStackSlots),
      native_floor_(native_floor()) {}
Machine::~Machine() = default;

Machine::ThreadState Machine::new_thread_state(size_t slots, uintptr_t low, size_t size) {
  ThreadState t;
  t.stack.reset(new Slot[slots]);
  t.sp = t.stack.get();
  t.limit = t.stack.get() + slots;
  t.native_floor = low + std::min(kNativeReserve, size / 2);
  return t;
}

void Machine::swap_thread_state(ThreadState& other) {
  std::swap(stack_, other.stack);
  std::swap(sp_, other.sp);
  std::swap(limit_, other.limit);
  std::swap(native_floor_, other.native_floor);
  std::swap(depth, other.depth);
  std::swap(overflowing, other.overflowing);
  std::swap(quitting, other.quitting);
  std::swap(carried, other.carried);
  std::swap(building, other.building);
}

void Machine::overflow() {
  overflowing = true;
  raise_error("StackOverflowException", "the stack of host code is full (endless recursion?)");
}

void Machine::out_of_steps() {
  stepped_out = true;
  quitting = true;
  quit_status = kRunUnhandledException;
  raise_error("RuntimeException", "the run has made all the steps it may make");
}

Machine& machine() {
  if (!current_machine) throw std::logic_error("no host program is running");
  return *current_machine;
}
void set_machine(Machine* m) {
  current_machine = m;
}
bool running(unsigned machine_id) {
  return current_machine && current_machine->id == machine_id;
}

// The magic number and shift of a signed division by a constant (Hacker's Delight, 10-1).
Divider::Divider(int32_t divisor) : d(divisor) {
  const uint32_t two31 = 0x80000000u;
  uint32_t ad = divisor >= 0 ? static_cast<uint32_t>(divisor) : 0u - static_cast<uint32_t>(divisor);
  uint32_t t = two31 + (static_cast<uint32_t>(divisor) >> 31);
  uint32_t anc = t - 1 - t % ad;
  int p = 31;
  uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;
  uint32_t q2 = two31 / ad, r2 = two31 - q2 * ad;
  uint32_t delta;
  do {
    ++p;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) {
      ++q1;
      r1 -= anc;
    }
    q2 *= 2;
    r2 *= 2;
    if (r2 >= ad) {
      ++q2;
      r2 -= ad;
    }
    delta = ad - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  magic = static_cast<int32_t>(q2 + 1);
  if (divisor < 0) magic = -magic;
  shift = p - 32;
}

void raise_nil_object(const std::string& what) {
  raise_error("NilObjectException", what);
}
void raise_out_of_bounds(const std::string& what) {
  raise_error("OutOfBoundsException", what);
}
void raise_out_of_memory(size_t bytes) {
  raise_error("OutOfMemoryException",
              "there is no room for a string of " + std::to_string(bytes) + " bytes");
}
void raise_divide_by_zero() {
  raise_error("DivisionByZeroException", "integer division by zero");
}

// ---- default readers: the checker only asks a node for the reader of its type ----

[[noreturn]] static void wrong_reader(const Expr& e, const char* reader) {
  throw std::logic_error(std::string("a ") + type_name(e.type) + " node was read as " + reader);
}
int32_t Expr::integer(Frame&) {
  wrong_reader(*this, "Integer");
}
double Expr::real(Frame&) {
  wrong_reader(*this, "Double");
}
Str Expr::string(Frame&) {
  wrong_reader(*this, "String");
}
Obj Expr::object(Frame&) {
  wrong_reader(*this, "object");
}
Arr Expr::array(Frame&) {
  wrong_reader(*this, "array");
}
int64_t Expr::wide(Frame& f) {
  if (!type->is_wide()) wrong_reader(*this, "a 64-bit value");
  Slot s{};
  eval_into(f, s);
  return s.l;
}

void Expr::eval_into(Frame& f, Slot& out) {
  switch (type->kind) {
    case Kind::integer:
    case Kind::boolean:
    case Kind::color:
    case Kind::enumeration:
      out.i = integer(f);
      break;
    case Kind::sized:
    case Kind::currency:
      wrong_reader(*this, "a slot");  // the nodes of these types write their slots themselves
    case Kind::single:
      out.f = static_cast<float>(real(f));
      break;
    case Kind::double_:
      out.d = real(f);
      break;
    case Kind::string:
      out.p = string(f).release();
      break;
    case Kind::object:
    case Kind::nil:
      out.p = object(f).release();
      break;
    case Kind::array:
      out.p = array(f).release();
      break;
    case Kind::none:
    case Kind::error:
      break;
  }
}

}  // namespace qvr::lang
