// CGImageQVR, and the global methods that make colour spaces, colours and images for host code.
// Each handle instance owns the Quartz object in the first word of its instance data and
// releases it when it goes. Images travel to and from PNG files named by folder items.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include <climits>
#include <cstring>
#include <string>

#include "classes.h"
#include "host.h"
#include "qvr/cf/object.h"
#include "qvr/quartz/png.h"

namespace qvr::siblings {
namespace {

// Four words, like every handle class, so that a reader of the Core Foundation wrapper tag in
// the fourth word stays inside the record.
struct ImageData {
  CGImageRef image;
  uint32_t unused[3];
};

CGImageRef& image_of(REALobject self) {
  return instance_data<ImageData>(self, image_class).image;
}

// A new instance of a handle class wrapping `object`, which it then owns; nil (and the object
// released) when the host cannot make one.
REALobject wrap(const REALclassDefinition& definition, CFTypeRef object) {
  if (!object) return nullptr;
  auto new_instance = entry_point<PluginNewInstanceProc>("PluginNewInstance");
  REALobject instance = new_instance ? new_instance(definition.name) : nullptr;
  if (!instance) {
    CFRelease(object);
    return nullptr;
  }
  instance_data<CFTypeRef>(instance, definition) = object;
  return instance;
}

std::string utf8(const UniChar* units, CFIndex count) {
  cf::Owned<CFStringRef> text(CFStringCreateWithCharacters(kCFAllocatorDefault, units, count));
  if (!text) return {};
  CFIndex size = 4 * count + 1;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!CFStringGetCString(text.get(), bytes.data(), size, kCFStringEncodingUTF8)) return {};
  bytes.resize(std::strlen(bytes.c_str()));
  return bytes;
}

std::string path_of(const FSRef& ref) {
  char path[PATH_MAX];
  if (FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path) != noErr) return {};
  return path;
}

// The file-system path a folder item names, also for an item that does not exist yet (its
// folder's path and its name); empty when the host cannot tell.
std::string folder_item_path(REALfolderItem item) {
  auto fs_ref_of = entry_point<REALFSRefFromFolderItemProc>("REALFSRefFromFolderItem");
  if (!item || !fs_ref_of) return {};
  FSRef ref;
  std::memset(&ref, 0, sizeof ref);
  if (fs_ref_of(item, &ref, nullptr)) return path_of(ref);
  HFSUniStr255 name;
  std::memset(&name, 0, sizeof name);
  if (!fs_ref_of(item, &ref, &name) || name.length == 0 || name.length > 255) return {};
  std::string folder = path_of(ref), leaf = utf8(name.unicode, name.length);
  if (folder.empty() || leaf.empty()) return {};
  return folder + (folder.back() == '/' ? "" : "/") + leaf;
}

void image_destructor(REALobject self) {
  CGImageRef& image = image_of(self);
  // Whatever host code stored in the first word is given back like any handle class's.
  if (image) CFRelease(image);
  image = nullptr;
}

long image_width(REALobject self, long) {
  return static_cast<long>(CGImageGetWidth(image_of(self)));
}

long image_height(REALobject self, long) {
  return static_cast<long>(CGImageGetHeight(image_of(self)));
}

// True when the file was written.
bool write_png(REALobject self, REALfolderItem file) {
  try {
    std::string path = folder_item_path(file);
    return !path.empty() && quartz::write_image_to_png_file(image_of(self), path.c_str());
  } catch (...) {
    return false;
  }
}

REALobject color_space_create_device_rgb() {
  return wrap(color_space_class, CGColorSpaceCreateDeviceRGB());
}

REALobject color_space_create_device_gray() {
  return wrap(color_space_class, CGColorSpaceCreateDeviceGray());
}

REALobject color_space_create_device_cmyk() {
  return wrap(color_space_class, CGColorSpaceCreateDeviceCMYK());
}

REALobject color_create_generic_rgb(double red, double green, double blue, double alpha) {
  return wrap(color_class,
              CGColorCreateGenericRGB(CGFloat(red), CGFloat(green), CGFloat(blue), CGFloat(alpha)));
}

REALobject color_create_generic_gray(double gray, double alpha) {
  return wrap(color_class, CGColorCreateGenericGray(CGFloat(gray), CGFloat(alpha)));
}

// Nil when the file is missing or is not a PNG image.
REALobject image_create_with_png_file(REALfolderItem file) {
  try {
    std::string path = folder_item_path(file);
    if (path.empty()) return nullptr;
    return wrap(image_class, quartz::create_image_from_png_file(path.c_str()));
  } catch (...) {
    return nullptr;
  }
}

REALproperty image_properties[] = {
    standard_property("Handle", "Integer", 0, false),
    function_property("Width", "Integer", image_width, REALproc(nullptr), 0),
    function_property("Height", "Integer", image_height, REALproc(nullptr), 0),
};
REALmethodDefinition image_methods[] = {
    method(write_png, "WritePNG(f as folderitem) as boolean"),
};

REALmethodDefinition maker_methods[] = {
    method(color_space_create_device_rgb, "CGColorSpaceCreateDeviceRGBQVR as CGColorSpaceQVR"),
    method(color_space_create_device_gray, "CGColorSpaceCreateDeviceGrayQVR as CGColorSpaceQVR"),
    method(color_space_create_device_cmyk, "CGColorSpaceCreateDeviceCMYKQVR as CGColorSpaceQVR"),
    method(color_create_generic_rgb,
           "CGColorCreateGenericRGBQVR(r as double, g as double, b as double, a as double) as "
           "CGColorQVR"),
    method(color_create_generic_gray,
           "CGColorCreateGenericGrayQVR(gray as double, a as double) as CGColorQVR"),
    method(image_create_with_png_file,
           "CGImageCreateWithPNGFileQVR(f as folderitem) as CGImageQVR"),
};

}  // namespace

REALclassDefinition image_class =
    class_record("CGImageQVR", nullptr, sizeof(ImageData), image_destructor, image_properties,
                 table_size(image_properties), image_methods, table_size(image_methods));

MethodTable quartz_makers = {maker_methods, table_size(maker_methods)};

}  // namespace qvr::siblings
