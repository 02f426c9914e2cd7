// Fault switches: a test arms a named call to fail once or every time; the stand-in that owns
// the call asks fault_hit() on entry and, when told so, fails exactly as the real call fails.
// A call of a framework that reports failure by raising (a Cocoa message) can instead be armed
// to raise: the stand-in then throws the object the fault names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qvr/support/abi.h"

namespace qvr::support {

enum class FaultMode { once, always };

// What an armed call raises: an object of `class_name`, which for an exception class carries
// `name` and `reason`.
struct FaultRaise {
  std::string class_name;
  std::string name;
  std::string reason;
};

void fault_arm(std::string_view call, FaultMode mode = FaultMode::once);
// Arms `call` to raise. A call that cannot raise fails as for fault_arm.
void fault_arm_raise(std::string_view call, FaultRaise raise, FaultMode mode = FaultMode::once);
void fault_disarm(std::string_view call);
void faults_clear();
// True when `call` must fail now; an armed "once" fault is used up by answering true.
bool fault_hit(std::string_view call);
// The same for a call that can raise: when the fault is armed to raise, `raise` says what.
bool fault_hit(std::string_view call, std::optional<FaultRaise>& raise);
bool fault_armed(std::string_view call);

// Arms a fault for the life of a scope.
class ScopedFault {
 public:
  explicit ScopedFault(std::string call, FaultMode mode = FaultMode::always);
  ~ScopedFault();
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;

 private:
  std::string call_;
};

}  // namespace qvr::support
