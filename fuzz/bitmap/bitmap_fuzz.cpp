// CGBitmapContextCreateQVR through the runtime with arbitrary parameters and a memory block of
// arbitrary size, then a fill, the getters and an image of the bitmap: whatever the plug-in
// accepts must draw within the block it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qvr/runtime/runtime.h"
#include "qvr/support/console.h"

namespace rt = qvr::runtime;
using rt::Value;

namespace {

// The parameters in order, each read as a little-endian 32-bit integer; 0 past the input.
struct Reader {
  const uint8_t* data;
  size_t size;
  int32_t next() {
    uint32_t v = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) v |= uint32_t(*data) << (8 * i);
    return int32_t(v);
  }
};

rt::Runtime& host() {
  static rt::Runtime* runtime = [] {
    auto* made = new rt::Runtime;
    made->load_standard_plugins();
    return made;
  }();
  return *runtime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Runtime& runtime = host();
  // Most parameters are refused, each with a line on the console: kept for this input only.
  qvr::support::console_capture(true);
  Reader in{data, size};
  // Small sizes, so that each run stays quick; the values still reach every check.
  long block_size = long(uint32_t(in.next()) % (1 << 18));
  int32_t width = in.next() % 4096, height = in.next() % 4096, bpc = in.next();
  int32_t bytes_per_row = in.next(), space_kind = in.next(), info = in.next();
  rt::ObjectRef block = rt::make_memory_block(block_size);
  const char* spaces[] = {"CGColorSpaceCreateDeviceRGBQVR", "CGColorSpaceCreateDeviceGrayQVR",
                          "CGColorSpaceCreateDeviceCMYKQVR"};
  Value space;
  if (space_kind % 4 != 3) space = runtime.call_global(spaces[uint32_t(space_kind) % 4 % 3]);
  std::vector<Value> args = {
      Value(block),        Value::integer(width),         Value::integer(height),
      Value::integer(bpc), Value::integer(bytes_per_row), space,
      Value::integer(info)};
  try {
    Value context = runtime.call_global("CGBitmapContextCreateQVR", args);
    if (context.as_object()) {
      rt::ObjectRef ctx = context.as_object();
      runtime.call_method(
          ctx, "SetRGBFillColor",
          {Value::number(1), Value::number(0.5), Value::number(0), Value::number(1)});
      rt::ObjectRef rect =
          runtime.construct(runtime.get_class("CGRectQVR"),
                            {Value::number(-1), Value::number(-1), Value::number(width + 2.0),
                             Value::number(height + 2.0)});
      runtime.call_method(ctx, "FillRect", {Value(rect)});
      for (const char* getter : {"BitmapWidth", "BitmapHeight", "BitmapBytesPerRow"})
        runtime.get_property(ctx, getter);
      runtime.call_method(ctx, "CGImage", {Value::boolean(false), Value::integer(0)});
    }
  } catch (const rt::HostException&) {
  }
  return 0;
}
