#include "machine.h"

#include <cstring>
#include <stdexcept>

#include "nodes.h"

namespace qvr::lang {

namespace {
Machine* current_machine = nullptr;
// Enough for deep recursion in host code; a call beyond it raises StackOverflowException.
constexpr size_t kStackSlots = 1 << 20;
constexpr int kMaxDepth = 4000;
}  // namespace

Machine::Machine()
    : stack_(new Slot[kStackSlots]), sp_(stack_.get()), limit_(stack_.get() + kStackSlots) {}
Machine::~Machine() = default;

Slot* Machine::push_frame(int count) {
  if (limit_ - sp_ < count || depth >= kMaxDepth)
    raise_error("StackOverflowException", "the stack of host code is full (endless recursion?)");
  Slot* base = sp_;
  sp_ += count;
  std::memset(static_cast<void*>(base), 0, sizeof(Slot) * count);
  return base;
}

Machine& machine() {
  if (!current_machine) throw std::logic_error("no host program is running");
  return *current_machine;
}
void set_machine(Machine* m) {
  current_machine = m;
}

void raise_nil_object(const std::string& what) {
  raise_error("NilObjectException", what);
}
void raise_out_of_bounds(const std::string& what) {
  raise_error("OutOfBoundsException", what);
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

void Expr::eval_into(Frame& f, Slot& out) {
  switch (type->kind) {
    case Kind::integer:
    case Kind::boolean:
    case Kind::color:
      out.i = integer(f);
      break;
    case Kind::single:
      out.f = static_cast<float>(real(f));
      break;
    case Kind::double_:
      out.d = real(f);
      break;
    case Kind::string:
      out.p = string(f).detach();
      break;
    case Kind::object:
    case Kind::nil:
      out.p = object(f).detach();
      break;
    case Kind::array:
      out.p = array(f).detach();
      break;
    case Kind::none:
    case Kind::error:
      break;
  }
}

}  // namespace qvr::lang
