// The CGDataConsumer object: an output for bytes whose end is told apart as complete or
// abandoned, so that a consumer writing a file publishes only whole files.
#pragma once

#include <CoreGraphics/CGDataConsumer.h>

#include <memory>

#include "qvr/cf/object.h"
#include "qvr/quartz/objects.h"

namespace qvr::quartz {

inline constexpr const char kDataConsumerTag[] = "consumer";

// Where a consumer's bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(const void* bytes, size_t count) = 0;
  // Called once, last. complete: the bytes written are the whole output; otherwise they are
  // to be thrown away where that is possible.
  virtual void close(bool complete) = 0;
};

class DataConsumer final : public cf::Object {
 public:
  explicit DataConsumer(std::unique_ptr<ByteSink> sink);
  ~DataConsumer() override;  // closes the sink, complete unless a write failed or abandon()
  static const cf::TypeInfo& type_info();

  // False, and nothing more is written, once a write has failed or the output was abandoned.
  bool write(const void* bytes, size_t count);
  // What was written is not a whole output (its writer failed part way).
  void abandon() { abandoned_ = true; }
  bool usable() const { return !failed_ && !abandoned_; }

 private:
  std::unique_ptr<ByteSink> sink_;
  bool failed_ = false;
  bool abandoned_ = false;
};

inline DataConsumer* data_consumer_of(CGDataConsumerRef ref) {
  return object_as<DataConsumer>(ref);
}

// The sinks behind the public constructors, for code that makes consumers itself.
std::unique_ptr<ByteSink> make_file_sink(CFURLRef url);  // null when the file cannot be made
std::unique_ptr<ByteSink> make_callback_sink(void* info, const CGDataConsumerCallbacks& callbacks);
std::unique_ptr<ByteSink> make_cfdata_sink(CFMutableDataRef data);

}  // namespace qvr::quartz
