// Reading the registration records plug-ins hand to the host, word by word, and writing the
// host words back into them: what they register becomes classes, events and global methods,
// and each record is kept as read.
#pragma once

#include <cstdint>

#include "class_table.h"
#include "event_table.h"
#include "plugins.h"
#include "string_store.h"

namespace qvr::runtime {

class Registry {
 public:
  Registry(Plugins& plugins, ClassTable& classes, EventTable& events, StringStore& strings)
      : plugins_(plugins), classes_(classes), events_(events), strings_(strings) {}

  void add_version(int version);
  void add_class(uint32_t* record);
  void add_extension(uint32_t* record);
  void add_global(uint32_t* entry);

 private:
  void add_methods(Class& cls, const uint32_t* record, uint32_t count, bool extension,
                   Registration& registration);
  void add_members(Class& cls, uint32_t* record, ClassRecordCopy& copy, Registration& registration);

  Plugins& plugins_;
  ClassTable& classes_;
  EventTable& events_;
  StringStore& strings_;
};

}  // namespace qvr::runtime
