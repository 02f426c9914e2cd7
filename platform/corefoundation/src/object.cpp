#include "qvr/cf/object.h"

#include <deque>

#include "qvr/cf/guard.h"
#include "qvr/cf/journal.h"
#include "qvr/cf/string.h"
#include "qvr/support/faults.h"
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
  if (!immortal_) type_->counter->destroyed();
  support::forget_tag(this);
}

void Object::release() {
  if (immortal_) return;
  if (--retain_count_ == 0) delete this;
}

void Object::make_immortal(std::string journal_name) {
  if (immortal_) return;
  immortal_ = true;
  immortal_name_ = std::move(journal_name);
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

using qvr::cf::journal_name;
using qvr::cf::object_of;
using qvr::support::JournalCall;

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
  JournalCall call("CFRetain");
  call.raw(journal_name(cf));
  if (cf) object_of(cf)->retain();
  return cf;
}

void CFRelease(CFTypeRef cf) {
  JournalCall call("CFRelease");
  call.raw(journal_name(cf));  // before the object may go, taking its tag with it
  if (cf) object_of(cf)->release();
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  JournalCall call("CFGetRetainCount");
  call.raw(journal_name(cf));
  CFIndex count = cf ? object_of(cf)->retain_count() : 0;
  call.result(std::to_string(count));
  return count;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  JournalCall call("CFGetTypeID");
  call.raw(journal_name(cf));
  CFTypeID id = cf ? object_of(cf)->type().id : 0;
  call.result(std::to_string(id));
  return id;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
  JournalCall call("CFEqual");
  call.raw(journal_name(cf1)).raw(journal_name(cf2));
  bool equal = false;
  if (cf1 == cf2) {
    equal = true;
  } else if (cf1 && cf2) {
    const auto& a = *object_of(cf1);
    const auto& b = *object_of(cf2);
    equal = a.type().id == b.type().id && a.equals(b);
  }
  call.result(equal ? "true" : "false");
  return equal;
}

CFHashCode CFHash(CFTypeRef cf) {
  JournalCall call("CFHash");
  call.raw(journal_name(cf));
  return cf ? object_of(cf)->hash() : 0;
}

CFStringRef CFCopyDescription(CFTypeRef cf) {
  JournalCall call("CFCopyDescription");
  call.raw(journal_name(cf));
  if (!cf || qvr::support::fault_hit("CFCopyDescription")) return nullptr;
  CFStringRef description = qvr::cf::guarded<CFStringRef>(
      nullptr, [&] { return qvr::cf::make_string_lossy(object_of(cf)->describe()); });
  call.result(journal_name(description));
  return description;
}
