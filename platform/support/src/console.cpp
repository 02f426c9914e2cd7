/*
 * Sends each message to standard error or, while capturing, to one process-wide list, which
 * console_captured hands out by reference.
 */
#include "qvr/support/console.h"

#include <cstdio>

namespace qvr::support {
namespace {

struct Console {
  bool capturing = false;
  std::vector<std::string> captured;
};

Console& console() {
  static auto* state = new Console;
  return *state;
}

}  // namespace

void console_log(std::string_view line) {
  Console& c = console();
  if (c.capturing) {
    c.captured.emplace_back(line);
    return;
  }
  // The precision bounds the print, since a string_view need not end in a null character.
  std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void console_capture(bool on) {
  console().capturing = on;
  console().captured.clear();
}

const std::vector<std::string>& console_captured() {
  return console().captured;
}

}  // namespace qvr::support
