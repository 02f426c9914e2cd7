// A Carbon event: its class, kind, time and attributes, and its parameters, each a type and
// the bytes of its value. Reference-counted; an EventRef that names no live event is never
// followed.
#pragma once

#include <Carbon/CarbonEvents.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "qvr/support/live_objects.h"

namespace qvr::carbon::events {

class Event {
 public:
  // One reference for the caller.
  static Event* create(UInt32 event_class, UInt32 kind, EventTime when, EventAttributes attributes);
  // The live event an EventRef names, or null.
  static Event* find(EventRef event);

  EventRef ref() { return reinterpret_cast<EventRef>(this); }
  UInt32 event_class() const { return class_; }
  UInt32 kind() const { return kind_; }
  EventTime time() const { return time_; }
  EventAttributes attributes() const { return attributes_; }

  void retain() { ++retain_count_; }
  // Drops a reference; the last one destroys the event.
  void release();
  UInt32 retain_count() const { return retain_count_; }

  void set(EventParamName name, EventParamType type, const void* data, ByteCount size);
  template <typename Value>
  void set(EventParamName name, EventParamType type, const Value& value) {
    set(name, type, &value, sizeof value);
  }
  // GetEventParameter's work: the status it gives.
  OSStatus get(EventParamName name, EventParamType desired, EventParamType* actual_type,
               ByteCount buffer_size, ByteCount* actual_size, void* out) const;

 private:
  Event(UInt32 event_class, UInt32 kind, EventTime when, EventAttributes attributes);
  ~Event();

  // A value of up to 16 bytes (every parameter the system itself sends) is held in place, a
  // larger one on the heap, so that an event costs few allocations.
  struct Parameter {
    static constexpr size_t kInline = 16;
    EventParamName name;
    EventParamType type;
    size_t size;
    uint8_t small[kInline];
    std::unique_ptr<uint8_t[]> large;
    const uint8_t* data() const { return large ? large.get() : small; }
  };
  const Parameter* find_parameter(EventParamName name) const;
  const Parameter& parameter_at(size_t index) const {
    return index < kInlineParameters ? first_parameters_[index]
                                     : more_parameters_[index - kInlineParameters];
  }
  Parameter& parameter_at(size_t index) {
    return const_cast<Parameter&>(static_cast<const Event*>(this)->parameter_at(index));
  }

  UInt32 class_;
  UInt32 kind_;
  EventTime time_;
  EventAttributes attributes_;
  // The first parameters in place (as many as any event the system sends has), the rest in a
  // list: an event is made for every mouse move.
  static constexpr size_t kInlineParameters = 8;
  Parameter first_parameters_[kInlineParameters];
  std::vector<Parameter> more_parameters_;
  size_t parameter_count_ = 0;
  UInt32 retain_count_ = 1;
  support::LiveObject live_;
};

// An event made for one send, released when it goes out of scope.
class ScopedEvent {
 public:
  ScopedEvent(UInt32 event_class, UInt32 kind, EventTime when);
  ~ScopedEvent() { event_->release(); }
  ScopedEvent(const ScopedEvent&) = delete;
  ScopedEvent& operator=(const ScopedEvent&) = delete;
  Event* operator->() const { return event_; }
  Event& operator*() const { return *event_; }

 private:
  Event* event_;
};

}  // namespace qvr::carbon::events
