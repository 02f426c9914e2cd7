#include <algorithm>
#include <iterator>

#include "windows.h"

#include "built_in_members.h"
#include "class_table.h"
#include "graphics.h"
#include "host_fields.h"
#include "qvr/carbon/window_server.h"

namespace qvr::runtime {

namespace {

const Property& handle_property(const Object* window) {
  return *window->cls->find_property("Handle");
}

const EventTypeSpec kWindowEventTypes[] = {{kEventClassMouse, kEventMouseDown},
                                           {kEventClassWindow, kEventWindowBoundsChanged},
                                           {kEventClassWindow, kEventWindowClose},
                                           {kEventClassWindow, kEventWindowCollapsed},
                                           {kEventClassWindow, kEventWindowExpanded}};

bool answers_true(const std::optional<Value>& answer) {
  return answer && answer->kind() == ValueKind::Boolean && answer->as_boolean();
}

// Marks the window as being asked while its CancelClose runs.
struct Asking {
  WindowState& state;
  explicit Asking(WindowState& s) : state(s) { state.asking = true; }
  ~Asking() { state.asking = false; }
  Asking(const Asking&) = delete;
  Asking& operator=(const Asking&) = delete;
};

// Asks the window to zoom, as its zoom box does: through its handlers to the Window Manager's,
// which zooms it between its user state and its standard state.
void ask_to_zoom(WindowRef window) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kEventWindowZoom, GetCurrentEventTime(),
                  kEventAttributeNone, &event) != noErr)
    return;
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
  SendEventToEventTarget(event, GetWindowEventTarget(window));
  ReleaseEvent(event);
}

// Out of the Dock; or, out of it already, from the standard state back to the user state.
void restore(WindowRef window) {
  if (IsWindowCollapsed(window))
    CollapseWindow(window, false);
  else if (IsWindowInStandardState(window, nullptr, nullptr))
    ask_to_zoom(window);
}

// Out of the Dock, then to the standard state unless it is there (or closed on the way).
void maximize(WindowRef window) {
  if (IsWindowCollapsed(window)) CollapseWindow(window, false);
  if (IsValidWindowPtr(window) && !IsWindowInStandardState(window, nullptr, nullptr))
    ask_to_zoom(window);
}

}  // namespace

void show_title(WindowRef window, const Value& title) {
  std::string text = string_to_utf8(title.as_string());
  CFStringRef string =
      CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
  SetWindowTitleWithCFString(window, string);
  if (string) CFRelease(string);
}

WindowState::~WindowState() {
  if (!made) return;
  if (owner) owner->forget(made);
  DisposeWindow(made);
}

Windows::Windows(ObjectStore& store, EventTable& events, Exceptions& exceptions)
    : store_(store), events_(events), exceptions_(exceptions) {
  carbon::window_server::set_paint_handler([this](WindowRef window) { paint(window); });
}

Windows::~Windows() {
  carbon::window_server::reset();
}

void Windows::add_members(Class& window) {
  Method constructor;
  constructor.declaration = parse_declaration("Constructor");
  constructor.host = [this](const ObjectRef& self, std::vector<Value>&) {
    open(self.get());
    return Value();
  };
  ClassTable::add_method(window, std::move(constructor));
  Method close_method;
  close_method.declaration = parse_declaration("Close");
  close_method.host = [this](const ObjectRef& self, std::vector<Value>&) {
    end(self, true);
    return Value();
  };
  ClassTable::add_method(window, std::move(close_method));
  struct StateChange {
    const char* name;
    void (*change)(WindowRef);
  };
  for (StateChange method : {StateChange{"Minimize", [](WindowRef w) { CollapseWindow(w, true); }},
                             StateChange{"Restore", restore}, StateChange{"Maximize", maximize}})
    add_host_method(window, method.name,
                    [this, change = method.change](const ObjectRef& self, std::vector<Value>&) {
                      change_state(self, change);
                      return Value();
                    });
  for (const char* name : {"Open", "Close", "CancelClose(appQuitting as boolean) as boolean"}) {
    Event event;
    event.declaration = parse_declaration(name);
    ClassTable::add_event(window, std::move(event));
  }
}

std::optional<Value> Windows::raise_now(const ObjectRef& self, const char* name,
                                        std::vector<Value> args) {
  const Event* event = self.get()->cls->find_event(name);
  SharedHostFunction body = event ? events_.body_for(self.get(), *event) : nullptr;
  if (!body || !*body) return std::nullopt;
  return (*body)(self, args);
}

void Windows::end(const ObjectRef& self, bool now) {
  auto* state = built_in_state<WindowState>(self.get());
  if (state && state->closing) return;  // its Close is running: that close goes on
  if (state && state->made) {
    // Close runs while the window is still there to be read. The window goes whatever Close
    // raises: host code asked for it to go.
    state->closing = true;
    struct Closes {
      Windows& windows;
      const ObjectRef& self;
      WindowState& state;
      ~Closes() {
        state.closing = false;
        windows.close(self.get());
      }
    } closes{*this, self, *state};
    if (now)
      raise_now(self, "Close");
    else
      raise(state->made, "Close", {});
    return;
  }
  close(self.get());
}

void Windows::change_state(const ObjectRef& self, void (*change)(WindowRef)) {
  auto* state = built_in_state<WindowState>(self.get());
  if (!state || !state->made) return;
  PendingScope scope(exceptions_);
  change(state->made);
  scope.deliver();
}

std::vector<ObjectRef> Windows::in_order() const {
  std::vector<ObjectRef> objects;
  for (WindowRef ref : carbon::window_server::windows_in_order())
    if (Object* object = find(ref)) objects.push_back(ObjectRef::retain(object));
  return objects;
}

bool Windows::ask_to_quit() {
  for (const ObjectRef& window : in_order()) {
    auto* state = built_in_state<WindowState>(window.get());
    // Closed by a window asked before it, or being asked or closed already.
    if (!state || !state->made || state->asking || state->closing) continue;
    Asking asking(*state);
    if (answers_true(raise_now(window, "CancelClose", {Value::boolean(true)}))) return false;
  }
  return true;
}

void Windows::close_all() {
  for (const ObjectRef& window : in_order()) end(window, true);
}

const WindowForm* Windows::form_of(const Class* cls) const {
  for (; cls; cls = cls->super()) {
    auto found = forms_.find(cls);
    if (found != forms_.end()) return &found->second;
  }
  return nullptr;
}

bool Windows::open(Object* window) {
  auto* state = built_in_state<WindowState>(window);
  if (!state) return false;
  if (state->made) close(window);
  Rect content = {kDefaultTop, kDefaultLeft, short(kDefaultTop + kDefaultHeight),
                  short(kDefaultLeft + kDefaultWidth)};
  const WindowForm* form = form_of(window->cls);
  if (form) {
    // QuickDraw's coordinates are 16-bit; a saved size below 1 keeps the default.
    auto clamp = [](int v, int low) { return short(std::max(low, std::min(v, 32000))); };
    short width = form->width >= 1 ? clamp(form->width, 1) : short(kDefaultWidth);
    short height = form->height >= 1 ? clamp(form->height, 1) : short(kDefaultHeight);
    short left = clamp(form->left, -32000), top = clamp(form->top, -32000);
    if (form->centred) {
      left = short((carbon::window_server::screen_width() - width) / 2);
      top = short((carbon::window_server::screen_height() - height) / 2);
    }
    content = {top, left, short(top + height), short(left + width)};
  }
  WindowRef made = nullptr;
  if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &made) !=
      noErr)
    return false;
  state->made = made;
  state->owner = this;
  by_ref_[made] = window;
  InstallEventHandler(GetWindowEventTarget(made), NewEventHandlerUPP(handle_event),
                      ItemCount(std::size(kWindowEventTypes)), kWindowEventTypes, this, nullptr);
  write_host_field(window, handle_property(window), Value::integer(int32_t(uintptr_t(made))));
  if (!state->title.string_bytes().empty()) show_title(made, state->title);
  if (form) {
    const Property* title = window->cls->find_property("Title");
    write_host_field(window, *title, text_value(store_.strings(), form->title));
    ObjectRef self = ObjectRef::retain(window);
    raise_now(self, "Open");
    // Open may have closed it.
    if (form->visible && state->made) {
      ShowWindow(state->made);
      carbon::window_server::request_paint(state->made);
    }
  }
  return true;
}

void Windows::close(Object* window) {
  auto* state = built_in_state<WindowState>(window);
  if (state && state->made) {
    WindowRef made = state->made;
    state->made = nullptr;
    forget(made);
    DisposeWindow(made);
  }
  write_host_field(window, handle_property(window), Value::integer(0));
}

Object* Windows::find(WindowRef window) const {
  auto found = by_ref_.find(window);
  return found == by_ref_.end() ? nullptr : found->second;
}

std::optional<Value> Windows::raise(WindowRef window, const char* name, std::vector<Value> args,
                                    bool* raised) {
  Object* object = find(window);
  if (!object) return std::nullopt;
  ObjectRef self = ObjectRef::retain(object);
  const Event* event = object->cls->find_event(name);
  SharedHostFunction body = event ? events_.body_for(object, *event) : nullptr;
  if (!body || !*body) return std::nullopt;
  std::optional<Value> result;
  // The window server called us: what host code raises waits for the host call around it.
  bool ran = exceptions_.call_back(store_, [&] { result = (*body)(self, args); });
  if (raised) *raised = !ran;
  return result;
}

OSStatus Windows::ask_to_close(WindowRef window) {
  Object* object = find(window);
  if (!object) return eventNotHandledErr;
  ObjectRef self = ObjectRef::retain(object);
  auto* state = built_in_state<WindowState>(object);
  // A window being asked or closed already: this request is that one's.
  if (state->asking || state->closing) return noErr;
  // The user's close: CancelClose may keep the window open; an exception raised in it keeps
  // it open too, rather than closing what host code did not agree to close.
  bool raised = false;
  std::optional<Value> cancel;
  {
    Asking asking(*state);
    cancel = raise(window, "CancelClose", {Value::boolean(false)}, &raised);
  }
  if (raised || answers_true(cancel)) return noErr;
  if (state->made != window) return noErr;  // CancelClose closed it itself
  end(self, false);
  return noErr;
}

OSStatus Windows::handle_event(EventHandlerCallRef next, EventRef event, void* data) {
  auto* self = static_cast<Windows*>(data);
  if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowClose) {
    WindowRef window = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window,
                      nullptr, &window);
    return self->ask_to_close(window);
  }
  if (GetEventClass(event) == kEventClassMouse) {
    WindowRef window = nullptr;
    HIPoint where = {0, 0};
    GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr,
                      &window);
    GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr,
                      &where);
    Rect content;
    // Clicks on the frame are the Window Manager's; those in the content are host code's.
    if (GetWindowBounds(window, kWindowContentRgn, &content) == noErr && where.x >= content.left &&
        where.x < content.right && where.y >= content.top && where.y < content.bottom) {
      std::optional<Value> consumed = self->raise(window, "MouseDown",
                                                  {Value::integer(int32_t(where.x) - content.left),
                                                   Value::integer(int32_t(where.y) - content.top)});
      if (answers_true(consumed)) return noErr;
    }
    return CallNextEventHandler(next, event);
  }
  WindowRef window = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr,
                    &window);
  // In the Dock, or back from it, whoever asked: the title bar's button, the Window Manager's
  // calls, the window's own Minimize and Restore.
  if (GetEventKind(event) == kEventWindowCollapsed || GetEventKind(event) == kEventWindowExpanded) {
    self->raise(window, GetEventKind(event) == kEventWindowCollapsed ? "Minimize" : "Restore", {});
    return CallNextEventHandler(next, event);
  }
  UInt32 change = 0;
  GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof change, nullptr,
                    &change);
  if (change & kWindowBoundsChangeOriginChanged) self->raise(window, "Moved", {});
  if ((change & kWindowBoundsChangeSizeChanged) && self->find(window))
    self->raise(window, "Resized", {});
  return CallNextEventHandler(next, event);
}

void Windows::paint(WindowRef window) {
  Object* object = find(window);
  if (!object) return;
  ObjectRef self = ObjectRef::retain(object);
  const Event* event = object->cls->find_event("Paint");
  SharedHostFunction body = event ? events_.body_for(object, *event) : nullptr;
  if (body && *body) {
    exceptions_.call_back(store_, [&] {
      std::vector<Value> args{Value(make_window_graphics(store_, window))};
      (*body)(self, args);
    });
  }
  // The window may have closed while it painted.
  if (find(window)) QDFlushPortBuffer(GetWindowPort(window), nullptr);
}

}  // namespace qvr::runtime
