// Reading the registration records plug-ins hand to the host, word by word, and writing the
// host words back into them.
#pragma once

#include <cstdint>

#include "state.h"

namespace qvr::runtime {

void register_version(Runtime::State& state, int version);
void register_class(Runtime::State& state, uint32_t* record);
void register_extension(Runtime::State& state, uint32_t* record);
void register_global(Runtime::State& state, uint32_t* entry);

}  // namespace qvr::runtime
