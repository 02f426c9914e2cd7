#include "timers.h"

#include "built_in_members.h"
#include "qvr/carbon/window_server.h"

namespace qvr::runtime {

namespace {

// The timers alive, by serial, and the owner that raises their events.
std::unordered_map<uint64_t, Object*>& live_timers() {
  static std::unordered_map<uint64_t, Object*> timers;
  return timers;
}
Timers* current_timers = nullptr;
uint64_t next_serial = 1;

TimerState& state_of(Object* timer) {
  return *built_in_state<TimerState>(timer);
}

}  // namespace

TimerState::TimerState() : serial(next_serial++) {}

TimerState::~TimerState() {
  live_timers().erase(serial);
}

Timers::Timers(ObjectStore& store, EventTable& events, Exceptions& exceptions)
    : store_(store), events_(events), exceptions_(exceptions) {
  current_timers = this;
}

Timers::~Timers() {
  if (current_timers == this) current_timers = nullptr;
}

void Timers::start(Object* timer) {
  auto state = std::make_unique<TimerState>();
  live_timers()[state->serial] = timer;
  timer->side->built_in = std::move(state);
  arm(timer);
}

void Timers::arm(Object* timer) {
  TimerState& state = state_of(timer);
  uint64_t armed = ++state.armed;
  if (!state.enabled || (state.mode != kModeSingle && state.mode != kModeMultiple)) return;
  // A period below a millisecond counts as one, so that the clock always moves on.
  double seconds = (state.period < 1 ? 1 : state.period) / 1000.0;
  uint64_t serial = state.serial;
  carbon::window_server::schedule(seconds, [serial, armed] {
    if (current_timers) current_timers->fire(serial, armed);
  });
}

void Timers::fire(uint64_t serial, uint64_t armed) {
  auto found = live_timers().find(serial);
  if (found == live_timers().end()) return;
  Object* timer = found->second;
  TimerState& state = state_of(timer);
  if (state.armed != armed) return;
  if (state.mode == kModeSingle)
    state.mode = kModeOff;
  else
    arm(timer);  // the next period counts from now; the Action may still change it
  // Once host code has raised an exception, no more of it runs before the call that ran the
  // clock throws it.
  if (exceptions_.pending()) return;
  ObjectRef self = ObjectRef::retain(timer);
  const Event* event = timer->cls->find_event("Action");
  SharedHostFunction keep = event ? events_.body_for(timer, *event) : nullptr;
  if (!keep || !*keep) return;
  // The clock called us: what host code raises waits for the host call that ran the clock.
  exceptions_.call_back(store_, [&] {
    std::vector<Value> args;
    (*keep)(self, args);
  });
}

const Class* Timers::add_class(ClassTable& classes) {
  Class& cls = classes.add("Timer", ClassKind::BuiltIn, nullptr, nullptr);
  for (auto [name, value] : {std::pair<const char*, int32_t>{"ModeOff", kModeOff},
                             {"ModeSingle", kModeSingle},
                             {"ModeMultiple", kModeMultiple}}) {
    Constant c;
    c.name = name;
    c.declaration = std::string(name) + "=" + std::to_string(value);
    c.value = Value::integer(value);
    ClassTable::add_constant(cls, std::move(c));
  }
  // Setting any of them counts the period again from now; a mode other than the three is off.
  // Enabled and Mode are apart: a timer runs while it is enabled and its mode is not off, so
  // a disabled timer keeps its mode, and enabling one whose mode is off starts nothing.
  add_computed(
      cls, "Mode", kInteger, [](Object* o) { return Value::integer(state_of(o).mode); },
      [](Object* o, const Value& v) {
        int32_t mode = v.as_integer();
        state_of(o).mode = mode == kModeSingle || mode == kModeMultiple ? mode : kModeOff;
        arm(o);
      });
  add_computed(
      cls, "Enabled", kBoolean, [](Object* o) { return Value::boolean(state_of(o).enabled); },
      [](Object* o, const Value& v) {
        state_of(o).enabled = v.as_boolean();
        arm(o);
      });
  add_computed(
      cls, "Period", kInteger, [](Object* o) { return Value::integer(state_of(o).period); },
      [](Object* o, const Value& v) {
        state_of(o).period = v.as_integer();
        arm(o);
      });
  add_host_method(cls, "Reset", [](const ObjectRef& self, std::vector<Value>&) {
    arm(self.get());
    return Value();
  });
  Event action;
  action.declaration = parse_declaration("Action");
  ClassTable::add_event(cls, std::move(action));
  return &cls;
}

}  // namespace qvr::runtime
