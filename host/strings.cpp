// Host strings to CFStrings and back.
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "host/bridge.h"
#include "host/host.h"

CFStringRef StringToCFString(REALstring string) {
  if (!string) return NULL;
  unsigned long encoding = string->encoding;
  if (encoding == kREALUnknownStringEncoding) encoding = kHostEncodingMacRoman;
  // A record without a buffer holds no characters.
  const char* characters = string->buffer ? REALStringBytes(string) : "";
  if (encoding == kHostEncodingUTF16) {
    CFIndex count = string->buffer ? (CFIndex)(string->length / 2) : 0;
    if (count <= 0) return CFStringCreateWithCharacters(kCFAllocatorDefault, NULL, 0);
    // The characters follow a byte of the record's own, so they may lie at an odd address:
    // they are read as UniChars only from a copy.
    UniChar* units = (UniChar*)malloc((size_t)count * sizeof(UniChar));
    if (!units) return NULL;
    memcpy(units, characters, (size_t)count * sizeof(UniChar));
    CFStringRef made = CFStringCreateWithCharacters(kCFAllocatorDefault, units, count);
    free(units);
    return made;
  }
  // Read up to the closing zero byte: a zero byte inside the text ends it here.
  return CFStringCreateWithCString(kCFAllocatorDefault, characters, encoding);
}

REALstring CFStringToString(CFStringRef string) {
  if (!string) return NULL;
  CFIndex length = CFStringGetLength(string);
  if (length <= 0) return NULL;
  // Six bytes per UTF-16 unit hold its UTF-8 form with room for the closing zero byte.
  if (length > INT_MAX / 6) return NULL;
  CFIndex size = 6 * length;
  char* buffer = (char*)calloc((size_t)size, 1);
  if (!buffer) return NULL;
  REALstring result = NULL;
  if (CFStringGetCString(string, buffer, size, kHostEncodingUTF8))
    result = BuildEncodedString(buffer, (long)strlen(buffer), kHostEncodingUTF8);
  free(buffer);
  return result;
}

REALstring BuildEncodedString(const char* bytes, long count, unsigned long encoding) {
  if (!bytes || count <= 0) return NULL;
  REALstring string = HostBuildString(bytes, (int)count);
  if (!string) return NULL;
  HostSetStringEncoding(string, encoding);
  return string;
}
