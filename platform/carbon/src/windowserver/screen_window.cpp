/*
 * Joins the simulated screen to one X window in both directions: pictures pass from show through
 * repaint to the window, and pointer events come back through wait. The scale fixed in open links
 * the two, since pictures are multiplied by it and event positions divided by it. The last picture
 * is kept so that wait can answer an exposure without the caller. The window's end is noticed
 * while wait reads events; from then on show does nothing and wait returns empty.
 */
#include "windowserver/screen_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qvr::carbon::server {

namespace {

// Requests on a window another client destroyed fail asynchronously; the default handler
// would end the process for them. The window's end is seen in its DestroyNotify instead.
int ignore_x_errors(::Display*, XErrorEvent*) {
  return 0;
}

// Bits without a counterpart here, such as the held-button bits X puts in the same state word, are
// dropped. ShiftMask with Mod4Mask gives shiftKey | cmdKey.
UInt32 carbon_modifiers(unsigned state) {
  UInt32 modifiers = 0;
  if (state & ShiftMask) modifiers |= shiftKey;
  if (state & LockMask) modifiers |= alphaLock;
  if (state & ControlMask) modifiers |= controlKey;
  if (state & Mod1Mask) modifiers |= optionKey;  // Alt
  if (state & Mod4Mask) modifiers |= cmdKey;     // Super, where the command key sits
  return modifiers;
}

}  // namespace

struct ScreenWindow::Display {
  ::Display* x = nullptr;
  ::Window window = 0;
  // The atom a close button's ClientMessage carries, kept for wait to compare with.
  Atom delete_window = 0;
  cairo_surface_t* surface = nullptr;  // on the window
  cairo_surface_t* shown = nullptr;    // the last picture shown, for exposures
  // Xlib has one error handler for the whole process, so the one replaced is put back at the end.
  int (*previous_handler)(::Display*, XErrorEvent*) = nullptr;
  double scale = 1;  // window pixels a screen point
  // Set when the X window itself is gone, so the destructor must not destroy it again. A click on
  // the close button sets closed alone, and the window is then still ours to destroy.
  bool destroyed = false;
  bool closed = false;

  // The surfaces go first because the one on the window draws through the connection. XSync brings
  // in the errors of requests still under way while ignore_x_errors is installed; the former
  // handler returns after that. Each step tests its member, since open can fail with only part of
  // them set.
  ~Display() {
    if (shown) cairo_surface_destroy(shown);
    if (surface) cairo_surface_destroy(surface);
    if (window && !destroyed) XDestroyWindow(x, window);
    if (x) {
      XSync(x, False);
      XCloseDisplay(x);
      XSetErrorHandler(previous_handler);
    }
  }
};

std::unique_ptr<ScreenWindow> ScreenWindow::open(int screen_width, int screen_height,
                                                 std::string& why) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    why = "$DISPLAY is not set";
    return nullptr;
  }
  auto display = std::make_unique<Display>();
  display->x = XOpenDisplay(nullptr);
  if (!display->x) {
    why = std::string("the X display ") + name + " cannot be opened";
    return nullptr;
  }
  display->previous_handler = XSetErrorHandler(ignore_x_errors);
  ::Display* x = display->x;
  int screen = DefaultScreen(x);
  // The smaller ratio wins and is capped at 1, so the picture is never enlarged. A 1440 by 900
  // screen on a 720 by 900 display gives 0.5 and a window of 720 by 450. Both screen sizes must be
  // positive, as they are divisors.
  double fit = std::min({1.0, double(DisplayWidth(x, screen)) / screen_width,
                         double(DisplayHeight(x, screen)) / screen_height});
  int width = std::max(1, int(std::floor(screen_width * fit)));
  int height = std::max(1, int(std::floor(screen_height * fit)));
  // Taken from the floored width, not from fit, so the screen's width spans the window exactly. An
  // unreduced screen gives exactly 1, which repaint tests for.
  display->scale = double(width) / screen_width;
  display->window =
      XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, unsigned(width), unsigned(height), 0,
                          BlackPixel(x, screen), BlackPixel(x, screen));
  XStoreName(x, display->window, "qvr screen");
  XSizeHints* hints = XAllocSizeHints();
  if (hints) {
    // Equal minimum and maximum ask the window manager for a fixed size: the scale and the surface
    // are set up once and would not follow a resize.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(x, display->window, hints);
    XFree(hints);
  }
  // With this protocol a click on the close button arrives as a message; without it the window
  // manager may cut the whole connection.
  display->delete_window = XInternAtom(x, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x, display->window, &display->delete_window, 1);
  // Selected before the window is mapped, so that its first exposure is not missed.
  XSelectInput(
      x, display->window,
      ExposureMask | PointerMotionMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
  display->surface =
      cairo_xlib_surface_create(x, display->window, DefaultVisual(x, screen), width, height);
  XMapWindow(x, display->window);
  XFlush(x);
  return std::unique_ptr<ScreenWindow>(new ScreenWindow(std::move(display)));
}

ScreenWindow::ScreenWindow(std::unique_ptr<Display> display) : display_(std::move(display)) {}

// Defined here because unique_ptr needs the complete Display to delete it.
ScreenWindow::~ScreenWindow() = default;

bool ScreenWindow::closed() const {
  return display_->closed;
}

std::vector<PointerInput> ScreenWindow::wait(double seconds) {
  std::vector<PointerInput> input;
  Display& d = *display_;
  if (d.closed) return input;
  // Events Xlib has already read into its queue no longer make the socket readable, so XPending is
  // asked before sleeping in poll.
  if (!XPending(d.x) && seconds > 0) {
    pollfd fd = {ConnectionNumber(d.x), POLLIN, 0};
    // Rounded up so that a short wait does not become a busy loop: 0.0004 seconds gives 1
    // millisecond, not 0. One call sleeps at most a second; 5 seconds gives 1000 milliseconds.
    poll(&fd, 1, int(std::ceil(std::min(seconds, 1.0) * 1000)));
  }
  bool exposed = false;
  while (!d.closed && XPending(d.x)) {
    XEvent event;
    XNextEvent(d.x, &event);
    // Turns window pixels back into screen points: at a scale of 0.5, pixel (100, 50) is point
    // (200, 100).
    auto at = [&](int x, int y, unsigned state) {
      return PointerInput{PointerInput::Kind::move,
                          float(x / d.scale),
                          float(y / d.scale),
                          carbon_modifiers(state),
                          0,
                          0,
                          0};
    };
    switch (event.type) {
      case MotionNotify:
        input.push_back(at(event.xmotion.x, event.xmotion.y, event.xmotion.state));
        break;
      case ButtonPress:
      case ButtonRelease: {
        PointerInput in = at(event.xbutton.x, event.xbutton.y, event.xbutton.state);
        bool press = event.type == ButtonPress;
        // X numbers the middle button 2 and the right 3; buttons 4 to 7 are the wheel's
        // turns (up, down, left, right), which come as a press and a release each.
        switch (event.xbutton.button) {
          case Button1:
          case Button2:
          case Button3:
            in.kind = press ? PointerInput::Kind::press : PointerInput::Kind::release;
            in.button = event.xbutton.button == Button1   ? kEventMouseButtonPrimary
                        : event.xbutton.button == Button3 ? kEventMouseButtonSecondary
                                                          : kEventMouseButtonTertiary;
            input.push_back(in);
            break;
          case 4:
          case 5:
          case 6:
          case 7:
            // The release of a wheel button is passed over, so that one notch counts once.
            if (!press) break;
            in.kind = PointerInput::Kind::wheel;
            // Button 4 gives Y and +1, 5 gives Y and -1, 6 gives X and +1, 7 gives X and -1.
            in.axis = event.xbutton.button <= 5 ? kEventMouseWheelAxisY : kEventMouseWheelAxisX;
            in.delta = event.xbutton.button % 2 == 0 ? 1 : -1;
            input.push_back(in);
            break;
          default:
            break;
        }
        break;
      }
      case Expose:
        exposed = true;
        break;
      case ClientMessage:
        if (Atom(event.xclient.data.l[0]) == d.delete_window) d.closed = true;
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == d.window) d.destroyed = d.closed = true;
        break;
      default:
        break;
    }
  }
  // Any number of exposures in one batch costs a single repaint of the whole picture.
  if (exposed && !d.closed) repaint();
  return input;
}

// Copies the pixels, so the caller's buffer is free again on return. The kept surface is made anew
// only when the size changes.
void ScreenWindow::show(const uint32_t* pixels, int width, int height) {
  Display& d = *display_;
  if (d.closed) return;
  if (!d.shown || cairo_image_surface_get_width(d.shown) != width ||
      cairo_image_surface_get_height(d.shown) != height) {
    if (d.shown) cairo_surface_destroy(d.shown);
    d.shown = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  }
  // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards.
  cairo_surface_flush(d.shown);
  unsigned char* data = cairo_image_surface_get_data(d.shown);
  // Null when the surface could not be made.
  if (!data) return;
  int stride = cairo_image_surface_get_stride(d.shown);
  // Copied row by row because cairo's stride may be longer than the width.
  for (int row = 0; row < height; ++row)
    std::copy(pixels + size_t(row) * size_t(width), pixels + size_t(row + 1) * size_t(width),
              reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride)));
  cairo_surface_mark_dirty(d.shown);
  repaint();
}

void ScreenWindow::repaint() {
  Display& d = *display_;
  if (!d.shown || !d.surface) return;
  cairo_t* cr = cairo_create(d.surface);
  // Replaces what the window shows instead of blending the new picture over the old one.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (d.scale == 1) {
    cairo_set_source_surface(cr, d.shown, 0, 0);
  } else {
    // Scaled in memory first: cairo's scaling onto an X surface does not give back all it
    // takes.
    int width = cairo_xlib_surface_get_width(d.surface);
    int height = cairo_xlib_surface_get_height(d.surface);
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* scaling = cairo_create(scaled);
    cairo_scale(scaling, d.scale, d.scale);
    cairo_set_source_surface(scaling, d.shown, 0, 0);
    // The filter belongs to the source pattern, so it can be set only once the source is in place.
    cairo_pattern_set_filter(cairo_get_source(scaling), CAIRO_FILTER_GOOD);
    cairo_set_operator(scaling, CAIRO_OPERATOR_SOURCE);
    cairo_paint(scaling);
    cairo_destroy(scaling);
    cairo_set_source_surface(cr, scaled, 0, 0);
    cairo_surface_destroy(scaled);  // the source holds it
  }
  cairo_paint(cr);
  cairo_destroy(cr);
  // Cairo first hands its drawing to Xlib, then Xlib sends its buffer to the display.
  cairo_surface_flush(d.surface);
  XFlush(d.x);
}

}  // namespace qvr::carbon::server
