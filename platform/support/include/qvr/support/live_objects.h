// Live-object counts: every reference-counted stand-in object and every host object is
// counted by its type while it exists, so a test can see that what a call made was given
// back exactly once.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "qvr/support/abi.h"

namespace qvr::support {

// One counter per type name; the reference stays valid for the life of the process, so a type
// looks its counter up once and then counts with plain increments.
class LiveCounter {
 public:
  explicit LiveCounter(std::string type) : type_(std::move(type)) {}
  void created() { ++live_; }
  void destroyed() { --live_; }
  long live() const { return live_; }
  const std::string& type() const { return type_; }

 private:
  std::string type_;
  long live_ = 0;
};

LiveCounter& live_counter(std::string_view type);
long live_count(std::string_view type);
// Every type with a non-zero count.
std::map<std::string, long> live_objects();
long live_total();
// "CGContext 1, host:CGContextQVR 1", or "none".
std::string describe_live_objects();

// Counts one object of a type for as long as it exists; a member of the counted object.
class LiveObject {
 public:
  explicit LiveObject(LiveCounter& counter) : counter_(&counter) { counter_->created(); }
  LiveObject(const LiveObject& other) : counter_(other.counter_) { counter_->created(); }
  LiveObject& operator=(const LiveObject&) { return *this; }  // each object keeps its own type
  ~LiveObject() { counter_->destroyed(); }

 private:
  LiveCounter* counter_;
};

}  // namespace qvr::support
