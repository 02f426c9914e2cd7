// Host strings of arbitrary bytes in each encoding a host string may carry (the first byte
// chooses), through the plug-in's conversion to CFString: they become the title, author and
// creator of a PDF document that CGNewPDFDocumentQVR writes into memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qvr/runtime/runtime.h"

namespace rt = qvr::runtime;
using rt::Value;

namespace {

const uint32_t kEncodings[] = {
    0x00000000, 0x00000500, 0x00000201, 0x00000600, 0x00000100, 0x08000100,
    0x10000100, 0x14000100, 0x0c000100, 0x18000100, 0x1c000100, 0x0000FFFF,  // unknown
};
constexpr size_t kCount = sizeof kEncodings / sizeof kEncodings[0];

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
  if (size == 0) return 0;
  rt::Runtime& runtime = host();
  uint32_t encoding = kEncodings[data[0] % kCount];
  // The rest in three strings, cut at the first two zero-width separators ("\x1f").
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<Value> strings;
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = i < 2 ? rest.find('\x1f', start) : std::string::npos;
    std::string piece =
        rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    strings.push_back(piece.empty() ? Value() : Value::string(rt::make_string(piece, encoding)));
    start = end == std::string::npos ? rest.size() : end + 1;
  }
  try {
    Value consumer = runtime.call_global("CGDataConsumerCreateWithDataQVR");
    rt::ObjectRef media = runtime.construct(
        runtime.get_class("CGRectQVR"),
        {Value::number(0), Value::number(0), Value::number(20), Value::number(10)});
    Value context = runtime.call_global(
        "CGNewPDFDocumentQVR", {consumer, Value(media), strings[0], strings[1], strings[2]});
    if (rt::ObjectRef ctx = context.as_object()) {
      runtime.call_method(ctx, "BeginPage", {Value()});
      runtime.call_method(ctx, "EndPage");
    }
  } catch (const rt::HostException&) {
  }
  return 0;
}
