// An animated PNG (APNG) of opaque RGB frames, kept compressed in memory and written at the
// end, when the number of frames that the animation-control chunk announces is known. Each
// frame after the first covers only the rectangle that changed and is drawn over what the
// frames before left; every frame has its own delay, in ticks of a rate given once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvr::carbon::server {

class ApngWriter {
 public:
  // `ticks_per_second` is the denominator of every delay (1 to 65535).
  ApngWriter(int width, int height, int ticks_per_second);

  // A frame from premultiplied, opaque ARGB words (`stride` words a row): the rectangle at
  // (x, y) of size w × h of the picture, which is as large as the animation. The first frame
  // must cover the whole picture. False when zlib fails.
  bool add_frame(const uint32_t* pixels, int stride, int x, int y, int w, int h);
  // The last frame added shows for `ticks` more ticks. A frame shows until the next one, and
  // at least for one tick.
  void extend_last(uint32_t ticks);
  size_t frame_count() const { return frames_.size(); }
  // Writes the file; false when it cannot be written.
  bool write(const std::string& path) const;

 private:
  struct Frame {
    int x, y, w, h;
    uint32_t ticks;
    std::vector<uint8_t> deflated;  // the filtered rows, through zlib
  };

  int width_, height_, ticks_per_second_;
  std::vector<Frame> frames_;
};

}  // namespace qvr::carbon::server
