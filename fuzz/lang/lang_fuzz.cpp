// The language's front end on arbitrary text: read and check a program against the plug-ins,
// and run none of it. Every input ends in a clean result or in errors, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "qvr/lang/lang.h"
#include "qvr/runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One runtime for the whole run, its plug-ins loaded once: the fuzzer keeps counters in the
  // code of every library, and a plug-in unloaded after each program would take them away.
  static qvr::runtime::Runtime* runtime = [] {
    auto* made = new qvr::runtime::Runtime;
    made->load_standard_plugins();
    return made;
  }();
  (void)runtime;
  static FILE* sink = std::fopen("/dev/null", "w");
  qvr::lang::RunOptions options;
  options.out = options.err = sink;
  options.check_only = true;
  qvr::lang::run_source("fuzz.rbs", std::string(reinterpret_cast<const char*>(data), size),
                        options);
  return 0;
}
