// What the small plug-ins that tests build for themselves share. They are written the way
// plug-ins for this host are: raw registration records of 32-bit words, plain functions taking
// the instance first, and every host entry point looked up through the resolver.
#pragma once

#include <cstdint>
#include <cstring>

namespace test_plugin {

using Resolver = void* (*)(const char*);
using Object = void*;
using String = void*;

// The resolver REALPluginMain was handed.
inline Resolver resolver = nullptr;

// The host entry point of that name, or null when the host has none.
template <typename Function>
Function host(const char* name) {
  return reinterpret_cast<Function>(resolver ? resolver(name) : nullptr);
}

// The 32-bit word of a registration record that holds an address.
inline uint32_t word(const void* address) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}
template <typename Function>
uint32_t function_word(Function function) {
  return word(reinterpret_cast<const void*>(function));
}

// The host's string record, as a plug-in reads it.
struct StringRecord {
  uint32_t references;
  const char* buffer;
  uint32_t reserved;
  uint32_t length;
  uint32_t encoding;
};

inline Object new_instance(const char* class_name) {
  auto make = host<Object (*)(const char*)>("PluginNewInstance");
  return make ? make(class_name) : nullptr;
}
inline void lock(Object object) {
  if (auto f = host<void (*)(Object)>("REALLockObject")) f(object);
}
inline void unlock(Object object) {
  if (auto f = host<void (*)(Object)>("REALUnlockObject")) f(object);
}

// The sum of `value(element)` over the elements of an object array, each given back once read;
// nil elements add nothing. -1 when the host offers no way to read the array.
template <typename Value>
int32_t sum_object_array(Object list, Value value) {
  auto ubound = host<long (*)(Object)>("RuntimeUBound");
  auto read = host<Object (*)(Object, long)>("RuntimeDirectReadObjectArray");
  if (!ubound || !read) return -1;
  int32_t total = 0;
  for (long i = 0; i <= ubound(list); ++i) {
    Object element = read(list, i);
    if (element) total += value(element);
    unlock(element);
  }
  return total;
}

// A new host string of `count` bytes, in UTF-8.
inline String build(const char* bytes, int count) {
  auto make = host<String (*)(const char*, int)>("REALBuildString");
  String string = make ? make(bytes, count) : nullptr;
  if (auto encode = host<void (*)(String, unsigned long)>("REALSetStringEncoding"))
    encode(string, 0x08000100);
  return string;
}
inline String build(const char* text) {
  return build(text, static_cast<int>(std::strlen(text)));
}
inline void unlock_string(String string) {
  if (auto f = host<void (*)(String)>("REALUnlockString")) f(string);
}

}  // namespace test_plugin
