// The window server's events: the input read as a sequence of actions on host windows (made,
// shown, hidden, moved, resized, minimised, maximised, closed), of the user (the pointer moved,
// its buttons, the wheel, the modifier keys, windows dragged, resized and collapsed), of the
// clock and of screenshots, with an overlay window of the plug-in attached to a host window,
// its event handler installed and host code handling every event it raises. Whatever order
// they come in, every event must reach live windows only.
#include <Carbon/Carbon.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "plugin_host.h"
#include "qvr/carbon/window_server.h"

namespace rt = qvr::runtime;
namespace server = qvr::carbon::window_server;
using rt::Value;

namespace {

// A coordinate on and around the screen.
int coordinate(fuzz::Reader& in) {
  return in.word() % 1800 - 100;
}

// Where screenshots to a file go: a file of this process's own, removed after each.
const std::string& screenshot_path() {
  static const std::string path = [] {
    char name[] = "/tmp/qvr-fuzz-window-events-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  return path;
}

const char* const kOverlayEvents[] = {"MouseDown",    "MouseUp",         "MouseMoved",
                                      "MouseDragged", "MouseWheelMoved", "MouseEnter",
                                      "MouseExit",    "WindowClosed",    "WindowBoundsChanged",
                                      "WindowShown",  "WindowHidden"};

WindowRef window_of(rt::Runtime& runtime, const rt::ObjectRef& instance) {
  return reinterpret_cast<WindowRef>(
      uintptr_t(uint32_t(runtime.get_property(instance, "Handle").as_integer())));
}

struct Session {
  rt::Runtime& runtime;
  fuzz::Reader in;
  std::vector<rt::ObjectRef> windows;  // host windows
  rt::ObjectRef overlay;
  bool consume = false;  // what host code's mouse event handlers answer
  uint32_t seen = 0;     // the events host code received, so that they are not optimised away

  rt::ObjectRef new_window() {
    windows.push_back(runtime.construct(runtime.get_class("Window")));
    return windows.back();
  }
  // A host window chosen by the input (the overlay for one index past them), or null.
  WindowRef target() {
    size_t index = in.byte() % (windows.size() + 1);
    return window_of(runtime, index < windows.size() ? windows[index] : overlay);
  }
  rt::ObjectRef host_window() {
    if (windows.empty()) return nullptr;
    return windows[in.byte() % windows.size()];
  }

  void handle_overlay_events() {
    for (const char* event : kOverlayEvents) {
      bool sub = std::string(event).rfind("Window", 0) == 0;
      runtime.add_handler(overlay, event,
                          [this, sub](const rt::ObjectRef&, std::vector<Value>& args) {
                            seen += uint32_t(args.size()) + 1;
                            return sub ? Value() : Value::boolean(consume);
                          });
    }
  }

  void overlay_action() {
    switch (in.byte() % 12) {
      case 0:
        runtime.call_method(overlay, "Show");
        break;
      case 1:
        runtime.call_method(overlay, "Hide");
        break;
      case 2:
        runtime.call_method(overlay, "SetBounds",
                            {Value::integer(coordinate(in)), Value::integer(coordinate(in)),
                             Value::integer(in.word() % 600), Value::integer(in.word() % 600)});
        break;
      case 3: {
        rt::ObjectRef window = host_window();
        if (window)
          runtime.call_method(
              overlay, "AttachToWindow",
              {Value(window), Value::boolean(in.byte() & 1), Value::boolean(in.byte() & 1)});
        break;
      }
      case 4:
        runtime.call_method(overlay, "UnAttachToWindow");
        break;
      case 5:
        runtime.call_method(overlay, "InstallEventHandler");
        break;
      case 6:
        runtime.call_method(overlay, "RemoveEventHandler");
        break;
      case 7: {  // a drawing, flushed
        Value context = runtime.call_method(overlay, "Context");
        if (context.as_object()) {
          runtime.call_method(context.as_object(), "SetRGBFillColor",
                              {Value::number(1), Value::number(0), Value::number(0),
                               Value::number(in.byte() / 255.0)});
          rt::ObjectRef rect = runtime.construct(
              runtime.get_class("CGRectQVR"), {Value::number(0), Value::number(0),
                                               Value::number(in.byte()), Value::number(in.byte())});
          runtime.call_method(context.as_object(), "FillRect", {Value(rect)});
        }
        runtime.call_method(overlay, "Flush");
        break;
      }
      case 8:
        runtime.call_method(overlay, "Close");
        break;
      case 9:
        runtime.call_method(overlay, "Create",
                            {Value::integer(coordinate(in)), Value::integer(coordinate(in)),
                             Value::integer(in.word() % 600), Value::integer(in.word() % 600)});
        break;
      case 10:
        runtime.set_property(overlay, "IgnoreClicks", Value::boolean(in.byte() & 1));
        break;
      case 11:
        consume = !consume;
        break;
    }
  }

  void step() {
    switch (in.byte() % 21) {
      case 0:
        if (windows.size() < 4) new_window();
        break;
      case 1:
        if (WindowRef w = target()) ShowWindow(w);
        break;
      case 2:
        if (WindowRef w = target()) HideWindow(w);
        break;
      case 3: {
        WindowRef w = target();
        short left = short(coordinate(in)), top = short(coordinate(in));
        if (w) MoveWindow(w, left, top, false);
        break;
      }
      case 4: {
        WindowRef w = target();
        // Sizes that the pixels of a window of them fit in memory (negative ones too).
        short width = short(in.word() % 1600), height = short(in.word() % 1600);
        if (w) SizeWindow(w, width, height, true);
        break;
      }
      case 5:  // host code closes a window
        if (rt::ObjectRef window = host_window()) runtime.call_method(window, "Close");
        break;
      case 6:
      case 7: {
        int x = coordinate(in), y = coordinate(in);
        server::mouse_move(x + in.byte() / 256.0, y);
        break;
      }
      case 8:
        server::mouse_down(in.byte() % 4);
        break;
      case 9:
        server::mouse_up();
        break;
      case 10: {
        int axis = in.byte() % 3;
        server::scroll(axis, int8_t(in.byte()));
        break;
      }
      case 11:
        server::set_modifiers(uint16_t(in.word()));
        break;
      case 12: {
        WindowRef w = target();
        int dx = in.word() % 400, dy = in.word() % 400;
        if (w) server::drag_window(w, dx, dy);
        break;
      }
      case 13: {
        WindowRef w = target();
        int width = in.word() % 800, height = in.word() % 800;
        if (w) server::resize_window(w, width, height);
        break;
      }
      case 14: {
        WindowRef w = target();
        bool collapse = in.byte() & 1;
        if (w) server::collapse_window(w, collapse);
        break;
      }
      case 15:  // the user clicks a close box
        if (WindowRef w = target()) server::close_window(w);
        break;
      case 16:
        server::run(in.byte() / 32.0);
        break;
      case 17: {
        server::ScreenImage image = server::screenshot();
        if (image.width > 0) seen += image.at(image.width / 2, image.height / 2);
        break;
      }
      case 18:
        if (in.byte() % 8 == 0) {  // rarely: it writes a whole screen
          runtime.write_screenshot(screenshot_path());
          unlink(screenshot_path().c_str());
        }
        break;
      case 19:
        overlay_action();
        break;
      case 20:  // a host window minimised, restored or maximised by its own methods
        if (rt::ObjectRef window = host_window()) {
          static const char* const kMethods[] = {"Minimize", "Restore", "Maximize"};
          runtime.call_method(window, kMethods[in.byte() % 3]);
        }
        break;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::Runtime& runtime = fuzz::host();
  Session session{runtime, fuzz::Reader{data, size}, {}, nullptr};
  try {
    rt::ObjectRef window = session.new_window();
    ShowWindow(window_of(runtime, window));
    session.overlay = runtime.construct(runtime.get_class("OverlayWindowQVR"));
    runtime.call_method(
        session.overlay, "Create",
        {Value::integer(120), Value::integer(120), Value::integer(200), Value::integer(100)});
    runtime.set_property(session.overlay, "IgnoreClicks", Value::boolean(false));
    session.handle_overlay_events();
    runtime.call_method(session.overlay, "InstallEventHandler");
    runtime.call_method(session.overlay, "AttachToWindow",
                        {Value(window), Value::boolean(true), Value::boolean(true)});
    runtime.call_method(session.overlay, "Show");
    for (int step = 0; step < 64 && !session.in.done(); ++step) session.step();
  } catch (const rt::HostException&) {
  }
  // The next input starts from no button down, no modifiers and none of these windows.
  server::mouse_up();
  server::set_modifiers(0);
  session.overlay = nullptr;
  for (rt::ObjectRef& window : session.windows) {
    try {
      runtime.call_method(window, "Close");
    } catch (const rt::HostException&) {
    }
  }
  session.windows.clear();
  server::run(0);
  return 0;
}
