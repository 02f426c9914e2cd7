#include "calls.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "host.h"
#include "nodes.h"

namespace qvr::lang {

namespace {

// Gives a frame's slots back however the call ends.
struct FrameScope {
  Machine& m;
  Slot* base;
  Function* fn;
  Slot* result;
  ~FrameScope() {
    for (auto& [slot, type] : fn->counted_slots) slot_release(type, base[slot]);
    --m.depth;
    m.pop_frame(base);
  }
};

// Gives back what a call's frame holds, its counted locals, then the frame itself.
[[gnu::always_inline]] inline void end_call(Machine& m, const Function& fn, Slot* base) {
  for (auto& [slot, type] : fn.counted_slots) slot_release(type, base[slot]);
  --m.depth;
  m.pop_frame(base);
}

// Gives a ComputedPlace's object back to the one it held before, however its call ends.
struct HeldUntilReturn {
  Obj& held;
  Obj& previous;
  ~HeldUntilReturn() { held = std::move(previous); }
};

// The handlers added to events host code defines, by object.
std::unordered_map<void*, std::vector<EventHandler>>& event_handlers() {
  static std::unordered_map<void*, std::vector<EventHandler>> handlers;
  return handlers;
}

}  // namespace

// The common call, made without a look-up: a function, or a method on Me or on the object in
// a local variable, every argument given by value.
bool CallFunction::plain() const {
  if (delegate || event || interface_method || (self && self_local < 0)) return false;
  for (const ExprPtr& a : args)
    if (!a) return false;
  return true;
}

void CallFunction::shape() {
  shape_ = plain() ? Shape::plain : Shape::general;
  for (size_t i = 0; i < args.size(); ++i) omitted_ += !args[i] && !refs[i];
}

// The spare slots, in the order of the omitted arguments, each given back by its own type.
void CallFunction::release_spares(const Function& target, size_t shift, Slot* spare, size_t used) {
  size_t k = 0;
  for (size_t i = 0; i < args.size() && k < used; ++i)
    if (!args[i] && !refs[i]) slot_release(target.params[i + shift].type, spare[k++]);
}

void CallFunction::invoke(Frame& f, Slot& result) {
  if (shape_ == Shape::unknown) shape();
  if (shape_ == Shape::general) return invoke_general(f, result);
  Callee c = callee_on(f, self ? f.slots[self_local].p : nullptr);
  enter<true>(f, result, c.target, c.me, c.me_slots, nullptr, nullptr);
}

// The method and what it runs on: `object` for a method called on one, else Me or nothing;
// an overridable method is the one the object's class gives.
inline CallFunction::Callee CallFunction::callee_on(Frame& f, void* object) {
  Callee c{fn, nullptr, nullptr};
  if (self) {
    if (!object) raise_nil_object("method " + fn->name + " was called on Nil");
    c.me = object;
    c.me_slots = host_slots(object);
  } else if (use_me) {
    c.me = f.me;
    c.me_slots = f.me_slots;
  }
  if (dynamic && c.me) c.target = host_class_of(c.me)->vtable[fn->vtable_index];
  return c;
}

void CallFunction::invoke_general(Frame& f, Slot& result) {
  Obj self_ref;
  if (self && self_local < 0) self_ref = self->object(f);
  Callee c = callee_on(f, self_local >= 0 ? f.slots[self_local].p : self_ref.get());
  void* me = c.me;
  Slot* me_slots = c.me_slots;
  Function* target = c.target;
  Obj delegate_ref;  // holds the delegate, and so its object, for the length of the call
  if (delegate) {
    delegate_ref = delegate->object(f);
    if (!delegate_ref) raise_nil_object("a Nil " + type_name(delegate->type) + " was invoked");
    Slot* slots = host_slots(delegate_ref.get());
    target = static_cast<Function*>(slots[0].p);
    me = slots[1].p;
    me_slots = me ? host_slots(me) : nullptr;
  }
  Obj handler_ref;          // the object an added handler is a method of, for the call
  void* raising = nullptr;  // an added handler takes the raising object first
  if (event) {
    Function* implementation = nullptr;
    if (const EventHandler* handler = find_event_handler(me, event)) {
      implementation = handler->fn;
      handler_ref = handler->bound;
      raising = me;
      me = handler_ref.get();
      me_slots = me ? host_slots(me) : nullptr;
    } else if (ClassInfo* cls = host_class_of(me)) {
      auto found = cls->bindings.find(event);
      if (found != cls->bindings.end()) implementation = found->second;
    }
    if (!implementation) {
      result = Slot{};
      return;
    }
    target = implementation;
  } else if (interface_method) {
    ClassInfo* cls = host_class_of(me);
    auto found = cls ? cls->bindings.find(interface_method) : ClassInfo::Bindings::iterator();
    if (!cls || found == cls->bindings.end())
      raise_error("UnsupportedOperationException",
                  "the object has no method " + interface_method->signature());
    target = found->second;
  }
  // An omitted ByRef argument gets a slot of its own for the length of the call.
  Slot few[4];
  std::unique_ptr<Slot[]> many;
  Slot* spare = few;
  if (omitted_ > 4) {
    many.reset(new Slot[omitted_]());
    spare = many.get();
  }
  enter<false>(f, result, target, me, me_slots, raising, spare);
}

// Notes the call an exception leaves on its way out, and what is left of the frame.
void CallFunction::leave(Function& target, Slot* base, Frame& callee, size_t filled, size_t shift,
                         Slot* spare, size_t spare_used) {
  try {
    throw;
  } catch (HostError& e) {
    if (!e.line && target.single) e.line = target.single->at.line;
    if (!e.here && target.single) e.here = target.single->at.line;
    e.calls.push_back({target.signature(), e.here});
    e.here = 0;
  } catch (...) {
  }
  // An argument that failed left its slot and those after it unwritten.
  for (size_t i = filled; i < args.size(); ++i) base[i + shift].d = 0;
  slot_release(target.result, callee.result);
  release_spares(target, shift, spare, spare_used);
  end_call(*callee.machine, target, base);
}

template <bool Plain>
void CallFunction::enter(Frame& f, Slot& result, Function* target, void* me, Slot* me_slots,
                         void* raising, Slot* spare) {
  Machine& m = *f.machine;
  size_t n = args.size();
  size_t shift = !Plain && raising ? 1 : 0;
  // The argument slots are written one by one below; the others start empty.
  Slot* base = m.push_frame(target->frame_size, static_cast<int>(n + shift));
  ++m.depth;
  Frame callee{base, me, me_slots, &m, Slot{}, 0};
  size_t spare_used = 0;
  size_t filled = 0;  // the arguments written so far
  try {
    if (!Plain && raising) {
      base[0].p = raising;
      slot_retain(target->params[0].type, base[0]);
    }
    for (; filled < n; ++filled) {
      Slot& slot = base[filled + shift];
      slot.d = 0;
      if (Plain || args[filled]) {
        args[filled]->eval_into(f, slot);
      } else if (refs[filled]) {
        slot.ref = refs[filled]->address(f);
      } else {
        spare[spare_used] = Slot{};
        slot.ref = &spare[spare_used++];
      }
    }
    if (target->single)
      target->single->exec(callee);
    else
      target->body->run(callee);
  } catch (...) {
    leave(*target, base, callee, filled, shift, spare, spare_used);
    throw;
  }
  result = callee.result;
  if (!Plain) release_spares(*target, shift, spare, spare_used);
  end_call(m, *target, base);
}

HostProperty::HostProperty(const Type* t, Location at, ExprPtr self, int slot, std::string name)
    : Place(t, at), self(std::move(self)), slot(slot), name(std::move(name)) {
  addressable = !this->self;
  counted = t->kind == Kind::string || t->kind == Kind::object || t->kind == Kind::array;
  if (auto* local = dynamic_cast<Variable<InFrame>*>(this->self.get()))
    self_local = local->where.index;
}

Slot& HostProperty::find_on(Frame& f, Obj& hold) {
  hold = self->object(f);
  return slot_in(hold.get());
}

int32_t HostProperty::integer_far(Frame& f) {
  Obj hold;
  return find(f, hold).i;
}

void HostProperty::assign_far(Frame& f, Slot& value) {
  Obj hold;
  Slot& s = find(f, hold);
  // The old value is given back last, once the slot is not touched any more.
  Slot old = s;
  s = value;
  slot_release(type, old);
}

void HostProperty::raise_nil() const {
  raise_nil_object("property " + name + " was used on Nil");
}

// The object of a computed property is held for the length of one call; a call of the same
// property inside it (recursion) holds its own and gives this one back after.
Obj ComputedPlace::hold(Frame& f) {
  Obj previous = std::move(held);
  if (self) {
    held = self->object(f);
    if (!held) {
      held = std::move(previous);
      raise_nil_object("property " + name + " was used on Nil");
    }
  }
  return previous;
}

void ComputedPlace::produce(Frame& f, Slot& out) {
  Obj previous = hold(f);
  HeldUntilReturn restore{held, previous};
  get->eval_into(f, out);
}

void ComputedPlace::assign(Frame& f, Slot& value) {
  Obj previous;
  try {
    previous = hold(f);
  } catch (...) {
    slot_release(type, value);
    throw;
  }
  HeldUntilReturn restore{held, previous};
  pending = value;
  Slot ignored{};
  try {
    set->eval_into(f, ignored);
  } catch (...) {
    slot_release(type, pending);  // when the call failed before it took the value
    pending = Slot{};
    throw;
  }
}

Obj NewHostObject::object(Frame& f) {
  Machine& m = *f.machine;
  rt::ObjectRef made;
  try {
    made = rt::Runtime::current().new_instance(*static_cast<const rt::Class*>(cls->runtime_class));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
  Obj object = Obj::adopt(made.release());
  if (implicit) {
    object_release(implicit->p);
    implicit->p = Obj(object).release();
  }
  HostRecord* record = start_record(object.get(), cls);
  Slot* slots = record ? record->slots() : nullptr;
  for (Function* init : initialisers) {
    Slot* base = m.push_frame(init->frame_size);
    ++m.depth;
    Slot ignored{};
    FrameScope scope{m, base, init, &ignored};
    Frame nf{base, object.get(), slots, &m, Slot{}, 0};
    init->body->exec(nf);
  }
  if (constructor || runtime_constructor) {
    machine().building.push_back(object.get());
    try {
      Slot ignored{};
      (constructor ? constructor : runtime_constructor)->eval_into(f, ignored);
    } catch (...) {
      machine().building.pop_back();
      throw;
    }
    machine().building.pop_back();
  }
  return object;
}

Obj ImplicitInstance::object(Frame& f) {
  void* window = global->p;
  const std::vector<void*>& building = f.machine->building;
  // Closed: it was made (its constructor has ended) and has no Carbon window any more.
  bool closed =
      window && std::find(building.begin(), building.end(), window) == building.end() &&
      rt::Runtime::current()
              .get_property(rt::ObjectRef::retain(static_cast<rt::Object*>(window)), "Handle")
              .as_integer() == 0;
  if (!window || closed) make->object(f);
  return Obj::retain(global->p);
}

Obj NewDelegate::object(Frame& f) {
  Obj target;
  if (bound) {
    target = bound->object(f);
    if (!target) raise_nil_object("AddressOf " + fn->name + " was taken on Nil");
  } else if (bind_me) {
    target = Obj::retain(f.me);
  }
  Function* chosen = fn;
  if (target && fn->owner && fn->owner->is_interface()) {
    // A method named through an interface: that of the object's class.
    ClassInfo* cls = host_class_of(target.get());
    auto found = cls ? cls->bindings.find(fn) : ClassInfo::Bindings::iterator();
    if (!cls || found == cls->bindings.end())
      raise_error("UnsupportedOperationException", "the object has no method " + fn->signature());
    chosen = found->second;
  } else if (target && fn->vtable_index >= 0)
    if (ClassInfo* cls = host_class_of(target.get());
        cls && static_cast<size_t>(fn->vtable_index) < cls->vtable.size())
      chosen = cls->vtable[fn->vtable_index];
  rt::ObjectRef made;
  try {
    made = rt::Runtime::current().new_instance(*static_cast<const rt::Class*>(runtime_class));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
  Obj delegate = Obj::adopt(made.release());
  Slot* slots = host_slots(delegate.get());
  slots[0].p = chosen;
  slots[1].p = target.release();
  return delegate;
}

const EventHandler* find_event_handler(void* object, const Function* event) {
  auto& all = event_handlers();
  if (all.empty()) return nullptr;
  auto found = all.find(object);
  if (found == all.end()) return nullptr;
  for (const EventHandler& h : found->second)
    if (h.event == event) return &h;
  return nullptr;
}

void forget_event_handlers(void* object) {
  auto& all = event_handlers();
  if (all.empty()) return;
  auto found = all.find(object);
  if (found == all.end()) return;
  // The bound objects are let go after the entry has left the table: their deaths may end
  // other objects, whose handlers go the same way.
  std::vector<EventHandler> gone = std::move(found->second);
  all.erase(found);
}

void forget_all_event_handlers() {
  auto all = std::move(event_handlers());
  event_handlers().clear();
}

Flow HostHandlerStmt::exec(Frame& f) {
  Obj o = target->object(f);
  if (!o) raise_nil_object(std::string(add ? "AddHandler" : "RemoveHandler") + " on Nil");
  // One handler per event and object: a new one takes the place of the last. The one taken
  // out is let go once the table is done with: its object's death may change the table.
  EventHandler removed{};
  void* of = bind_me ? f.me : nullptr;
  auto& list = event_handlers()[o.get()];
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].event == event && (add || (list[i].fn == handler && list[i].bound.get() == of))) {
      removed = std::move(list[i]);
      list.erase(list.begin() + static_cast<long>(i));
      break;
    }
  if (add) {
    list.push_back({event, handler, bind_me ? Obj::retain(f.me) : Obj()});
    tie_record(o.get(), kHandled);
  }
  if (list.empty()) event_handlers().erase(o.get());
  return Flow::normal;
}

Obj BuildingObject::object(Frame&) {
  return Obj::retain(machine().building.back());
}

}  // namespace qvr::lang
