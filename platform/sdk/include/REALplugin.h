/* The REALbasic plug-in interface as this family of plug-ins is written against it: the host's
   opaque value types, the registration records a plug-in hands to the host, the layout of the
   host records a plug-in may read directly, and the function type of every host entry point
   that a plug-in looks up by name through the resolver it is given at load time.

   Every registration record is a run of 32-bit words (i386): the host keeps the address of
   each record for the life of the process and writes its own words into it, so records are
   static and writable. */
#ifndef REALPLUGIN_H
#define REALPLUGIN_H

#include <stdint.h>

#include <Carbon/Carbon.h> /* FSRef, FSSpec, HFSUniStr255 */

#ifdef __cplusplus
extern "C" {
#define REAL_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define REAL_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/* ---- Host values --------------------------------------------------------------------------- */

typedef struct REALobjectRecord* REALobject;
typedef struct REALstringRecord* REALstring;
typedef struct REALmemoryBlockRecord* REALmemoryBlock;
typedef struct REALfolderItemRecord* REALfolderItem;
typedef struct REALarrayRecord* REALarray;
typedef struct REALpictureRecord* REALpicture;
typedef struct REALgraphicsRecord* REALgraphics;
typedef struct REALwindowRecord* REALwindow;

/* Every object is a header of this many bytes followed by the instance data of each class in
   its chain, root class first; a root class's data therefore always starts right here. */
enum { kREALObjectHeaderSize = 16 };

/* A host string: a reference-counted record whose second word points one byte before the
   characters, which end with a zero byte. The byte length does not count that zero byte. */
struct REALstringRecord {
  uint32_t referenceCount;
  const char* buffer; /* characters at buffer + 1 */
  uint32_t reserved;
  uint32_t length;   /* in bytes */
  uint32_t encoding; /* a Core Foundation string-encoding value */
};

static inline const char* REALStringBytes(REALstring s) {
  return s->buffer + 1;
}

/* The mark the host gives a string whose encoding it does not know. */
enum { kREALUnknownStringEncoding = 0x0000FFFF };

/* ---- Registration records ------------------------------------------------------------------ */

/* The interface version announced by RegisterPluginVersion and carried by every class record. */
enum { kREALPluginInterfaceVersion = 9 };

/* Any function the host calls through a record; the host reads its signature from the
   declaration or from the kind of the record field. */
typedef void (*REALproc)(void);

/* A property getter or setter of all bits set selects the host's standard accessor, which reads
   or writes the instance-data field at the byte place given by the entry's parameter. */
#define kREALStandardAccessor ((REALproc)(intptr_t)-1)

typedef struct REALproperty {
  const char* group; /* null in every entry */
  const char* name;
  const char* type;
  uint32_t flags;
  REALproc getter; /* (instance, parameter) -> value; or kREALStandardAccessor */
  REALproc setter; /* (instance, parameter, value); null for a read-only property */
  uint32_t parameter;
  uint32_t reserved[3];
} REALproperty;

typedef struct REALmethodDefinition {
  REALproc function; /* (instance for instance methods, declared parameters) */
  REALproc setter;   /* makes the declaration assignable; or null */
  const char* declaration;
  uint32_t flags;
} REALmethodDefinition;

typedef struct REALevent {
  const char* declaration;
  uint32_t hostWord; /* 0 as registered; the host writes it; GetEventInstance takes it back */
} REALevent;

typedef struct REALconstant {
  const char* declaration; /* "name=value" */
  uint32_t reserved[2];
} REALconstant;

typedef struct REALclassDefinition {
  uint32_t version; /* kREALPluginInterfaceVersion */
  const char* name;
  const char* superName; /* or null */
  uint32_t dataSize;     /* bytes of this class's own instance data */
  uint32_t dataOffset;   /* 0 as registered; the host writes where this class's data lies,
                            in bytes from the object's address */
  REALproc constructor;  /* null in every record */
  REALproc destructor;   /* (instance); or null */
  REALproperty* properties;
  uint32_t propertyCount;
  REALmethodDefinition* methods;
  uint32_t methodCount;
  REALevent* events;
  uint32_t eventCount;
  uint32_t reserved1[5];
  REALconstant* constants;
  uint32_t constantCount;
  uint32_t flags;
  uint32_t reserved2[4];
} REALclassDefinition;

REAL_STATIC_ASSERT(sizeof(REALclassDefinition) == 25 * 4, "a class record is 25 words");
REAL_STATIC_ASSERT(sizeof(REALproperty) == 10 * 4, "a property entry is 10 words");
REAL_STATIC_ASSERT(sizeof(REALmethodDefinition) == 4 * 4, "a method entry is 4 words");
REAL_STATIC_ASSERT(sizeof(REALevent) == 2 * 4, "an event entry is 2 words");
REAL_STATIC_ASSERT(sizeof(REALconstant) == 3 * 4, "a constant entry is 3 words");
REAL_STATIC_ASSERT(sizeof(struct REALstringRecord) == 5 * 4, "a string record is 5 words");

/* The instance data of a class within an object, once the host has registered the class. */
static inline void* REALClassData(REALobject instance, const REALclassDefinition* definition) {
  return (char*)instance + definition->dataOffset;
}

/* ---- Loading ------------------------------------------------------------------------------- */

/* Maps an entry-point name to its address, or null when the host does not offer it. */
typedef void* (*REALResolverProc)(const char* entryPointName);

/* The one function a plug-in exports; the host calls it once, right after loading. */
typedef void (*REALPluginMainProc)(REALResolverProc resolver);

/* ---- Host entry points, by the name each is looked up with --------------------------------- */

/* Booleans: a result is the low byte of a 32-bit word; an argument travels in a 32-bit slot of
   which only the lowest byte counts. Ownership: RuntimeRaiseException and
   REALSetPropValueString take references of their own; the caller's reference stays the
   caller's to give back. */

typedef void (*RegisterPluginVersionProc)(int version);
typedef void (*PluginRegisterClassProc)(REALclassDefinition* definition);
typedef void (*PluginRegisterClassExtensionProc)(REALclassDefinition* definition);
typedef void (*PluginRegisterMethodProc)(REALmethodDefinition* method);

/* A new instance with its instance data zeroed, holding one reference for the caller; no
   constructor runs. Nil when the class is unknown. */
typedef REALobject (*PluginNewInstanceProc)(const char* className);
typedef void (*REALLockObjectProc)(REALobject object);
typedef void (*REALUnlockObjectProc)(REALobject object);

/* A new string holding one reference for the caller. */
typedef REALstring (*REALBuildStringProc)(const char* bytes, int count);
typedef void (*REALSetStringEncodingProc)(REALstring string, unsigned long encoding);
typedef void (*REALLockStringProc)(REALstring string);
typedef void (*REALUnlockStringProc)(REALstring string);

/* True when the integer property could be read into *result. */
typedef unsigned char (*REALGetPropValueIntProc)(REALobject object, const char* name, long* result);
typedef unsigned char (*REALSetPropValueStringProc)(REALobject object, const char* name,
                                                    REALstring value);

/* The object's method with that declaration, taking the object first; or null. */
typedef void* (*REALLoadObjectMethodProc)(REALobject object, const char* declaration);

/* True on success. Given a name buffer, also for an item that does not exist yet: then the
   parent folder's FSRef and the item's name. */
typedef unsigned char (*REALFSRefFromFolderItemProc)(REALfolderItem item, FSRef* ref,
                                                     HFSUniStr255* nameOrNull);
typedef unsigned char (*REALFSSpecFromFolderItemProc)(FSSpec* itemSpec, REALfolderItem item);

/* The exception reaches host code when the plug-in function that raised it returns. */
typedef void (*RuntimeRaiseExceptionProc)(REALobject exception);
typedef void (*RuntimeMsgBoxProc)(REALstring message);

/* The last index, -1 for an empty array. */
typedef long (*RuntimeUBoundProc)(REALarray array);
/* The element at index, holding one reference for the caller; or nil. */
typedef REALobject (*RuntimeDirectReadObjectArrayProc)(REALarray array, long index);

/* Host code's implementation of an event on an instance, or null; eventHostWord is the value
   the host wrote into the event entry. The implementation takes the instance first. */
typedef void* (*GetEventInstanceProc)(REALobject instance, long eventHostWord);

/* True while host code runs, so that host events may be raised. */
typedef unsigned char (*REALinRuntimeProc)(void);

/* The address of a block's bytes; a block over memory the plug-in owns, nothing copied and no
   size given; and a block's size in bytes, or -1 when the host does not know it. */
typedef void* (*memoryBlockGetPtrProc)(REALmemoryBlock block);
typedef REALmemoryBlock (*PtrToMemoryBlockProc)(void* address);
typedef long (*memoryBlockGetSizeProc)(REALmemoryBlock block);

/* ---- Pictures ------------------------------------------------------------------------------ */

/* What lockPictureDescription fills in: the picture's kind, its data (for a 32-bit GWorld, the
   GWorld itself), its size, and words of the host's own after them. The record is as large as
   the host's whole description, so that a plug-in giving the host one of these gives it room
   for all it writes. */
enum { kREALPictureGWorld = 4 };
typedef struct REALpictureDescription {
  long pictureType;  /* kREALPictureGWorld, or another kind of the host's */
  void* pictureData; /* for kREALPictureGWorld a GWorldPtr */
  long width;
  long height;
  long hostWords[4];
} REALpictureDescription;

/* A new picture made from a GWorld; with giveAway true the host takes the GWorld over (and
   disposes of it), else the caller keeps it. One reference for the caller, or null. */
typedef REALpicture (*REALBuildPictureFromGWorldProc)(GWorldPtr world, unsigned char giveAway);
/* Fills *description; between this and unlockPictureDescription a GWorld it names may be read. */
typedef void (*lockPictureDescriptionProc)(REALpicture picture,
                                           REALpictureDescription* description);
typedef void (*unlockPictureDescriptionProc)(REALpicture picture);
/* The picture's graphics object, with one reference for the caller, or null. */
typedef REALgraphics (*pluginPictureGraphicsGetterProc)(REALpicture picture);
/* A new picture of that size and depth, with one reference for the caller, or null. */
typedef REALpicture (*newPictureProc)(long width, long height, long depth);

#ifdef __cplusplus
}
#endif

#endif /* REALPLUGIN_H */
