// The File Manager: FSRefs for existing items, FSSpecs for items by parent directory and name,
// and the catalog information that links them. Everything lives on one volume, the file
// system's root, whose directory id is 2 as on HFS. Paths are UTF-8; FSRef names are UTF-16;
// FSSpec names are Mac Roman Pascal strings.
#pragma once

#include <MacTypes.h>

#include <Carbon/MacErrors.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef SInt16 FSVolumeRefNum;
typedef UInt32 TextEncoding;
typedef UInt32 FSCatalogInfoBitmap;

enum {
  kOnSystemDisk = -32768,  // as a vRefNum: the volume this system runs from
  fsRtParID = 1,           // the parent id of a volume's root directory
  fsRtDirID = 2            // the directory id of a volume's root directory
};

// Stands for one existing item. Two FSRefs for the same item hold the same bytes for the life
// of the process.
typedef struct FSRef {
  UInt8 hidden[80];
} FSRef;
typedef FSRef* FSRefPtr;

// Stands for an item by its volume, its parent directory's id and its name; the item need not
// exist. Packed to two bytes as on the Mac.
#pragma pack(push, 2)
typedef struct FSSpec {
  short vRefNum;
  long parID;
  Str63 name;
} FSSpec;
#pragma pack(pop)
typedef FSSpec* FSSpecPtr;

typedef struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
} HFSUniStr255;
typedef const HFSUniStr255* ConstHFSUniStr255Param;

enum {
  kFSCatInfoNone = 0x00000000,
  kFSCatInfoTextEncoding = 0x00000001,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoVolume = 0x00000004,
  kFSCatInfoParentDirID = 0x00000008,
  kFSCatInfoNodeID = 0x00000010,
  kFSCatInfoValence = 0x00002000,
  kFSCatInfoDataSizes = 0x00004000,
  kFSCatInfoRsrcSizes = 0x00008000
};

enum { kFSNodeIsDirectoryMask = 0x0010 };

// The fields this system fills; FSGetCatalogInfo sets those the bitmap asks for.
typedef struct FSCatalogInfo {
  UInt16 nodeFlags;  // kFSNodeIsDirectoryMask for a directory
  FSVolumeRefNum volume;
  UInt32 parentDirID;
  UInt32 nodeID;
  TextEncoding textEncodingHint;
  UInt32 valence;  // the count of items in a directory
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
  UInt64 rsrcLogicalSize;
  UInt64 rsrcPhysicalSize;
} FSCatalogInfo;

// The item at a UTF-8 path; isDirectory may be NULL. fnfErr when there is none.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// The item's UTF-8 path with a zero byte; pathTooLongErr when it does not fit in maxSize bytes.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxSize);
// noErr when both stand for the same item, errFSRefsDifferent otherwise.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
// The item of that name in the directory parentRef; fnfErr when there is none.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
// Any of catalogInfo, outName, fsSpec and parentRef may be NULL.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);

// Fills itemSpec for the item `fileName` in directory dirID of volume vRefNum (0 for both: the
// current directory). The name may be a partial path of colon-separated names; an empty or
// NULL name stands for the directory itself. Gives noErr when the item exists, fnfErr with itemSpec
// filled when its directory exists but it does not, dirNFErr when the directory is missing.
OSErr FSMakeFSSpec(short vRefNum, long dirID, ConstStr255Param fileName, FSSpec* itemSpec);
// fnfErr when the item that itemSpec stands for does not exist.
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);

#ifdef __cplusplus
}
#endif
