#include "qvr/cf/object.h"

#include <deque>

#include "qvr/support/journal.h"

namespace qvr::cf {
namespace {

std::deque<TypeInfo>& types() {
  static auto* all = new std::deque<TypeInfo>;  // addresses stay put as types are added
  return *all;
}

}  // namespace

const TypeInfo& register_type(const char* name, const char* tag_kind) {
  for (const auto& type : types())
    if (type.name == name) return type;
  auto& all = types();
  CFTypeID id = static_cast<CFTypeID>(all.size() + 1);
  return all.emplace_back(TypeInfo{id, name, tag_kind, &support::live_counter(name)});
}

Object::~Object() {
  type_->counter->destroyed();
  support::forget_tag(this);
}

void Object::release() {
  if (--retain_count_ == 0) delete this;
}

std::string Object::describe() const { return "<" + type_->name + ">"; }

std::string Object::tag() const { return support::tag(this, type_->tag_kind.c_str()); }

}  // namespace qvr::cf

using qvr::cf::object_of;

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf) object_of(cf)->retain();
  return cf;
}

void CFRelease(CFTypeRef cf) {
  if (cf) object_of(cf)->release();
}

CFIndex CFGetRetainCount(CFTypeRef cf) { return cf ? object_of(cf)->retain_count() : 0; }

CFTypeID CFGetTypeID(CFTypeRef cf) { return cf ? object_of(cf)->type().id : 0; }

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  if (cf1 == cf2) return true;
  if (!cf1 || !cf2) return false;
  const auto& a = *object_of(cf1);
  const auto& b = *object_of(cf2);
  return a.type().id == b.type().id && a.equals(b);
}

CFHashCode CFHash(CFTypeRef cf) { return cf ? object_of(cf)->hash() : 0; }
