// The code of a project's items: each `.rbbas` class, module or interface and each `.rbfrm`
// window, read from its `#tag` blocks into the program's declarations. Each block's lines go
// to the parser on their own, numbered as they are in the item, so every error names the
// item's own line and column.
#pragma once

#include <string>
#include <vector>

#include "ast.h"
#include "lexer.h"
#include "project_tags.h"

namespace qvr::lang {

// A window saved as a `.rbfrm`: what it opens with. A window whose Placement is not 0 (the
// parent window's or the main screen's middle) opens centred on the screen.
struct WindowForm {
  std::string class_name;
  int width = 600;
  int height = 400;
  int left = 60;
  int top = 80;
  bool centred = false;
  std::string title;
  bool visible = true;
  bool implicit_instance = true;  // the class's name also stands for its one instance
};

// A `#tag Note` of an item, kept as it was written.
struct ItemNote {
  std::string owner;  // the class or module, or "Class.Member" for a member's note
  std::string name;
  std::string text;
};

// Everything read from a project's items.
struct ProjectCode {
  ast::Program program;
  std::vector<WindowForm> windows;
  std::vector<ItemNote> notes;
  // The Name = value pairs of each #tag ViewBehavior's #tag ViewProperty, by class.
  struct ViewProperty {
    std::string owner;
    std::vector<std::pair<std::string, std::string>> values;
  };
  std::vector<ViewProperty> view_properties;
  // What is read but not run here (controls, menu handlers), one message each.
  std::vector<Diagnostic> warnings;
};

// Reads one item file into `into`, its code tokenized for the target `code` gives; its faults
// go to `diagnostics`.
void read_item(const TagFile& file, const TokenizeOptions& code, ProjectCode& into,
               Diagnostics& diagnostics);

// The base class an item's header names (`Inherits ConsoleApplication`), or "", read from the
// text alone: the kind of a project without a project file is told by its App.
std::string item_base_class(const TagFile& file);

}  // namespace qvr::lang
