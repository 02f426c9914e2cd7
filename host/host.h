// The host's plug-in interface as the rest of the plug-in calls it. Every host entry point is
// looked up by its exact name through the resolver on first use and kept; a name the host does
// not offer is not kept, so the next use asks again. While an entry point is missing its
// wrapper does nothing and gives 0, nil or false.
#pragma once

#include <REALplugin.h>

// Keeps the resolver and forgets every entry point found through an earlier one.
void HostSetResolver(REALResolverProc resolver);

// One entry of the entry-point cache: a wrapper keeps one as a static, named by the exact
// entry-point name: `static HostEntrySlot slot = HOST_ENTRY_SLOT("REALLockObject");`.
typedef struct HostEntrySlot {
  const char* name;
  void* address;        // found through the resolver of `generation`; null until found
  unsigned generation;  // the resolver the address came from
} HostEntrySlot;
#define HOST_ENTRY_SLOT(entryPointName) \
  { entryPointName, NULL, 0 }

// The entry point's address, or null when the host does not offer it (asked again next time).
void* HostResolve(HostEntrySlot* slot);

// Each wrapper calls the host entry point named beside it.
void HostRegisterPluginVersion(int version);                // RegisterPluginVersion
void HostRegisterClass(REALclassDefinition* definition);    // PluginRegisterClass
void HostRegisterClassExtension(REALclassDefinition* def);  // PluginRegisterClassExtension
void HostRegisterMethod(REALmethodDefinition* method);      // PluginRegisterMethod

REALobject HostNewInstance(const char* className);  // PluginNewInstance
void HostLockObject(REALobject object);             // REALLockObject
void HostUnlockObject(REALobject object);           // REALUnlockObject

REALstring HostBuildString(const char* bytes, int count);               // REALBuildString
void HostSetStringEncoding(REALstring string, unsigned long encoding);  // REALSetStringEncoding
void HostUnlockString(REALstring string);                               // REALUnlockString

bool HostGetPropValueInt(REALobject object, const char* name, long* result);  // REALGetPropValueInt
bool HostSetPropValueString(REALobject object, const char* name,
                            REALstring value);  // REALSetPropValueString

void* HostLoadObjectMethod(REALobject object, const char* declaration);  // REALLoadObjectMethod

bool HostFSRefFromFolderItem(REALfolderItem item, FSRef* ref,
                             HFSUniStr255* nameOrNull);                // REALFSRefFromFolderItem
bool HostFSSpecFromFolderItem(FSSpec* itemSpec, REALfolderItem item);  // REALFSSpecFromFolderItem

void HostRaiseException(REALobject exception);  // RuntimeRaiseException
void HostMsgBox(REALstring message);            // RuntimeMsgBox

long HostArrayUBound(REALarray array);                        // RuntimeUBound
REALobject HostReadObjectArray(REALarray array, long index);  // RuntimeDirectReadObjectArray

void* HostGetEventInstance(REALobject instance, const REALevent* event);  // GetEventInstance
bool HostInRuntime(void);                                                 // REALinRuntime

void* HostMemoryBlockGetPtr(REALmemoryBlock block);   // memoryBlockGetPtr
REALmemoryBlock HostPtrToMemoryBlock(void* address);  // PtrToMemoryBlock
// memoryBlockGetSize; -1 (not known) also when the host does not offer it.
long HostMemoryBlockGetSize(REALmemoryBlock block);

REALpicture HostBuildPictureFromGWorld(GWorldPtr world,
                                       bool giveAway);  // REALBuildPictureFromGWorld
void HostLockPictureDescription(REALpicture picture,
                                REALpictureDescription* description);  // lockPictureDescription
void HostUnlockPictureDescription(REALpicture picture);                // unlockPictureDescription
REALgraphics HostPictureGraphics(REALpicture picture);            // pluginPictureGraphicsGetter
REALpicture HostNewPicture(long width, long height, long depth);  // newPicture
