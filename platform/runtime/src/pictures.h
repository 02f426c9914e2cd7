// Pictures: a 32-bit picture is a QuickDraw GWorld (as the host's pictures are); a picture of
// another depth, or one read from a PNG file, keeps its pixels in an image of the host's own.
// Both hold four bytes a pixel in the order alpha, red, green, blue, the top row first, and
// the host draws into both alike through the picture's graphics object.
#pragma once

#include <Carbon/Carbon.h>

#include <cstdint>
#include <string>
#include <vector>

#include "object_record.h"
#include "object_store.h"

namespace qvr::runtime {

// Rows of 32-bit pixels the host reads and draws into; empty (no data) for none.
struct PixelRows {
  uint8_t* data = nullptr;
  size_t row_bytes = 0;
  int width = 0;
  int height = 0;

  explicit operator bool() const { return data != nullptr; }
  uint8_t* at(int x, int y) const { return data + size_t(y) * row_bytes + size_t(x) * 4; }
};

// What the picture entry points describe a picture as: a GWorld (kind 4, its data the
// GWorld), or an image (kind 2, its data the pixels).
enum class PictureKind { image = 2, gworld = 4 };

struct PictureState : BuiltInState {
  ~PictureState() override;

  PixelRows pixels() const;
  PictureKind kind() const { return gworld ? PictureKind::gworld : PictureKind::image; }

  GWorldPtr gworld = nullptr;  // a GWorld picture's
  bool owns_gworld = false;
  std::vector<uint8_t> image;  // an image picture's pixels, width × 4 bytes a row
  int width = 0;
  int height = 0;
  int depth = 32;
  ObjectRef graphics;  // made when first asked for
};

// What a graphics object draws into: a picture, or a window's port (see graphics.h).
struct GraphicsState : BuiltInState {
  PixelRows target() const;

  Object* picture = nullptr;   // drawn into; cleared when the picture dies
  WindowRef window = nullptr;  // or this window's port
  uint32_t fore = 0;           // 0xRRGGBB, black to start with
};

// Whether New Picture takes the depth: 1, 2, 4, 8, 16, 24 or 32.
bool is_picture_depth(int depth);
// A new picture of the size, blank: a GWorld of transparent black pixels for depth 32, an
// image of opaque white pixels for the other depths. Nil when the size is empty or the pixels
// cannot be had.
ObjectRef make_picture(ObjectStore& store, int width, int height, int depth);
// A picture of the GWorld's pixels: with give_away it takes the GWorld over, else it copies
// them into a GWorld of its own. Nil for a GWorld that is none.
ObjectRef make_picture_from_gworld(ObjectStore& store, GWorldPtr gworld, bool give_away);
// An image picture of a PNG file's pixels; nil when the file is no PNG that can be read.
ObjectRef load_picture(ObjectStore& store, const std::string& path);
// Writes the picture as a PNG file: opaque RGB, since QuickDraw does not use the alpha byte of
// a GWorld's pixels. False when it cannot be written.
bool save_picture(const Object* picture, const std::string& path);

}  // namespace qvr::runtime
