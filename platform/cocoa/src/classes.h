// The classes this runtime defines, each added by the file that implements it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "qvr/cocoa/object.h"

namespace qvr::cocoa {

class ClassTable {
 public:
  // A new immortal class, known by its name from then on.
  ClassObject& define(const char* name, const char* superclass, const char* tag_kind,
                      Maker maker = nullptr);
  ClassObject* find(std::string_view name) const;

 private:
  std::map<std::string, ClassObject*, std::less<>> classes_;
};

// In the order they are defined: each class after its superclass.
void add_object_class(ClassTable& table);
void add_string_class(ClassTable& table);
void add_exception_class(ClassTable& table);
void add_autorelease_pool_class(ClassTable& table);
void add_application_class(ClassTable& table);
void add_graphics_context_class(ClassTable& table);

}  // namespace qvr::cocoa
