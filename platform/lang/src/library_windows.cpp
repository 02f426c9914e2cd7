// The WindowServer module: the screen's size, running the server's clock (which delivers the
// windows' paint requests), screenshots written as PNG files, the screen shown on the X
// display and recorded as an animated PNG, and the user's input: the pointer, the modifier
// keys, and windows dragged, resized and collapsed.
#include "library_functions.h"
#include "machine.h"
#include "nodes.h"
#include "qvr/runtime/folder_item.h"

namespace qvr::lang {

void run_screenshot(LibCall& c, Frame& f, Slot&) {
  rt::ObjectRef file = object_arg(c, f, 0, "WindowServer.Screenshot");
  if (!rt::Runtime::current().write_screenshot(rt::folder_item_path_on_disk(file)))
    raise_error("RuntimeException",
                "WindowServer.Screenshot could not write " + rt::folder_item_path(file));
}

void run_window_server(LibCall& c, Frame& f, Slot&) {
  rt::Runtime& runtime = rt::Runtime::current();
  runtime.run_window_server(real_arg(c, f, 0));
  // The user closed the screen's window: the program ends, as with Quit; the windows still
  // open are asked to close once the program has unwound.
  if (runtime.screen_closed()) {
    Machine& m = machine();
    m.quit_status = 0;
    m.quitting = true;
    m.ending_by_quit = true;
    raise_error("RuntimeException", "Quit");
  }
}

// Without a display the program goes on headless, and says so once.
void run_show_screen(LibCall&, Frame&, Slot&) {
  std::string why = rt::Runtime::current().show_screen();
  if (why.empty()) return;
  std::string line = "WindowServer.Show: " + why + "; the screen is not shown\n";
  std::fwrite(line.data(), 1, line.size(), machine().err);
  std::fflush(machine().err);
}

void run_start_recording(LibCall& c, Frame& f, Slot&) {
  rt::ObjectRef file = object_arg(c, f, 0, "WindowServer.StartRecording");
  int64_t rate = whole_arg(c, f, 1);
  if (rate < 1 || rate > 1000)
    raise_error("OutOfBoundsException",
                "WindowServer.StartRecording: the frames a second must be 1 to 1000, not " +
                    std::to_string(rate));
  rt::Runtime& runtime = rt::Runtime::current();
  if (!runtime.stop_recording())
    raise_error("RuntimeException",
                "WindowServer.StartRecording: the recording before could not be written");
  runtime.start_recording(rt::folder_item_path_on_disk(file), int(rate));
}

void run_stop_recording(LibCall&, Frame&, Slot&) {
  if (!rt::Runtime::current().stop_recording())
    raise_error("RuntimeException",
                "WindowServer.StopRecording: the recording could not be written");
}

// parameter 0: the width, 1: the height.
void run_screen_size(LibCall& c, Frame&, Slot& out) {
  rt::Runtime& runtime = rt::Runtime::current();
  out.i = c.parameter == 0 ? runtime.screen_width() : runtime.screen_height();
}

void run_mouse_move(LibCall& c, Frame& f, Slot&) {
  rt::Runtime::current().mouse_move(real_arg(c, f, 0), real_arg(c, f, 1));
}

// parameter 1: down, 0: up.
void run_mouse_button(LibCall& c, Frame&, Slot&) {
  if (c.parameter)
    rt::Runtime::current().mouse_down();
  else
    rt::Runtime::current().mouse_up();
}

void run_scroll(LibCall& c, Frame& f, Slot&) {
  rt::Runtime::current().scroll(whole_arg(c, f, 0), whole_arg(c, f, 1));
}

void run_modifiers(LibCall& c, Frame& f, Slot&) {
  rt::Runtime::current().set_modifiers(whole_arg(c, f, 0));
}

// parameter 0: DragWindow w, dx, dy; 1: ResizeWindow w, width, height; 2: CollapseWindow w
// [, collapse].
void run_window_action(LibCall& c, Frame& f, Slot&) {
  static const char* const kNames[] = {"WindowServer.DragWindow", "WindowServer.ResizeWindow",
                                       "WindowServer.CollapseWindow"};
  rt::ObjectRef window = object_arg(c, f, 0, kNames[c.parameter]);
  rt::Runtime& runtime = rt::Runtime::current();
  bool shown;
  if (c.parameter == 0)
    shown = runtime.drag_window(window, whole_arg(c, f, 1), whole_arg(c, f, 2));
  else if (c.parameter == 1)
    shown = runtime.resize_window(window, whole_arg(c, f, 1), whole_arg(c, f, 2));
  else
    shown = runtime.collapse_window(window, c.args.size() < 2 || !c.args[1] || whole_arg(c, f, 1));
  if (!shown)
    raise_error("RuntimeException", std::string(kNames[c.parameter]) + ": the window is closed");
}

}  // namespace qvr::lang
