/*
 * Keeps the armed calls in one process-wide map keyed by call name, which fault_hit consults and,
 * for a once fault, shortens. Arming a name again replaces its earlier mode and raise. ScopedFault
 * arms in its constructor and disarms by name in its destructor.
 */
#include "qvr/support/faults.h"

#include <map>

namespace qvr::support {
namespace {

struct Armed {
  FaultMode mode;
  std::optional<FaultRaise> raise;
};

std::map<std::string, Armed, std::less<>>& armed() {
  static auto* faults = new std::map<std::string, Armed, std::less<>>;
  return *faults;
}

}  // namespace

void fault_arm(std::string_view call, FaultMode mode) {
  armed()[std::string(call)] = Armed{mode, std::nullopt};
}

void fault_arm_raise(std::string_view call, FaultRaise raise, FaultMode mode) {
  armed()[std::string(call)] = Armed{mode, std::move(raise)};
}

void fault_disarm(std::string_view call) {
  auto found = armed().find(call);
  if (found != armed().end()) armed().erase(found);
}

void faults_clear() {
  armed().clear();
}

bool fault_hit(std::string_view call, std::optional<FaultRaise>& raise) {
  raise.reset();
  auto& faults = armed();
  if (faults.empty()) return false;
  auto found = faults.find(call);
  if (found == faults.end()) return false;
  // Copied out first, because erasing a once fault destroys the entry that holds it.
  raise = found->second.raise;
  if (found->second.mode == FaultMode::once) faults.erase(found);
  return true;
}

bool fault_hit(std::string_view call) {
  // A once fault is used up here too; only the raise details are dropped.
  std::optional<FaultRaise> ignored;
  return fault_hit(call, ignored);
}

bool fault_armed(std::string_view call) {
  return armed().count(call) != 0;
}

ScopedFault::ScopedFault(std::string call, FaultMode mode) : call_(std::move(call)) {
  fault_arm(call_, mode);
}
ScopedFault::~ScopedFault() {
  fault_disarm(call_);
}

}  // namespace qvr::support
