// The WindowServer module: the screen's size, running the server's clock (which delivers the
// windows' paint requests), and screenshots written as PNG files.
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
  rt::Runtime::current().run_window_server(real_arg(c, f, 0));
}

// parameter 0: the width, 1: the height.
void run_screen_size(LibCall& c, Frame&, Slot& out) {
  rt::Runtime& runtime = rt::Runtime::current();
  out.i = c.parameter == 0 ? runtime.screen_width() : runtime.screen_height();
}

}  // namespace qvr::lang
