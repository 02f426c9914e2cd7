// Fault switches: a test arms a named call to fail once or every time; the stand-in that owns
// the call asks fault_hit() on entry and, when told so, fails exactly as the real call fails.
#pragma once

#include <string>
#include <string_view>

#include "qvr/support/abi.h"

namespace qvr::support {

enum class FaultMode { once, always };

void fault_arm(std::string_view call, FaultMode mode = FaultMode::once);
void fault_disarm(std::string_view call);
void faults_clear();
// True when `call` must fail now; an armed "once" fault is used up by answering true.
bool fault_hit(std::string_view call);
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
