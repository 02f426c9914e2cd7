// Windows shown, hidden, moved and resized with an animation.
#include "windows/calls.h"

#include <algorithm>
#include <cmath>

using namespace qvr::carbon;
using namespace qvr::carbon::windows;
using qvr::carbon::server::Transition;
namespace support = qvr::support;

namespace {

// Tells run whether the parent matters. For other effects a parent handle is not looked up, so a
// stale one does no harm to the call.
bool has_parent_effect(WindowTransitionEffect effect) {
  return effect == kWindowSheetTransitionEffect;
}

// What the Window Manager refuses: paramErr for an effect and action that do not go together,
// or a rectangle or parent the effect needs and does not have.
OSStatus refusal(WindowTransitionEffect effect, WindowTransitionAction action, bool has_rect,
                 bool has_parent) {
  bool shows_or_hides =
      action == kWindowShowTransitionAction || action == kWindowHideTransitionAction;
  bool moves_or_resizes =
      action == kWindowMoveTransitionAction || action == kWindowResizeTransitionAction;
  // Slide is the only effect that moves or resizes; the others show or hide. Zoom and fade work
  // with or without a rectangle, genie and slide need one, and a sheet needs a parent.
  switch (effect) {
    case kWindowZoomTransitionEffect:
    case kWindowFadeTransitionEffect:
      return shows_or_hides ? OSStatus(noErr) : OSStatus(paramErr);
    case kWindowGenieTransitionEffect:
      return shows_or_hides && has_rect ? OSStatus(noErr) : OSStatus(paramErr);
    case kWindowSheetTransitionEffect:
      return shows_or_hides && has_parent ? OSStatus(noErr) : OSStatus(paramErr);
    case kWindowSlideTransitionEffect:
      return moves_or_resizes && has_rect ? OSStatus(noErr) : OSStatus(paramErr);
    default:
      return paramErr;
  }
}

// QuickDraw's coordinates are 16-bit: a value beyond them is held at the nearer end, NaN at 0.
short coordinate(double v) {
  // NaN would pass through std::clamp, and converting it to short is undefined. Other values are
  // clamped and then cut toward zero: 40000.7 gives 32767, -3.9 gives -3.
  if (std::isnan(v)) return 0;
  return short(std::clamp(v, -32768.0, 32767.0));
}

Rect rect_of(const HIRect& bounds) {
  // The far edges are added up as doubles and clamped afterwards: y 32000 with height 2000 gives a
  // bottom of 32767 instead of wrapping to a negative value.
  return Rect{coordinate(bounds.origin.y), coordinate(bounds.origin.x),
              coordinate(double(bounds.origin.y) + bounds.size.height),
              coordinate(double(bounds.origin.x) + bounds.size.width)};
}

// Checks and runs the transition; the status of the call.
OSStatus run(Window* window, WindowRef parent, WindowTransitionEffect effect,
             WindowTransitionAction action, const Rect* rect, bool async, double duration,
             void* user_data) {
  if (!window) return errInvalidWindowRef;
  bool has_parent = parent != nullptr;
  // Only a parent that was given but is unknown is caught here. A sheet without any parent goes on
  // to refusal and gets paramErr.
  if (has_parent && has_parent_effect(effect) && !the_server().find(parent))
    return errInvalidWindowRef;
  if (OSStatus refused = refusal(effect, action, rect != nullptr, has_parent)) return refused;
  // refusal has already made sure that a slide has a rectangle, so rect can be followed. An empty
  // one is refused for slides only.
  if (effect == kWindowSlideTransitionEffect &&
      (rect->bottom <= rect->top || rect->right <= rect->left))
    return paramErr;
  // Zoom takes the default duration whatever was asked. For other effects the negated test also
  // catches NaN along with zero and negative values: a fade of 0.5 keeps 0.5, one of -1 gets the
  // default.
  Transition transition{effect, action, rect ? *rect : Rect{0, 0, 0, 0},
                        effect == kWindowZoomTransitionEffect || !(duration > 0)
                            ? Transition::kDefaultDuration
                            : duration,
                        user_data};
  return guarded(OSStatus(memFullErr), [&] {
    the_server().start_transition(window, transition);
    // An asynchronous call returns once the transition has started; otherwise it is also finished
    // before the call returns.
    if (!async) {
      WindowRef ref = window->ref();
      if (Window* still = the_server().find(ref)) the_server().finish_transition(still);
    }
    return OSStatus(noErr);
  });
}

}  // namespace

OSStatus TransitionWindow(WindowRef inWindow, WindowTransitionEffect inEffect,
                          WindowTransitionAction inAction, const Rect* inRect) {
  Entry call("TransitionWindow", inWindow, inEffect, inAction, inRect);
  // This call has no parent to give. Refusing sheets before the window is looked up makes the
  // answer paramErr even when the window is unknown.
  if (inEffect == kWindowSheetTransitionEffect) return call.returns(OSStatus(paramErr));
  return call.returns(
      run(the_server().find(inWindow), nullptr, inEffect, inAction, inRect, false, 0, nullptr));
}

OSStatus TransitionWindowAndParent(WindowRef inWindow, WindowRef inParentWindow,
                                   WindowTransitionEffect inEffect, WindowTransitionAction inAction,
                                   const Rect* inRect) {
  Entry call("TransitionWindowAndParent", inWindow, inParentWindow, inEffect, inAction, inRect);
  // The parent is handed on as it came and run decides whether it is needed; the duration of 0
  // selects the default.
  return call.returns(run(the_server().find(inWindow), inParentWindow, inEffect, inAction, inRect,
                          false, 0, nullptr));
}

OSStatus TransitionWindowWithOptions(WindowRef inWindow, WindowTransitionEffect inEffect,
                                     WindowTransitionAction inAction, const HIRect* inBounds,
                                     Boolean inAsync, const TransitionWindowOptions* inOptions) {
  Entry call("TransitionWindowWithOptions", inWindow, inEffect, inAction, lazy([&] {
               // The arguments are written to the journal before any check, so NULL has to be
               // handled here. An HIRect reads as x, y, width, height, unlike the edges of a Rect.
               if (!inBounds) return std::string("NULL");
               return "{" + support::format_number(inBounds->origin.x) + ", " +
                      support::format_number(inBounds->origin.y) + ", " +
                      support::format_number(inBounds->size.width) + ", " +
                      support::format_number(inBounds->size.height) + "}";
             }),
             bool(inAsync), lazy([&] {
               if (!inOptions) return std::string("NULL");
               return "{" + std::to_string(inOptions->version) + ", " +
                      support::format_number(inOptions->duration) + ", " +
                      JournalFormat::text(inOptions->window) + ", " +
                      JournalFormat::text(support::tagged(inOptions->userData, "data")) + "}";
             }));
  // Tested before the window is looked up: options of another version give paramErr even for an
  // unknown window.
  if (inOptions && inOptions->version != 0) return call.returns(OSStatus(paramErr));
  Rect rect;
  // Without bounds rect stays unset, and run below is given a null pointer instead of its address.
  if (inBounds) rect = rect_of(*inBounds);
  // Missing options mean no parent, the default duration and no user data, so a sheet without
  // options ends in paramErr.
  return call.returns(run(the_server().find(inWindow), inOptions ? inOptions->window : nullptr,
                          inEffect, inAction, inBounds ? &rect : nullptr, inAsync != 0,
                          inOptions ? inOptions->duration : 0,
                          inOptions ? inOptions->userData : nullptr));
}
