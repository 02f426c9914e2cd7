// The host entry points plug-ins look up by name through the resolver.
#pragma once

#include <map>
#include <string_view>

namespace qvr::runtime {

// Every entry point this host offers, by name.
const std::map<std::string_view, void*>& entry_point_table();
// The resolver: null for a name not offered or withheld, and when no runtime is current.
void* resolve_entry_point(const char* name);

}  // namespace qvr::runtime
