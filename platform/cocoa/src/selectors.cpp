// Selectors are their names, interned: the same name always gives the same address.
#include <objc/objc.h>

#include <cstring>
#include <set>
#include <string>

#include "qvr/cocoa/journal.h"
#include "qvr/cocoa/object.h"

namespace qvr::cocoa {

// Since equal names share one address, method tables and sel_isEqual can compare selectors as
// pointers. The name must not be null; sel_registerName and sel_getUid check that first.
SEL intern_selector(const char* name) {
  static auto* names = new std::set<std::string, std::less<>>;  // addresses stay put
  auto found = names->find(std::string_view(name));
  if (found == names->end()) found = names->emplace(name).first;
  // The selector is the address of the stored text, which is why sel_getName can simply cast it
  // back.
  return reinterpret_cast<SEL>(const_cast<char*>(found->c_str()));
}

std::string JournalFormat::text(SEL selector) {
  return selector ? std::string(sel_getName(selector)) : "NULL";
}

}  // namespace qvr::cocoa

using qvr::cocoa::Entry;

SEL sel_registerName(const char* str) {
  Entry call("sel_registerName", str);
  // Null is answered before interning, which would read the name as a C string. An interning
  // failure gives a null selector too.
  if (!str) return call.returns<SEL>(nullptr);
  return call.returns(
      qvr::support::guarded<SEL>(nullptr, [&] { return qvr::cocoa::intern_selector(str); }));
}

SEL sel_getUid(const char* str) {
  Entry call("sel_getUid", str);
  if (!str) return call.returns<SEL>(nullptr);
  return call.returns(
      qvr::support::guarded<SEL>(nullptr, [&] { return qvr::cocoa::intern_selector(str); }));
}

const char* sel_getName(SEL sel) {
  return sel ? reinterpret_cast<const char*>(sel) : "<null selector>";
}

BOOL sel_isEqual(SEL lhs, SEL rhs) {
  return lhs == rhs ? YES : NO;
}
