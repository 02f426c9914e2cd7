// CGDataProvider.
#include "qvr/quartz/data_provider.h"

#include <cstdlib>

#include "qvr/quartz/journal_format.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;
using qvr::support::JournalCall;

namespace qvr::quartz {

DataProvider::DataProvider(void* info, const void* data, size_t size,
                           CGDataProviderReleaseDataCallback release)
    : Object(type_info()), info_(info), data_(data), size_(size), release_(release) {}

DataProvider::~DataProvider() {
  if (!release_) return;
  support::JournalCallout callout;  // the owner's code runs, and may call Quartz itself
  release_(info_, data_, size_);
}

const cf::TypeInfo& DataProvider::type_info() {
  static const auto& type = cf::register_type("CGDataProvider", kDataProviderTag);
  return type;
}

namespace {
void free_bytes(void*, const void* data, size_t) {
  std::free(const_cast<void*>(data));
}
}  // namespace

CGDataProviderRef new_owning_data_provider(void* bytes, size_t size) {
  return ref_of<CGDataProviderRef>(new DataProvider(nullptr, bytes, size, free_bytes));
}

}  // namespace qvr::quartz

CFTypeID CGDataProviderGetTypeID(void) {
  return DataProvider::type_info().id;
}

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData) {
  JournalCall call("CGDataProviderCreateWithData");
  call.arg(info, kDataTag).arg(data, kDataTag).arg(size);
  call.arg(reinterpret_cast<const void*>(releaseData), kDataTag);
  CGDataProviderRef provider = nullptr;
  if (!qvr::support::fault_hit("CGDataProviderCreateWithData"))
    provider = ref_of<CGDataProviderRef>(new DataProvider(info, data, size, releaseData));
  if (call.active()) call.result(qvr::support::tag(provider, kDataProviderTag));
  return provider;
}

CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider) {
  JournalCall call("CGDataProviderRetain");
  call.arg(provider, kDataProviderTag);
  if (DataProvider* p = data_provider_of(provider)) p->retain();
  return provider;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
  JournalCall call("CGDataProviderRelease");
  call.arg(provider, kDataProviderTag);
  if (DataProvider* p = data_provider_of(provider)) p->release();
}
