// The Faults module: host code arms the stand-ins' fault switches, so that a program can walk
// its own error paths. A call is named as the journal names it ("CGBitmapContextCreate",
// "-[NSGraphicsContext graphicsPort]"); an armed call fails as the real one fails, once or every
// time, and a Cocoa message can be armed to raise an NSException instead.
#include "library_functions.h"
#include "machine.h"
#include "qvr/support/faults.h"

namespace qvr::lang {
namespace {

namespace support = qvr::support;

// The call's name, which must not be empty: a fault on no call would be armed in vain.
std::string call_name_arg(LibCall& c, Frame& f, const char* function) {
  std::string call = text_arg(c, f, 0).str();
  if (call.empty())
    raise_error("UnsupportedOperationException",
                std::string(function) + ": the name of the call is empty");
  return call;
}

support::FaultMode mode_arg(LibCall& c, Frame& f, size_t i) {
  return c.args.size() > i && whole_arg(c, f, i) ? support::FaultMode::always
                                                 : support::FaultMode::once;
}

}  // namespace

void run_fault_arm(LibCall& c, Frame& f, Slot&) {
  std::string call = call_name_arg(c, f, "Faults.Arm");
  support::fault_arm(call, mode_arg(c, f, 1));
}

void run_fault_arm_cocoa_exception(LibCall& c, Frame& f, Slot&) {
  std::string call = call_name_arg(c, f, "Faults.ArmCocoaException");
  std::string name = text_arg(c, f, 1).str();
  std::string reason = text_arg(c, f, 2).str();
  if (name.empty())
    raise_error("UnsupportedOperationException",
                "Faults.ArmCocoaException: an NSException needs a name");
  support::fault_arm_raise(call, {"NSException", name, reason}, mode_arg(c, f, 3));
}

void run_fault_disarm(LibCall& c, Frame& f, Slot&) {
  support::fault_disarm(text_arg(c, f, 0).str());
}

void run_faults_clear(LibCall&, Frame&, Slot&) {
  support::faults_clear();
}

void run_fault_armed(LibCall& c, Frame& f, Slot& out) {
  out.i = support::fault_armed(text_arg(c, f, 0).str()) ? 1 : 0;
}

}  // namespace qvr::lang
