// A REALbasic project saved for version control: a `.rbvcp` file listing its items, each item a
// `.rbbas` class or module or a `.rbfrm` window beside it; or a folder of such items, or one item
// file alone. Read into one program, numbered item after item, with what starts it.
#pragma once

#include <string>

#include "conditional.h"
#include "project_items.h"
#include "source.h"

namespace qvr::lang {

struct Project {
  Target target = Target::desktop;
  double rb_version = kProgramRBVersion;  // RBVersion: that of the IDE that saved the project
  std::string app_class;                  // the ConsoleApplication or Application subclass
  std::string default_window;             // a desktop project's DefaultWindow; empty for none
  ProjectCode code;
};

// Whether a path names a project rather than a plain program: a .rbvcp file, an item file
// (.rbbas, .rbfrm) or a folder.
bool is_project_path(const std::string& path);

// Reads the project at `path`. Every file read is added to `files` (which `diagnostics`
// numbers by); every fault goes to `diagnostics`, each item read whatever the others hold.
void read_project(const std::string& path, SourceMap& files, Diagnostics& diagnostics,
                  Project& out);

}  // namespace qvr::lang
