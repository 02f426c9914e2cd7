/*
 * Holds the volume's name and accepts the three reference numbers that stand for it.
 */
#include "files/volume.h"

namespace qvr::carbon::files {

const char* const kVolumeName = "Macintosh HD";

bool volume_known(short vRefNum) {
  return vRefNum == kVolumeRefNum || vRefNum == 0 || vRefNum == kOnSystemDisk;
}

}  // namespace qvr::carbon::files
