// NSExceptionQVR: the host exception that a Cocoa exception becomes. It is a RuntimeException,
// whose Message it inherits, and adds the exception's Name and Reason as String properties.
// The strings live in its instance data, each holding a reference of the instance's own.
#include <cstddef>
#include <initializer_list>

#include "classes.h"
#include "host.h"

namespace qvr::siblings {
namespace {

struct ExceptionData {
  REALstring name;
  REALstring reason;
};

REALstring& field(REALobject self, long byte_place) {
  auto* data = static_cast<char*>(REALClassData(self, &exception_class));
  return *reinterpret_cast<REALstring*>(data + byte_place);
}

void lock_string(REALstring string) {
  if (!string) return;
  if (auto lock = entry_point<REALLockStringProc>("REALLockString")) lock(string);
}

void unlock_string(REALstring string) {
  if (!string) return;
  if (auto unlock = entry_point<REALUnlockStringProc>("REALUnlockString")) unlock(string);
}

// The host adopts a getter's result, so it gets a reference of its own.
REALstring get_string(REALobject self, long byte_place) {
  REALstring value = field(self, byte_place);
  lock_string(value);
  return value;
}

// The value is lent for the call: the field keeps a reference of its own.
void set_string(REALobject self, long byte_place, REALstring value) {
  REALstring& stored = field(self, byte_place);
  lock_string(value);
  unlock_string(stored);
  stored = value;
}

void exception_destructor(REALobject self) {
  for (long byte_place : {offsetof(ExceptionData, name), offsetof(ExceptionData, reason)}) {
    unlock_string(field(self, byte_place));
    field(self, byte_place) = nullptr;
  }
}

REALproperty exception_properties[] = {
    function_property("Name", "String", get_string, set_string, offsetof(ExceptionData, name)),
    function_property("Reason", "String", get_string, set_string, offsetof(ExceptionData, reason)),
};

}  // namespace

REALclassDefinition exception_class =
    class_record("NSExceptionQVR", "RuntimeException", sizeof(ExceptionData), exception_destructor,
                 exception_properties, table_size(exception_properties), nullptr, 0);

}  // namespace qvr::siblings
