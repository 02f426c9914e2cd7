// CGDataConsumer: files, callbacks and CFData as outputs for bytes.
#include "qvr/quartz/data_consumer.h"

#include <CoreFoundation/CFData.h>

#include "qvr/cf/journal.h"
#include "qvr/quartz/atomic_file.h"
#include "qvr/quartz/entry.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"

using namespace qvr::quartz;

namespace qvr::quartz {
namespace {

// Sends bytes to a file, to a client's callbacks or to a CFMutableData through one sink interface.
// A create function checks its arguments and hands made() a function that builds the sink; made()
// wraps the sink in a reference-counted DataConsumer, its sole owner. Writes pass through the
// consumer to the sink until one fails, after which they are refused. Destroying the consumer
// closes the sink and tells it whether the output is complete.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::unique_ptr<AtomicFile> file) : file_(std::move(file)) {}
  bool write(const void* bytes, size_t count) override { return file_->write(bytes, count); }
  // The file is settled here and not in write(): a single failed write is enough to have the whole
  // of it discarded.
  void close(bool complete) override {
    if (complete) {
      file_->commit();
    } else {
      file_->discard();
    }
  }

 private:
  std::unique_ptr<AtomicFile> file_;
};

class CallbackSink final : public ByteSink {
 public:
  // The callbacks are copied, so the client's struct need not outlive the create call; whatever
  // info points to must last until close().
  CallbackSink(void* info, const CGDataConsumerCallbacks& callbacks)
      : info_(info), callbacks_(callbacks) {}
  bool write(const void* bytes, size_t count) override {
    support::JournalCallout callout;
    // A short count is a failure, not a request to go on: 60 taken out of 100 gives false, and the
    // rest is not offered again.
    return callbacks_.putBytes(info_, bytes, count) == count;
  }
  // The client's bytes are out of reach: all that is left is to let it go.
  void close(bool) override {
    // releaseConsumer is optional, unlike putBytes, which CGDataConsumerCreate insists on.
    if (!callbacks_.releaseConsumer) return;
    support::JournalCallout callout;
    callbacks_.releaseConsumer(info_);
  }

 private:
  void* info_;
  CGDataConsumerCallbacks callbacks_;
};

class CFDataSink final : public ByteSink {
 public:
  explicit CFDataSink(CFMutableDataRef data) : data_(cf::Owned<CFMutableDataRef>::retain(data)) {}
  bool write(const void* bytes, size_t count) override {
    // CFDataAppendBytes returns nothing, so the length has to show whether it worked: 10 bytes
    // before and 4 appended must give 14.
    CFIndex before = CFDataGetLength(data_.get());
    CFDataAppendBytes(data_.get(), static_cast<const UInt8*>(bytes), static_cast<CFIndex>(count));
    return CFDataGetLength(data_.get()) == before + static_cast<CFIndex>(count);
  }
  // Bytes appended before a failure stay in the client's data; the sink's own reference goes with
  // data_.
  void close(bool) override {}

 private:
  cf::Owned<CFMutableDataRef> data_;
};

}  // namespace

// Gives null when the URL yields no path or the file cannot be created, and made() turns that into
// a NULL consumer.
std::unique_ptr<ByteSink> make_file_sink(CFURLRef url) {
  std::string path = file_path_of(url);
  if (path.empty()) return nullptr;
  std::unique_ptr<AtomicFile> file = AtomicFile::create(path);
  if (!file) return nullptr;
  return std::make_unique<FileSink>(std::move(file));
}

std::unique_ptr<ByteSink> make_callback_sink(void* info, const CGDataConsumerCallbacks& callbacks) {
  return std::make_unique<CallbackSink>(info, callbacks);
}

std::unique_ptr<ByteSink> make_cfdata_sink(CFMutableDataRef data) {
  return std::make_unique<CFDataSink>(data);
}

const cf::TypeInfo& DataConsumer::type_info() {
  static const auto& type = cf::register_type("CGDataConsumer", kDataConsumerTag);
  return type;
}

// The sink must not be null, since write() and the destructor use it unchecked; made() sees to
// that.
DataConsumer::DataConsumer(std::unique_ptr<ByteSink> sink)
    : Object(type_info()), sink_(std::move(sink)) {}

DataConsumer::~DataConsumer() {
  sink_->close(usable());
}

bool DataConsumer::write(const void* bytes, size_t count) {
  if (!usable()) return false;
  // An empty write succeeds without reaching the sink, so a client's putBytes is not called for
  // it. A failure sticks: nothing here clears failed_.
  if (count > 0 && !sink_->write(bytes, count)) failed_ = true;
  return !failed_;
}

}  // namespace qvr::quartz

namespace {

// Makes the consumer over the sink that make_sink gives (none: NULL).
template <typename MakeSink>
CGDataConsumerRef made(Entry& call, MakeSink make_sink) {
  return call.returns(guarded(nullptr, [&]() -> CGDataConsumerRef {
    std::unique_ptr<ByteSink> sink = make_sink();
    return sink ? ref_of<CGDataConsumerRef>(new DataConsumer(std::move(sink))) : nullptr;
  }));
}

// Lets refused calls leave through made() too, so that call.returns() also sees their NULL.
std::unique_ptr<ByteSink> no_sink() {
  return nullptr;
}

}  // namespace

CFTypeID CGDataConsumerGetTypeID(void) {
  return DataConsumer::type_info().id;
}

CGDataConsumerRef CGDataConsumerCreate(void* info, const CGDataConsumerCallbacks* callbacks) {
  Entry call(
      "CGDataConsumerCreate", tagged(info, kDataTag), lazy([&] {
        // The null check for callbacks comes only after the Entry is built, so the description has
        // to cope with null itself.
        if (!callbacks) return std::string("NULL");
        return "{" + qvr::support::tag(reinterpret_cast<const void*>(callbacks->putBytes), "fn") +
               ", " +
               qvr::support::tag(reinterpret_cast<const void*>(callbacks->releaseConsumer), "fn") +
               "}";
      }));
  // On refusal no sink exists, so releaseConsumer is not called and info stays the client's to
  // free.
  if (!callbacks || !callbacks->putBytes || call.faulted()) {
    return made(call, no_sink);
  }
  return made(call, [&] { return make_callback_sink(info, *callbacks); });
}

CGDataConsumerRef CGDataConsumerCreateWithURL(CFURLRef url) {
  Entry call("CGDataConsumerCreateWithURL", url);
  if (call.faulted()) return made(call, no_sink);
  return made(call, [&] { return make_file_sink(url); });
}

CGDataConsumerRef CGDataConsumerCreateWithCFData(CFMutableDataRef data) {
  Entry call("CGDataConsumerCreateWithCFData", data);
  // The null test must come first, as CFGetTypeID cannot take NULL.
  if (!data || CFGetTypeID(data) != CFDataGetTypeID() || call.faulted()) {
    return made(call, no_sink);
  }
  return made(call, [&] { return make_cfdata_sink(data); });
}

CGDataConsumerRef CGDataConsumerRetain(CGDataConsumerRef consumer) {
  Entry call("CGDataConsumerRetain", consumer);
  if (DataConsumer* object = data_consumer_of(consumer)) object->retain();
  return consumer;
}

void CGDataConsumerRelease(CGDataConsumerRef consumer) {
  Entry call("CGDataConsumerRelease", consumer);
  // Dropping the last reference destroys the consumer, and that is when a file is committed or
  // discarded.
  if (DataConsumer* object = data_consumer_of(consumer)) object->release();
}
