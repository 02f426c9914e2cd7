/*
 * Keeps the resolver in one global; before it is set, lookups yield null.
 */
#include "host.h"

namespace qvr::siblings {
namespace {
REALResolverProc g_resolver = nullptr;
}

void set_resolver(REALResolverProc resolver) {
  g_resolver = resolver;
}

void* resolve(const char* name) {
  return g_resolver ? g_resolver(name) : nullptr;
}

}  // namespace qvr::siblings
