// The REALbasic host runtime. One Runtime is current at a time, because a plug-in's resolver is
// a plain C function without context: the constructor makes the new runtime current, the
// destructor destroys every object it made (running destructors), unloads its plug-ins and
// makes no runtime current. Each runtime loads fresh copies of the plug-ins, so the static
// state of a plug-in (its entry-point cache, its registration records) is new each time.
// References to its objects and strings (ObjectRef, StringRef, Value) are given back before a
// runtime ends: its objects and strings go with it.
//
// Ownership at the host boundary (plug-ins written against this host follow it):
// - What the host hands a plug-in as a result (PluginNewInstance, REALBuildString,
//   RuntimeDirectReadObjectArray, PtrToMemoryBlock) carries one reference for the plug-in.
// - What a plug-in returns from a method or getter (an object, a string) carries one reference
//   for the host, which adopts it.
// - Arguments the host passes to a plug-in are lent: the host keeps its references for the
//   length of the call. Arguments a plug-in passes to the host are lent too: the host takes a
//   reference of its own where it keeps the value. In particular RuntimeRaiseException and
//   REALSetPropValueString take their OWN reference: the caller still holds its own and gives
//   it back with REALUnlockObject / REALUnlockString when done (an unlock straight after the
//   call is right and safe).
// - A byref variable holding a string or an object owns one reference: a plug-in that stores
//   something else there gives back the old value's reference (REALUnlockObject) and stores a
//   value carrying one reference of its own, which the host then adopts.
// - Each event handler's arguments are lent to host code for the length of the event.
// - A string or object held in a standard-accessor property ("String" or a class type at a
//   byte place) carries a reference of the host's, given back when the value is replaced or
//   the object dies; a plug-in destructor must not give it back itself.
// - REALBuildString with no bytes or a count of 0 or less gives nil, the empty string as a
//   plug-in sees it. Its new string has the unknown encoding until REALSetStringEncoding.
// - REALGetPropValueString / REALGetPropValueObject give one reference for the caller.
//
// Argument conversions when calling by declaration (as REALbasic converts on passing):
// - an Integer or Single passes where a Double is declared, an Integer or Double where a
//   Single is declared;
// - a Double or Single passed to an Integer parameter is truncated toward zero; values beyond
//   the 32-bit range are clamped to it and NaN becomes 0;
// - Nil passes for every object, array and string parameter (an empty string);
// - an object passes for a class parameter when it is of that class or a subclass, and for
//   "object" always;
// - anything else is refused with a TypeMismatchException naming the declaration, e.g.
//   "FillRect(rect as CGRectQVR): argument 1 is a CGPointQVR, expected CGRectQVR".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvr/runtime/array.h"
#include "qvr/runtime/class.h"
#include "qvr/runtime/declaration.h"
#include "qvr/runtime/exception.h"
#include "qvr/runtime/folder_item.h"
#include "qvr/runtime/memory_block.h"
#include "qvr/runtime/object.h"
#include "qvr/runtime/plugin.h"
#include "qvr/runtime/registration.h"
#include "qvr/runtime/string.h"
#include "qvr/runtime/value.h"
#include "qvr/runtime/window_form.h"

namespace qvr::runtime {

struct RuntimeOwners;

class Runtime {
 public:
  // `plugin_directory`: where load_standard_plugins() looks; empty means the directory of the
  // runtime library itself (the build puts every library side by side). Throws
  // std::logic_error when another runtime is current.
  explicit Runtime(std::string plugin_directory = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The current runtime; std::logic_error when there is none.
  static Runtime& current();
  static Runtime* current_or_null();

  // ---- Plug-ins ----
  const std::string& plugin_directory() const;
  // libqvr-siblings.so, then libqvr.so, from the plug-in directory. LoadError when either is
  // missing or cannot be loaded.
  void load_standard_plugins();
  // Loads a fresh copy of the library and calls its REALPluginMain with the resolver.
  // LoadError when it cannot be loaded or has no REALPluginMain.
  const Plugin& load_plugin(const std::string& path);
  const std::vector<std::unique_ptr<Plugin>>& plugins() const;
  const Plugin* find_plugin(std::string_view file_name) const;  // e.g. "libqvr.so"

  // The resolver handed to plug-ins. It answers null for a withheld name and for any name the
  // host does not know.
  Resolver resolver() const;
  void* resolve(const char* name) const;
  template <typename Function>
  Function entry_point(const char* name) const {
    return reinterpret_cast<Function>(resolve(name));
  }
  void withhold(std::string_view entry_point);
  void offer_again(std::string_view entry_point);
  // Every name the resolver answers.
  std::vector<std::string> entry_point_names() const;

  // Everything plug-ins registered, in order.
  const std::vector<Registration>& registrations() const;

  // ---- Classes ----
  const Class* find_class(std::string_view name) const;  // case-insensitive; null when unknown
  const Class& get_class(std::string_view name) const;   // std::invalid_argument when unknown
  std::vector<const Class*> classes() const;             // in order of registration
  // Global methods of that name (overloads in registration order).
  std::vector<const Method*> global_methods(std::string_view name) const;
  const std::vector<const Method*>& all_global_methods() const;
  // A class of host code: `Class name Inherits super` (super empty for none). std::invalid_argument
  // when the name is taken or the superclass unknown.
  Class& define_class(std::string_view name, std::string_view super_name = {});

  // ---- Objects ----
  // PluginNewInstance semantics: zeroed instance data, no constructor. Works for every class
  // (a built-in one gets its empty state, an exception an empty Message).
  ObjectRef new_instance(const Class& cls);
  ObjectRef new_instance(std::string_view class_name);
  // `New` in host code: a new instance, then the Constructor overload of the most derived
  // class that has one and fits the arguments. With no Constructor in the chain the arguments
  // must be empty.
  ObjectRef construct(const Class& cls, std::vector<Value> args = {});

  // ---- Calls ----
  // Overloads are chosen among the methods of that name (the class chain's, the most derived
  // first, then extension methods) by argument count and types: the one needing the fewest
  // conversions, where any narrowing one (Double to Integer) counts more than all lossless ones
  // (Integer to Double); among equals the first registered. byref parameters write their values
  // back into `args`. A pending host exception from the plug-in is thrown as HostException when the
  // function returns; arguments that do not fit are refused with a HostException of
  // TypeMismatchException; an unknown name with a HostException of UnsupportedOperationException; a
  // nil object with NilObjectException.
  Value call_method(const ObjectRef& object, std::string_view name, std::vector<Value>& args);
  Value call_method(const ObjectRef& object, std::string_view name, std::vector<Value>&& args = {});
  Value call_global(std::string_view name, std::vector<Value>& args);
  Value call_global(std::string_view name, std::vector<Value>&& args = {});
  // Calls one method as registered (no overload choice). `object` is ignored for globals.
  Value call(const Method& method, const ObjectRef& object, std::vector<Value>& args);

  // Properties by name: plug-in properties, built-in ones (window Handle, picture Width/Height,
  // exception Message, memoryblock Size/LittleEndian, folderitem Name/Exists/...), fields of
  // host-defined classes, and assignable methods (read through the method, written through
  // its setter). Unknown names: UnsupportedOperationException; read-only: the same.
  Value get_property(const ObjectRef& object, std::string_view name);
  void set_property(const ObjectRef& object, std::string_view name, Value value);
  bool has_property(const Class& cls, std::string_view name) const;
  // A class constant by name (with inherited); std::invalid_argument when unknown.
  Value constant(const Class& cls, std::string_view name) const;

  // ---- Events ----
  // Host code's implementation of an event for a host-defined class (and its subclasses,
  // unless they implement it themselves). std::invalid_argument when no class in the chain
  // declares that event.
  void set_event_implementation(const Class& cls, std::string_view event, HostFunction body);
  // A handler for one instance (AddHandler); it comes before any class implementation.
  void add_handler(const ObjectRef& object, std::string_view event, HostFunction body);
  void remove_handler(const ObjectRef& object, std::string_view event);
  // Raises an event from C++ as the plug-in would through GetEventInstance: nullopt when no
  // handler is found, else the handler's result.
  std::optional<Value> raise_event(const ObjectRef& object, std::string_view event,
                                   std::vector<Value>& args);
  // The native function GetEventInstance gives for (object, event), or null.
  void* event_function(const ObjectRef& object, const Event& event);

  // ---- Windows and pictures ----
  ObjectRef make_window();  // Handle 0, no Carbon window (New Window in host code opens one)
  // What the windows of a class saved as a window open with, instead of the default place,
  // size and empty title; they show at once when `visible` is set, after their Open event.
  void set_window_form(const Class& cls, WindowForm form);
  // The windows host code has opened and not closed.
  int open_window_count() const;
  // The application quitting: each open window, front to back, is asked CancelClose(True)
  // (those being asked or closing already are passed over); false as soon as one answers
  // True. Then close_windows raises Close on each window still open, front to back, and
  // closes it. What host code raises in them reaches the caller, and the quit goes no
  // further; a window whose Close raised has gone all the same.
  bool ask_windows_to_quit();
  void close_windows();
  // A blank picture: depth 32 is a GWorld, the other depths (1, 2, 4, 8, 16, 24) an image of
  // the host's own. Nil for an empty size or another depth.
  ObjectRef make_picture(int width, int height, int depth = 32);

  // ---- Ending the process ----
  // What a plug-in's ExitToShell does while this runtime lives: by default the process ends
  // with status 0 once what host code printed is flushed; `path` (a test's) runs instead.
  // An empty function restores the default.
  void set_exit_path(std::function<void()> path);

  // ---- The window server (WindowServer in host code) ----
  // The screen's size in pixels; the server's clock run on by `seconds`, delivering what falls
  // due (the windows' paint requests: their Paint events); the whole screen written as a PNG
  // file, false when it cannot be written.
  int screen_width() const;
  int screen_height() const;
  void run_window_server(double seconds);
  // What DoEvents does besides running the clock: host code's other threads take their turn.
  // The language sets it while a program runs; none by default.
  void set_thread_yield(std::function<void()> yield);
  void yield_to_threads();
  // The user's input (WindowServer.MouseMove and the others in host code): the pointer moved to
  // a global point, its button pressed and released, the wheel turned on an axis (0
  // horizontal, 1 vertical), the modifier keys held from now on (Carbon's bits); a host
  // window dragged, resized or collapsed as its user would, false when it shows no window.
  void mouse_move(double x, double y);
  void mouse_down();
  void mouse_up();
  void scroll(int axis, int delta);
  void set_modifiers(int modifiers);
  bool drag_window(const ObjectRef& window, int dx, int dy);
  bool resize_window(const ObjectRef& window, int width, int height);
  bool collapse_window(const ObjectRef& window, bool collapse);
  bool write_screenshot(const std::string& path) const;
  // The screen in a window of the X display (WindowServer.Show): "" when it is shown, else
  // why not in a few words. While it is shown, run_window_server takes real time, with the
  // real pointer's input; run_until_screen_closed runs so until no window is visible or the
  // user closed the screen's window, which screen_closed then tells.
  std::string show_screen();
  bool screen_shown() const;
  bool screen_closed() const;
  void run_until_screen_closed();
  // A recording of the screen as an animated PNG file (WindowServer.StartRecording): a frame
  // at each tick of the rate while the screen changes. std::invalid_argument for a rate out
  // of 1 to 1000; stop_recording is false when the file cannot be written.
  void start_recording(const std::string& path, int frames_per_second);
  bool stop_recording();
  bool recording() const;
  std::string recording_path() const;  // "" when none

  // ---- What host code saw ----
  // Every RuntimeMsgBox message in order (also printed to stderr).
  const std::vector<std::string>& message_boxes() const;
  void clear_message_boxes();
  // A host exception raised by a plug-in and not yet thrown (between the raise and the return
  // of the plug-in function); nil otherwise.
  const ObjectRef& pending_exception() const;

  // The number of live host objects of this runtime (all classes) and of strings.
  long live_object_count() const;

  // The owners this runtime is made of, for the runtime's own parts.
  RuntimeOwners& owners() { return *owners_; }

 private:
  // call() for arguments already known to fit the method's declaration.
  Value call_fitting(const Method& method, const ObjectRef& object, std::vector<Value>& args);
  Value call_checked(const Method& method, const ObjectRef& object, std::vector<Value>& args);
  Value call_one(const Method& method, const ObjectRef& object, std::vector<Value>& args);
  bool call_directly(const Method& method, const ObjectRef& object, const std::vector<Value>& args,
                     Value& result);
  std::unique_ptr<RuntimeOwners> owners_;
};

}  // namespace qvr::runtime
