// How ExitToShell ends the process: the host runtime installs its own exit path here (tests
// install one that records the call). Without one the process exits with status 0.
#pragma once

#include <functional>

namespace qvr::carbon {

using ExitHandler = std::function<void()>;
// Returns the handler installed before.
ExitHandler set_exit_handler(ExitHandler handler);

}  // namespace qvr::carbon
