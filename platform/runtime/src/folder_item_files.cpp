/*
 * Translates folderitems into the File Manager's FSRef and FSSpec. An FSRef can be made only for
 * something that exists, so both functions try the item itself first and fall back on its parent
 * folder plus the item's name, converted to UTF-16 for an FSRef and to Mac Roman for an FSSpec.
 * Failures come back as false, and the output may have been partly written by then.
 */
#include "folder_item_files.h"

#include <iconv.h>

#include <cstring>
#include <string>

#include "qvr/runtime/folder_item.h"
#include "qvr/support/faults.h"

namespace qvr::runtime {

namespace {

bool ref_for_path(const std::string& path, FSRef* ref) {
  return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, nullptr) == noErr;
}

// UTF-8 to UTF-16 code units; false for bytes that are not UTF-8 or a name too long.
bool utf16_name(const std::string& utf8, HFSUniStr255* name) {
  std::u16string units;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The number of continuation bytes the lead byte announces, or -1 for a byte that cannot start
    // a character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the string fails here, before the loop below would read
    // past it; a single byte always passes.
    if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size() + (extra == 0 ? 1 : 0))
      return false;
    // Keeps the lead byte's payload: five, four or three bits for one, two or three more bytes.
    // For C3 A9 that is 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    i += 1 + extra;
    if (code >= 0x10000) {
      // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
      code -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
  }
  // The limit counts UTF-16 units, so a character outside the basic plane uses two of the 255.
  // name is not written before this test passes.
  if (units.size() > 255) return false;
  name->length = static_cast<UInt16>(units.size());
  for (size_t i = 0; i < units.size(); ++i) name->unicode[i] = units[i];
  return true;
}

// A Pascal string of the name in Mac Roman; false when it does not convert or fit.
bool mac_roman_name(const std::string& utf8, Str255 pascal) {
  iconv_t converter = iconv_open("MACINTOSH", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // 255 bytes, as the length byte takes the first of Str255's 256. A longer name makes iconv fail
  // for lack of room.
  char out[255];
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size(), out_left = sizeof out;
  char* at = out;
  size_t done = iconv(converter, &in, &in_left, &at, &out_left);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1) || in_left != 0) return false;
  pascal[0] = static_cast<unsigned char>(at - out);
  std::memcpy(pascal + 1, out, static_cast<size_t>(at - out));
  return true;
}

}  // namespace

bool fs_ref_from_folder_item(const ObjectRef& item, FSRef* ref, HFSUniStr255* name) {
  if (!ref || support::fault_hit("REALFSRefFromFolderItem")) return false;
  std::string path = folder_item_path_on_disk(item);
  // Without a name to fill in, the caller can only be given an existing item.
  if (!name) return ref_for_path(path, ref);
  ObjectRef parent = folder_item_parent(item);
  if (support::fault_hit("REALFSRefFromFolderItem.name")) {
    name->length = 0;
    return parent ? ref_for_path(folder_item_path_on_disk(parent), ref) : ref_for_path(path, ref);
  }
  // An existing item is named as the file system names it; a new one as the host asked.
  if (ref_for_path(path, ref)) return utf16_name(path.substr(path.rfind('/') + 1), name);
  if (!parent || !folder_item_is_directory(parent)) return false;
  return ref_for_path(folder_item_path_on_disk(parent), ref) &&
         utf16_name(folder_item_name(item), name);
}

bool fs_spec_from_folder_item(const ObjectRef& item, FSSpec* itemSpec) {
  if (!itemSpec || support::fault_hit("REALFSSpecFromFolderItem")) return false;
  FSRef ref;
  if (ref_for_path(folder_item_path_on_disk(item), &ref))
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, itemSpec, nullptr) == noErr;
  ObjectRef parent = folder_item_parent(item);
  FSRef parent_ref;
  if (!parent || !ref_for_path(folder_item_path_on_disk(parent), &parent_ref)) return false;
  // The parent's volume and node ID, with the name, are what FSMakeFSSpec needs to describe an
  // item that is not there.
  FSCatalogInfo info;
  if (FSGetCatalogInfo(&parent_ref, kFSCatInfoNodeID | kFSCatInfoVolume, &info, nullptr, nullptr,
                       nullptr) != noErr)
    return false;
  Str255 pascal;
  if (!mac_roman_name(folder_item_name(item), pascal)) return false;
  OSErr status = FSMakeFSSpec(info.volume, static_cast<long>(info.nodeID), pascal, itemSpec);
  return status == noErr || status == fnfErr;  // an FSSpec may stand for an item yet to be made
}

}  // namespace qvr::runtime
