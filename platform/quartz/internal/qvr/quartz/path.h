// The CGPath object: path geometry with a reference count.
#pragma once

#include <CoreGraphics/CGPath.h>

#include "qvr/cf/object.h"
#include "qvr/quartz/objects.h"
#include "qvr/quartz/path_data.h"

namespace qvr::quartz {

class Path final : public cf::Object {
 public:
  Path() : Object(type_info()) {}
  explicit Path(const PathData& data) : Object(type_info()), data(data) {}
  static const cf::TypeInfo& type_info();

  // The cast is unchecked, so `other` must already be known to be a Path.
  bool equals(const cf::Object& other) const override {
    return data == static_cast<const Path&>(other).data;
  }
  // The element count alone: two paths with three elements each but different points share the
  // hash 3, and equals has to tell them apart.
  CFHashCode hash() const override { return data.elements().size(); }

  PathData data;
};

inline Path* path_of(CGPathRef path) {
  return object_as<Path>(path);
}

}  // namespace qvr::quartz
