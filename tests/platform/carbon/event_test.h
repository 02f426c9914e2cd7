// What the Event Manager tests share: a handler that records the events it is given and
// answers as told, and the reading of typed parameters.
#pragma once

#include <string>
#include <vector>

#include "window_test.h"

struct Seen {
  UInt32 event_class;
  UInt32 kind;
  EventRef event;  // valid only while the handler runs
};

// The user data of RecordingHandler: what it saw, and what it answers.
struct Recorder {
  std::vector<Seen> seen;
  std::vector<HIPoint> locations;
  std::vector<MouseTrackingRef> tracking;  // the region of entered and exited events
  OSStatus answer = eventNotHandledErr;
  bool pass_on = false;  // call the next handler and answer what it answers
  std::string name;
  std::vector<std::string>* order = nullptr;  // names of the recorders called, in turn

  std::vector<UInt32> kinds() const {
    std::vector<UInt32> kinds;
    for (const Seen& s : seen) kinds.push_back(s.kind);
    return kinds;
  }
};

inline OSStatus RecordingHandler(EventHandlerCallRef next, EventRef event, void* data) {
  auto* recorder = static_cast<Recorder*>(data);
  recorder->seen.push_back({GetEventClass(event), GetEventKind(event), event});
  HIPoint where = {-1, -1};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr,
                    &where);
  recorder->locations.push_back(where);
  MouseTrackingRef region = nullptr;
  GetEventParameter(event, kEventParamMouseTrackingRef, typeMouseTrackingRef, nullptr,
                    sizeof region, nullptr, &region);
  recorder->tracking.push_back(region);
  if (recorder->order) recorder->order->push_back(recorder->name);
  if (recorder->pass_on) return CallNextEventHandler(next, event);
  return recorder->answer;
}

// Installs RecordingHandler on the window's target for the types.
inline EventHandlerRef Record(WindowRef window, Recorder& recorder,
                              const std::vector<EventTypeSpec>& types) {
  EventHandlerRef ref = nullptr;
  EXPECT_EQ(InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(RecordingHandler),
                                ItemCount(types.size()), types.data(), &recorder, &ref),
            noErr);
  return ref;
}

template <typename Value>
Value Parameter(EventRef event, EventParamName name, EventParamType type) {
  Value value{};
  EXPECT_EQ(GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value), noErr);
  return value;
}
