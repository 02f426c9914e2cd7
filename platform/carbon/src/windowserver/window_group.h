// A window group: attributes, a level (its own when it sits directly under the root group),
// a parent and the groups inside it, and a reference count. The server's own groups (the root
// and one per class tier) are never destroyed and are not counted as live objects.
#pragma once

#include <Carbon/MacWindows.h>

#include <memory>
#include <optional>
#include <vector>

#include "qvr/support/live_objects.h"

namespace qvr::carbon::server {

class WindowGroup {
 public:
  enum class Kind { root, tier, client };

  WindowGroup(Kind kind, WindowGroupAttributes attributes, CGWindowLevel level);
  WindowGroup(const WindowGroup&) = delete;
  WindowGroup& operator=(const WindowGroup&) = delete;

  WindowGroupRef ref() { return reinterpret_cast<WindowGroupRef>(this); }
  Kind kind() const { return kind_; }
  bool is_root() const { return kind_ == Kind::root; }

  WindowGroupAttributes attributes() const { return attributes_; }
  void change_attributes(WindowGroupAttributes set, WindowGroupAttributes clear) {
    attributes_ = (attributes_ | set) & ~clear;
  }
  bool has(WindowGroupAttributes attribute) const { return (attributes_ & attribute) != 0; }

  // The level of the group directly under the root that this group is in (itself, maybe).
  CGWindowLevel level() const;
  void set_own_level(CGWindowLevel level) { level_ = level; }
  WindowGroup* base();  // null for the root

  WindowGroup* parent() const { return parent_; }
  const std::vector<WindowGroup*>& children() const { return children_; }
  // Whether `other` is this group or inside it.
  bool contains(const WindowGroup* other) const;
  // Moves the group under `parent` (null: under none, as the root is).
  void set_parent(WindowGroup* parent);

  ItemCount retain_count() const { return retain_count_; }
  void retain() { ++retain_count_; }
  // Drops a reference; true when it was the last of a client group, which must then go. The
  // server's own groups keep their last reference.
  bool release();
  // Back to the count and attributes a server group starts with.
  void reset(CGWindowLevel level);

  int window_count = 0;  // windows directly in this group

 private:
  Kind kind_;
  WindowGroupAttributes attributes_;
  CGWindowLevel level_;
  WindowGroup* parent_ = nullptr;
  std::vector<WindowGroup*> children_;
  ItemCount retain_count_ = 1;
  std::optional<support::LiveObject> live_;
};

}  // namespace qvr::carbon::server
