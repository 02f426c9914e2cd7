// The CGDataProvider object: bytes read in place, with the owner's release callback.
#pragma once

#include <CoreGraphics/CGDataProvider.h>

#include "qvr/cf/object.h"
#include "qvr/quartz/objects.h"

namespace qvr::quartz {

class DataProvider final : public cf::Object {
 public:
  DataProvider(void* info, const void* data, size_t size,
               CGDataProviderReleaseDataCallback release);
  ~DataProvider() override;  // calls the release callback, once
  static const cf::TypeInfo& type_info();

  const uint8_t* bytes() const { return static_cast<const uint8_t*>(data_); }
  size_t size() const { return size_; }

 private:
  void* info_;
  const void* data_;
  size_t size_;
  CGDataProviderReleaseDataCallback release_;
};

inline DataProvider* data_provider_of(CGDataProviderRef provider) {
  return object_as<DataProvider>(provider);
}

// A provider that owns a heap copy of `size` bytes (made with malloc) and frees it.
CGDataProviderRef new_owning_data_provider(void* bytes, size_t size);

}  // namespace qvr::quartz
