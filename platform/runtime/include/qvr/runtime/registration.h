// What plug-ins registered, as the runtime read it from their records, in registration order.
// `qvr registrations` prints it; tests compare it with what a plug-in is meant to register.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvr/runtime/class.h"

namespace qvr::runtime {

class Plugin;

struct PropertyRecord {
  std::string name;
  std::string type;
  uint32_t flags = 0;
  AccessorKind getter = AccessorKind::None;  // None, Standard or Function
  AccessorKind setter = AccessorKind::None;
  uint32_t parameter = 0;
};

struct MethodRecord {
  std::string declaration;
  uint32_t flags = 0;
  bool assignable = false;
};

struct EventRecord {
  std::string declaration;
  uint32_t host_word = 0;  // as written by the runtime
};

struct ConstantRecord {
  std::string declaration;
};

struct ClassRecordCopy {
  uint32_t version = 0;
  std::string name;
  std::string super_name;  // empty when none
  uint32_t size = 0;
  uint32_t host_word = 0;  // as written by the runtime
  bool has_destructor = false;
  uint32_t flags = 0;
  std::vector<PropertyRecord> properties;
  std::vector<MethodRecord> methods;
  std::vector<EventRecord> events;
  std::vector<ConstantRecord> constants;
};

enum class RegistrationKind {
  Version,    // RegisterPluginVersion
  Class,      // PluginRegisterClass
  Extension,  // PluginRegisterClassExtension
  Global      // PluginRegisterMethod
};

struct Registration {
  RegistrationKind kind = RegistrationKind::Version;
  const Plugin* plugin = nullptr;  // the plug-in being loaded when it arrived; null otherwise
  int version = 0;                 // Version
  ClassRecordCopy record;          // Class and Extension
  MethodRecord method;             // Global
  // Non-empty when the runtime could not accept the registration (unknown superclass, a
  // declaration it cannot parse, a duplicate class): what went wrong. The rest still counts.
  std::string problem;
};

// One line per item, as `qvr registrations` prints it:
//   version 9
//   class CGContextQVR super - size 16 destructor yes flags 4
//     property Handle "Integer" flags 6 get standard@0 set standard@0
//     method "FillRect(rect as CGRectQVR)" flags 4
//     event "Evaluate(Input as memoryblock, Output as memoryblock)"
//     constant "kCGLineJoinMiter=0"
//   extension window flags 0
//   global "GetCurrentCGContextQVR as CGContextQVR" flags 4
std::vector<std::string> format_registration(const Registration& registration);

}  // namespace qvr::runtime
