/*
 * Forwards calls to the host application through entry points looked up by name at run time. Each
 * wrapper holds its own static slot, has HostResolve fill it from the current resolver, casts the
 * address to the entry point's function type and calls it. Without an address the wrapper does
 * nothing or returns a fixed fallback (NULL, false, 0 or -1), so callers get no separate sign that
 * an entry point is missing. HostSetResolver has to run before any wrapper can reach the host.
 */
#include "host/host.h"

#include <stddef.h>

// While this is NULL, slots of the current generation stay empty and the wrappers give their
// fallbacks.
static REALResolverProc gResolver = NULL;
// Counts the resolvers handed in, so that a slot filled through an earlier one is asked anew.
static unsigned gResolverGeneration = 0;

// The count goes up even when the same resolver or NULL is handed in, so every slot filled before
// is stale from here on. Slots are not visited here; each one notices at its next HostResolve.
void HostSetResolver(REALResolverProc resolver) {
  gResolver = resolver;
  ++gResolverGeneration;
}

void* HostResolve(HostEntrySlot* slot) {
  // This comes before the address test, since a stale slot still holds a non-null address from the
  // earlier resolver. For example, a slot filled at generation 1 meets generation 2 after a second
  // HostSetResolver: it is emptied, marked 2 and looked up again below.
  if (slot->generation != gResolverGeneration) {
    slot->address = NULL;
    slot->generation = gResolverGeneration;
  }
  // Only a found address is kept. A name the resolver does not know is asked for again at each
  // call, so it can still be found later under the same resolver.
  if (!slot->address && gResolver) slot->address = gResolver(slot->name);
  return slot->address;
}

// Looks the entry point up into `function` (a variable of its function type); true when found.
#define HOST_FIND(function, entryPointName)                    \
  static HostEntrySlot slot = HOST_ENTRY_SLOT(entryPointName); \
  function = (decltype(function))HostResolve(&slot)

void HostRegisterPluginVersion(int version) {
  RegisterPluginVersionProc function;
  HOST_FIND(function, "RegisterPluginVersion");
  if (function) function(version);
}

void HostRegisterClass(REALclassDefinition* definition) {
  PluginRegisterClassProc function;
  HOST_FIND(function, "PluginRegisterClass");
  if (function) function(definition);
}

void HostRegisterClassExtension(REALclassDefinition* definition) {
  PluginRegisterClassExtensionProc function;
  HOST_FIND(function, "PluginRegisterClassExtension");
  if (function) function(definition);
}

void HostRegisterMethod(REALmethodDefinition* method) {
  PluginRegisterMethodProc function;
  HOST_FIND(function, "PluginRegisterMethod");
  if (function) function(method);
}

// Callers must handle NULL, which also stands for a missing entry point; a reference meant for the
// new instance then still needs an owner.
REALobject HostNewInstance(const char* className) {
  PluginNewInstanceProc function;
  HOST_FIND(function, "PluginNewInstance");
  return function ? function(className) : NULL;
}

void HostLockObject(REALobject object) {
  REALLockObjectProc function;
  HOST_FIND(function, "REALLockObject");
  if (function) function(object);
}

void HostUnlockObject(REALobject object) {
  REALUnlockObjectProc function;
  HOST_FIND(function, "REALUnlockObject");
  if (function) function(object);
}

REALstring HostBuildString(const char* bytes, int count) {
  REALBuildStringProc function;
  HOST_FIND(function, "REALBuildString");
  return function ? function(bytes, count) : NULL;
}

void HostSetStringEncoding(REALstring string, unsigned long encoding) {
  REALSetStringEncodingProc function;
  HOST_FIND(function, "REALSetStringEncoding");
  if (function) function(string, encoding);
}

void HostUnlockString(REALstring string) {
  REALUnlockStringProc function;
  HOST_FIND(function, "REALUnlockString");
  if (function) function(string);
}

// Without the entry point `result` is not written, so it is meaningful only after true.
bool HostGetPropValueInt(REALobject object, const char* name, long* result) {
  REALGetPropValueIntProc function;
  HOST_FIND(function, "REALGetPropValueInt");
  return function ? function(object, name, result) != 0 : false;
}

bool HostSetPropValueString(REALobject object, const char* name, REALstring value) {
  REALSetPropValueStringProc function;
  HOST_FIND(function, "REALSetPropValueString");
  return function ? function(object, name, value) != 0 : false;
}

void* HostLoadObjectMethod(REALobject object, const char* declaration) {
  REALLoadObjectMethodProc function;
  HOST_FIND(function, "REALLoadObjectMethod");
  return function ? function(object, declaration) : NULL;
}

// FolderItemToCFURL passes a null name to get the item itself, and a name buffer to get the parent
// folder in `ref` and the item's name beside it.
bool HostFSRefFromFolderItem(REALfolderItem item, FSRef* ref, HFSUniStr255* nameOrNull) {
  REALFSRefFromFolderItemProc function;
  HOST_FIND(function, "REALFSRefFromFolderItem");
  return function ? function(item, ref, nameOrNull) != 0 : false;
}

// The output comes first here, the reverse of HostFSRefFromFolderItem.
bool HostFSSpecFromFolderItem(FSSpec* itemSpec, REALfolderItem item) {
  REALFSSpecFromFolderItemProc function;
  HOST_FIND(function, "REALFSSpecFromFolderItem");
  return function ? function(itemSpec, item) != 0 : false;
}

// Returns normally when the entry point is missing, so code after the call must cope with no
// exception having been raised.
void HostRaiseException(REALobject exception) {
  RuntimeRaiseExceptionProc function;
  HOST_FIND(function, "RuntimeRaiseException");
  if (function) function(exception);
}

void HostMsgBox(REALstring message) {
  RuntimeMsgBoxProc function;
  HOST_FIND(function, "RuntimeMsgBox");
  if (function) function(message);
}

long HostArrayUBound(REALarray array) {
  RuntimeUBoundProc function;
  HOST_FIND(function, "RuntimeUBound");
  return function ? function(array) : 0;
}

REALobject HostReadObjectArray(REALarray array, long index) {
  RuntimeDirectReadObjectArrayProc function;
  HOST_FIND(function, "RuntimeDirectReadObjectArray");
  return function ? function(array, index) : NULL;
}

// The host is given the event's hostWord, not the address of the REALevent.
void* HostGetEventInstance(REALobject instance, const REALevent* event) {
  GetEventInstanceProc function;
  HOST_FIND(function, "GetEventInstance");
  return function ? function(instance, (long)event->hostWord) : NULL;
}

bool HostInRuntime(void) {
  REALinRuntimeProc function;
  HOST_FIND(function, "REALinRuntime");
  return function ? function() != 0 : false;
}

void* HostMemoryBlockGetPtr(REALmemoryBlock block) {
  memoryBlockGetPtrProc function;
  HOST_FIND(function, "memoryBlockGetPtr");
  return function ? function(block) : NULL;
}

REALmemoryBlock HostPtrToMemoryBlock(void* address) {
  PtrToMemoryBlockProc function;
  HOST_FIND(function, "PtrToMemoryBlock");
  return function ? function(address) : NULL;
}

// The fallback is -1 rather than 0, which keeps an unknown size apart from an empty block.
long HostMemoryBlockGetSize(REALmemoryBlock block) {
  memoryBlockGetSizeProc function;
  HOST_FIND(function, "memoryBlockGetSize");
  return function ? function(block) : -1;
}

// If the entry point is missing, `world` is untouched whatever `giveAway` says, and remains the
// caller's to dispose of.
REALpicture HostBuildPictureFromGWorld(GWorldPtr world, bool giveAway) {
  REALBuildPictureFromGWorldProc function;
  HOST_FIND(function, "REALBuildPictureFromGWorld");
  return function ? function(world, giveAway) : NULL;
}

// `description` is left as it was when the entry point is missing, and nothing is returned to tell
// so; a caller has to initialise it beforehand to recognise that case.
void HostLockPictureDescription(REALpicture picture, REALpictureDescription* description) {
  lockPictureDescriptionProc function;
  HOST_FIND(function, "lockPictureDescription");
  if (function) function(picture, description);
}

void HostUnlockPictureDescription(REALpicture picture) {
  unlockPictureDescriptionProc function;
  HOST_FIND(function, "unlockPictureDescription");
  if (function) function(picture);
}

REALgraphics HostPictureGraphics(REALpicture picture) {
  pluginPictureGraphicsGetterProc function;
  HOST_FIND(function, "pluginPictureGraphicsGetter");
  return function ? function(picture) : NULL;
}

REALpicture HostNewPicture(long width, long height, long depth) {
  newPictureProc function;
  HOST_FIND(function, "newPicture");
  return function ? function(width, height, depth) : NULL;
}
