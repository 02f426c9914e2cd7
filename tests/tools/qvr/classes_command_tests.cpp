// `qvr classes` against what the plug-ins register: every class, member, event and constant of
// both plug-ins is listed, and a name picks one class.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "qvr/runtime/runtime.h"

namespace {

namespace rt = qvr::runtime;

struct Printed {
  int status;
  std::string out;
};

// Runs the tool through the shell and gathers its standard output; the status stays -1 when the
// pipe cannot be opened or the process does not exit normally.
Printed qvr_classes(const std::string& arguments) {
  std::string command = std::string(QVR_TOOL) + " classes " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  Printed p{-1, ""};
  if (!pipe) return p;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) p.out.append(buffer, n);
  // Closing waits for the child, so the output is read to its end first; otherwise a long listing
  // could be cut short.
  int status = pclose(pipe);
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return p;
}

bool has_line(const std::string& text, const std::string& line) {
  // The newline put in front lets the first line match too; a last line without its newline does
  // not match.
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(ClassesCommand, ListsEveryClassAndMemberTheTwoPluginsRegister) {
  Printed all = qvr_classes("");
  ASSERT_EQ(all.status, 0);
  // The expected names come from the plug-ins loaded into this process, while the tool loads them
  // in its own.
  rt::Runtime runtime;
  runtime.load_standard_plugins();
  size_t classes = 0;
  for (const rt::Registration& r : runtime.registrations()) {
    const rt::ClassRecordCopy& c = r.record;
    if (r.kind == rt::RegistrationKind::Global) {
      EXPECT_TRUE(has_line(all.out, "    " + r.method.declaration)) << r.method.declaration;
      // A global belongs to no class, so there is no single-class listing to check it in.
      continue;
    }
    if (r.kind != rt::RegistrationKind::Class) continue;
    ++classes;
    std::string from = " (" + r.plugin->file_name() + ")";
    std::string heading =
        "Class " + c.name + (c.super_name.empty() ? "" : " Inherits " + c.super_name) + from;
    EXPECT_TRUE(has_line(all.out, heading)) << heading;
    Printed one = qvr_classes(c.name);
    EXPECT_EQ(one.status, 0);
    // Searching backwards from position 0 can only match at the start, so the listing must open
    // with this heading.
    EXPECT_EQ(one.out.rfind(heading + "\n", 0), 0u) << one.out;
    // Found as a part of the text, not as a whole line, so more may follow the declaration.
    for (const rt::MethodRecord& m : c.methods)
      EXPECT_NE(one.out.find("    " + m.declaration), std::string::npos) << m.declaration;
    for (const rt::PropertyRecord& p : c.properties)
      EXPECT_NE(one.out.find("    " + p.name + " As " + p.type), std::string::npos) << p.name;
    for (const rt::EventRecord& e : c.events)
      EXPECT_TRUE(has_line(one.out, "    " + e.declaration)) << e.declaration;
    for (const rt::ConstantRecord& k : c.constants) {
      // For a declaration kOne=1 the name is kOne and the text sought is "kOne = " after the
      // indent; the value is not compared.
      std::string name = k.declaration.substr(0, k.declaration.find('='));
      EXPECT_NE(one.out.find("    " + name + " = "), std::string::npos) << k.declaration;
    }
  }
  // Without a minimum, the loop would pass when nothing was registered.
  EXPECT_GT(classes, 15u);  // both plug-ins' classes
}

TEST(ClassesCommand, AnUnknownNameIsAnError) {
  Printed p = qvr_classes("NoSuchClassQVR");
  // Status 1 tells the tool's own refusal from the -1 of a failed launch.
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.out, "");
}

}  // namespace
