// The host's timers: each Timer object counts its Period (milliseconds) on the window server's
// clock and raises its Action event when the period has passed — once (ModeSingle, after which
// its Mode is ModeOff) or again and again (ModeMultiple), while it is Enabled. A timer fires
// only while the clock runs (the event loop, DoEvents), and stops with the last reference to it.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "class_table.h"
#include "event_table.h"
#include "exceptions.h"
#include "object_record.h"
#include "object_store.h"

namespace qvr::runtime {

struct TimerState : BuiltInState {
  TimerState();
  ~TimerState() override;
  int32_t mode = 2;       // the host's default: ModeMultiple
  bool enabled = true;    // False holds the timer whatever its mode
  int32_t period = 1000;  // milliseconds
  uint64_t serial;        // tells this timer's scheduled firings from those of dead ones
  uint64_t armed = 0;     // the firing that counts; older ones do nothing
};

class Timers {
 public:
  static constexpr int32_t kModeOff = 0, kModeSingle = 1, kModeMultiple = 2;

  Timers(ObjectStore& store, EventTable& events, Exceptions& exceptions);
  ~Timers();
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // The class timer: Mode, Enabled, Period, Reset, the mode constants and the Action event.
  static const Class* add_class(ClassTable& classes);
  // Gives a new Timer object its state, counting from now.
  static void start(Object* timer);

 private:
  // Counts the period again from now (nothing while the mode is off or the timer disabled).
  static void arm(Object* timer);
  void fire(uint64_t serial, uint64_t armed);

  ObjectStore& store_;
  EventTable& events_;
  Exceptions& exceptions_;
};

}  // namespace qvr::runtime
