/*
 * Turns a host string into a new CFString that the caller must release.
 */
#include "host_strings.h"

namespace qvr::siblings {

CFStringRef copy_cf_string(REALstring string) {
  if (!string || !string->buffer || string->length == 0)
    return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
  CFStringEncoding encoding = string->encoding;
  if (encoding == kREALUnknownStringEncoding) encoding = kCFStringEncodingMacRoman;
  const auto* bytes = reinterpret_cast<const UInt8*>(REALStringBytes(string));
  // The explicit length keeps embedded zero bytes; false means no byte order mark is expected.
  return CFStringCreateWithBytes(kCFAllocatorDefault, bytes, static_cast<CFIndex>(string->length),
                                 encoding, false);
}

}  // namespace qvr::siblings
