// What the overlay window tests share: overlays made as host code makes them, host windows
// over Carbon windows of their own, a server as new for each test, and the events host code
// received.
#pragma once

#include <Carbon/Carbon.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin_test.h"
#include "qvr/carbon/window_server.h"

namespace overlay_test {

using namespace plugin_test;
namespace server = qvr::carbon::window_server;

// One host event as host code received it: its name and its arguments after the instance.
struct Raised {
  std::string event;
  std::vector<Value> args;
};

class OverlayTest : public PluginTest {
 protected:
  void SetUp() override {
    server::reset();
    PluginTest::SetUp();
  }
  void TearDown() override {
    overlays_.clear();
    host_windows_.clear();
    for (WindowRef window : carbon_windows_) DisposeWindow(window);
    PluginTest::TearDown();
    server::reset();
  }

  // A new OverlayWindowQVR, as New makes it.
  ObjectRef overlay() {
    overlays_.push_back(runtime.construct(runtime.get_class("OverlayWindowQVR")));
    return overlays_.back();
  }
  // One made by Create at (left, top), width × height.
  ObjectRef created(int left, int top, int width, int height) {
    ObjectRef instance = overlay();
    EXPECT_EQ(
        call(instance, "Create", {integer(left), integer(top), integer(width), integer(height)})
            .as_integer(),
        0);
    return instance;
  }
  // The Carbon window behind an overlay or a host window: its Handle.
  WindowRef window_of(const ObjectRef& instance) {
    return reinterpret_cast<WindowRef>(
        uintptr_t(uint32_t(runtime.get_property(instance, "Handle").as_integer())));
  }
  // A host window over a new document window, shown, which the test disposes of at its end
  // unless it says it did so itself.
  ObjectRef host_window(int left, int top, int width, int height) {
    Rect content = {short(top), short(left), short(top + height), short(left + width)};
    WindowRef window = nullptr;
    EXPECT_EQ(
        CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window),
        noErr);
    ShowWindow(window);
    carbon_windows_.push_back(window);
    ObjectRef host = runtime.make_window();
    runtime.set_property(host, "Handle", integer(int32_t(uintptr_t(window))));
    host_windows_.push_back(host);
    return host;
  }
  void forget_carbon_window(WindowRef window) {
    carbon_windows_.erase(std::remove(carbon_windows_.begin(), carbon_windows_.end(), window),
                          carbon_windows_.end());
  }
  // Content bounds {top, left, bottom, right}.
  static Rect content_of(WindowRef window) {
    Rect bounds = {0, 0, 0, 0};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    return bounds;
  }
  int property(const ObjectRef& instance, const char* name) {
    return runtime.get_property(instance, name).as_integer();
  }

  // Host code's handler of the event on this instance, answering `consume` (mouse events).
  void handle(const ObjectRef& instance, const std::string& event, bool consume = false) {
    runtime.add_handler(instance, event,
                        [this, event, consume](const ObjectRef&, std::vector<Value>& args) {
                          raised.push_back({event, args});
                          // The window events are Subs.
                          return event.rfind("Window", 0) == 0 ? Value() : Value::boolean(consume);
                        });
  }
  std::vector<std::string> raised_names() const {
    std::vector<std::string> names;
    for (const Raised& r : raised) names.push_back(r.event);
    return names;
  }

  std::vector<Raised> raised;

 private:
  std::vector<ObjectRef> overlays_;
  std::vector<ObjectRef> host_windows_;
  std::vector<WindowRef> carbon_windows_;
};

}  // namespace overlay_test
