// Window transitions over the server's clock: alpha stepping for showing and hiding, bounds
// stepping for slides, with the events of each.
#include <algorithm>
#include <cmath>

#include "windowserver/server.h"

namespace qvr::carbon::server {

namespace {

// Interpolates each edge on its own, rounding to the nearest point with halves away from zero:
// from 10 to 15 at t = 0.5 gives 13. At t = 1 the result is exactly the target.
Rect mix(const Rect& from, const Rect& to, double t) {
  auto at = [t](short a, short b) { return short(std::lround(a + (b - a) * t)); };
  return Rect{at(from.top, to.top), at(from.left, to.left), at(from.bottom, to.bottom),
              at(from.right, to.right)};
}

}  // namespace

void WindowServer::send_transition_event(Window* window, UInt32 kind,
                                         const Transition& transition) {
  events::ScopedEvent event(kEventClassWindow, kind, clock_.now());
  WindowRef ref = window->ref();
  event->set(kEventParamDirectObject, typeWindowRef, ref);
  event->set(kEventParamUserData, typeVoidPtr, transition.user_data);
  event->set(kEventParamWindowTransitionAction, typeWindowTransitionAction, transition.action);
  event->set(kEventParamWindowTransitionEffect, typeWindowTransitionEffect, transition.effect);
  send(window, *event);
}

void WindowServer::start_transition(Window* window, const Transition& transition) {
  WindowRef ref = window->ref();
  // A new serial turns the steps still scheduled for an earlier transition into no-ops, so an
  // overtaken transition sends no completed event.
  unsigned serial = ++window->transition_serial;
  window->in_transition = true;
  float alpha = window->alpha;
  Rect from = window->structure();
  send_transition_event(window, kEventWindowTransitionStarted, transition);
  // Handlers run during the send and may dispose of the window, so the ref is looked up again
  // before the pointer is used.
  if (!find(ref)) return;
  if (transition.action == kWindowShowTransitionAction && !window->visible) {
    // Zeroed before showing, so that the window does not flash at full alpha before the first
    // step.
    window->alpha = 0;
    show(window);
    if (!find(ref)) return;
  }
  // The default 0.25 seconds makes 15 frames; the small subtraction keeps a rounding error from
  // making it 16. A zero duration still gets one step, at t = 1.
  int frames = std::max(1, int(std::ceil(transition.duration / Transition::kFrameTime - 1e-9)));
  for (int frame = 1; frame <= frames; ++frame) {
    double t = double(frame) / frames;
    // The lambda copies the transition and holds the ref rather than the window pointer, as it
    // runs after this call returns.
    clock_.schedule(clock_.now() + transition.duration * t,
                    [=] { step_transition(ref, serial, transition, from, alpha, t); });
  }
}

void WindowServer::step_transition(WindowRef ref, unsigned serial, const Transition& transition,
                                   const Rect& from, float alpha, double t) {
  Window* window = find(ref);
  if (!window || window->transition_serial != serial) return;
  switch (transition.action) {
    case kWindowShowTransitionAction:
      window->alpha = float(alpha * t);
      break;
    case kWindowHideTransitionAction:
      window->alpha = float(alpha * (1 - t));
      if (t >= 1) {
        hide(window);
        if (!find(ref)) return;
        window->alpha = alpha;  // hidden, it keeps its own alpha for the next showing
      }
      break;
    default:
      // Each step mixes from the starting bounds, not the previous step's, so rounding does not
      // build up. change_bounds takes content bounds, hence the conversion.
      change_bounds(window, window->content_for_structure(mix(from, transition.structure, t)));
      if (!find(ref)) return;
      break;
  }
  if (window->visible) request_paint(window);
  if (t < 1) return;
  // Cleared before the completed event, so handlers already see the transition as over and may
  // start another.
  window->in_transition = false;
  if (transition.action == kWindowShowTransitionAction) window->alpha = alpha;
  send_transition_event(window, kEventWindowTransitionCompleted, transition);
}

void WindowServer::finish_transition(Window* window) {
  WindowRef ref = window->ref();
  // Each step is due within the transition's time; advancing frame by frame ends it.
  while (find(ref) && window->in_transition) {
    // The pacer is called through a copy, which stays alive even if frame_pacer_ is replaced
    // during the call.
    if (std::function<void()> pacer = frame_pacer_)
      pacer();
    else
      clock_.advance(Transition::kFrameTime);
  }
}

}  // namespace qvr::carbon::server
