#include "process_state.h"

#include <set>

#include "qvr/cocoa/autorelease.h"
#include "qvr/cocoa/exceptions.h"
#include "qvr/cocoa/object.h"

namespace qvr::cocoa {

const char* message_name(id self, const char* selector) {
  static auto* names = new std::set<std::string, std::less<>>;  // addresses stay put
  bool is_class = as_class(self) != nullptr;
  std::string name =
      std::string(is_class ? "+[" : "-[") + class_of(self)->name() + " " + selector + "]";
  return names->insert(std::move(name)).first->c_str();
}

void reset_process_state() {
  drain_all_autorelease_pools();
  forget_graphics_contexts();
  forget_shared_application();
  forget_exception_state();
}

}  // namespace qvr::cocoa
