// The `#tag` structure of a project item as the IDE saves it for version control: blocks opened
// by `#tag Kind, Key = Value, …` and closed by `#tag EndKind`, nested, with the item's code on
// the lines between them.
//
//   #tag Class
//   Protected Class App
//   Inherits ConsoleApplication
//   	#tag Method, Flags = &h0
//   		Sub Greet()
//   		  Print "hello"
//   		End Sub
//   	#tag EndMethod
//   End Class
//   #tag EndClass
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "source.h"

namespace qvr::lang {

struct TagAttribute {
  std::string key;    // as written: Flags, Name, Type, Default, Scope…
  std::string value;  // a quoted value (Default = \"text") without its quotes
  bool quoted = false;
  Location at;  // of the key
};

struct TagBlock {
  std::string kind;      // Class, Method, Property, Note…, as written
  std::string argument;  // a word after the kind without '=', as in `#tag Events PushButton1`
  std::vector<TagAttribute> attributes;
  Location at;       // of the '#' of the opening line
  int end_line = 0;  // of the closing line; 0 when the block is not closed
  std::vector<TagBlock> children;
  // The lines of the block that belong to no child, between its opening and closing lines.
  std::vector<int> own_lines;

  // The attribute of that name (case-insensitive), or null.
  const TagAttribute* attribute(std::string_view key) const;
  bool is(std::string_view kind_name) const;
};

// An item file read into its blocks; line numbers are those of the program's numbering
// (SourceMap), so that what is read from them names the item's own lines.
class TagFile {
 public:
  // Every fault of the structure is reported: an unknown closing tag, a block left open.
  TagFile(std::string text, int first_line, Diagnostics& diagnostics);

  const std::vector<TagBlock>& blocks() const { return blocks_; }
  // The lines outside every block.
  const std::vector<int>& loose_lines() const { return loose_; }
  // The text of one line (numbered as the program numbers them), without its line break.
  std::string_view line(int number) const;
  // The given lines, in order, as source for the lexer: the lines between them that are not
  // among them are left empty, so that each token keeps its line and column. The result's first
  // line is lines.front().
  std::string text_of(const std::vector<int>& lines) const;
  int first_line() const { return first_line_; }
  int line_count() const { return static_cast<int>(lines_.size()); }

 private:
  std::string text_;
  std::vector<std::string_view> lines_;
  int first_line_;
  std::vector<TagBlock> blocks_;
  std::vector<int> loose_;
};

// The number of lines of a text as TagFile counts them.
int count_lines(std::string_view text);

}  // namespace qvr::lang
