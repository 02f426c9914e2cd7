// CGFunction.
#include "qvr/quartz/function.h"

#include <algorithm>
#include <cmath>

#include "qvr/support/entry.h"
#include "qvr/quartz/entry.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace qvr::quartz {

namespace {

// A value outside its interval takes the nearer end; NaN, which has no place in an interval,
// takes the minimum.
CGFloat clip(CGFloat value, const CGFloat* interval) {
  if (std::isnan(value)) return interval[0];
  return std::clamp(value, interval[0], interval[1]);
}

void clip_all(CGFloat* values, size_t count, const Intervals& intervals) {
  if (intervals.empty()) return;
  for (size_t i = 0; i < count; ++i) values[i] = clip(values[i], &intervals[2 * i]);
}

}  // namespace

Function::Function(void* info, size_t domain_dimension, Intervals domain, size_t range_dimension,
                   Intervals range, const CGFunctionCallbacks& callbacks)
    : Object(type_info()),
      info_(info),
      domain_dimension_(domain_dimension),
      domain_(std::move(domain)),
      range_dimension_(range_dimension),
      range_(std::move(range)),
      callbacks_(callbacks) {}

Function::~Function() {
  if (!callbacks_.releaseInfo) return;
  support::JournalCallout callout;  // the client's code runs, and may call Quartz itself
  callbacks_.releaseInfo(info_);
}

const cf::TypeInfo& Function::type_info() {
  static const auto& type = cf::register_type("CGFunction", kFunctionTag);
  return type;
}

void Function::evaluate(const CGFloat* in, CGFloat* out) const {
  // A copy, so that clipping never writes into the caller's input, and a fresh one for each
  // call, so that a client evaluating again from inside its callback gets its own.
  std::vector<CGFloat> input(in, in + domain_dimension_);
  clip_all(input.data(), input.size(), domain_);
  std::fill(out, out + range_dimension_, CGFloat(0));
  {
    support::JournalCallout callout;
    callbacks_.evaluate(info_, input.data(), out);
  }
  clip_all(out, range_dimension_, range_);
}

}  // namespace qvr::quartz

namespace {

// The intervals of one side, copied; false when one of them is reversed or not a number.
bool copy_intervals(const CGFloat* values, size_t dimension, Intervals* intervals) {
  if (!values) return true;
  intervals->assign(values, values + 2 * dimension);
  for (size_t i = 0; i < dimension; ++i) {
    CGFloat low = (*intervals)[2 * i], high = (*intervals)[2 * i + 1];
    if (!(low <= high)) return false;
  }
  return true;
}

// The intervals as numbers, or only their address when the dimension is beyond reading.
std::string journal_intervals(const CGFloat* values, size_t dimension, bool readable) {
  if (readable) return format_floats(values, 2 * dimension);
  return qvr::support::tag(values, kDataTag);
}

bool usable(const CGFunctionCallbacks* callbacks) {
  return callbacks && callbacks->version == 0 && callbacks->evaluate;
}

}  // namespace

CFTypeID CGFunctionGetTypeID(void) {
  return Function::type_info().id;
}

CGFunctionRef CGFunctionCreate(void* info, size_t domainDimension, const CGFloat* domain,
                               size_t rangeDimension, const CGFloat* range,
                               const CGFunctionCallbacks* callbacks) {
  bool sizes_sane =
      domainDimension <= kMaxFunctionDimension && rangeDimension <= kMaxFunctionDimension;
  Entry call("CGFunctionCreate", tagged(info, kDataTag), domainDimension,
             lazy([&] { return journal_intervals(domain, domainDimension, sizes_sane); }),
             rangeDimension,
             lazy([&] { return journal_intervals(range, rangeDimension, sizes_sane); }),
             tagged(callbacks, kDataTag));
  return call.returns(guarded(nullptr, [&]() -> CGFunctionRef {
    Intervals domain_intervals, range_intervals;
    if (!sizes_sane || !usable(callbacks) ||
        !copy_intervals(domain, domainDimension, &domain_intervals) ||
        !copy_intervals(range, rangeDimension, &range_intervals) || call.faulted())
      return nullptr;
    return ref_of<CGFunctionRef>(new Function(info, domainDimension, std::move(domain_intervals),
                                              rangeDimension, std::move(range_intervals),
                                              *callbacks));
  }));
}

CGFunctionRef CGFunctionRetain(CGFunctionRef function) {
  Entry call("CGFunctionRetain", function);
  if (Function* f = function_of(function)) f->retain();
  return function;
}

void CGFunctionRelease(CGFunctionRef function) {
  Entry call("CGFunctionRelease", function);
  if (Function* f = function_of(function)) f->release();
}
