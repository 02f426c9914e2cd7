/*
 * Keeps one exit handler for the process and runs it in place of a plain exit; std::exit with
 * status 0 is used when there is none or it throws.
 */
#include <Carbon/Processes.h>

#include <cstdlib>

#include "qvr/carbon/exit.h"
#include "entry.h"

namespace qvr::carbon {

namespace {

ExitHandler& installed() {
  static auto* handler = new ExitHandler;  // never destroyed: a handler may run during exit
  return *handler;
}

}  // namespace

ExitHandler set_exit_handler(ExitHandler handler) {
  ExitHandler before = std::move(installed());
  installed() = std::move(handler);
  return before;
}

}  // namespace qvr::carbon

// The Entry has a block of its own so that it is destroyed first: std::exit does not unwind the
// stack. If the handler returns, so does this function.
void ExitToShell(void) {
  { qvr::carbon::Entry call("ExitToShell"); }
  // This is a copy, so a handler that installs another one does not replace the object it is
  // running from.
  qvr::carbon::ExitHandler handler = qvr::carbon::installed();
  if (!handler) std::exit(0);
  try {
    handler();
  } catch (...) {
    std::exit(0);
  }
}
