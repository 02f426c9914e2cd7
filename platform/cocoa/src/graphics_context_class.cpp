// NSGraphicsContext: a Quartz context to draw into, and the current one of each thread, which
// the window server sets for a window's paint pass (qvr/cocoa/graphics_context.h).
#include "qvr/cocoa/graphics_context.h"

#include <vector>

#include "classes.h"
#include "message_kit.h"
#include "process_state.h"

namespace qvr::cocoa {
namespace {

class GraphicsContext final : public Instance {
 public:
  GraphicsContext(ClassObject& cls, CGContextRef port) : Instance(cls), port_(port) {
    if (port_) cf::object_of(port_)->retain();
  }
  ~GraphicsContext() override {
    if (port_) cf::object_of(port_)->release();
  }
  CGContextRef port() const { return port_; }

 private:
  CGContextRef port_;
};

// The current context of this thread: the innermost paint pass's.
thread_local id current = nil;

id current_context(id, SEL) {
  return finish(answer<id>("+[NSGraphicsContext currentContext]", nil, [] { return current; }));
}

void* graphics_port(id self, SEL) {
  return finish(answer<void*>(
      "-[NSGraphicsContext graphicsPort]", nullptr,
      [&]() -> void* {
        auto* context = dynamic_cast<GraphicsContext*>(object_of(self));
        return context ? context->port() : nullptr;
      },
      self));
}

}  // namespace

CurrentGraphicsContext::CurrentGraphicsContext(CGContextRef port)
    : context_(as_id(new GraphicsContext(builtin_class("NSGraphicsContext"), port))),
      previous_(current) {
  current = context_;
}

CurrentGraphicsContext::~CurrentGraphicsContext() {
  if (current == context_) current = previous_;
  object_of(context_)->release();
}

id current_graphics_context() {
  return current;
}

void forget_graphics_contexts() {
  current = nil;
}

void add_graphics_context_class(ClassTable& table) {
  ClassObject& cls = table.define("NSGraphicsContext", "NSObject", "gctx");
  cls.add_class_method("currentContext", method(current_context));
  cls.add_instance_method("graphicsPort", method(graphics_port));
}

}  // namespace qvr::cocoa
