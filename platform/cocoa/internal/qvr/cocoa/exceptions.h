// Cocoa exceptions as the stand-ins and tests make and raise them.
#pragma once

#include <objc/objc.h>

#include <optional>
#include <string_view>

#include "qvr/support/faults.h"

namespace qvr::cocoa {

// An NSException's name and reason (NSStrings, that is CFStrings), or nil; no reference taken.
id exception_name(id exception);
id exception_reason(id exception);

// A new autoreleased NSException with that name and reason.
id make_exception(std::string_view name, std::string_view reason);
// The autoreleased object an armed fault raises: an exception of its class (NSException when
// the class is not one this runtime knows) with its name and reason, or a new instance of
// a class that is no exception. Nil when there is nothing to raise.
id raised_object(const std::optional<support::FaultRaise>& raise);

// The number of exception frames this thread has in place.
int exception_frame_depth();

// The handler installed with NSSetUncaughtExceptionHandler, or null.
using UncaughtHandler = void (*)(id exception);
UncaughtHandler uncaught_exception_handler();

// The state the process starts with: no pools, no handler and no current graphics context. For
// the host runtime at the end of a run. (The shared application, once loaded, stays: loading
// it again would do nothing more.)
void reset_process_state();

}  // namespace qvr::cocoa
