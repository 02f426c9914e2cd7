// The classes of the sibling plug-in, each with its registration record.
#pragma once

#include <REALplugin.h>

#include <cstddef>
#include <cstdint>

namespace qvr::siblings {

// Value classes: doubles at the start of the instance data.
extern REALclassDefinition rect_class;       // CGRectQVR: x, y, width, height
extern REALclassDefinition point_class;      // CGPointQVR: x, y
extern REALclassDefinition transform_class;  // CGAffineTransformQVR: a, b, c, d, tx, ty

// Handle classes: the wrapped Quartz object in the first word, released with the instance.
extern REALclassDefinition image_class;          // CGImageQVR
extern REALclassDefinition color_space_class;    // CGColorSpaceQVR
extern REALclassDefinition color_class;          // CGColorQVR
extern REALclassDefinition pdf_document_class;   // CGPDFDocumentQVR
extern REALclassDefinition data_consumer_class;  // CGDataConsumerQVR

// Global methods: each table is registered after the classes, in order.
struct MethodTable {
  REALmethodDefinition* methods;
  uint32_t count;
};
// CGDataConsumerCreateWithURLQVR, CGDataConsumerCreateWithDataQVR, CGPDFDocumentCreateWithURLQVR
extern MethodTable pdf_makers;
// CGColorSpaceCreateDeviceRGBQVR, ..., CGColorCreateGenericRGBQVR, ..., CGImageCreateWithPNGFileQVR
extern MethodTable quartz_makers;

// CFDictionaryQVR: a Core Foundation wrapper (the dictionary first, the 'RBCF' tag fourth).
extern REALclassDefinition dictionary_class;

// NSExceptionQVR: the host exception that Cocoa exceptions become.
extern REALclassDefinition exception_class;

// Flag values as this host expects them registered.
enum : uint32_t { kClassFlags = 4, kPropertyFlags = 6, kMethodFlags = 4 };

inline REALproperty standard_property(const char* name, const char* type, uint32_t byte_place,
                                      bool writable = true) {
  return REALproperty{nullptr,
                      name,
                      type,
                      kPropertyFlags,
                      kREALStandardAccessor,
                      writable ? kREALStandardAccessor : nullptr,
                      byte_place,
                      {0, 0, 0}};
}

// A property with accessor functions; the parameter is passed to both.
template <typename Getter, typename Setter>
REALproperty function_property(const char* name, const char* type, Getter getter, Setter setter,
                               uint32_t parameter) {
  return REALproperty{nullptr,
                      name,
                      type,
                      kPropertyFlags,
                      reinterpret_cast<REALproc>(getter),
                      reinterpret_cast<REALproc>(setter),
                      parameter,
                      {0, 0, 0}};
}

template <typename Function>
REALmethodDefinition method(Function function, const char* declaration) {
  return REALmethodDefinition{reinterpret_cast<REALproc>(function), nullptr, declaration,
                              kMethodFlags};
}

template <typename Entry, size_t N>
constexpr uint32_t table_size(Entry (&)[N]) {
  return N;
}

using Destructor = void (*)(REALobject instance);

inline REALclassDefinition class_record(const char* name, const char* super_name,
                                        uint32_t data_size, Destructor destructor,
                                        REALproperty* properties, uint32_t property_count,
                                        REALmethodDefinition* methods, uint32_t method_count) {
  REALclassDefinition record{};
  record.version = kREALPluginInterfaceVersion;
  record.name = name;
  record.superName = super_name;
  record.dataSize = data_size;
  record.destructor = reinterpret_cast<REALproc>(destructor);
  record.properties = properties;
  record.propertyCount = property_count;
  record.methods = methods;
  record.methodCount = method_count;
  record.flags = kClassFlags;
  return record;
}

}  // namespace qvr::siblings
