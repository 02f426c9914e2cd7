#include "project_tags.h"

#include <cctype>

#include "names.h"

namespace qvr::lang {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}
bool is_word(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A `#tag …` line read into its kind and attributes.
struct TagLine {
  bool closing = false;  // #tag EndKind
  TagBlock block;
};

// Reads `Key = Value, Key = \"quoted"` after the kind. Values are kept as written; a quoted one
// ends at the first lone '"' (a doubled one stands for itself).
void read_attributes(std::string_view line, size_t pos, int line_number, TagBlock& block) {
  while (pos < line.size()) {
    while (pos < line.size() && (is_space(line[pos]) || line[pos] == ',')) ++pos;
    if (pos >= line.size()) return;
    TagAttribute a;
    a.at = {line_number, static_cast<int>(pos) + 1};
    size_t key_start = pos;
    while (pos < line.size() && line[pos] != '=' && line[pos] != ',') ++pos;
    a.key = std::string(line.substr(key_start, pos - key_start));
    while (!a.key.empty() && is_space(a.key.back())) a.key.pop_back();
    if (pos >= line.size() || line[pos] == ',') {
      // A word without a value: the name in `#tag Events PushButton1`.
      if (block.argument.empty() && block.attributes.empty()) block.argument = a.key;
      continue;
    }
    ++pos;  // '='
    while (pos < line.size() && is_space(line[pos])) ++pos;
    if (line.substr(pos, 2) == "\\\"" || (pos < line.size() && line[pos] == '"')) {
      pos += line[pos] == '"' ? 1 : 2;
      a.quoted = true;
      while (pos < line.size()) {
        if (line[pos] == '"') {
          if (pos + 1 < line.size() && line[pos + 1] == '"') {
            a.value += '"';
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        a.value += line[pos++];
      }
    } else {
      size_t value_start = pos;
      while (pos < line.size() && line[pos] != ',') ++pos;
      a.value = std::string(line.substr(value_start, pos - value_start));
      while (!a.value.empty() && is_space(a.value.back())) a.value.pop_back();
    }
    block.attributes.push_back(std::move(a));
  }
}

// A line whose first word is `#tag` (in any case), or false.
bool read_tag_line(std::string_view line, int line_number, TagLine& out) {
  size_t pos = 0;
  while (pos < line.size() && is_space(line[pos])) ++pos;
  if (line.substr(pos, 1) != "#" || !same_name(line.substr(pos + 1, 3), "tag") ||
      (pos + 4 < line.size() && is_word(line[pos + 4])))
    return false;
  out.block.at = {line_number, static_cast<int>(pos) + 1};
  pos += 4;
  while (pos < line.size() && is_space(line[pos])) ++pos;
  size_t kind_start = pos;
  while (pos < line.size() && is_word(line[pos])) ++pos;
  std::string kind(line.substr(kind_start, pos - kind_start));
  if (kind.size() > 3 && same_name(kind.substr(0, 3), "end")) {
    out.closing = true;
    kind = kind.substr(3);
  }
  out.block.kind = kind;
  read_attributes(line, pos, line_number, out.block);
  return true;
}

// Blocks whose lines are text, not code or tags: only their own closing tag ends them.
bool is_opaque(const TagBlock& block) {
  return block.is("Note");
}

// Tags that stand alone, closed by no End tag: a dynamic constant's value for one platform and
// language.
bool is_single_line(const TagBlock& block) {
  return block.is("Instance");
}

}  // namespace

const TagAttribute* TagBlock::attribute(std::string_view key) const {
  for (const TagAttribute& a : attributes)
    if (same_name(a.key, key)) return &a;
  return nullptr;
}

bool TagBlock::is(std::string_view kind_name) const {
  return same_name(kind, kind_name);
}

int count_lines(std::string_view text) {
  int count = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    ++count;
    if (end == std::string_view::npos) break;
    pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return count;
}

TagFile::TagFile(std::string text, int first_line, Diagnostics& diagnostics)
    : text_(std::move(text)), first_line_(first_line) {
  std::string_view all(text_);
  // A byte order mark before the first tag is no part of the text.
  size_t pos = all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (pos < all.size()) {
    size_t end = all.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = all.size();
    lines_.push_back(all.substr(pos, end - pos));
    if (end >= all.size()) break;
    pos = end + (all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n' ? 2 : 1);
  }

  // The blocks open around the line being read, innermost last.
  std::vector<TagBlock> open;
  auto own = [&](int number) {
    if (open.empty())
      loose_.push_back(number);
    else
      open.back().own_lines.push_back(number);
  };
  for (size_t i = 0; i < lines_.size(); ++i) {
    int number = first_line_ + static_cast<int>(i);
    TagLine tag;
    if (!read_tag_line(lines_[i], number, tag)) {
      own(number);
      continue;
    }
    if (!open.empty() && is_opaque(open.back()) &&
        !(tag.closing && open.back().is(tag.block.kind))) {
      own(number);
      continue;
    }
    if (!tag.closing && is_single_line(tag.block)) {
      tag.block.end_line = number;
      (open.empty() ? blocks_ : open.back().children).push_back(std::move(tag.block));
      continue;
    }
    if (!tag.closing) {
      open.push_back(std::move(tag.block));
      continue;
    }
    // A closing tag ends the innermost block of its kind; the blocks inside that one that are
    // still open are reported.
    size_t match = open.size();
    while (match > 0 && !open[match - 1].is(tag.block.kind)) --match;
    if (match == 0) {
      diagnostics.error(tag.block.at,
                        "#tag End" + tag.block.kind + " closes no #tag " + tag.block.kind);
      own(number);
      continue;
    }
    while (open.size() >= match) {
      TagBlock block = std::move(open.back());
      open.pop_back();
      if (open.size() + 1 == match)
        block.end_line = number;
      else
        diagnostics.error(block.at, "#tag " + block.kind + " at " + diagnostics.place(block.at) +
                                        " has no #tag End" + block.kind);
      (open.empty() ? blocks_ : open.back().children).push_back(std::move(block));
    }
  }
  while (!open.empty()) {
    TagBlock block = std::move(open.back());
    open.pop_back();
    diagnostics.error(block.at, "#tag " + block.kind + " at " + diagnostics.place(block.at) +
                                    " has no #tag End" + block.kind);
    (open.empty() ? blocks_ : open.back().children).push_back(std::move(block));
  }
}

std::string_view TagFile::line(int number) const {
  int index = number - first_line_;
  if (index < 0 || index >= static_cast<int>(lines_.size())) return {};
  return lines_[static_cast<size_t>(index)];
}

std::string TagFile::text_of(const std::vector<int>& lines) const {
  std::string text;
  int previous = lines.empty() ? 0 : lines.front() - 1;
  for (int number : lines) {
    for (int blank = previous + 1; blank < number; ++blank) text += '\n';
    text += line(number);
    text += '\n';
    previous = number;
  }
  return text;
}

}  // namespace qvr::lang
