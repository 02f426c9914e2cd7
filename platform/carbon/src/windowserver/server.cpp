/*
 * Keeps the windows' stacking order, the group tree that gives them levels, and the lifetimes of
 * both. A change that uncovers or alters a window ends in request_paint, which leaves the drawing
 * to a callback on the clock. Sending an event runs handlers that may dispose of the window, so
 * code that goes on afterwards holds a WindowRef and looks it up again with find. Each window
 * holds a reference on its group, and a client group holds one on each group inside it. Changes to
 * the tree or to a level are followed by a stable sort of the order.
 */
#include "windowserver/server.h"

#include <algorithm>

#include "events/tracking_region.h"
#include "qvr/cf/object.h"
#include "qvr/cocoa/graphics_context.h"
#include "qvr/support/journal.h"

namespace qvr::carbon::server {

namespace {

// Edges that merely touch do not count: a right edge at 100 and a left edge at 100 do not
// intersect.
bool intersects(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The server's own groups hold no references on the groups inside them: a client group under
// one of them lives exactly as long as its clients' references.
bool holds_children(const WindowGroup* group) {
  return group && group->kind() == WindowGroup::Kind::client;
}

}  // namespace

WindowServer& WindowServer::shared() {
  static WindowServer* the_server =
      new WindowServer;  // never destroyed: windows may outlive statics
  return *the_server;
}

// Each tier sits at the index of its ClassGroup value, which tier() relies on.
WindowServer::WindowServer() : root_(new WindowGroup(WindowGroup::Kind::root, 0, 0)) {
  for (int i = 0; i < kClassGroupCount; ++i) {
    tiers_[size_t(i)].reset(
        new WindowGroup(WindowGroup::Kind::tier, 0, class_group_level(ClassGroup(i))));
    tiers_[size_t(i)]->set_parent(root_.get());
  }
}

// ---- Windows --------------------------------------------------------------------------------

Window* WindowServer::find(WindowRef window) const {
  // The ref is only compared with the known windows, never dereferenced, so an unknown or null one
  // gives null.
  auto* candidate = reinterpret_cast<Window*>(window);
  return windows_.count(candidate) ? candidate : nullptr;
}

Window* WindowServer::window_of_port(CGrafPtr port) const {
  for (Window* window : order_)
    if (window->port().graf_ptr() == port) return window;
  return nullptr;
}

Window* WindowServer::create_window(const WindowClassInfo& info, WindowAttributes attributes,
                                    const Rect& content) {
  WindowGroup* group = tier(info.group);
  Window* window = Window::create(info, attributes | info.automatic, content, group);
  if (!window) return nullptr;
  // This reference belongs to the window; dispose_window or set_window_group gives it back.
  group->retain();
  try {
    WindowRef ref = window->ref();
    window->set_target(events::EventTarget::create(
        [this, ref](events::Event& event) { return default_handling(ref, event); }));
    windows_.insert(window);
    insert_in_order(window, true);
  } catch (...) {
    // Undoes whatever was reached: erasing a window that was not yet entered does nothing.
    windows_.erase(window);
    remove_from_order(window);
    delete window;
    release_group(group);
    throw;
  }
  return window;
}

void WindowServer::dispose_window(Window* window) {
  // Taken before any event is sent, because the pointer may dangle once a handler has run.
  WindowRef ref = window->ref();
  hide(window);
  // Handlers may dispose of the window themselves on the way.
  if (find(ref)) send_window_event(window, kEventWindowClosed);
  if (find(ref)) send_window_event(window, kEventWindowDispose);
  if (!find(ref)) return;
  // No more events are sent from here on, so the window stays valid until its delete. Everything
  // that remembers its ref is cleared first.
  events::TrackingRegions::shared().remove_window(ref);
  if (pointer_.pressed_in == ref) pointer_.pressed_in = nullptr;
  if (button_press_.window == ref) button_press_ = ButtonPress();
  remove_from_order(window);
  windows_.erase(window);
  // Read before the delete and released after it: the window may hold the last reference, and the
  // group must outlive it.
  WindowGroup* group = window->group();
  support::forget_tag(window->port().graf_ptr());
  support::forget_tag(window->ref());
  delete window;
  release_group(group);
}

void WindowServer::show(Window* window) {
  if (window->visible) return;
  WindowRef ref = window->ref();
  send_window_event(window, kEventWindowShowing);
  // A handler of the showing event may have disposed of the window or shown it already.
  if (!find(ref) || window->visible) return;
  window->visible = true;
  window->hidden_by_collapse = false;
  request_paint(window);
  send_window_event(window, kEventWindowShown);
  if (find(ref)) update_tracking();
}

void WindowServer::hide(Window* window) {
  if (!window->visible) return;
  WindowRef ref = window->ref();
  send_window_event(window, kEventWindowHiding);
  // As in show, the handler may have disposed of the window or hidden it already.
  if (!find(ref) || !window->visible) return;
  window->visible = false;
  uncover(window, window->structure());
  send_window_event(window, kEventWindowHidden);
  if (find(ref)) update_tracking();
}

std::vector<Window*> WindowServer::moving_with(Window* window) const {
  WindowGroup* together = nullptr;
  // The walk goes on up to the root and keeps the last match, so of two nested move-together
  // groups the outer one decides.
  for (WindowGroup* group = window->group(); group && !group->is_root(); group = group->parent())
    if (group->has(kWindowGroupAttrMoveTogether)) together = group;
  if (!together) return {};
  std::vector<Window*> others;
  for (Window* other : order_)
    if (other != window && together->contains(other->group())) others.push_back(other);
  return others;
}

bool WindowServer::set_content(Window* window, const Rect& content) {
  Rect old_structure = window->structure();
  Rect old_content = window->content();
  // Compares sizes, not edges: going from left 0, right 200 to left 50, right 250 is a move by 50
  // and no resize, so the window itself is not asked to paint.
  bool resized = content.right - content.left != old_content.right - old_content.left ||
                 content.bottom - content.top != old_content.bottom - old_content.top;
  if (!window->set_content(content)) return false;
  int dx = content.left - old_content.left, dy = content.top - old_content.top;
  if (dx || dy) {
    for (Window* other : moving_with(window)) {
      // Saved before the move, since the area left behind is what the windows further back must
      // redraw.
      Rect other_old = other->structure();
      other->move_by(dx, dy);
      if (other->visible) uncover(other, other_old);
    }
  }
  if (window->visible) {
    uncover(window, old_structure);
    if (resized) request_paint(window);
  }
  return true;
}

void WindowServer::bring_to_front(Window* window) {
  WindowGroup* layer = nullptr;
  for (WindowGroup* group = window->group(); group && !group->is_root(); group = group->parent())
    if (group->has(kWindowGroupAttrLayerTogether | kWindowGroupAttrSelectAsLayer)) layer = group;
  // Collected front to back, the order the reinsertion below depends on.
  std::vector<Window*> moving;
  for (Window* member : order_)
    if (member == window || (layer && layer->contains(member->group()))) moving.push_back(member);
  for (Window* member : moving) remove_from_order(member);
  // Inserted from the rearmost on, each in front of its level, which keeps their order among
  // themselves: for A before B, B goes in first and then A ahead of it. Windows of higher levels
  // stay in front.
  for (auto member = moving.rbegin(); member != moving.rend(); ++member)
    insert_in_order(*member, true);
}

// The order must already be sorted by level. With levels 5, 3, 3, 0, a window of level 3 goes to
// index 1 when in_front and to index 3 otherwise.
void WindowServer::insert_in_order(Window* window, bool in_front) {
  CGWindowLevel level = window->group()->level();
  auto place = std::find_if(order_.begin(), order_.end(), [&](const Window* other) {
    CGWindowLevel other_level = other->group()->level();
    return in_front ? other_level <= level : other_level < level;
  });
  order_.insert(place, window);
}

void WindowServer::remove_from_order(Window* window) {
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
}

// The sort has to be stable: windows of equal level keep the order in which they were brought
// forward.
void WindowServer::sort_order() {
  std::stable_sort(order_.begin(), order_.end(), [](const Window* a, const Window* b) {
    return a->group()->level() > b->group()->level();
  });
}

// The window must still be in the order, as its place tells which windows lie behind it; otherwise
// nothing is asked to paint.
void WindowServer::uncover(const Window* window, const Rect& area) {
  auto self = std::find(order_.begin(), order_.end(), window);
  if (self == order_.end()) return;
  for (auto behind = self + 1; behind != order_.end(); ++behind)
    if ((*behind)->visible && intersects((*behind)->structure(), area)) request_paint(*behind);
}

// ---- Groups ---------------------------------------------------------------------------------

WindowGroup* WindowServer::find(WindowGroupRef group) const {
  auto* candidate = reinterpret_cast<WindowGroup*>(group);
  if (candidate == root_.get()) return candidate;
  for (const auto& tier : tiers_)
    if (tier.get() == candidate) return candidate;
  return client_groups_.count(candidate) ? candidate : nullptr;
}

// The unique_ptr owns the group until it is entered and attached; after that its reference count
// decides its life.
WindowGroup* WindowServer::create_group(WindowGroupAttributes attributes) {
  auto group = std::make_unique<WindowGroup>(WindowGroup::Kind::client, attributes,
                                             class_group_level(ClassGroup::document));
  client_groups_.insert(group.get());
  group->set_parent(root_.get());
  return group.release();
}

void WindowServer::release_group(WindowGroup* group) {
  if (group && group->release()) destroy_group(group);
}

void WindowServer::destroy_group(WindowGroup* group) {
  // A copy, because giving the children a new parent changes the group's own list.
  std::vector<WindowGroup*> children = group->children();
  for (WindowGroup* child : children) {
    // The child moves to the root before this group's reference on it is dropped, which may
    // destroy the child in turn.
    child->set_parent(root_.get());
    release_group(child);
  }
  group->set_parent(nullptr);
  client_groups_.erase(group);
  support::forget_tag(group->ref());
  delete group;
  sort_order();
}

void WindowServer::set_window_group(Window* window, WindowGroup* group) {
  WindowGroup* old = window->group();
  if (old == group) return;
  // Levels are compared before the change, while the window still has its old group.
  bool above = group->level() >= old->level();
  group->retain();
  window->set_group(group);
  remove_from_order(window);
  // Finds the first and last windows already in the group or in groups inside it; the moved window
  // was taken out above and does not count. With A, G1, G2, B and G1 and G2 in the group, the
  // window lands after G2 when the group's level is at least the old one, and before G1 when it is
  // lower.
  std::vector<Window*>::iterator first = order_.end(), last = order_.end();
  for (auto it = order_.begin(); it != order_.end(); ++it)
    if (group->contains((*it)->group())) {
      if (first == order_.end()) first = it;
      last = it;
    }
  if (first == order_.end())
    insert_in_order(window, true);
  else
    order_.insert(above ? last + 1 : first, window);
  // Last, because this may destroy the old group, which the window must have left by then.
  release_group(old);
}

void WindowServer::set_group_parent(WindowGroup* group, WindowGroup* parent) {
  WindowGroup* old = group->parent();
  if (old == parent) return;
  // The new parent's reference is taken before the old parent's is dropped, so a move between two
  // client groups cannot bring the count to zero. Leaving a client group for the root or a tier
  // can, and the group is then gone on return.
  if (holds_children(parent)) group->retain();
  group->set_parent(parent);
  sort_order();
  if (holds_children(old)) release_group(group);
}

void WindowServer::set_group_level(WindowGroup* group, CGWindowLevel level) {
  group->set_own_level(level);
  sort_order();
}

// ---- Drawing --------------------------------------------------------------------------------

void WindowServer::request_paint(Window* window) {
  // Requests made before the clock runs merge into one call of the paint handler.
  if (window->paint_pending) return;
  window->paint_pending = true;
  WindowRef ref = window->ref();
  // Captures the ref, not the pointer, as the window may be gone when the clock gets here.
  clock_.schedule(clock_.now(), [this, ref] {
    Window* target = find(ref);
    if (!target) return;
    // Cleared before the handler runs, so a request made while painting schedules another pass. It
    // is cleared for a hidden window too, or the request made by show would be dropped.
    target->paint_pending = false;
    // A copy, so the handler may replace paint_handler_ while it runs.
    PaintHandler handler = paint_handler_;
    if (!target->visible || !handler) return;
    // While the window paints, Cocoa's current graphics context draws into its port, as
    // AppKit's does while a view draws; the pass holds the only reference on that context.
    CGContextRef port_context = target->port().create_context();
    cocoa::CurrentGraphicsContext pass(port_context);
    if (port_context) cf::object_of(port_context)->release();
    handler(ref);
  });
}

void WindowServer::reset() {
  events::TrackingRegions::shared().clear();
  pointer_ = Pointer();
  button_press_ = ButtonPress();
  // Windows are deleted without events and without releasing their groups; the groups are cleared
  // below whatever their counts.
  for (Window* window : windows_) {
    support::forget_tag(window->port().graf_ptr());
    support::forget_tag(window->ref());
    delete window;
  }
  windows_.clear();
  order_.clear();
  for (int i = 0; i < kClassGroupCount; ++i) {
    WindowGroup* group = tiers_[size_t(i)].get();
    // A tier may have been put under another group; it returns to the root before the client
    // groups are deleted.
    if (group->parent() != root_.get()) group->set_parent(root_.get());
    group->reset(class_group_level(ClassGroup(i)));
  }
  // Detached in a pass of their own, so that no group is deleted while another still has it as its
  // parent.
  for (WindowGroup* group : client_groups_) group->set_parent(nullptr);
  for (WindowGroup* group : client_groups_) {
    support::forget_tag(group->ref());
    delete group;
  }
  client_groups_.clear();
  root_->reset(0);
  clock_.reset();
  screen_ = Screen();
  paint_handler_ = nullptr;
  frame_pacer_ = nullptr;
}

}  // namespace qvr::carbon::server
