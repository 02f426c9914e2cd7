// What the fuzz targets that drive the plug-ins through the runtime share: the runtime, made
// once with both plug-ins loaded, and a reader of the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvr/runtime/runtime.h"

namespace fuzz {

inline qvr::runtime::Runtime& host() {
  static qvr::runtime::Runtime* runtime = [] {
    auto* made = new qvr::runtime::Runtime;
    made->load_standard_plugins();
    return made;
  }();
  return *runtime;
}

// The input read in order, a byte or a little-endian integer at a time; 0 past its end.
struct Reader {
  const uint8_t* data;
  size_t size;
  bool done() const { return size == 0; }
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  int16_t word() {
    uint16_t low = byte();
    return int16_t(low | uint16_t(byte()) << 8);
  }
  int32_t next() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
    return int32_t(v);
  }
};

}  // namespace fuzz
