// The registration records of the plug-in. Each class has its record and its member tables in
// a file of its own here; a member's function is defined in the folder of the class
// (context/, path/, overlay/) and declared in that folder's header, and its entry joins the
// class's table together with the code that implements it. The records are declared, with the
// instance data they describe, in host/records.h, where the rest of the plug-in reaches them.
//
// A function is named after what it is registered as, without the CG and QVR around the Quartz
// names, so that searching for that stem finds it: a class member's name follows its class's
// (FillRect of CGContextQVR is ContextFillRect, the getter of InterpolationQuality is
// ContextGetInterpolationQuality); a global or class-extension method's is the stem itself, with
// a word that tells forms sharing one name apart (CGShadingCreateAxialQVR is ShadingCreateAxial,
// CGBitmapContextCreateQVR is BitmapContextCreate, and the global CGNewPDFDocumentQVR forms share
// NewPDFDocumentForFile and its kin with the folderitem's NewCGPDFDocumentQVR).
#pragma once

#include <REALplugin.h>
#include <stddef.h>

#include "host/records.h"

// Flag values as this host expects them registered.
enum {
  kClassFlags = 4,
  kClassExtensionFlags = 0,
  kPropertyFlags = 6,
  kMethodFlags = 4,
  // Methods that take or return a host window or picture.
  kWindowOrPictureMethodFlags = 0,
};

// The two words (address, count) of a member table in a class record.
#define QVR_TABLE(table) (table), (uint32_t)(sizeof(table) / sizeof((table)[0]))
#define QVR_NO_TABLE NULL, 0

// Property entries: the host's standard accessor on the field at a byte place, and accessor
// functions (a null setter makes the property read-only).
// clang-format off
#define QVR_STANDARD_PROPERTY(name, type, bytePlace) \
  {NULL, name, type, kPropertyFlags, kREALStandardAccessor, kREALStandardAccessor, bytePlace, \
   {0, 0, 0}}
#define QVR_PROPERTY(name, type, getter, setter) \
  {NULL, name, type, kPropertyFlags, (REALproc)(getter), (REALproc)(setter), 0, {0, 0, 0}}

#define QVR_METHOD(function, declaration) \
  {(REALproc)(function), NULL, declaration, kMethodFlags}
#define QVR_ASSIGNABLE_METHOD(getter, setter, declaration) \
  {(REALproc)(getter), (REALproc)(setter), declaration, kMethodFlags}
#define QVR_WINDOW_OR_PICTURE_METHOD(function, declaration) \
  {(REALproc)(function), NULL, declaration, kWindowOrPictureMethodFlags}

#define QVR_EVENT(declaration) {declaration, 0}
#define QVR_CONSTANT(declaration) {declaration, {0, 0}}

// A class record: version, names, own instance data, no constructor, the destructor (or NULL),
// then the property, method, event and constant tables (QVR_TABLE or QVR_NO_TABLE each).
#define QVR_CLASS(name, superName, dataSize, destructor, properties, methods, events, constants) \
  {kREALPluginInterfaceVersion, name, superName, dataSize, 0, NULL, (REALproc)(destructor), \
   properties, methods, events, {0, 0, 0, 0, 0}, constants, kClassFlags, {0, 0, 0, 0}}
// clang-format on

// The methods added to the host classes window and folderitem.
extern REALclassDefinition gWindowExtension;
extern REALclassDefinition gFolderItemExtension;

// Registers the global methods, one call per entry, in table order.
void RegisterGlobalMethods(void);
