/*
 * Prints each message first, because storing it moves the text away.
 */
#include "message_boxes.h"

#include <cstdio>

namespace qvr::runtime {

void MessageBoxes::show(std::string text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  shown_.push_back(std::move(text));
}

}  // namespace qvr::runtime
