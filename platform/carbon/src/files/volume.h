// The one volume: the whole file system from its root, as the Mac's startup disk.
#pragma once

#include <Carbon/Files.h>

#include <string>

namespace qvr::carbon::files {

constexpr FSVolumeRefNum kVolumeRefNum = -100;
// The root directory's name, as FSSpecs and catalog names give it.
extern const char* const kVolumeName;

// Whether a vRefNum passed in stands for the volume: its own number, 0 (the default volume) or
// kOnSystemDisk.
bool volume_known(short vRefNum);

}  // namespace qvr::carbon::files
