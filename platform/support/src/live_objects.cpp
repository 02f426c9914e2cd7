/*
 * Finds or makes one LiveCounter per type name and sums or lists them for reports. The deque owns
 * the counters and the map points into it by name; neither drops an entry, so a reference from
 * live_counter stays usable when its count falls to zero and rises again.
 */
#include "qvr/support/live_objects.h"

#include <deque>

namespace qvr::support {
namespace {

// A deque keeps every counter at the same address while new types are added.
struct Counters {
  std::deque<LiveCounter> all;
  std::map<std::string, LiveCounter*, std::less<>> by_type;
};

Counters& counters() {
  static auto* instance = new Counters;  // objects may die during static destruction
  return *instance;
}

}  // namespace

LiveCounter& live_counter(std::string_view type) {
  auto& c = counters();
  auto found = c.by_type.find(type);
  if (found != c.by_type.end()) return *found->second;
  LiveCounter& counter = c.all.emplace_back(std::string(type));
  c.by_type.emplace(std::string(type), &counter);
  return counter;
}

// Asking for an unknown type answers 0 without making a counter for it.
long live_count(std::string_view type) {
  auto& c = counters();
  auto found = c.by_type.find(type);
  return found == c.by_type.end() ? 0 : found->second->live();
}

std::map<std::string, long> live_objects() {
  std::map<std::string, long> live;
  // Types back at zero are left out, though their counters remain.
  for (const auto& counter : counters().all)
    if (counter.live() != 0) live[counter.type()] = counter.live();
  return live;
}

long live_total() {
  long total = 0;
  for (const auto& counter : counters().all) total += counter.live();
  return total;
}

std::string describe_live_objects() {
  std::string text;
  for (const auto& [type, count] : live_objects())
    text += (text.empty() ? "" : ", ") + type + " " + std::to_string(count);
  return text.empty() ? "none" : text;
}

}  // namespace qvr::support
