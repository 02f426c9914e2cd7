// A recording of the screen over the server's clock: at each tick of its rate it looks at the
// screen, and adds a frame of what changed since the last frame or lets the last frame show a
// tick longer. Finishing it takes a last look and writes the animated PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windowserver/apng_writer.h"

namespace qvr::carbon::server {

class Recorder {
 public:
  // Takes the first frame: the screen as it is now.
  Recorder(std::string path, int frames_per_second);

  void tick();
  // False when a frame could not be made or the file not written.
  bool finish();
  const std::string& path() const { return path_; }

 private:
  // After a tick, the last frame has shown for one more; then a new frame when the screen is
  // no longer what the frames so far leave.
  void look(bool after_tick);

  std::string path_;
  int width_, height_;
  ApngWriter writer_;
  std::vector<uint32_t> last_;  // the screen as the frames so far leave it
  bool failed_ = false;
};

}  // namespace qvr::carbon::server
