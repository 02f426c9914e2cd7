/*
 * Keeps the journal names of messages, built once per class, kind of receiver and selector, and
 * puts the process-wide state back by calling each part's own reset.
 */
#include "process_state.h"

#include <map>
#include <string>
#include <tuple>

#include "qvr/cocoa/autorelease.h"
#include "qvr/cocoa/exceptions.h"
#include "qvr/cocoa/object.h"

namespace qvr::cocoa {

const char* MessageName::of(id self) {
  bool to_class = as_class(self) != nullptr;
  const ClassObject* cls = class_of(self);
  // The kind is compared too, because class_of gives NSString both for the class and for a string,
  // yet "+[NSString retain]" and "-[NSString retain]" are different names.
  if (cls == last_class_ && to_class == last_to_class_) return last_name_;
  using Key = std::tuple<const ClassObject*, bool, std::string>;
  static auto* names = new std::map<Key, std::string>;  // the texts stay put
  auto [place, added] = names->try_emplace(Key{cls, to_class, selector_});
  if (added)
    place->second = std::string(to_class ? "+[" : "-[") + cls->name() + " " + selector_ + "]";
  last_class_ = cls;
  last_to_class_ = to_class;
  last_name_ = place->second.c_str();
  return last_name_;
}

void reset_process_state() {
  drain_all_autorelease_pools();
  forget_graphics_contexts();
  forget_exception_state();
}

}  // namespace qvr::cocoa
