/*
 * Keeps event objects and the named, typed values they carry, and answers requests for a value in
 * another type. Event::create enters each event in a shared set of live events, Event::find checks
 * a client's reference against that set, and the last Event::release takes it out again. A
 * separate pointer to the newest event lets find skip the set and must be cleared when that event
 * dies. Values go in through set as raw bytes and come out through get, which calls coerce when
 * the caller wants a type other than the stored one.
 */
#include "events/event.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "qvr/support/journal.h"

namespace qvr::carbon::events {

namespace {

// Looked up once: an event is made for every mouse move.
support::LiveCounter& event_counter() {
  static support::LiveCounter& counter = support::live_counter("EventRef");
  return counter;
}

std::unordered_set<Event*>& live_events() {
  static auto* events = new std::unordered_set<Event*>;  // events may outlive statics
  return *events;
}

// The event made last while it lives: the one a handler asks about again and again (its
// class, kind and parameters), found without hashing.
Event* newest_event = nullptr;

// The integer types, as (signed, size); size 0 for a type that is no integer.
struct IntegerType {
  bool is_signed;
  ByteCount size;
};
IntegerType integer_type(EventParamType type) {
  switch (type) {
    case typeSInt32:
      return {true, 4};
    case typeUInt32:
      return {false, 4};
    case typeSInt16:
      return {true, 2};
    case typeUInt16:
    // These three share the unsigned 16-bit form, so each converts to and from the plain integer
    // types under the same range check.
    case typeMouseButton:
    case typeMouseWheelAxis:
    case typeWindowRegionCode:
      return {false, 2};
    default:
      return {false, 0};
  }
}

// The value converted from `from` to `to`, as the Event Manager's coercions do: integers into
// each other when the value fits, QuickDraw points and rectangles to and from their HI forms.
// False when there is no such conversion.
bool coerce(EventParamType from, const std::vector<uint8_t>& bytes, EventParamType to,
            std::vector<uint8_t>& out) {
  // A size of 0 on either side skips the integer branch, as does a stored length that doesn't
  // match its type.
  IntegerType source = integer_type(from), target = integer_type(to);
  if (source.size && target.size && bytes.size() == source.size) {
    int64_t value = 0;
    if (source.size == 4) {
      uint32_t word;
      std::memcpy(&word, bytes.data(), 4);
      value = source.is_signed ? int64_t(int32_t(word)) : int64_t(word);
    } else {
      uint16_t half;
      std::memcpy(&half, bytes.data(), 2);
      value = source.is_signed ? int64_t(int16_t(half)) : int64_t(half);
    }
    // The target's limits are worked out in 64 bits so that no 32-bit source overflows. For
    // typeUInt16 they are 0 and 65535, so a typeSInt32 of 70000 or -1 is refused rather than cut
    // short.
    int64_t low = target.is_signed ? -(int64_t(1) << (8 * target.size - 1)) : 0;
    int64_t high = target.is_signed ? (int64_t(1) << (8 * target.size - 1)) - 1
                                    : (int64_t(1) << (8 * target.size)) - 1;
    if (value < low || value > high) return false;
    out.resize(target.size);
    if (target.size == 4) {
      uint32_t word = uint32_t(value);
      std::memcpy(out.data(), &word, 4);
    } else {
      uint16_t half = uint16_t(value);
      std::memcpy(out.data(), &half, 2);
    }
    return true;
  }
  if (from == typeQDPoint && to == typeHIPoint && bytes.size() == 4) {
    // QuickDraw stores the vertical coordinate first, so the pair is swapped on the way to x, y.
    SInt16 vh[2];
    std::memcpy(vh, bytes.data(), 4);
    HIPoint point = {CGFloat(vh[1]), CGFloat(vh[0])};
    out.assign(reinterpret_cast<const uint8_t*>(&point),
               reinterpret_cast<const uint8_t*>(&point) + sizeof point);
    return true;
  }
  if (from == typeHIPoint && to == typeQDPoint && bytes.size() == sizeof(HIPoint)) {
    HIPoint point;
    std::memcpy(&point, bytes.data(), sizeof point);
    SInt16 vh[2] = {SInt16(point.y), SInt16(point.x)};
    out.assign(reinterpret_cast<const uint8_t*>(vh), reinterpret_cast<const uint8_t*>(vh) + 4);
    return true;
  }
  if (from == typeQDRectangle && to == typeHIRect && bytes.size() == sizeof(Rect)) {
    Rect r;
    std::memcpy(&r, bytes.data(), sizeof r);
    // Edges become an origin and a size: {top 10, left 20, bottom 110, right 220} gives origin
    // (20, 10), width 200, height 100.
    HIRect rect = {{CGFloat(r.left), CGFloat(r.top)},
                   {CGFloat(r.right - r.left), CGFloat(r.bottom - r.top)}};
    out.assign(reinterpret_cast<const uint8_t*>(&rect),
               reinterpret_cast<const uint8_t*>(&rect) + sizeof rect);
    return true;
  }
  if (from == typeHIRect && to == typeQDRectangle && bytes.size() == sizeof(HIRect)) {
    HIRect rect;
    std::memcpy(&rect, bytes.data(), sizeof rect);
    // Each edge is summed before its fraction is dropped: x 0.5 with width 10.5 gives left 0 and
    // right 11.
    Rect r = {SInt16(rect.origin.y), SInt16(rect.origin.x),
              SInt16(rect.origin.y + rect.size.height), SInt16(rect.origin.x + rect.size.width)};
    out.assign(reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + 8);
    return true;
  }
  return false;
}

}  // namespace

// Doesn't enter the event in the live set; create does that, and find knows only events entered
// there.
Event::Event(UInt32 event_class, UInt32 kind, EventTime when, EventAttributes attributes)
    : class_(event_class),
      kind_(kind),
      time_(when),
      attributes_(attributes),
      live_(event_counter()) {}

Event::~Event() = default;

Event* Event::create(UInt32 event_class, UInt32 kind, EventTime when, EventAttributes attributes) {
  auto* event = new Event(event_class, kind, when, attributes);
  try {
    // If the insertion throws, the event is deleted before the exception goes on, and newest_event
    // still holds its earlier value.
    live_events().insert(event);
  } catch (...) {
    delete event;
    throw;
  }
  newest_event = event;
  return event;
}

// Compares the pointer without dereferencing it, so a reference that isn't in the live set yields
// nullptr.
Event* Event::find(EventRef event) {
  auto* candidate = reinterpret_cast<Event*>(event);
  if (candidate && candidate == newest_event) return candidate;
  return live_events().count(candidate) ? candidate : nullptr;
}

void Event::release() {
  if (--retain_count_ > 0) return;
  // Both lookups must forget the event before it is deleted, or find would hand out a dangling
  // pointer.
  if (newest_event == this) newest_event = nullptr;
  live_events().erase(this);
  support::forget_tag(this);
  delete this;
}

// Holds one value per name: setting a name again replaces its type, size and bytes, even when the
// type differs.
void Event::set(EventParamName name, EventParamType type, const void* data, ByteCount size) {
  Parameter* parameter = nullptr;
  for (size_t i = 0; i < parameter_count_ && !parameter; ++i)
    if (parameter_at(i).name == name) parameter = &parameter_at(i);
  if (!parameter) {
    // Room is made before the count goes up, so the new index already has its slot when
    // parameter_at is called.
    if (parameter_count_ >= kInlineParameters) more_parameters_.emplace_back();
    parameter = &parameter_at(parameter_count_++);
    parameter->name = name;
  }
  parameter->type = type;
  parameter->size = size;
  if (size <= Parameter::kInline) {
    parameter->large.reset();
    // With size 0 nothing is copied, so data may then be null.
    if (size) std::memcpy(parameter->small, data, size);
  } else {
    parameter->large.reset(new uint8_t[size]);
    std::memcpy(parameter->large.get(), data, size);
  }
}

const Event::Parameter* Event::find_parameter(EventParamName name) const {
  for (size_t i = 0; i < parameter_count_; ++i)
    if (parameter_at(i).name == name) return &parameter_at(i);
  return nullptr;
}

// The checks come before any output is written, so a failed call leaves all three outputs
// untouched. A null out with a buffer size of 0 just asks for the type and size.
OSStatus Event::get(EventParamName name, EventParamType desired, EventParamType* actual_type,
                    ByteCount buffer_size, ByteCount* actual_size, void* out) const {
  if (!out && buffer_size) return paramErr;
  const Parameter* parameter = find_parameter(name);
  if (!parameter) return eventParameterNotFoundErr;
  const uint8_t* value = parameter->data();
  size_t size = parameter->size;
  EventParamType type = parameter->type;
  std::vector<uint8_t> converted;
  if (desired != typeWildCard && desired != parameter->type) {
    if (!coerce(parameter->type, std::vector<uint8_t>(value, value + size), desired, converted))
      return errAECoercionFail;
    value = converted.data();
    size = converted.size();
    // The type and size reported are those after conversion, not those stored.
    type = desired;
  }
  if (actual_type) *actual_type = type;
  if (actual_size) *actual_size = ByteCount(size);
  // At most the buffer's size is copied; the actual size tells what the whole value needs.
  if (out) std::memcpy(out, value, std::min<size_t>(buffer_size, size));
  return noErr;
}

// Goes through create, so the event can be found by its reference like any other.
ScopedEvent::ScopedEvent(UInt32 event_class, UInt32 kind, EventTime when)
    : event_(Event::create(event_class, kind, when, kEventAttributeNone)) {}

}  // namespace qvr::carbon::events
