#include "windowserver/apng_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qvr::carbon::server {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value));
}

// A chunk: its length, its type, its data and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
  put32(out, uint32_t(crc));
}

// The rows of the rectangle, each behind filter byte 0 (none): the frames are mostly flat
// colour, which deflate takes down well without filtering.
std::vector<uint8_t> rows_of(const uint32_t* pixels, int stride, int x, int y, int w, int h) {
  std::vector<uint8_t> rows;
  rows.reserve(size_t(h) * (size_t(w) * 3 + 1));
  for (int row = 0; row < h; ++row) {
    rows.push_back(0);
    const uint32_t* p = pixels + size_t(y + row) * size_t(stride) + size_t(x);
    for (int column = 0; column < w; ++column) {
      uint32_t argb = p[column];  // opaque, so premultiplied is plain
      rows.push_back(uint8_t(argb >> 16));
      rows.push_back(uint8_t(argb >> 8));
      rows.push_back(uint8_t(argb));
    }
  }
  return rows;
}

}  // namespace

ApngWriter::ApngWriter(int width, int height, int ticks_per_second)
    : width_(width), height_(height), ticks_per_second_(std::clamp(ticks_per_second, 1, 65535)) {}

bool ApngWriter::add_frame(const uint32_t* pixels, int stride, int x, int y, int w, int h) {
  std::vector<uint8_t> rows = rows_of(pixels, stride, x, y, w, h);
  uLongf size = compressBound(uLong(rows.size()));
  std::vector<uint8_t> deflated(size);
  if (compress2(deflated.data(), &size, rows.data(), uLong(rows.size()), 6) != Z_OK) return false;
  deflated.resize(size);
  frames_.push_back(Frame{x, y, w, h, 0, std::move(deflated)});
  return true;
}

void ApngWriter::extend_last(uint32_t ticks) {
  if (!frames_.empty()) frames_.back().ticks += ticks;
}

bool ApngWriter::write(const std::string& path) const {
  if (frames_.empty()) return false;
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> data;
  put32(data, uint32_t(width_));
  put32(data, uint32_t(height_));
  data.insert(data.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  put_chunk(out, "IHDR", data);
  data.clear();
  put32(data, uint32_t(frames_.size()));
  put32(data, 0);  // plays forever
  put_chunk(out, "acTL", data);
  uint32_t sequence = 0;
  for (size_t i = 0; i < frames_.size(); ++i) {
    const Frame& frame = frames_[i];
    data.clear();
    put32(data, sequence++);
    put32(data, uint32_t(frame.w));
    put32(data, uint32_t(frame.h));
    put32(data, uint32_t(frame.x));
    put32(data, uint32_t(frame.y));
    // Delays past what 16 bits hold are cut short.
    put16(data, std::clamp<uint32_t>(frame.ticks, 1, 65535));
    put16(data, uint32_t(ticks_per_second_));
    data.push_back(0);  // dispose: none, the next frame is drawn over this one
    data.push_back(0);  // blend: source, the rectangle is replaced
    put_chunk(out, "fcTL", data);
    // The first frame is the image that viewers without animation show.
    if (i == 0) {
      put_chunk(out, "IDAT", frame.deflated);
      continue;
    }
    data.clear();
    put32(data, sequence++);
    data.insert(data.end(), frame.deflated.begin(), frame.deflated.end());
    put_chunk(out, "fdAT", data);
  }
  put_chunk(out, "IEND", {});
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  bool written = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace qvr::carbon::server
