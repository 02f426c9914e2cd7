// The events the window server sends by itself: the windows' own (shown, hidden, bounds,
// collapse, close, zoom, region requests) and the pointer's (clicks, moves, drags, the wheel, and
// tracking regions entered and left).
#include <algorithm>
#include <cmath>

#include "events/tracking_region.h"
#include "qvr/support/journal.h"
#include "windowserver/server.h"

namespace qvr::carbon::server {

namespace {

using events::Event;
using events::ScopedEvent;

// Half-open, so a point on an edge that two rects share is in one of them only: left 10 and right
// 20 hold x = 10 and 19.5 but not 20. An empty rect holds no point.
bool contains(const Rect& r, float x, float y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Each edge is mixed by itself and rounded to the nearest pixel: a left edge going from 10 to 13
// is at 11 when t is 0.25 (10.75 rounded). At t = 1 the result is exactly `to`.
Rect interpolate(const Rect& from, const Rect& to, double t) {
  auto mix = [t](short a, short b) { return short(std::lround(a + (b - a) * t)); };
  return Rect{mix(from.top, to.top), mix(from.left, to.left), mix(from.bottom, to.bottom),
              mix(from.right, to.right)};
}

bool same_size(const Rect& a, const Rect& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// The bits of a bounds event: the user's own, and the size and origin bits as they apply.
UInt32 change_bits(const Rect& from, const Rect& to, UInt32 attributes) {
  // Size and origin are judged apart: pulling the right edge from 100 to 120 sets the size bit
  // alone, a plain move sets the origin bit alone, and pulling the left edge sets both.
  if (!same_size(from, to)) attributes |= kWindowBoundsChangeSizeChanged;
  if (from.left != to.left || from.top != to.top) attributes |= kWindowBoundsChangeOriginChanged;
  return attributes;
}

// `original` is where the whole change began, `previous` where this step began, and `current` the
// bounds proposed or reached. For a change made in one step the first two are the same.
void put_bounds_parameters(Event& event, WindowRef window, UInt32 bits, const Rect& original,
                           const Rect& previous, const Rect& current) {
  event.set(kEventParamDirectObject, typeWindowRef, window);
  event.set(kEventParamAttributes, typeUInt32, bits);
  event.set(kEventParamOriginalBounds, typeQDRectangle, original);
  event.set(kEventParamPreviousBounds, typeQDRectangle, previous);
  event.set(kEventParamCurrentBounds, typeQDRectangle, current);
}

// The server's own use of QuickDraw is no call of the client's: it stays out of the journal.
struct Unjournaled {
  // A depth rather than a flag, so that nested scopes work: the gate is back at its old depth only
  // when the outermost one ends.
  Unjournaled() { ++support::journal_gate.depth; }
  ~Unjournaled() { --support::journal_gate.depth; }
};

// A user's drag or resize takes this many steps, each a bounds-changing event.
constexpr int kUserChangeSteps = 4;

}  // namespace

// ---- Sending --------------------------------------------------------------------------------

namespace {

// The window events the Window Manager sends as notices, to every handler registered for
// them: what a window has become, and that it is about to collapse or expand.
bool is_notice(const Event& event) {
  // Requests such as kEventWindowClose and kEventWindowBoundsChanging are left out on purpose of
  // the list below: they go through the ordinary send, where a handler's answer counts.
  if (event.event_class() != kEventClassWindow) return false;
  switch (event.kind()) {
    case kEventWindowShowing:
    case kEventWindowHiding:
    case kEventWindowShown:
    case kEventWindowHidden:
    case kEventWindowBoundsChanged:
    case kEventWindowCollapsing:
    case kEventWindowCollapsed:
    case kEventWindowExpanding:
    case kEventWindowExpanded:
    case kEventWindowClosed:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Handlers run in here and may dispose of any window, this one included. A caller that goes on
// using a window afterwards keeps its ref and looks it up again with find().
OSStatus WindowServer::send(Window* window, Event& event) {
  return is_notice(event) ? window->target().notify(event) : window->target().send(event);
}

OSStatus WindowServer::send_window_event(Window* window, UInt32 kind) {
  ScopedEvent event(kEventClassWindow, kind, clock_.now());
  WindowRef ref = window->ref();
  event->set(kEventParamDirectObject, typeWindowRef, ref);
  return send(window, *event);
}

// Takes a ref rather than a pointer, so an event whose window has gone by now is simply unhandled.
OSStatus WindowServer::default_handling(WindowRef ref, Event& event) {
  Window* window = find(ref);
  if (!window) return eventNotHandledErr;
  // The button and the place are read from pointer_, not from the event's parameters. press()
  // fills pointer_ before it sends the event, and this depends on that order.
  if (event.event_class() == kEventClassMouse && event.kind() == kEventMouseDown) {
    // A title bar's buttons work without bringing their window forward.
    TitleButton button = pointer_.button == kEventMouseButtonPrimary
                             ? title_button_at(*window, pointer_.location.x, pointer_.location.y)
                             : TitleButton::none;
    if (button != TitleButton::none) {
      click_title_button(window, button);
      return noErr;
    }
    bring_to_front(window);  // a click selects the window, and the others pass it on
    return eventNotHandledErr;
  }
  if (event.event_class() != kEventClassWindow) return eventNotHandledErr;
  switch (event.kind()) {
    case kEventWindowClickCloseRgn:
    case kEventWindowClickCollapseRgn:
    case kEventWindowClickZoomRgn:
      // Tracked until the release, if the pointer is still down.
      if (pointer_.button && pointer_.pressed_in == ref)
        button_press_ = {ref, event.kind() == kEventWindowClickCloseRgn      ? TitleButton::close
                              : event.kind() == kEventWindowClickCollapseRgn ? TitleButton::minimise
                                                                             : TitleButton::zoom};
      // Handled even when no tracking starts, as when the button is already up or went down in
      // another window. Once button_press_ holds a window, move_pointer() sends no moves and
      // release_button() hands over to release_title_button().
      return noErr;
    case kEventWindowClose:
      // Without the standard handler attribute a close request stays a request: the window is kept
      // and the event goes back unhandled.
      if (!(window->attributes() & kWindowStandardHandlerAttribute)) return eventNotHandledErr;
      dispose_window(window);
      return noErr;
    case kEventWindowCollapse:
      collapse(window, true);
      return noErr;
    case kEventWindowZoom:
      zoom(window);
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// ---- Bounds ---------------------------------------------------------------------------------

bool WindowServer::change_bounds(Window* window, const Rect& content, UInt32 attributes) {
  // A change in a single step, with both the changing and the changed event.
  return step_bounds(window, window->content(), content, attributes, true);
}

// Proposes the bounds to the handlers, applies what comes back, then tells of the result if
// `changed` is set. False means nothing was applied: the window went, the bounds were empty, or
// set_content() refused them. track_user_change() passes false for `changed`, as it sends one
// changed event for all its steps.
bool WindowServer::step_bounds(Window* window, const Rect& original, Rect content,
                               UInt32 attributes, bool changed) {
  WindowRef ref = window->ref();
  Rect previous = window->content();
  UInt32 bits = change_bits(previous, content, attributes);
  {
    ScopedEvent changing(kEventClassWindow, kEventWindowBoundsChanging, clock_.now());
    put_bounds_parameters(*changing, ref, bits, original, previous, content);
    // A handler that takes the event may have changed the bounds proposed.
    if (send(window, *changing) == noErr) {
      Rect proposed;
      // If the parameter can't be read back, the bounds first proposed stand.
      if (changing->get(kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof proposed,
                        nullptr, &proposed) == noErr)
        content = proposed;
    }
  }
  // The handlers may have disposed of the window, and `window` would then point at nothing.
  if (!find(ref)) return false;
  // Checked after the handlers, so that it covers their bounds as well as the caller's. Empty or
  // inverted bounds leave the window as it was.
  if (content.bottom <= content.top || content.right <= content.left) return false;
  if (!set_content(window, content)) return false;
  if (changed) {
    ScopedEvent event(kEventClassWindow, kEventWindowBoundsChanged, clock_.now());
    put_bounds_parameters(*event, ref, bits, original, previous, content);
    send(window, *event);
  }
  // A window that moves under a resting pointer can carry a tracking region onto it or away from
  // it, so entering and leaving are worked out here too. Nothing below the send uses `window`,
  // which a handler may have disposed of.
  update_tracking();
  return true;
}

// Plays a drag or resize as the user would make it: four steps with a changing event each, then
// one changed event for the whole. A left edge dragged from 10 to 110 goes through 35, 60, 85 and
// 110.
void WindowServer::track_user_change(Window* window, const Rect& content, UInt32 attributes) {
  WindowRef ref = window->ref();
  // A copy, since each step changes the window's own bounds.
  Rect original = window->content();
  for (int step = 1; step <= kUserChangeSteps; ++step) {
    Window* still = find(ref);
    if (!still) return;
    // Each step is measured from the original bounds, not from the last step, so rounding does not
    // add up and a handler's correction of one step is not carried into the next. A step that is
    // refused does not end the drag.
    step_bounds(still, original, interpolate(original, content, double(step) / kUserChangeSteps),
                attributes, false);
  }
  Window* still = find(ref);
  if (!still) return;
  ScopedEvent event(kEventClassWindow, kEventWindowBoundsChanged, clock_.now());
  // The bounds really reached, which handlers may have made different from those asked for. The
  // size and origin bits follow from these, so a drag that was held in place reports only the
  // user's bit.
  Rect current = still->content();
  put_bounds_parameters(*event, ref, change_bits(original, current, attributes), original, original,
                        current);
  send(still, *event);
}

// All four edges move by the same amounts, so the size asked for is the present one.
void WindowServer::drag(Window* window, int dx, int dy) {
  const Rect& c = window->content();
  track_user_change(
      window,
      Rect{short(c.top + dy), short(c.left + dx), short(c.bottom + dy), short(c.right + dx)},
      kWindowBoundsChangeUserDrag);
}

void WindowServer::resize(Window* window, int width, int height) {
  // A size below one pixel is ignored without any event. The top left corner stays put: with top
  // at 50, a height of 200 puts the bottom at 250.
  if (width < 1 || height < 1) return;
  const Rect& c = window->content();
  track_user_change(window, Rect{c.top, c.left, short(c.top + height), short(c.left + width)},
                    kWindowBoundsChangeUserResize);
}

// ---- Collapsing and closing -----------------------------------------------------------------

void WindowServer::collapse(Window* window, bool collapse) {
  // Asking for the state the window is in already sends no events.
  if (window->collapsed == collapse) return;
  WindowRef ref = window->ref();
  // Told first, while nothing has changed: a notice, whose answer changes nothing. A request
  // made while it is told (by one of its handlers) goes ahead without telling again.
  if (!window->announcing_collapse) {
    // Set before the notice goes out, so that a nested call for this window skips this block and
    // does the collapse itself instead of announcing for ever.
    window->announcing_collapse = true;
    send_window_event(window, collapse ? kEventWindowCollapsing : kEventWindowExpanding);
    window = find(ref);
    if (!window) return;
    window->announcing_collapse = false;
    // A nested call may have done the work and sent the closing notice already; going on would
    // send it twice.
    if (window->collapsed == collapse) return;
  }
  window->collapsed = collapse;
  if (window->visible) {
    if (collapse)
      uncover(window, window->structure());
    else
      request_paint(window);
  }
  // The windows that hide with it: those under the outermost group holding it that hides on
  // collapse.
  WindowGroup* hiding = nullptr;
  // The climb does not stop at the first match, so the last one found is the outermost. With group
  // A inside group B and both hiding on collapse, B is chosen and the windows of both hide. The
  // root is never considered.
  for (WindowGroup* group = window->group(); group && !group->is_root(); group = group->parent())
    if (group->has(kWindowGroupAttrHideOnCollapse)) hiding = group;
  if (hiding) {
    // Refs, not pointers, and a list apart from order_: hiding and showing can run handlers that
    // reorder or dispose of windows.
    std::vector<WindowRef> others;
    for (Window* other : order_)
      if (other != window && hiding->contains(other->group())) others.push_back(other->ref());
    for (WindowRef other_ref : others) {
      Window* other = find(other_ref);
      if (!other) continue;
      // Only windows that were visible are hidden and marked, so one that its program had hidden
      // beforehand does not appear when the group expands.
      if (collapse && other->visible) {
        hide(other);
        // Looked up once more, as hiding it may have led a handler to dispose of it.
        if (find(other_ref)) other->hidden_by_collapse = true;
      } else if (!collapse && other->hidden_by_collapse) {
        show(other);
      }
    }
  }
  if (Window* still = find(ref))
    send_window_event(still, collapse ? kEventWindowCollapsed : kEventWindowExpanded);
  update_tracking();
}

void WindowServer::close(Window* window) {
  // Only asks. The window goes if the event reaches default_handling() and the window has the
  // standard handler attribute; a handler that takes the event can keep it open.
  send_window_event(window, kEventWindowClose);
}

// ---- The pointer ----------------------------------------------------------------------------

Window* WindowServer::window_under(float x, float y, bool for_clicks) const {
  // The first window hit wins, so the order of order_ decides between windows that overlap.
  for (Window* window : order_) {
    if (!window->visible || window->collapsed) continue;
    // Passing over such a window lets a click fall through to the one beneath it, while moves and
    // the wheel still find it.
    if (for_clicks && (window->attributes() & kWindowIgnoreClicksAttribute)) continue;
    if (contains(window->structure(), x, y)) return window;
  }
  return nullptr;
}

void WindowServer::put_mouse_parameters(Event& event, Window* window) const {
  event.set(kEventParamMouseLocation, typeHIPoint, pointer_.location);
  event.set(kEventParamKeyModifiers, typeUInt32, pointer_.modifiers);
  // update_tracking() may have no window left for a region; the event then carries only the
  // location and the modifiers.
  if (!window) return;
  WindowRef ref = window->ref();
  Rect structure = window->structure();
  // Measured from the frame's corner, not the content's: a pointer at x = 130 over a structure
  // starting at 100 gives 30.
  HIPoint local = {pointer_.location.x - structure.left, pointer_.location.y - structure.top};
  event.set(kEventParamWindowRef, typeWindowRef, ref);
  event.set(kEventParamWindowMouseLocation, typeHIPoint, local);
  event.set(kEventParamWindowPartCode, typeWindowPartCode,
            part_at(*window, pointer_.location.x, pointer_.location.y));
}

void WindowServer::move_pointer(float x, float y) {
  // Taken before the location is overwritten, or it would be zero.
  HIPoint delta = {x - pointer_.location.x, y - pointer_.location.y};
  pointer_.location = {x, y};
  // Entered and exited events go out before the move itself. Their handlers may dispose of
  // windows, so the window is looked up only afterwards.
  update_tracking();
  Window* window = nullptr;
  UInt32 kind = kEventMouseMoved;
  if (pointer_.button) {
    // While a button is held, moves belong to the window it was pressed in, wherever the pointer
    // is now.
    window = find(pointer_.pressed_in);
    kind = kEventMouseDragged;
  } else {
    window = window_under(x, y, false);
  }
  // A button's tracking takes the moves while it is held.
  if (!window || button_press_.window) return;
  ScopedEvent event(kEventClassMouse, kind, clock_.now());
  put_mouse_parameters(*event, window);
  event->set(kEventParamMouseDelta, typeHIPoint, delta);
  if (kind == kEventMouseDragged)
    event->set(kEventParamMouseButton, typeMouseButton, pointer_.button);
  send(window, *event);
}

void WindowServer::press(EventMouseButton button) {
  // At most one button is held at a time. The release runs handlers, so the time and the place are
  // read after it.
  if (pointer_.button) release_button();
  double now = clock_.now();
  HIPoint at = pointer_.location;
  // Compared with the click just before, not the first of the series: three quick presses in one
  // spot count 1, 2, 3, and another button, a pause or a distance too great starts again at 1. A
  // negative last_click_time means there was no click yet.
  bool again = pointer_.last_click_time >= 0 && button == pointer_.last_button &&
               now - pointer_.last_click_time <= Pointer::kMultipleClickTime &&
               std::fabs(at.x - pointer_.last_click.x) <= Pointer::kMultipleClickDistance &&
               std::fabs(at.y - pointer_.last_click.y) <= Pointer::kMultipleClickDistance;
  pointer_.click_count = again ? pointer_.click_count + 1 : 1;
  pointer_.last_button = button;
  pointer_.last_click_time = now;
  pointer_.last_click = at;
  pointer_.button = button;
  Window* window = window_under(at.x, at.y, true);
  pointer_.pressed_in = window ? window->ref() : nullptr;
  // A press over no window still leaves the button held, until release_button().
  if (!window) return;
  ScopedEvent event(kEventClassMouse, kEventMouseDown, now);
  put_mouse_parameters(*event, window);
  event->set(kEventParamMouseButton, typeMouseButton, button);
  event->set(kEventParamClickCount, typeUInt32, pointer_.click_count);
  send(window, *event);
}

void WindowServer::release_button() {
  if (!pointer_.button) return;
  if (button_press_.window) return release_title_button();
  EventMouseButton button = pointer_.button;
  Window* window = find(pointer_.pressed_in);
  // Cleared before the event is sent, so that a handler which moves the pointer makes a plain move
  // and not a drag. The button is copied first because the event needs it.
  pointer_.button = 0;
  pointer_.pressed_in = nullptr;
  // If the window pressed in has gone, the one now under the pointer gets the release.
  if (!window) window = window_under(pointer_.location.x, pointer_.location.y, true);
  if (!window) return;
  ScopedEvent event(kEventClassMouse, kEventMouseUp, clock_.now());
  put_mouse_parameters(*event, window);
  event->set(kEventParamMouseButton, typeMouseButton, button);
  event->set(kEventParamClickCount, typeUInt32, pointer_.click_count);
  send(window, *event);
}

void WindowServer::scroll(EventMouseWheelAxis axis, SInt32 delta) {
  // The wheel goes to whatever is under the pointer, even a window that ignores clicks or lies
  // outside a drag in progress.
  Window* window = window_under(pointer_.location.x, pointer_.location.y, false);
  if (!window) return;
  ScopedEvent event(kEventClassMouse, kEventMouseWheelMoved, clock_.now());
  put_mouse_parameters(*event, window);
  event->set(kEventParamMouseWheelAxis, typeMouseWheelAxis, axis);
  event->set(kEventParamMouseWheelDelta, typeSInt32, delta);
  send(window, *event);
}

void WindowServer::update_tracking() {
  // The regions as they are now: handlers may make and end regions. The list's memory is kept
  // for the next move; a handler's own move meanwhile makes a list of its own.
  std::vector<MouseTrackingRef> regions = std::move(tracking_scratch_);
  regions.clear();
  struct GiveBack {
    std::vector<MouseTrackingRef>& regions;
    std::vector<MouseTrackingRef>& kept;
    // Runs on every way out, and before `regions` itself is destroyed, as it was declared later.
    // Of the lists made by nested calls, the one with the most room is kept.
    ~GiveBack() {
      if (regions.capacity() > kept.capacity()) kept = std::move(regions);
    }
  } give_back{regions, tracking_scratch_};
  for (const auto& region : events::TrackingRegions::shared().all())
    regions.push_back(region->ref());
  for (MouseTrackingRef ref : regions) {
    events::TrackingRegion* region = events::TrackingRegions::shared().find(ref);
    if (!region) continue;
    Window* window = find(region->window());
    // A disabled region, or one whose window is gone, hidden or collapsed, counts as outside, so
    // it gets its exited event. The content's corner is passed along so that the region follows
    // its window.
    bool inside = region->enabled && window && window->visible && !window->collapsed &&
                  region->contains(pointer_.location.x, pointer_.location.y, window->content().left,
                                   window->content().top);
    if (inside == region->inside) continue;
    // Stored before the event is sent: a handler that moves the pointer comes back into this
    // method and must not report the same crossing again.
    region->inside = inside;
    ScopedEvent event(kEventClassMouse, inside ? kEventMouseEntered : kEventMouseExited,
                      clock_.now());
    event->set(kEventParamMouseTrackingRef, typeMouseTrackingRef, ref);
    put_mouse_parameters(*event, window);
    // The region's own target comes first, then its window. With neither, nothing is sent, though
    // the crossing is still noted.
    if (events::EventTarget* notify = events::EventTarget::find(region->notify()))
      notify->send(*event);
    else if (window)
      send(window, *event);
  }
}

// ---- Regions --------------------------------------------------------------------------------

void WindowServer::ask_opaque_regions() {
  // Refs, since a handler that is asked may dispose of windows still to come.
  std::vector<WindowRef> visible;
  for (Window* window : order_)
    if (window->visible && !window->collapsed) visible.push_back(window->ref());
  for (WindowRef ref : visible) {
    Window* window = find(ref);
    if (!window) continue;
    RgnHandle region;
    {
      // Ends before the event is sent, so that QuickDraw calls made by the handler are not kept
      // out of the journal with the server's own.
      Unjournaled quiet;
      region = NewRgn();
    }
    if (!region) return;
    ScopedEvent event(kEventClassWindow, kEventWindowGetRegion, clock_.now());
    WindowRegionCode code = kWindowOpaqueRgn;
    Rect content = window->content();
    event->set(kEventParamDirectObject, typeWindowRef, ref);
    event->set(kEventParamWindowRegionCode, typeWindowRegionCode, code);
    event->set(kEventParamWindowContentBounds, typeQDRectangle, content);
    event->set(kEventParamRgnHandle, typeQDRgnHandle, region);
    send(window, *event);
    Unjournaled quiet;
    // The region belongs to this method, and whatever a handler put in it is dropped here.
    DisposeRgn(region);
  }
}

}  // namespace qvr::carbon::server
