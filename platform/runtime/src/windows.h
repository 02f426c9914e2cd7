// The host's windows: the Carbon window each Window object made, found again by its WindowRef
// when the window server asks that window to paint. A paint raises the object's Paint event
// with a graphics object on the window's port, then flushes the port to the screen, as the
// host's update does. A Carbon handler on each window raises MouseDown (window-local x and y;
// true consumes the click), Moved and Resized from the window's mouse and bounds events, as
// the host's own event loop does, and Minimize and Restore once the window went into the Dock
// or came back from it; the window's close event (its close box) raises CancelClose
// and then, unless that answers True, Close, and closes the window. A window is closed once:
// while its Close event runs, closing it again does nothing, and while CancelClose runs it is
// not asked again. Quitting asks every open window CancelClose(True), front to back, before
// any closes. When the runtime ends, the window server is set back as it started.
#pragma once

#include <Carbon/Carbon.h>

#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "class_table.h"
#include "event_table.h"
#include "exceptions.h"
#include "object_record.h"
#include "object_store.h"
#include "qvr/runtime/window_form.h"

namespace qvr::runtime {

// What a Window object holds beside its Handle: the window it made, given back when it closes
// or dies, and its title.
class Windows;
struct WindowState : BuiltInState {
  ~WindowState() override;
  WindowRef made = nullptr;
  Windows* owner = nullptr;          // who made it
  Value title = Value(StringRef());  // as host code gave it; the window's title bar shows it
  bool asking = false;               // its CancelClose is running
  bool closing = false;              // its Close event is running: the window goes when it returns
};

// Hands a host string to the window's title bar.
void show_title(WindowRef window, const Value& title);

class Windows {
 public:
  Windows(ObjectStore& store, EventTable& events, Exceptions& exceptions);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Adds to the class window the members that open and close its windows: Constructor (New
  // Window) and Close, the events Open and Close they raise, and CancelClose, which the
  // close box raises first; and Minimize, Restore and Maximize, which collapse, expand and
  // zoom them.
  void add_members(Class& window);

  // Gives `window` a new document window: hidden at the host's default place, or as the form
  // of its class (or a base class) says; then raises its Open event, and shows a form's window
  // that is visible. False when the Window Manager refuses.
  bool open(Object* window);
  // Disposes of the window that `window` made; its Handle reads 0 afterwards.
  void close(Object* window);
  // Quitting: asks each open window, front to back, CancelClose(True), passing over those
  // being asked or closed already; false as soon as one answers True. What host code raises
  // goes to the caller, and the quit goes no further.
  bool ask_to_quit();
  // Raises Close on each window still open, front to back, and closes it. What host code
  // raises in a Close reaches the caller once that window has gone; those behind it stay.
  void close_all();
  void set_form(const Class& cls, WindowForm form) { forms_[&cls] = std::move(form); }
  int open_count() const { return static_cast<int>(by_ref_.size()); }
  // The object whose window this is; null for none.
  Object* find(WindowRef window) const;

  static constexpr short kDefaultLeft = 60, kDefaultTop = 80;
  static constexpr short kDefaultWidth = 600, kDefaultHeight = 400;

 private:
  friend struct WindowState;
  void paint(WindowRef window);
  static OSStatus handle_event(EventHandlerCallRef next, EventRef event, void* windows);
  // Raises the host event on the window's object; its result, or nullopt without a handler
  // (and when the handler raised an exception, which `raised` then tells).
  std::optional<Value> raise(WindowRef window, const char* event, std::vector<Value> args,
                             bool* raised = nullptr);
  // The window's close event, from its close box: CancelClose(False), and unless it answers
  // True, Close and the window's end.
  OSStatus ask_to_close(WindowRef window);
  void forget(WindowRef window) { by_ref_.erase(window); }
  // Raises Close and closes the window, once: nothing while it is closing already. From a host
  // call (`now`) what Close raises reaches that call's caller, after the window has gone.
  void end(const ObjectRef& self, bool now);
  // Runs the change of a Window Manager state (collapsed, zoomed) on the window's window, if
  // it has one: what host code raises in the events it causes reaches the caller.
  void change_state(const ObjectRef& self, void (*change)(WindowRef));
  // The open windows' objects, front to back.
  std::vector<ObjectRef> in_order() const;
  // Raises an event of the window's object from inside a host call (its Constructor, Close):
  // what host code raises goes to that call's caller. Nullopt without a handler.
  std::optional<Value> raise_now(const ObjectRef& self, const char* event,
                                 std::vector<Value> args = {});
  const WindowForm* form_of(const Class* cls) const;

  ObjectStore& store_;
  EventTable& events_;
  Exceptions& exceptions_;
  std::unordered_map<WindowRef, Object*> by_ref_;
  std::map<const Class*, WindowForm> forms_;
};

}  // namespace qvr::runtime
