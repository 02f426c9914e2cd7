/*
 * Keeps the table of registered types and the reference counting that CF objects share, with the
 * untyped C calls on top. Each C call opens an Entry for the journal, turns its ref into an Object
 * and hands the work to it. A null ref is accepted throughout: it gives zero, null or no action,
 * and two nulls are equal.
 */
#include "qvr/cf/object.h"

#include <deque>

#include "qvr/cf/journal.h"
#include "qvr/cf/string.h"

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
  // Ids start at 1, which leaves 0 for CFGetTypeID to return on null.
  CFTypeID id = static_cast<CFTypeID>(all.size() + 1);
  return all.emplace_back(TypeInfo{id, name, tag_kind, &support::live_counter(name)});
}

Object::~Object() {
  if (!immortal_) type_->counter->destroyed();
  support::forget_tag(this);
}

void Object::release() {
  if (immortal_) return;
  // The last release deletes the object, so the caller's ref is dead on return.
  if (--retain_count_ == 0) delete this;
}

void Object::make_immortal(std::string journal_name) {
  if (immortal_) return;
  immortal_ = true;
  immortal_name_ = std::move(journal_name);
  // An immortal object leaves the live count here, so the destructor must not count it a second
  // time.
  type_->counter->destroyed();
}

std::string Object::describe() const {
  return "<" + type_->name + ">";
}

std::string Object::tag() const {
  if (immortal_) return immortal_name_;
  return support::tag(this, type_->tag_kind.c_str());
}

}  // namespace qvr::cf

using qvr::cf::Entry;
using qvr::cf::object_of;

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
  Entry call("CFRetain", cf);
  if (cf) object_of(cf)->retain();
  return cf;
}

void CFRelease(CFTypeRef cf) {
  Entry call("CFRelease", cf);  // formatted now, before the object may go with its tag
  if (cf) object_of(cf)->release();
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  Entry call("CFGetRetainCount", cf);
  return call.returns(cf ? object_of(cf)->retain_count() : 0);
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  Entry call("CFGetTypeID", cf);
  return call.returns(cf ? object_of(cf)->type().id : 0);
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  Entry call("CFEqual", cf1, cf2);
  bool equal = false;
  if (cf1 == cf2) {
    equal = true;
  } else if (cf1 && cf2) {
    const auto& a = *object_of(cf1);
    const auto& b = *object_of(cf2);
    // The type check comes first because equals may cast the other object without looking, as
    // String::equals does.
    equal = a.type().id == b.type().id && a.equals(b);
  }
  return call.returns(equal);
}

CFHashCode CFHash(CFTypeRef cf) {
  Entry call("CFHash", cf);
  return cf ? object_of(cf)->hash() : 0;
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
  Entry call("CFCopyDescription", cf);
  if (!cf || call.faulted()) return nullptr;
  return call.returns(qvr::cf::guarded<CFStringRef>(
      nullptr, [&] { return qvr::cf::make_string_lossy(object_of(cf)->describe()); }));
}
