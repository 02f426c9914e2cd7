// Reading written documents back, independently of the code that wrote them: qpdf for the
// structure (pages, boxes, information, encryption), poppler for what a page shows.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <cairo.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files.h"

namespace pdf_test {

struct Box {
  double x0, y0, x1, y1;
  bool operator==(const Box& o) const {
    return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
  }
};

struct Protection {
  int revision = 0;  // R of the standard security handler
  bool aes = false;  // strings and streams encrypted with AES
  int key_bits = 0;  // the file key's length
  bool allows_printing = false;
  bool allows_copying = false;
};

struct ReadBack {
  std::vector<Box> media_boxes;
  std::map<std::string, std::string> info;  // "/Title" -> UTF-8
  std::optional<Protection> protection;     // none: not encrypted
  bool opened_as_owner = false;             // the password given was the owner password
  std::string owner_entry;  // /O of the encryption dictionary, made from the owner password
};

// Nothing when qpdf cannot open the document with this password. A document that qpdf cannot
// read, or reads only by repairing it, is damaged: that fails the test, so that a negative check
// (EXPECT_FALSE(read_back(pdf))) cannot pass on a broken file.
std::optional<ReadBack> read_back(const std::string& document, const std::string& password = "");

// One page rendered by poppler onto white at `scale` pixels per point, y down from the top
// left of the page.
class Rendering {
 public:
  Rendering(const std::string& document, int page, double scale = 1,
            const char* password = nullptr);
  ~Rendering();
  Rendering(const Rendering&) = delete;
  Rendering& operator=(const Rendering&) = delete;
  bool ok() const { return surface_ != nullptr; }
  int width() const;
  int height() const;
  // 0xAARRGGBB at pixel (x, y) counted from the top left; 0 outside.
  uint32_t pixel(int x, int y) const;

 private:
  cairo_surface_t* surface_ = nullptr;
};

using test_support::directory_entries;
using test_support::file_contents;
using test_support::file_exists;
using test_support::TemporaryFolder;

// One reference to a CF object, given back when it goes.
class CF {
 public:
  CF() = default;
  explicit CF(CFTypeRef ref) : ref_(ref) {}
  CF(const CF&) = delete;
  CF& operator=(const CF&) = delete;
  CF(CF&& other) noexcept : ref_(other.ref_) { other.ref_ = nullptr; }
  ~CF() {
    if (ref_) CFRelease(ref_);
  }
  template <typename Ref>
  Ref as() const {
    return (Ref)ref_;
  }
  CFTypeRef get() const { return ref_; }

 private:
  CFTypeRef ref_ = nullptr;
};

CF string(const char* utf8);
CF number(long value);
CF url_of(const std::string& path);
// A dictionary with the CF type callbacks, entries added in order.
CF dictionary(std::initializer_list<std::pair<CFTypeRef, CFTypeRef>> entries);

}  // namespace pdf_test
