// The CGFunction object: the client's evaluate callback between a copied domain and range.
#pragma once

#include <CoreGraphics/CGFunction.h>

#include <vector>

#include "qvr/cf/object.h"
#include "qvr/quartz/objects.h"

namespace qvr::quartz {

inline constexpr const char kFunctionTag[] = "func";

// More inputs or outputs than this is a dimension gone wrong (a negative count passed on as
// unsigned), not a function: CGFunctionCreate refuses it before reading any interval.
inline constexpr size_t kMaxFunctionDimension = size_t(1) << 16;

// Minimum and maximum of each value; none at all when the client gave no intervals.
using Intervals = std::vector<CGFloat>;

class Function final : public cf::Object {
 public:
  Function(void* info, size_t domain_dimension, Intervals domain, size_t range_dimension,
           Intervals range, const CGFunctionCallbacks& callbacks);
  ~Function() override;  // hands the info pointer back to the client, once
  static const cf::TypeInfo& type_info();

  size_t domain_dimension() const { return domain_dimension_; }
  size_t range_dimension() const { return range_dimension_; }

  // Calls the client with `in` clipped to the domain and clips what it wrote to the range.
  // `in` holds domain_dimension() values and `out` has room for range_dimension(); `out` is
  // cleared first, so a client that writes nothing gives zeros rather than stale values.
  void evaluate(const CGFloat* in, CGFloat* out) const;

 private:
  void* info_;
  size_t domain_dimension_;
  Intervals domain_;
  size_t range_dimension_;
  Intervals range_;
  CGFunctionCallbacks callbacks_;
};

inline Function* function_of(CGFunctionRef function) {
  return object_as<Function>(function);
}

}  // namespace qvr::quartz
