// The built-in class window: New Window opens a document window at the host's default place;
// its content's place and size in global coordinates, its title and visibility, Show, Hide and
// Refresh; the Paint event the window server's paint requests raise, and MouseDown, Moved,
// Resized, Minimize and Restore, which the window's Carbon events raise. (New Window, Close,
// and the Minimize, Restore and Maximize methods are the members of Windows, which owns what
// they make and sees what their events raise.)
#include "built_in_members.h"
#include "host_fields.h"
#include "qvr/carbon/window_server.h"
#include "windows.h"

namespace qvr::runtime {

namespace {

WindowRef window_of(const Object* window) {
  const Property* handle = window->cls->find_property("Handle");
  return reinterpret_cast<WindowRef>(
      uintptr_t(uint32_t(read_host_field(window, *handle).as_integer())));
}

enum class Edge { left, top, width, height };

// The port's bounds are where the content lies, also while the window is collapsed and its
// content region is empty.
Value content_edge(const Object* window, Edge edge) {
  Rect r = {0, 0, 0, 0};
  if (GetWindowBounds(window_of(window), kWindowGlobalPortRgn, &r) != noErr)
    return Value::integer(0);
  switch (edge) {
    case Edge::left:
      return Value::integer(r.left);
    case Edge::top:
      return Value::integer(r.top);
    case Edge::width:
      return Value::integer(r.right - r.left);
    case Edge::height:
      return Value::integer(r.bottom - r.top);
  }
  return Value::integer(0);
}

// Moves or sizes the content; a size below 1 or a place beyond QuickDraw's 16-bit coordinates
// is refused by the Window Manager and changes nothing.
void set_content_edge(const Object* window, Edge edge, const Value& value) {
  WindowRef ref = window_of(window);
  Rect r;
  if (GetWindowBounds(ref, kWindowGlobalPortRgn, &r) != noErr) return;
  int32_t v = value.as_integer();
  if (v < -32768 || v > 32767) return;
  short width = short(r.right - r.left), height = short(r.bottom - r.top);
  switch (edge) {
    case Edge::left:
      r.left = short(v);
      r.right = short(v + width);
      break;
    case Edge::top:
      r.top = short(v);
      r.bottom = short(v + height);
      break;
    case Edge::width:
      r.right = short(r.left + v);
      break;
    case Edge::height:
      r.bottom = short(r.top + v);
      break;
  }
  SetWindowBounds(ref, kWindowContentRgn, &r);
}

// The title is kept with the object, as host code gave it, and handed to the window's title
// bar.
Value title_of(Object* window) {
  auto* state = built_in_state<WindowState>(window);
  return state ? state->title : Value(StringRef());
}

void set_title(Object* window, const Value& title) {
  auto* state = built_in_state<WindowState>(window);
  if (!state) return;
  state->title = title;
  if (state->made) show_title(state->made, title);
}

void add_edge(Class& cls, const char* name, Edge edge) {
  add_computed(
      cls, name, kInteger, [edge](Object* o) { return content_edge(o, edge); },
      [edge](Object* o, const Value& v) { set_content_edge(o, edge, v); });
}

}  // namespace

const Class* add_window(ClassTable& classes) {
  Class& cls = classes.add("window", ClassKind::BuiltIn, nullptr, nullptr);
  add_field(cls, "Handle", kInteger, true, Value::integer(0));
  add_computed(cls, "Title", kString, title_of, set_title);
  add_edge(cls, "Left", Edge::left);
  add_edge(cls, "Top", Edge::top);
  add_edge(cls, "Width", Edge::width);
  add_edge(cls, "Height", Edge::height);
  add_computed(
      cls, "Visible", kBoolean,
      [](Object* o) { return Value::boolean(IsWindowVisible(window_of(o))); },
      [](Object* o, const Value& v) {
        if (v.as_boolean())
          ShowWindow(window_of(o));
        else
          HideWindow(window_of(o));
      });
  add_host_method(cls, "Show", [](const ObjectRef& self, std::vector<Value>&) {
    ShowWindow(window_of(self.get()));
    return Value();
  });
  add_host_method(cls, "Hide", [](const ObjectRef& self, std::vector<Value>&) {
    HideWindow(window_of(self.get()));
    return Value();
  });
  add_host_method(cls, "Refresh", [](const ObjectRef& self, std::vector<Value>&) {
    carbon::window_server::request_paint(window_of(self.get()));
    return Value();
  });
  for (const char* declaration :
       {"Paint(g as graphics)", "MouseDown(x as integer, y as integer) as boolean", "Moved",
        "Resized", "Minimize", "Restore"}) {
    Event event;
    event.declaration = parse_declaration(declaration);
    ClassTable::add_event(cls, std::move(event));
  }
  return &cls;
}

}  // namespace qvr::runtime
