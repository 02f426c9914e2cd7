// Folder items to CFURLs, also for files that do not exist yet.
#include <string.h>

#include "host/bridge.h"
#include "host/host.h"

// The parent folder's URL with the item's name appended, the name in canonical decomposition as
// the file system stores it; the parent's URL alone when the name gives no string.
static CFURLRef AppendItemName(CFURLRef parent, const HFSUniStr255* name) {
  CFIndex count = name->length <= 255 ? name->length : 255;
  CFStringRef component = CFStringCreateWithCharacters(kCFAllocatorDefault, name->unicode, count);
  if (!component) {
    CFRetain(parent);
    return parent;
  }
  CFMutableStringRef decomposed = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, component);
  if (decomposed) {
    CFStringNormalize(decomposed, kCFStringNormalizationFormD);
    CFRelease(component);
    component = decomposed;
  }
  CFURLRef url =
      CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, parent, component, false);
  CFRelease(component);
  return url;
}

CFURLRef FolderItemToCFURL(REALfolderItem item) {
  if (!item) return NULL;

  FSRef ref;
  memset(&ref, 0, sizeof ref);
  if (HostFSRefFromFolderItem(item, &ref, NULL)) {
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    if (url) return url;
  }

  // An item that does not exist yet: the host gives its parent folder and its name.
  HFSUniStr255 name;
  memset(&name, 0, sizeof name);
  if (HostFSRefFromFolderItem(item, &ref, &name)) {
    CFURLRef parent = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    if (parent && name.length != 0) {
      CFURLRef url = AppendItemName(parent, &name);
      CFRelease(parent);
      return url;
    }
    if (parent) CFRelease(parent);
  }

  FSSpec itemSpec;
  memset(&itemSpec, 0, sizeof itemSpec);
  if (HostFSSpecFromFolderItem(&itemSpec, item)) {
    FSRef specRef;
    if (FSpMakeFSRef(&itemSpec, &specRef) == noErr)
      return CFURLCreateFromFSRef(kCFAllocatorDefault, &specRef);
  }
  return NULL;
}
