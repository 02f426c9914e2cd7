// The screen as `qvr run` shows and records it. Recordings are decoded here, chunk by chunk,
// each frame inflated and drawn over the ones before, and their pixels read. The live screen is
// shown on an X server each test starts for itself (Xvfb, on a free display number it picks
// itself), read back with XGetImage and driven with XTest's synthetic pointer, while the
// program runs as a user runs it: `qvr run --screen FILE`.
#include <gtest/gtest.h>
// After gtest, whose names X11's macros (None, Bool) would otherwise replace.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Deadline = std::chrono::steady_clock::time_point;

// Generous: under valgrind a program takes many seconds to start.
Deadline in_seconds(int seconds) {
  return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

bool past(Deadline deadline) {
  return std::chrono::steady_clock::now() > deadline;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A new folder of the test's own for programs and what they write, removed at its end: other
// runs of the same tests (another build tree's) may be going on at the same time.
struct WorkFolder {
  WorkFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
      if (c == '/') c = '_';
    std::string pattern = std::string(::testing::TempDir()) + "qvr-screen-" + name + "-XXXXXX";
    std::vector<char> made(pattern.begin(), pattern.end());
    made.push_back('\0');
    EXPECT_NE(mkdtemp(made.data()), nullptr) << pattern;
    path = made.data();
  }
  ~WorkFolder() {
    if (!path.empty() && path.find("qvr-screen-") != std::string::npos)
      std::system(("rm -rf '" + path + "'").c_str());
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  std::string path;
};

std::string write_program(const std::string& folder, const std::string& code) {
  std::string path = folder + "/program.rbs";
  std::ofstream(path) << code;
  return path;
}

// ---- Processes ----------------------------------------------------------------------------

// A child process in a folder, its output into files; killed if still running at the end.
class Process {
 public:
  // `display`: the DISPLAY it sees, "" for none.
  Process(const std::vector<std::string>& argv, const std::string& display,
          const std::string& folder, const std::string& out_path, const std::string& err_path) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The exit status once it has ended; -1 while it runs.
  int poll() {
    if (status_ >= 0 || pid_ <= 0) return status_;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_)
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  // The exit status, or -1 when it has not ended by the deadline.
  int wait(Deadline deadline) {
    while (poll() < 0 && !past(deadline)) std::this_thread::sleep_for(20ms);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

// `qvr run ARGS...` in the folder, its output in the folder's files out.txt and err.txt.
struct QvrRun {
  QvrRun(const std::string& folder, const std::vector<std::string>& args,
         const std::string& display)
      : folder(folder),
        process(command(args), display, folder, folder + "/out.txt", folder + "/err.txt") {}
  static std::vector<std::string> command(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QVR_TOOL, "run"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  std::string out() const { return read_file(folder + "/out.txt"); }
  std::string err() const { return read_file(folder + "/err.txt"); }
  std::string folder;
  Process process;
};

// An X server of the test's own: Xvfb with one screen of the size given, on the first free
// display number, which it writes to a pipe (-displayfd) once it takes connections.
class XServer {
 public:
  XServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",           "-displayfd", fd.c_str(), "-screen",  "0",
                          geometry.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(fds[0]);
      return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
    if (!name_.empty()) x_ = XOpenDisplay(name_.c_str());
  }
  ~XServer() {
    if (x_) XCloseDisplay(x_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Null when the server did not start (Xvfb missing): the tests that need one are skipped.
  Display* x() const { return x_; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  Display* x_ = nullptr;
};

// Set-up installs Xvfb: a server that does not start is a failure, not a reason to skip.
#define NEED_X_SERVER(server) \
  ASSERT_NE((server).x(), nullptr) << "Xvfb could not be started on this machine"

// ---- The screen's window on the X server ----------------------------------------------------

// The top-level window the program opened for the screen, 0 when there is none yet.
Window screen_window(Display* x) {
  Window root_return, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  XSync(x, False);
  if (!XQueryTree(x, DefaultRootWindow(x), &root_return, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name) {
      if (std::string(name) == "qvr screen") found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

int ignore_errors(Display*, XErrorEvent*) {
  return 0;
}

// The pixel of the window at (x, y) as 0xRRGGBB; -1 when it cannot be read (the window is
// not mapped yet, or gone).
long window_pixel(Display* x, Window window, int px, int py) {
  auto previous = XSetErrorHandler(ignore_errors);
  XImage* image = XGetImage(x, window, px, py, 1, 1, AllPlanes, ZPixmap);
  XSync(x, False);
  XSetErrorHandler(previous);
  if (!image) return -1;
  unsigned long pixel = XGetPixel(image, 0, 0);
  auto channel = [&](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return (pixel >> shift) & 0xFF;
  };
  long rgb = long(channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                  channel(image->blue_mask));
  XDestroyImage(image);
  return rgb;
}

struct WindowSize {
  int width = 0, height = 0;
};

WindowSize window_size(Display* x, Window window) {
  XWindowAttributes attributes;
  WindowSize size;
  if (XGetWindowAttributes(x, window, &attributes)) size = {attributes.width, attributes.height};
  return size;
}

// Waits for the screen's window to show `rgb` at the point (the program has drawn); the window,
// or 0 when the program ended or the deadline passed first.
Window wait_for_pixel(XServer& server, QvrRun& run, int px, int py, long rgb) {
  Deadline deadline = in_seconds(240);
  while (!past(deadline) && run.process.poll() < 0) {
    if (Window window = screen_window(server.x()))
      if (window_pixel(server.x(), window, px, py) == rgb) return window;
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

// The pixel once it is `rgb`, or as it is at the deadline.
long settled_pixel(Display* x, Window window, int px, int py, long rgb) {
  Deadline deadline = in_seconds(240);
  long pixel;
  while ((pixel = window_pixel(x, window, px, py)) != rgb && !past(deadline))
    std::this_thread::sleep_for(50ms);
  return pixel;
}

void send_close(Display* x, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XSync(x, False);
}

// Colours as the screen's window shows them.
constexpr long kDesktop = 0x3A6EA5;
constexpr long kGreen = 0x00FF00;

// An overlay filled with opaque green at (300, 200), 100 × 80; `events` go into its class.
std::string green_overlay(const std::string& events = "", bool clicks = false) {
  return "Class Box Inherits OverlayWindowQVR\n" + events +
         "End Class\n"
         "Dim box As New Box\n"
         "Call box.Create(300, 200, 100, 80)\n" +
         (clicks ? "box.IgnoreClicks = False\nbox.InstallEventHandler\n" : "") +
         "Dim c As CGContextQVR = box.Context\n"
         "c.SetRGBFillColor(0, 1, 0, 1)\n"
         "c.FillRect(New CGRectQVR(0, 0, 100, 80))\n"
         "box.Flush\n"
         "box.Show\n";
}

// ---- Decoding an animated PNG ---------------------------------------------------------------

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint16_t be16(const uint8_t* p) {
  return uint16_t(p[0] << 8 | p[1]);
}

struct Animation {
  int width = 0, height = 0;
  uint32_t announced_frames = 0;
  struct Frame {
    double seconds;             // how long it shows
    std::vector<uint32_t> rgb;  // the whole picture after it, 0xRRGGBB
  };
  std::vector<Frame> frames;
  std::string fault;  // what was wrong with the file, "" for nothing

  uint32_t at(size_t frame, int x, int y) const {
    return frames[frame].rgb[size_t(y) * size_t(width) + size_t(x)];
  }
};

int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Inflates a frame's data and undoes each row's filter: the frame's RGB rows.
bool unfilter(const std::vector<uint8_t>& deflated, int w, int h, std::vector<uint8_t>& rows) {
  size_t stride = size_t(w) * 3;
  std::vector<uint8_t> raw(size_t(h) * (stride + 1));
  uLongf size = uLongf(raw.size());
  if (uncompress(raw.data(), &size, deflated.data(), uLong(deflated.size())) != Z_OK ||
      size != raw.size())
    return false;
  rows.assign(size_t(h) * stride, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = &raw[size_t(y) * (stride + 1)];
    uint8_t* out = &rows[size_t(y) * stride];
    const uint8_t* up = y ? out - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
      int predicted = 0;
      switch (in[0]) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = paeth(a, b, c);
          break;
        default:
          return false;
      }
      out[i] = uint8_t(in[1 + i] + predicted);
    }
  }
  return true;
}

Animation decode_apng(const std::string& path) {
  Animation animation;
  std::string file = read_file(path);
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || std::memcmp(data, kSignature, 8) != 0) {
    animation.fault = "no PNG signature";
    return animation;
  }
  struct Control {
    uint32_t w, h, x, y;
    double seconds;
    uint8_t dispose, blend;
  };
  std::vector<uint32_t> canvas;
  Control control{};
  bool have_control = false;
  std::vector<uint8_t> deflated;
  uint32_t next_sequence = 0;
  auto finish_frame = [&] {
    if (!have_control) return;
    if (control.dispose != 0 || control.blend != 0) {
      animation.fault = "a frame disposes or blends, which these recordings never ask";
      return;
    }
    std::vector<uint8_t> rows;
    if (control.x + control.w > uint32_t(animation.width) ||
        control.y + control.h > uint32_t(animation.height) ||
        !unfilter(deflated, int(control.w), int(control.h), rows)) {
      animation.fault = "frame " + std::to_string(animation.frames.size()) + " does not decode";
      return;
    }
    for (uint32_t y = 0; y < control.h; ++y)
      for (uint32_t x = 0; x < control.w; ++x) {
        const uint8_t* p = &rows[(size_t(y) * control.w + x) * 3];
        canvas[size_t(control.y + y) * size_t(animation.width) + control.x + x] =
            uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      }
    animation.frames.push_back({control.seconds, canvas});
    deflated.clear();
    have_control = false;
  };
  size_t at = 8;
  bool ended = false;
  while (at + 12 <= file.size() && animation.fault.empty() && !ended) {
    uint32_t length = be32(data + at);
    if (at + 12 + length > file.size()) {
      animation.fault = "a chunk runs past the end";
      break;
    }
    std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
    const uint8_t* body = data + at + 8;
    if (crc32(0, data + at + 4, length + 4) != be32(body + length)) {
      animation.fault = "the CRC of a " + type + " chunk is wrong";
      break;
    }
    if (type == "IHDR") {
      animation.width = int(be32(body));
      animation.height = int(be32(body + 4));
      if (body[8] != 8 || body[9] != 2 || body[12] != 0) animation.fault = "not 8-bit RGB";
      canvas.assign(size_t(animation.width) * size_t(animation.height), 0);
    } else if (type == "acTL") {
      animation.announced_frames = be32(body);
    } else if (type == "fcTL" || type == "fdAT") {
      if (be32(body) != next_sequence++) animation.fault = "sequence numbers out of order";
      if (type == "fcTL") {
        finish_frame();
        uint16_t den = be16(body + 22);
        control = {be32(body + 4),
                   be32(body + 8),
                   be32(body + 12),
                   be32(body + 16),
                   be16(body + 20) / double(den ? den : 100),
                   body[24],
                   body[25]};
        have_control = true;
      } else {
        deflated.insert(deflated.end(), body + 4, body + length);
      }
    } else if (type == "IDAT") {
      deflated.insert(deflated.end(), body, body + length);
    } else if (type == "IEND") {
      finish_frame();
      ended = true;
    }
    at += 12 + length;
  }
  if (animation.fault.empty() && !ended) animation.fault = "no IEND chunk";
  if (animation.fault.empty() && animation.announced_frames != animation.frames.size())
    animation.fault = "acTL announces " + std::to_string(animation.announced_frames) +
                      " frames for " + std::to_string(animation.frames.size());
  return animation;
}

// How far the pixel has gone from the desktop's colour to red: the alpha of a red window over
// the desktop, from its red and blue channels.
double red_over_desktop(uint32_t rgb) {
  double red = ((rgb >> 16) & 0xFF), blue = rgb & 0xFF;
  double from_red = (red - 0x3A) / (0xFF - 0x3A), from_blue = (0xA5 - blue) / 0xA5;
  return (from_red + from_blue) / 2;
}

// ---- Recordings ------------------------------------------------------------------------------

// A red overlay at (100, 100), 80 × 60, fading in over half a second while the screen is
// recorded at `rate` frames a second, then a second of stillness.
std::string fading_red(const std::string& start_recording) {
  return "Class Box Inherits OverlayWindowQVR\nEnd Class\n"
         "Dim box As New Box\n"
         "Call box.Create(100, 100, 80, 60)\n"
         "Dim c As CGContextQVR = box.Context\n"
         "c.SetRGBFillColor(1, 0, 0, 1)\n"
         "c.FillRect(New CGRectQVR(0, 0, 80, 60))\n"
         "box.Flush\n" +
         start_recording +
         "Call box.TransitionOverlay(Nil, 4, 1, True, 0.5)\n"
         "WindowServer.Run 1.5\n"
         "Print \"faded in: \" + Str(box.Transparency)\n";
}

struct FadeCase {
  const char* how;
  std::vector<std::string> options;  // of qvr run
  std::string start;                 // the program's lines that start the recording
  int rate;
  int fade_frames;  // frames of the fade: one per tick of its half second
};

// By name: gtest would print the bytes of the record, padding and all.
void PrintTo(const FadeCase& c, std::ostream* os) {
  *os << c.how;
}

class RecordingAFade : public ::testing::TestWithParam<FadeCase> {};

TEST_P(RecordingAFade, HasAFramePerTickWithTheAlphaSteppingAndTheStillEndInOne) {
  const FadeCase& c = GetParam();
  WorkFolder work;
  const std::string& folder = work.path;
  std::string program = write_program(folder, fading_red(c.start));
  std::vector<std::string> args = c.options;
  for (std::string& a : args)
    if (a == "OUT") a = folder + "/fade.png";
  args.push_back(program);
  QvrRun run(folder, args, "");
  ASSERT_EQ(run.process.wait(in_seconds(600)), 0) << run.err();
  EXPECT_EQ(run.out(), "faded in: 1\n");
  Animation animation = decode_apng(folder + "/fade.png");
  ASSERT_EQ(animation.fault, "");
  EXPECT_EQ(animation.width, 1440);
  EXPECT_EQ(animation.height, 900);
  // The screen before the fade, one frame per tick of the fade, and nothing more while the
  // screen stays as it is.
  ASSERT_EQ(animation.frames.size(), size_t(1 + c.fade_frames));
  for (size_t k = 0; k < animation.frames.size(); ++k) {
    double expected = double(k) / c.fade_frames;
    EXPECT_NEAR(red_over_desktop(animation.at(k, 140, 130)), expected, 0.01) << "frame " << k;
    EXPECT_EQ(animation.at(k, 99, 130), uint32_t(kDesktop)) << "frame " << k;
    EXPECT_EQ(animation.at(k, 180, 130), uint32_t(kDesktop)) << "frame " << k;
    // Each fade frame shows for one tick; the last one for the rest of the run.
    if (k + 1 < animation.frames.size()) {
      EXPECT_NEAR(animation.frames[k].seconds, 1.0 / c.rate, 1e-9) << "frame " << k;
    }
  }
  EXPECT_GE(animation.frames.back().seconds, 1.0 - 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, RecordingAFade,
    ::testing::Values(
        FadeCase{"StartRecordingAt20",
                 {},
                 "WindowServer.StartRecording GetFolderItem(\"fade.png\"), 20\n",
                 20,
                 10},
        FadeCase{"StartRecordingAt60",
                 {},
                 "WindowServer.StartRecording GetFolderItem(\"fade.png\"), 60\n",
                 60,
                 30},
        // --record records from the start at 30 frames a second: the drawing before the fade
        // is invisible, the window still hidden, so the first frame is the desktop too.
        FadeCase{"RecordOption", {"--record", "OUT"}, "", 30, 15}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.how); });

TEST(Recording, OfAStillScreenIsOneFrameAsLongAsTheRun) {
  WorkFolder work;
  const std::string& folder = work.path;
  std::string program =
      write_program(folder,
                    "WindowServer.StartRecording GetFolderItem(\"still.png\"), 10\n"
                    "WindowServer.Run 2\n"
                    "WindowServer.StopRecording\n"
                    "WindowServer.StopRecording\n"  // none under way: nothing happens
                    "Print \"stopped\"\n");
  QvrRun run(folder, {program}, "");
  ASSERT_EQ(run.process.wait(in_seconds(300)), 0) << run.err();
  EXPECT_EQ(run.out(), "stopped\n");
  Animation animation = decode_apng(folder + "/still.png");
  ASSERT_EQ(animation.fault, "");
  ASSERT_EQ(animation.frames.size(), 1u);
  EXPECT_NEAR(animation.frames[0].seconds, 2, 1e-9);
  EXPECT_EQ(animation.at(0, 700, 450), uint32_t(kDesktop));
}

struct MisuseCase {
  const char* name;
  std::string code;
  std::string message;               // the line on the error stream, after the program's name
  std::vector<std::string> options;  // of qvr run
};

void PrintTo(const MisuseCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordingMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(RecordingMisuse, IsReportedAndFailsTheRun) {
  WorkFolder work;
  const std::string& folder = work.path;
  std::string program = write_program(folder, GetParam().code);
  std::vector<std::string> args = GetParam().options;
  args.push_back(program);
  QvrRun run(folder, args, "");
  EXPECT_EQ(run.process.wait(in_seconds(300)), 1);
  EXPECT_EQ(run.err().substr(0, run.err().find('\n') + 1), program + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingMisuse,
    ::testing::Values(
        MisuseCase{"NoFrames",
                   "WindowServer.StartRecording GetFolderItem(\"a.png\"), 0\n",
                   ":1: OutOfBoundsException: WindowServer.StartRecording: the frames a second "
                   "must be 1 to 1000, not 0\n",
                   {}},
        MisuseCase{"TooManyFrames",
                   "Print \"x\"\nWindowServer.StartRecording GetFolderItem(\"a.png\"), 1001\n",
                   ":2: OutOfBoundsException: WindowServer.StartRecording: the frames a second "
                   "must be 1 to 1000, not 1001\n",
                   {}},
        MisuseCase{"UnwritableFile",
                   "WindowServer.StartRecording GetFolderItem(\"/nonexistent-folder/a.png\"), 5\n"
                   "WindowServer.StopRecording\n",
                   ":2: RuntimeException: WindowServer.StopRecording: the recording could not "
                   "be written\n",
                   {}},
        // The program ran; what it showed is lost, and the run says so and fails.
        MisuseCase{"UnwritableRecordOption",
                   "Print \"ran\"\n",
                   ": the recording could not be written to /nonexistent-folder/a.png\n",
                   {"--record", "/nonexistent-folder/a.png"}}),
    [](const ::testing::TestParamInfo<MisuseCase>& info) { return std::string(info.param.name); });

// ---- The live screen -------------------------------------------------------------------------

struct DisplayCase {
  const char* name;
  int display_width, display_height;
  int window_width, window_height;  // the screen's 1440 × 900, scaled to fit
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.name;
}

const DisplayCase kDisplays[] = {
    {"LargerDisplay", 1600, 1000, 1440, 900},
    {"HalfTheScreen", 720, 450, 720, 450},
};

class LiveScreen : public ::testing::TestWithParam<DisplayCase> {
 protected:
  // A point of the simulated screen in the window.
  int scaled(int v) const { return v * GetParam().window_width / 1440; }
  // Moves the real pointer to where the window shows the point (sx, sy) of the screen.
  void move_to(Display* x, Window window, int sx, int sy) const {
    int root_x, root_y;
    Window child;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &root_x, &root_y, &child);
    XTestFakeMotionEvent(x, DefaultScreen(x), root_x + scaled(sx), root_y + scaled(sy), 0);
  }
};

TEST_P(LiveScreen, ShowsTheOverlayUntilTheWindowIsClosed) {
  const DisplayCase& d = GetParam();
  XServer server(d.display_width, d.display_height);
  NEED_X_SERVER(server);
  WorkFolder work;
  const std::string& folder = work.path;
  QvrRun run(folder, {"--screen", write_program(folder, green_overlay() + "Print \"shown\"\n")},
             server.name());
  Window window = wait_for_pixel(server, run, scaled(350), scaled(240), kGreen);
  ASSERT_NE(window, 0u) << run.err();
  WindowSize size = window_size(server.x(), window);
  EXPECT_EQ(size.width, d.window_width);
  EXPECT_EQ(size.height, d.window_height);
  // Inside the overlay and on the desktop around it, away from the edges that scaling blends.
  EXPECT_EQ(window_pixel(server.x(), window, scaled(310), scaled(210)), kGreen);
  EXPECT_EQ(window_pixel(server.x(), window, scaled(390), scaled(270)), kGreen);
  EXPECT_EQ(window_pixel(server.x(), window, scaled(280), scaled(240)), kDesktop);
  EXPECT_EQ(window_pixel(server.x(), window, scaled(350), scaled(300)), kDesktop);
  EXPECT_EQ(window_pixel(server.x(), window, scaled(1400), scaled(850)), kDesktop);
  // The program's last line has run; it goes on while its window is visible.
  EXPECT_EQ(run.out(), "shown\n");
  EXPECT_EQ(run.process.poll(), -1);
  send_close(server.x(), window);
  EXPECT_EQ(run.process.wait(in_seconds(240)), 0) << run.err();
  EXPECT_EQ(run.err(), "");
}

TEST_P(LiveScreen, TheRealPointerReachesTheHandlerInScreenCoordinates) {
  XServer server(GetParam().display_width, GetParam().display_height);
  NEED_X_SERVER(server);
  WorkFolder work;
  const std::string& folder = work.path;
  std::string events =
      "  Event MouseMoved(x As Double, y As Double, ModifierKeys As Integer, MouseDeltaX As "
      "Double, MouseDeltaY As Double) As Boolean\n"
      "    Print \"moved \" + Str(x) + \" \" + Str(y)\n"
      "  End Event\n"
      "  Event MouseDown(x As Double, y As Double, ModifierKeys As Integer, MouseButton As "
      "Integer, ClickCount As Integer) As Boolean\n"
      "    Print \"down \" + Str(x) + \" \" + Str(y) + \" keys \" + Str(ModifierKeys) + \" "
      "button \" + Str(MouseButton)\n"
      "  End Event\n"
      "  Event MouseUp(x As Double, y As Double, ModifierKeys As Integer, MouseButton As "
      "Integer, ClickCount As Integer) As Boolean\n"
      "    Print \"up \" + Str(x) + \" \" + Str(y)\n"
      "    If MouseButton = 2 Then Close\n"  // the last window gone, the run ends
      "  End Event\n"
      "  Event MouseWheelMoved(x As Double, y As Double, ModifierKeys As Integer, axis As "
      "Integer, delta As Integer) As Boolean\n"
      "    Print \"wheel \" + Str(x) + \" \" + Str(y) + \" axis \" + Str(axis) + \" delta \" + "
      "Str(delta)\n"
      "  End Event\n";
  QvrRun run(folder, {"--screen", write_program(folder, green_overlay(events, true))},
             server.name());
  Display* x = server.x();
  Window window = wait_for_pixel(server, run, scaled(350), scaled(240), kGreen);
  ASSERT_NE(window, 0u) << run.err();
  int root_x, root_y;
  Window child;
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &root_x, &root_y, &child);
  auto move = [&](int sx, int sy) {
    XTestFakeMotionEvent(x, DefaultScreen(x), root_x + scaled(sx), root_y + scaled(sy), 0);
  };
  auto key = [&](KeySym sym, bool down) {
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, sym), down, 0);
  };
  // Over the overlay, a click with shift held, the wheel turned up, down and left; then a
  // right click with control and alt held.
  move(320, 210);
  key(XK_Shift_L, true);
  XTestFakeButtonEvent(x, Button1, True, 0);
  XTestFakeButtonEvent(x, Button1, False, 0);
  key(XK_Shift_L, false);
  for (unsigned wheel : {4u, 5u, 6u}) {
    XTestFakeButtonEvent(x, wheel, True, 0);
    XTestFakeButtonEvent(x, wheel, False, 0);
  }
  move(380, 260);
  key(XK_Control_L, true);
  key(XK_Alt_L, true);
  XTestFakeButtonEvent(x, Button3, True, 0);
  XTestFakeButtonEvent(x, Button3, False, 0);
  key(XK_Alt_L, false);
  key(XK_Control_L, false);
  XSync(x, False);
  ASSERT_EQ(run.process.wait(in_seconds(240)), 0) << run.err();
  std::string out = run.out();
  // The window's pixels are the screen's points scaled: each lands on the point it shows.
  EXPECT_NE(out.find("moved 320 210\ndown 320 210 keys 512 button 1\nup 320 210\n"
                     "wheel 320 210 axis 1 delta 1\nwheel 320 210 axis 1 delta -1\n"
                     "wheel 320 210 axis 0 delta 1\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("moved 380 260\ndown 380 260 keys 6144 button 2\nup 380 260\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(run.err(), "");
}

TEST_P(LiveScreen, APressOnATitleBarDragsTheWindowAndWhatIsAttachedToIt) {
  XServer server(GetParam().display_width, GetParam().display_height);
  NEED_X_SERVER(server);
  WorkFolder work;
  const std::string& folder = work.path;
  // A host window with its content at (200, 150), 400 × 300: its title bar is the 22 points
  // above that. The overlay attached to it takes its content's bounds.
  std::string program =
      "Class Spot Inherits OverlayWindowQVR\nEnd Class\n"
      "Class Desk Inherits Window\n"
      "  Dim Attached As Spot\n"
      "  Event Paint(g As Graphics)\n"
      "    Dim c As CGContextQVR = Self.CGContextQVR\n"
      "    c.SetRGBFillColor(0, 0, 1, 1)\n"
      "    c.FillRect(New CGRectQVR(0, 0, Width, Height))\n"
      "    c.Flush\n"
      "  End Event\n"
      "  Event Moved()\n"
      "    If Attached = Nil Then Return  ' placed by the program\n"
      "    Print \"moved to \" + Str(Left) + \", \" + Str(Top) + \"; overlay at \" + "
      "Str(Attached.Left) + \", \" + Str(Attached.Top)\n"
      "  End Event\n"
      "End Class\n"
      "Dim desk As New Desk\n"
      "desk.Left = 200\ndesk.Top = 150\ndesk.Width = 400\ndesk.Height = 300\n"
      "desk.Show\n"
      "desk.Attached = New Spot\n"
      "Call desk.Attached.Create(0, 0, 50, 50)\n"
      "desk.Attached.AttachToWindow(desk, True)\n"
      "desk.Attached.Show\n";
  QvrRun run(folder, {"--screen", write_program(folder, program)}, server.name());
  Display* x = server.x();
  Window window = wait_for_pixel(server, run, scaled(250), scaled(250), 0x0000FF);
  ASSERT_NE(window, 0u) << run.err();
  move_to(x, window, 300, 140);
  XTestFakeButtonEvent(x, Button1, True, 0);
  move_to(x, window, 400, 190);
  XTestFakeButtonEvent(x, Button1, False, 0);
  XSync(x, False);
  std::string expected = "moved to 300, 200; overlay at 300, 200\n";
  Deadline deadline = in_seconds(240);
  while (run.out().find(expected) == std::string::npos && !past(deadline) && run.process.poll() < 0)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(run.out(), expected);
  // The window shows where it went, once redrawn: its content's old place is desktop, its
  // new one blue.
  EXPECT_EQ(settled_pixel(x, window, scaled(250), scaled(170), kDesktop), kDesktop);
  EXPECT_EQ(settled_pixel(x, window, scaled(550), scaled(450), 0x0000FF), 0x0000FF);
  send_close(x, window);
  EXPECT_EQ(run.process.wait(in_seconds(240)), 0) << run.err();
  EXPECT_EQ(run.err(), "");
}

// The real pointer's press and release on the close button click it, rather than drag the
// window: CancelClose and Close are raised, and with its last window closed the run ends.
TEST_P(LiveScreen, AClickOnTheCloseButtonClosesTheWindow) {
  XServer server(GetParam().display_width, GetParam().display_height);
  NEED_X_SERVER(server);
  WorkFolder work;
  const std::string& folder = work.path;
  // The content at (200, 150): the structure's top left is (199, 128), and the close button
  // lies 8 points in and 4 down, 14 across.
  std::string program =
      "Class Doc Inherits Window\n"
      "  Event CancelClose(appQuitting As Boolean) As Boolean\n"
      "    Print \"asked\"\n"
      "  End Event\n"
      "  Event Close()\n"
      "    Print \"closing at \" + Str(Left) + \", \" + Str(Top)\n"
      "  End Event\n"
      "End Class\n"
      "Dim d As New Doc\n"
      "d.Left = 200\nd.Top = 150\nd.Width = 400\nd.Height = 300\n"
      "d.Show\n";
  QvrRun run(folder, {"--screen", write_program(folder, program)}, server.name());
  Display* x = server.x();
  Window window = wait_for_pixel(server, run, scaled(300), scaled(250), 0xFFFFFF);
  ASSERT_NE(window, 0u) << run.err();
  move_to(x, window, 214, 139);
  XTestFakeButtonEvent(x, Button1, True, 0);
  XTestFakeButtonEvent(x, Button1, False, 0);
  XSync(x, False);
  EXPECT_EQ(run.process.wait(in_seconds(240)), 0) << run.err();
  EXPECT_EQ(run.out(), "asked\nclosing at 200, 150\n");
  EXPECT_EQ(run.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Displays, LiveScreen, ::testing::ValuesIn(kDisplays),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                           return std::string(info.param.name);
                         });

struct CloseCase {
  const char* name;
  std::string program_end;  // after the overlay is shown
  bool destroy;             // the window destroyed, rather than asked to close
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class ClosingTheScreen : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosingTheScreen, EndsTheRun) {
  const CloseCase& c = GetParam();
  XServer server(1600, 1000);
  NEED_X_SERVER(server);
  WorkFolder work;
  const std::string& folder = work.path;
  QvrRun run(folder, {"--screen", write_program(folder, green_overlay() + c.program_end)},
             server.name());
  Window window = wait_for_pixel(server, run, 350, 240, kGreen);
  ASSERT_NE(window, 0u) << run.err();
  if (c.destroy) {
    XDestroyWindow(server.x(), window);
    XSync(server.x(), False);
  } else {
    send_close(server.x(), window);
  }
  EXPECT_EQ(run.process.wait(in_seconds(240)), 0) << run.err();
  EXPECT_EQ(run.out(), "");
  EXPECT_EQ(run.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTheScreen,
    ::testing::Values(
        CloseCase{"AfterTheLastLineAsked", "", false},
        CloseCase{"AfterTheLastLineDestroyed", "", true},
        // In the middle of a long Run the program ends there, as with Quit.
        CloseCase{"DuringRunAsked", "WindowServer.Run 3600\nPrint \"after\"\n", false},
        CloseCase{"DuringRunDestroyed", "WindowServer.Run 3600\nPrint \"after\"\n", true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

struct ClockCase {
  const char* name;
  std::string fade;  // the lines that fade the overlay in over half a second
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.name;
}

class LiveScreenClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(LiveScreenClock, FollowsRealTime) {
  XServer server(1600, 1000);
  NEED_X_SERVER(server);
  WorkFolder work;
  const std::string& folder = work.path;
  // The half-second fade takes half a second of real time. (Headless, the synchronous one
  // would be done at once, and Run 0 would never move the clock on.)
  std::string program =
      "Dim started As Double = Microseconds\n"
      "WindowServer.Show\n"
      "Class Box Inherits OverlayWindowQVR\nEnd Class\n"
      "Dim box As New Box\n"
      "Call box.Create(100, 100, 80, 60)\n" +
      GetParam().fade +
      "Print \"faded in: \" + Str(box.Transparency)\n"
      "Print \"real time: \" + Str((Microseconds - started) / 1000000 >= 0.5)\n"
      "box.Close\n";
  QvrRun run(folder, {write_program(folder, program)}, server.name());
  ASSERT_EQ(run.process.wait(in_seconds(240)), 0) << run.err();
  EXPECT_EQ(run.out(), "faded in: 1\nreal time: True\n");
  EXPECT_EQ(run.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Transitions, LiveScreenClock,
    ::testing::Values(
        // Run 0 runs the clock only as far as real time has gone.
        ClockCase{"Asynchronous",
                  "Call box.TransitionOverlay(Nil, 4, 1, True, 0.5)\n"
                  "While box.Transparency < 1\n"
                  "  WindowServer.Run 0\n"
                  "Wend\n"},
        // The call returns when the fade has been shown through.
        ClockCase{"Synchronous", "Call box.TransitionOverlay(Nil, 4, 1, False, 0.5)\n"}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

struct HeadlessCase {
  const char* name;
  std::vector<std::string> options;
  std::string first_line;  // of the program
  std::string said;        // on the error stream
};

void PrintTo(const HeadlessCase& c, std::ostream* os) {
  *os << c.name;
}

class WithoutADisplay : public ::testing::TestWithParam<HeadlessCase> {};

TEST_P(WithoutADisplay, TheProgramSaysSoOnceAndRunsHeadless) {
  const HeadlessCase& c = GetParam();
  WorkFolder work;
  const std::string& folder = work.path;
  // The simulated clock: the fade is half done after a quarter of a second, at once.
  std::string program =
      write_program(folder, c.first_line + green_overlay() +
                                "box.Hide\n"
                                "Call box.TransitionOverlay(Nil, 4, 1, True, 0.5)\n"
                                "WindowServer.Run 0.25\n"
                                "Print \"half way: \" + Str(box.Transparency)\n");
  std::vector<std::string> args = c.options;
  args.push_back(program);
  QvrRun run(folder, args, "");
  ASSERT_EQ(run.process.wait(in_seconds(300)), 0) << run.err();
  EXPECT_EQ(run.out(), "half way: 0.5\n");
  EXPECT_EQ(run.err(), c.said);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WithoutADisplay,
    ::testing::Values(HeadlessCase{"ScreenOption",
                                   {"--screen"},
                                   "",
                                   "qvr run: --screen: $DISPLAY is not set; running without "
                                   "showing the screen\n"},
                      HeadlessCase{"Show",
                                   {},
                                   "WindowServer.Show\n",
                                   "WindowServer.Show: $DISPLAY is not set; the screen is not "
                                   "shown\n"}),
    [](const ::testing::TestParamInfo<HeadlessCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
