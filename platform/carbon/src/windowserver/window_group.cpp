/*
 * Keeps window groups as a tree in which a group points to its parent and the parent lists it as a
 * child. set_parent() changes both sides together, and level(), base() and contains() climb the
 * parent links. release() only reports that a client group's last reference went; destroying it is
 * up to the caller.
 */
#include "windowserver/window_group.h"

#include <algorithm>

namespace qvr::carbon::server {

WindowGroup::WindowGroup(Kind kind, WindowGroupAttributes attributes, CGWindowLevel level)
    : kind_(kind), attributes_(attributes), level_(level) {
  if (kind == Kind::client) live_.emplace(support::live_counter("WindowGroup"));
}

CGWindowLevel WindowGroup::level() const {
  const WindowGroup* group = this;
  while (group->parent_ && !group->parent_->is_root()) group = group->parent_;
  return group->level_;
}

WindowGroup* WindowGroup::base() {
  if (is_root()) return nullptr;
  WindowGroup* group = this;
  while (group->parent_ && !group->parent_->is_root()) group = group->parent_;
  return group;
}

bool WindowGroup::contains(const WindowGroup* other) const {
  // A null `other` is in no group, so the answer is false.
  for (; other; other = other->parent_)
    if (other == this) return true;
  return false;
}

void WindowGroup::set_parent(WindowGroup* parent) {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

bool WindowGroup::release() {
  if (retain_count_ > 1) {
    --retain_count_;
    return false;
  }
  // A server group stops at a count of 1.
  if (kind_ != Kind::client) return false;
  retain_count_ = 0;
  return true;
}

void WindowGroup::reset(CGWindowLevel level) {
  retain_count_ = 1;
  attributes_ = 0;
  level_ = level;
}

}  // namespace qvr::carbon::server
