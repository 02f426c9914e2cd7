// CGPictureContextQVR through the runtime with arbitrary geometry: a context of any size
// (sizes past QuickDraw's 16-bit coordinates too), then a sequence of fills, SetMask with
// pictures of any size and depth (GWorlds and the host's own images, blank, drawn into or
// copied out of a context), CopyPicture and CopyPictureMask. Whatever size the context and
// the mask have, a mask must be read and written within both.
#include <vector>

#include "plugin_host.h"

namespace rt = qvr::runtime;
using rt::Value;

namespace {

// A side: small (and sometimes negative) in its low bits, the next two bits adding whole
// multiples of 65536, which QuickDraw's 16-bit bounds drop.
int32_t side(fuzz::Reader& in) {
  int32_t v = in.next();
  return int32_t(int16_t(v & 0xFFFF) % 160) + ((v >> 16) & 3) * 65536;
}

const int kDepths[] = {1, 2, 4, 8, 16, 24, 32, 32, 0, 3, 64};

// A picture of the host's, of the size and depth, perhaps with columns of greys drawn into it.
Value host_picture(rt::Runtime& runtime, fuzz::Reader& in) {
  int32_t width = side(in), height = side(in);
  int depth = kDepths[in.byte() % (sizeof kDepths / sizeof *kDepths)];
  uint8_t greys = in.byte() % 4;
  rt::ObjectRef picture = runtime.make_picture(width, height, depth);
  if (!picture) return Value();
  if (greys) {
    rt::ObjectRef g = runtime.get_property(picture, "Graphics").as_object();
    for (uint8_t i = 0; g && i < greys; ++i) {
      uint32_t grey = in.byte();
      runtime.set_property(g, "ForeColor", Value::color(grey << 16 | grey << 8 | grey));
      runtime.call_method(g, "FillRect",
                          {Value::integer(in.byte() % 64 - 8), Value::integer(in.byte() % 64 - 8),
                           Value::integer(in.byte() % 64), Value::integer(in.byte() % 64)});
    }
  }
  return Value(picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Runtime& runtime = fuzz::host();
  fuzz::Reader in{data, size};
  const rt::Class& cls = runtime.get_class("CGPictureContextQVR");
  int32_t width = side(in), height = side(in);
  try {
    rt::ObjectRef context = runtime.construct(cls, {Value::integer(width), Value::integer(height)});
    // Pictures kept for later masks: the ones copied out of the contexts among them.
    std::vector<Value> pictures;
    for (int step = 0; step < 24 && !in.done(); ++step) {
      switch (in.byte() % 8) {
        case 0: {  // a fill of some alpha over part of the context
          double alpha = in.byte() / 255.0;
          runtime.call_method(
              context, "SetRGBFillColor",
              {Value::number(0.2), Value::number(0.4), Value::number(0.6), Value::number(alpha)});
          rt::ObjectRef rect = runtime.construct(
              runtime.get_class("CGRectQVR"),
              {Value::number(in.byte() % 64 - 8), Value::number(in.byte() % 64 - 8),
               Value::number(in.byte()), Value::number(in.byte())});
          runtime.call_method(context, "FillRect", {Value(rect)});
          break;
        }
        case 1:
        case 2:
          runtime.call_method(context, "SetMask", {host_picture(runtime, in)});
          break;
        case 3: {  // a mask kept earlier, or none
          Value mask;
          if (!pictures.empty()) mask = pictures[in.byte() % pictures.size()];
          runtime.call_method(context, "SetMask", {mask});
          break;
        }
        case 4:
          pictures.push_back(runtime.call_method(context, "CopyPicture"));
          break;
        case 5:
          pictures.push_back(runtime.call_method(context, "CopyPictureMask"));
          break;
        case 6: {  // a second context of another size, whose mask comes back to this one
          int32_t w = side(in), h = side(in);
          rt::ObjectRef other = runtime.construct(cls, {Value::integer(w), Value::integer(h)});
          Value mask = runtime.call_method(other, "CopyPictureMask");
          runtime.call_method(context, "SetMask", {mask});
          runtime.call_method(other, "SetMask", {runtime.call_method(context, "CopyPicture")});
          break;
        }
        case 7:
          pictures.push_back(host_picture(runtime, in));
          break;
      }
      if (pictures.size() > 6) pictures.erase(pictures.begin());
    }
  } catch (const rt::HostException&) {
  }
  return 0;
}
