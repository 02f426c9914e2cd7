// Calls of methods written in host code, the properties of host-defined objects, and New.
#pragma once

#include <vector>

#include "exec.h"
#include "host_record.h"
#include "machine.h"
#include "program.h"

namespace qvr::lang {

// A handler AddHandler gave one object for an event host code defines: it runs before the
// class's implementation, with the object first, as a method of `bound` when that is set.
struct EventHandler {
  const Function* event;
  Function* fn;
  Obj bound;
};
const EventHandler* find_event_handler(void* object, const Function* event);
// An object's handlers go when it dies; every one when the program ends.
void forget_event_handlers(void* object);
void forget_all_event_handlers();

class CallFunction final : public SlotExpr<CallFunction> {
 public:
  CallFunction(const Type* t, Location at, Function* fn) : SlotExpr(t, at), fn(fn) {}
  void produce(Frame& f, Slot& out) { invoke(f, out); }

  Function* fn;
  std::vector<ExprPtr> args;   // one per parameter; null where a ByRef place is given
  std::vector<PlacePtr> refs;  // one per parameter; set for ByRef parameters
  ExprPtr self;                // the instance of a method called on an object
  int self_local = -1;         // the local variable that holds self, read without a reference
  bool use_me = false;         // a method called on Me
  bool dynamic = false;        // the instance's class may override the method
  // RaiseEvent of this event defined by host code: the instance's class says what runs; when
  // nothing implements it the call gives the default value of its type.
  const Function* event = nullptr;
  // A method of an interface: the instance's class says which of its methods runs.
  const Function* interface_method = nullptr;
  // A delegate's Invoke (fn is the delegate's signature): the delegate gives the method and
  // the object it is bound to; a Nil delegate raises NilObjectException.
  ExprPtr delegate;

 private:
  void invoke(Frame& f, Slot& result);
  void invoke_general(Frame& f, Slot& result);
  bool plain() const;
  void shape();
  void release_spares(const Function& target, size_t shift, Slot* spare, size_t used);
  struct Callee {
    Function* target;
    void* me;
    Slot* me_slots;
  };
  Callee callee_on(Frame& f, void* object);
  template <bool Plain>
  void enter(Frame& f, Slot& result, Function* target, void* me, Slot* me_slots, void* raising,
             Slot* spare);
  [[gnu::noinline]] void leave(Function& target, Slot* base, Frame& callee, size_t filled,
                               size_t shift, Slot* spare, size_t spare_used);
  enum class Shape : char { unknown, plain, general };
  Shape shape_ = Shape::unknown;  // found at the first call, once the checker has set it up
  size_t omitted_ = 0;            // the ByRef arguments left out, each given a spare slot
};

// A property of a host-defined class, on Me or on an object.
class HostProperty final : public Place {
 public:
  bool only_reads() const override { return true; }
  HostProperty(const Type* t, Location at, ExprPtr self, int slot, std::string name);
  int32_t integer(Frame& f) override {
    if (Slot* s = near(f)) return s->i;
    return integer_far(f);
  }
  double real(Frame& f) override {
    Slot* near_slot = near(f);
    Obj hold;
    Slot& s = near_slot ? *near_slot : find(f, hold);
    return type->kind == Kind::single ? s.f : type->kind == Kind::double_ ? s.d : s.i;
  }
  Str string(Frame& f) override {
    Obj hold;
    return Str::retain(find(f, hold).p);
  }
  Obj object(Frame& f) override {
    Obj hold;
    return Obj::retain(find(f, hold).p);
  }
  Arr array(Frame& f) override {
    Obj hold;
    return Arr::retain(find(f, hold).p);
  }
  void eval_into(Frame& f, Slot& out) override {
    Obj hold;
    out = find(f, hold);
    slot_retain(type, out);
  }
  void assign(Frame& f, Slot& value) override {
    Slot* s = near(f);
    if (!s || counted) return assign_far(f, value);
    *s = value;
  }
  Slot* address(Frame& f) override {
    Obj hold;
    return self ? nullptr : &find(f, hold);
  }

  ExprPtr self;  // null: Me
  int slot;
  std::string name;
  // The local variable that holds the object, when `self` is one: each use of the slot ends
  // before anything else runs, and nothing but this frame changes the variable, so the object
  // is read from it without a reference of its own.
  int self_local = -1;
  bool counted;  // a string, object or array, whose old value an assignment gives back

 private:
  // The slot when it is reached without a reference taken or a call made (Me's, or that of
  // an instance in a local variable whose record is in use); null otherwise.
  Slot* near(Frame& f) {
    if (!self) return &f.me_slots[slot];
    if (self_local < 0) return nullptr;
    void* object = f.slots[self_local].p;
    auto* record = object ? static_cast<HostRecord*>(
                                runtime::language_area(static_cast<runtime::Object*>(object)))
                          : nullptr;
    return record && record->cls ? &record->slots()[slot] : nullptr;
  }
  // The ways that take a reference or call, out of line so that the near ways need no frame.
  [[gnu::visibility("hidden")]] int32_t integer_far(Frame& f);
  [[gnu::visibility("hidden")]] void assign_far(Frame& f, Slot& value);
  // `hold` keeps the object alive while its slot is used.
  Slot& find(Frame& f, Obj& hold) {
    if (!self) return f.me_slots[slot];
    if (self_local >= 0) return slot_in(f.slots[self_local].p);
    return find_on(f, hold);
  }
  Slot& find_on(Frame& f, Obj& hold);
  Slot& slot_in(void* object) {
    if (!object) raise_nil();
    return host_slots(object)[slot];
  }
  [[noreturn]] void raise_nil() const;
};

// A computed property: reading it calls its getter, assigning it its setter, on one object.
// The calls take the object from `held` and the assigned value from `pending`.
class ComputedPlace final : public SlotExpr<ComputedPlace, Place> {
 public:
  ComputedPlace(const Type* t, Location at, std::string name)
      : SlotExpr(t, at), name(std::move(name)) {}
  bool only_reads() const override { return true; }
  void produce(Frame& f, Slot& out);
  void assign(Frame& f, Slot& value) override;

  std::string name;
  ExprPtr self;                       // the object; null for Me and for a Shared property
  std::unique_ptr<CallFunction> get;  // null when the property has no Get
  std::unique_ptr<CallFunction> set;  // null when it has no Set
  Obj held;
  Slot pending{};

 private:
  Obj hold(Frame& f);
};

// The object a ComputedPlace holds for the call it makes.
class HeldObject final : public Expr {
 public:
  HeldObject(const Type* t, Location at, const Obj* held) : Expr(t, at), held(held) {}
  Obj object(Frame&) override { return *held; }
  const Obj* held;
};

// The value being assigned to a ComputedPlace, handed to its setter (which takes it over).
class PendingValue final : public Expr {
 public:
  PendingValue(const Type* t, Location at, Slot* pending) : Expr(t, at), pending(pending) {}
  void eval_into(Frame&, Slot& out) override {
    out = *pending;
    *pending = Slot{};
  }
  Slot* pending;
};

// AddressOf: a delegate referring to a method, bound to an object for a method of one (Me, or
// the object named); the object's own class gives the method when a subclass overrides it.
class NewDelegate final : public Expr {
 public:
  NewDelegate(const Type* t, Location at, Function* fn, const void* runtime_class)
      : Expr(t, at), fn(fn), runtime_class(runtime_class) {}
  Obj object(Frame& f) override;
  Function* fn;
  const void* runtime_class;  // of every delegate: slot 0 the method, slot 1 the object
  ExprPtr bound;              // the object named; null for Me or no object
  bool bind_me = false;
};

// AddHandler and RemoveHandler of an event host code defines. RemoveHandler takes out the
// handler only when it is the same method of the same object.
class HostHandlerStmt final : public Stmt {
 public:
  HostHandlerStmt(Location at, bool add) : Stmt(at), add(add) {}
  Flow exec(Frame& f) override;
  bool add;
  ExprPtr target;
  const Function* event = nullptr;
  Function* handler = nullptr;
  bool bind_me = false;
};

// Me, as an object.
class MeExpr final : public Expr {
 public:
  using Expr::Expr;
  Obj object(Frame& f) override { return Obj::retain(f.me); }
};

// New of a class written in host code: the runtime makes the instance, then the property
// initialisers of each class run from the root down, then the Constructor.
class NewHostObject final : public Expr {
 public:
  NewHostObject(const Type* t, Location at, ClassInfo* cls) : Expr(t, at), cls(cls) {}
  Obj object(Frame& f) override;
  ClassInfo* cls;
  std::vector<Function*> initialisers;  // root class first
  ExprPtr constructor;                  // a call on the new object (self set at run time)
  ExprPtr runtime_constructor;          // a plug-in base class's Constructor
  // The global of a window's implicit instance: the new window is kept there from the moment
  // it exists, so that its own Open event and Constructor name it and do not make another.
  Slot* implicit = nullptr;
};

// A window's class named as an object: its implicit instance, made (with `make`, as New makes
// one) the first time it is named, and again when the one made last has closed.
class ImplicitInstance final : public Expr {
 public:
  ImplicitInstance(const Type* t, Location at, Slot* global, ExprPtr make)
      : Expr(t, at), global(global), make(std::move(make)) {}
  Obj object(Frame& f) override;
  Slot* global;
  ExprPtr make;
};

// The object a NewHostObject is building, for its constructor call.
class BuildingObject final : public Expr {
 public:
  using Expr::Expr;
  Obj object(Frame& f) override;
};

}  // namespace qvr::lang
