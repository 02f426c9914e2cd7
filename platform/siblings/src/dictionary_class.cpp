// CFDictionaryQVR: a mutable Core Foundation dictionary that host code fills, and that other
// plug-ins read as a Core Foundation wrapper: the dictionary in the first word of the instance
// data, the tag 'RBCF' in the fourth.
#include <CoreFoundation/CoreFoundation.h>

#include "classes.h"
#include "host.h"
#include "host_strings.h"

namespace qvr::siblings {
namespace {

constexpr uint32_t kWrapperTag = 0x52424346;  // 'RBCF'

struct DictionaryData {
  CFMutableDictionaryRef dictionary;
  uint32_t unused[2];
  uint32_t tag;
};

DictionaryData& data_of(REALobject self) {
  return instance_data<DictionaryData>(self, dictionary_class);
}

void dictionary_constructor(REALobject self) {
  auto& data = data_of(self);
  if (!data.dictionary)
    data.dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  data.tag = data.dictionary ? kWrapperTag : 0;
}

void dictionary_destructor(REALobject self) {
  auto& data = data_of(self);
  if (data.dictionary) CFRelease(data.dictionary);
  data.dictionary = nullptr;
  data.tag = 0;
}

// Stores value under key, giving back both of the caller's references; a null key or value
// (text not valid in its encoding) stores nothing.
void set_value(REALobject self, REALstring key, CFTypeRef value) {
  CFStringRef cf_key = copy_cf_string(key);
  auto& data = data_of(self);
  if (data.dictionary && cf_key && value) CFDictionarySetValue(data.dictionary, cf_key, value);
  if (cf_key) CFRelease(cf_key);
  if (value) CFRelease(value);
}

void set_string(REALobject self, REALstring key, REALstring value) {
  set_value(self, key, copy_cf_string(value));
}

void set_integer(REALobject self, REALstring key, long value) {
  set_value(self, key, CFNumberCreate(kCFAllocatorDefault, kCFNumberLongType, &value));
}

// A host boolean arrives in a 32-bit slot of which the lowest byte counts.
void set_boolean(REALobject self, REALstring key, uint32_t value) {
  set_value(self, key, CFRetain((value & 0xFF) ? kCFBooleanTrue : kCFBooleanFalse));
}

REALmethodDefinition dictionary_methods[] = {
    method(dictionary_constructor, "Constructor"),
    method(set_string, "SetString(key as string, value as string)"),
    method(set_integer, "SetInteger(key as string, value as integer)"),
    method(set_boolean, "SetBoolean(key as string, value as boolean)"),
};

}  // namespace

REALclassDefinition dictionary_class =
    class_record("CFDictionaryQVR", nullptr, sizeof(DictionaryData), dictionary_destructor, nullptr,
                 0, dictionary_methods, table_size(dictionary_methods));

}  // namespace qvr::siblings
