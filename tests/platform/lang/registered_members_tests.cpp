// Every member the loaded plug-ins register is usable from host code exactly as its declaration
// says: a program is made from the registrations themselves, naming each property, method,
// global and constant with arguments of the declared types, and it must check without error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files.h"
#include "qvr/lang/lang.h"
#include "qvr/runtime/runtime.h"

namespace {

namespace rt = qvr::runtime;

using test_support::read_all;

// A value of the declared type to pass: a literal, or a variable declared before the call.
std::string argument(const rt::Parameter& p, int index, std::string& declarations) {
  const rt::TypeRef& t = p.type;
  if (p.byref || t.is_array) {
    std::string name = "v" + std::to_string(index);
    declarations +=
        "  Dim " + name + (t.is_array ? "()" : "") + " As " +
        (t.kind == rt::TypeKind::Object ? t.class_name : rt::TypeRef::scalar(t.kind).name()) + "\n";
    return name;
  }
  switch (t.kind) {
    case rt::TypeKind::Integer:
      return "0";
    case rt::TypeKind::Double:
    case rt::TypeKind::Single:
      return "0.5";
    case rt::TypeKind::Boolean:
      return "False";
    case rt::TypeKind::Color:
      return "&c000000";
    case rt::TypeKind::String:
      return "\"\"";
    case rt::TypeKind::Object:
      return "Nil";
  }
  return "Nil";
}

std::string type_text(const rt::TypeRef& t) {
  return t.kind == rt::TypeKind::Object ? t.class_name : rt::TypeRef::scalar(t.kind).name();
}

// One call of the method as host code writes it, its result kept in a variable of its type.
std::string use_method(const std::string& target, const rt::Method& m, int& counter) {
  std::string declarations, args;
  for (size_t i = 0; i < m.declaration.parameters.size(); ++i) {
    if (i) args += ", ";
    args += argument(m.declaration.parameters[i], counter++, declarations);
  }
  std::string call = target + m.name() + (args.empty() ? "" : "(" + args + ")");
  std::string line;
  if (m.declaration.result) {
    const rt::TypeRef& r = *m.declaration.result;
    std::string name = "r" + std::to_string(counter++);
    line = "  Dim " + name + (r.is_array ? "()" : "") + " As " + type_text(r) + " = " + call + "\n";
    if (m.assignable() && m.declaration.parameters.empty())
      line += "  " + call + " = " + name + "\n";
  } else {
    line = "  " + (args.empty() ? call : target + m.name() + " " + args) + "\n";
  }
  return declarations + line;
}

std::string program_for(const rt::Runtime& runtime, std::string& constants_check) {
  std::string program;
  int counter = 0;
  for (const rt::Class* cls : runtime.classes()) {
    bool from_plugin = cls->kind() == rt::ClassKind::Plugin;
    std::string body;
    for (const rt::Property& p : cls->properties()) {
      if (!from_plugin || !p.readable()) continue;
      std::string name = "p" + std::to_string(counter++);
      body += "  Dim " + name + " As " + type_text(p.type) + " = o." + p.name + "\n";
      if (p.writable()) body += "  o." + p.name + " = " + name + "\n";
    }
    for (const rt::Method& m : cls->methods()) {
      if (!m.plugin || m.is_constructor()) continue;  // plug-in methods, extensions included
      body += use_method("o.", m, counter);
    }
    for (const rt::Constant& k : cls->constants()) {
      std::string expected;
      switch (k.value.kind()) {
        case rt::ValueKind::Integer:
          expected = std::to_string(k.value.as_integer());
          break;
        case rt::ValueKind::Double: {
          char text[64];
          std::snprintf(text, sizeof text, "%.17g", k.value.as_double());
          expected = text;
          break;
        }
        case rt::ValueKind::String:
          expected = "\"" + std::string(k.value.string_bytes()) + "\"";
          break;
        default:
          continue;
      }
      constants_check += "If " + cls->name() + "." + k.name + " <> " + expected + " Then Print \"" +
                         cls->name() + "." + k.name + "\"\n";
    }
    if (body.empty()) continue;
    program +=
        "Sub Use" + std::to_string(counter++) + "(o As " + cls->name() + ")\n" + body + "End Sub\n";
  }
  std::string globals;
  for (const rt::Method* m : runtime.all_global_methods()) globals += use_method("", *m, counter);
  program += "Sub UseGlobals()\n" + globals + "End Sub\n";
  return program;
}

TEST(RegisteredMembers, AreUsableAsTheirDeclarationsSay) {
  rt::Runtime runtime;
  for (const char* path : {PLUGIN_PATHS}) runtime.load_plugin(path);
  std::string constants;
  std::string program = program_for(runtime, constants);
  qvr::lang::RunOptions options;
  options.out = std::tmpfile();
  options.err = std::tmpfile();
  // Nothing calls the subs: the checker alone is asked whether every use is right.
  int status = qvr::lang::run_source("members.rbs", program + constants, options);
  std::string out = read_all(options.out);
  std::string err = read_all(options.err);
  EXPECT_EQ(status, 0) << err << "\n" << program;
  EXPECT_EQ(out, "") << "constants whose value differs from the registration";
  EXPECT_NE(constants, "") << "no constants were registered";
}

}  // namespace
