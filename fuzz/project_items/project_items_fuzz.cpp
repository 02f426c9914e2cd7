// A project's item file on arbitrary bytes: its #tag blocks read, each block's code parsed and
// the whole checked as a project, nothing run. Every input ends in a clean result or in
// errors, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "plugin_host.h"
#include "qvr/lang/lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One runtime for the whole run, its plug-ins loaded once: the fuzzer keeps counters in the
  // code of every library, and a plug-in unloaded after each input would take them away.
  fuzz::host();
  static FILE* sink = std::fopen("/dev/null", "w");
  // Items are read from files: each input is this process's item file.
  static const std::string path = "/tmp/qvr-fuzz-item-" + std::to_string(getpid()) + ".rbbas";
  FILE* item = std::fopen(path.c_str(), "wb");
  if (!item) return 0;
  std::fwrite(data, 1, size, item);
  std::fclose(item);
  qvr::lang::RunOptions options;
  options.out = options.err = sink;
  options.check_only = true;
  qvr::lang::run_project(path, options);
  return 0;
}
