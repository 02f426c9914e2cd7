// NSAutoreleasePool and the pools of a thread. A pool is in place from its -init until it is
// drained or released; draining a pool drains the pools put in place after it first, releases
// each object once for every time it was added, and then the pool goes. A pool cannot be
// retained or autoreleased.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "classes.h"
#include "message_kit.h"
#include "process_state.h"
#include "qvr/cocoa/autorelease.h"

namespace qvr::cocoa {
namespace {

class AutoreleasePool final : public Instance {
 public:
  using Instance::Instance;
  std::vector<cf::Object*> objects;
};

// Never destroyed: pools still in place when the process ends keep their objects to the end,
// as Cocoa's do.
std::vector<AutoreleasePool*>& pools() {
  thread_local std::vector<AutoreleasePool*>* in_place = nullptr;
  if (!in_place) in_place = new std::vector<AutoreleasePool*>;
  return *in_place;
}

cf::Object* make_pool(ClassObject& cls) {
  return new AutoreleasePool(cls);
}

AutoreleasePool* pool_of(id self) {
  return dynamic_cast<AutoreleasePool*>(object_of(self));
}

void drain(AutoreleasePool* pool) {
  auto& stack = pools();
  if (std::find(stack.begin(), stack.end(), pool) != stack.end()) {
    while (stack.back() != pool) drain(stack.back());
    stack.pop_back();
  }
  std::vector<cf::Object*> objects = std::move(pool->objects);
  for (cf::Object* object : objects) object->release();
  pool->release();
}

id init_pool(id self, SEL) {
  return finish(answer<id>(
      "-[NSAutoreleasePool init]", nil,
      [&] {
        AutoreleasePool* pool = pool_of(self);
        if (std::find(pools().begin(), pools().end(), pool) == pools().end())
          pools().push_back(pool);
        return self;
      },
      self));
}

void drain_pool(id self, SEL) {
  finish(answer<Nothing>(
      "-[NSAutoreleasePool drain]", {}, [&] { drain(pool_of(self)); }, self));
}

void release_pool(id self, SEL) {
  finish(answer<Nothing>(
      "-[NSAutoreleasePool release]", {}, [&] { drain(pool_of(self)); }, self));
}

id refuse_retain(id self, SEL) {
  return finish(answer_raising(
      "-[NSAutoreleasePool retain]",
      [&] {
        return make_exception("NSInvalidArgumentException",
                              "*** -[NSAutoreleasePool retain]: Cannot retain an autorelease pool");
      },
      self));
}

id refuse_autorelease(id self, SEL) {
  return finish(answer_raising(
      "-[NSAutoreleasePool autorelease]",
      [&] {
        return make_exception(
            "NSInvalidArgumentException",
            "*** -[NSAutoreleasePool autorelease]: Cannot autorelease an autorelease pool");
      },
      self));
}

void add_object(id, SEL, id object) {
  finish(answer<Nothing>(
      "+[NSAutoreleasePool addObject:]", {}, [&] { autorelease(object); }, object));
}

}  // namespace

id autorelease(id object) {
  if (!object) return object;
  auto& stack = pools();
  if (stack.empty()) {
    std::fprintf(stderr,
                 "*** __NSAutoreleaseNoPool(): Object %p of class %s autoreleased with no pool in "
                 "place - just leaking\n",
                 static_cast<void*>(object), class_of(object)->name().c_str());
    return object;
  }
  stack.back()->objects.push_back(object_of(object));
  return object;
}

int autorelease_pool_depth() {
  return static_cast<int>(pools().size());
}

void drain_all_autorelease_pools() {
  if (!pools().empty()) drain(pools().front());
}

void add_autorelease_pool_class(ClassTable& table) {
  ClassObject& cls = table.define("NSAutoreleasePool", "NSObject", "pool", make_pool);
  cls.add_class_method("addObject:", method(add_object));
  cls.add_instance_method("init", method(init_pool));
  cls.add_instance_method("drain", method(drain_pool));
  cls.add_instance_method("release", method(release_pool));
  cls.add_instance_method("retain", method(refuse_retain));
  cls.add_instance_method("autorelease", method(refuse_autorelease));
}

}  // namespace qvr::cocoa
