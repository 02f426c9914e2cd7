// A window class saved as a window: the place, size and title its windows open with.
#pragma once

#include <string>

namespace qvr::runtime {

struct WindowForm {
  int left = 60, top = 80, width = 600, height = 400;
  bool centred = false;  // in the middle of the screen, whatever left and top say
  std::string title;
  bool visible = true;  // shown once its Open event has run
};

}  // namespace qvr::runtime
