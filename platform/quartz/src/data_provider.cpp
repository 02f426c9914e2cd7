// CGDataProvider.
#include "qvr/quartz/data_provider.h"

#include <cstdlib>

#include "qvr/quartz/entry.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace qvr::quartz {

// Holds a block of memory by pointer, without copying it, together with the callback that gives it
// back. The public create function passes on the client's own callback, while
// new_owning_data_provider supplies one that frees the block. Retain and release count references,
// and the callback runs from the destructor.
DataProvider::DataProvider(void* info, const void* data, size_t size,
                           CGDataProviderReleaseDataCallback release)
    : Object(type_info()), info_(info), data_(data), size_(size), release_(release) {}

DataProvider::~DataProvider() {
  // Without a callback the bytes remain the creator's, who must keep them alive for as long as the
  // provider is.
  if (!release_) return;
  support::JournalCallout callout;  // the owner's code runs, and may call Quartz itself
  release_(info_, data_, size_);
}

const cf::TypeInfo& DataProvider::type_info() {
  static const auto& type = cf::register_type("CGDataProvider", kDataProviderTag);
  return type;
}

namespace {
// Has the shape of a release callback; info and size are of no use to free().
void free_bytes(void*, const void* data, size_t) {
  std::free(const_cast<void*>(data));
}
}  // namespace

// Takes over `bytes`, which must come from malloc or its relatives because free() will end it.
CGDataProviderRef new_owning_data_provider(void* bytes, size_t size) {
  return ref_of<CGDataProviderRef>(new DataProvider(nullptr, bytes, size, free_bytes));
}

}  // namespace qvr::quartz

CFTypeID CGDataProviderGetTypeID(void) {
  return DataProvider::type_info().id;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  Entry call("CGDataProviderCreateWithData", tagged(info, kDataTag), tagged(data, kDataTag), size,
             tagged(reinterpret_cast<const void*>(releaseData), kDataTag));
  // No provider is made, so releaseData does not run and the data stays with the caller.
  if (call.faulted()) return call.returns<CGDataProviderRef>(nullptr);
  return call.returns(guarded(nullptr, [&] {
    return ref_of<CGDataProviderRef>(new DataProvider(info, data, size, releaseData));
  }));
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
  Entry call("CGDataProviderRetain", provider);
  if (DataProvider* p = data_provider_of(provider)) p->retain();
  return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
  Entry call("CGDataProviderRelease", provider);
  if (DataProvider* p = data_provider_of(provider)) p->release();
}
