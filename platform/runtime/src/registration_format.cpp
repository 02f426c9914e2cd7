/*
 * Turns one registration into lines of text: a head line by its kind, then, for a class or an
 * extension, an indented line for each member. Only the copied record is read, never the plug-in's
 * own tables. Problems noted during registration are not part of the text.
 */
#include "qvr/runtime/registration.h"

namespace qvr::runtime {
namespace {

std::string quoted(const std::string& text) {
  // Nothing is escaped: a constant declared as A="x" comes out as "A="x"", so the outer quotes are
  // the first and the last on the line.
  return "\"" + text + "\"";
}

std::string accessor_text(AccessorKind kind, uint32_t parameter) {
  switch (kind) {
    case AccessorKind::None:
      return "none";
    case AccessorKind::Standard:
      // The parameter of a standard accessor is its byte offset in the instance data, so 8 gives
      // standard@8. For other accessors the number is left out.
      return "standard@" + std::to_string(parameter);
    default:
      return "function";
  }
}

// Members come grouped by sort, each group in the order of its table. An Integer at offset 8 that
// can only be read gives: property Width "Integer" flags 0 get standard@8 set none.
void class_members(const ClassRecordCopy& record, std::vector<std::string>& lines) {
  for (const PropertyRecord& p : record.properties)
    lines.push_back("  property " + p.name + " " + quoted(p.type) + " flags " +
                    std::to_string(p.flags) + " get " + accessor_text(p.getter, p.parameter) +
                    " set " + accessor_text(p.setter, p.parameter));
  for (const MethodRecord& m : record.methods)
    lines.push_back("  method " + quoted(m.declaration) + " flags " + std::to_string(m.flags) +
                    (m.assignable ? " assignable" : ""));
  for (const EventRecord& e : record.events) lines.push_back("  event " + quoted(e.declaration));
  for (const ConstantRecord& k : record.constants)
    lines.push_back("  constant " + quoted(k.declaration));
}

}  // namespace

std::vector<std::string> format_registration(const Registration& registration) {
  std::vector<std::string> lines;
  const ClassRecordCopy& record = registration.record;
  switch (registration.kind) {
    case RegistrationKind::Version:
      lines.push_back("version " + std::to_string(registration.version));
      break;
    case RegistrationKind::Class:
      lines.push_back("class " + record.name + " super " +
                      (record.super_name.empty() ? "-" : record.super_name) + " size " +
                      std::to_string(record.size) + " destructor " +
                      (record.has_destructor ? "yes" : "no") + " flags " +
                      std::to_string(record.flags));
      class_members(record, lines);
      break;
    case RegistrationKind::Extension:
      lines.push_back("extension " + record.name + " flags " + std::to_string(record.flags));
      // Lists all tables of the extension, including those that add_extension ignores.
      class_members(record, lines);
      break;
    case RegistrationKind::Global:
      lines.push_back("global " + quoted(registration.method.declaration) + " flags " +
                      std::to_string(registration.method.flags) +
                      (registration.method.assignable ? " assignable" : ""));
      break;
  }
  return lines;
}

}  // namespace qvr::runtime
