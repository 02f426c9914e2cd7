// The host's windows: the Carbon window each Window object made, found again by its WindowRef
// when the window server asks that window to paint. A paint raises the object's Paint event
// with a graphics object on the window's port, then flushes the port to the screen, as the
// host's update does. A Carbon handler on each window raises MouseDown (window-local x and y;
// true consumes the click), Moved and Resized from the window's mouse and bounds events, as
// the host's own event loop does. When the runtime ends, the window server is set back as it
// started.
#pragma once

#include <Carbon/Carbon.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "class_table.h"
#include "event_table.h"
#include "exceptions.h"
#include "object_record.h"
#include "object_store.h"

namespace qvr::runtime {

// What a Window object holds beside its Handle: the window it made, given back when it closes
// or dies.
class Windows;
struct WindowState : BuiltInState {
  ~WindowState() override;
  WindowRef made = nullptr;
  Windows* owner = nullptr;  // who made it
};

class Windows {
 public:
  Windows(ObjectStore& store, EventTable& events, Exceptions& exceptions);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Adds to the class window the members that open and close its windows: Constructor (New
  // Window) and Close.
  void add_members(Class& window);

  // Gives `window` a new hidden document window at the host's default place; false when the
  // Window Manager refuses.
  bool open(Object* window);
  // Disposes of the window that `window` made; its Handle reads 0 afterwards.
  void close(Object* window);
  // The object whose window this is; null for none.
  Object* find(WindowRef window) const;

  static constexpr short kDefaultLeft = 60, kDefaultTop = 80;
  static constexpr short kDefaultWidth = 600, kDefaultHeight = 400;

 private:
  friend struct WindowState;
  void paint(WindowRef window);
  static OSStatus handle_event(EventHandlerCallRef next, EventRef event, void* windows);
  // Raises the host event on the window's object; its result, or nullopt without a handler.
  std::optional<Value> raise(WindowRef window, const char* event, std::vector<Value> args);
  void forget(WindowRef window) { by_ref_.erase(window); }

  ObjectStore& store_;
  EventTable& events_;
  Exceptions& exceptions_;
  std::unordered_map<WindowRef, Object*> by_ref_;
};

}  // namespace qvr::runtime
