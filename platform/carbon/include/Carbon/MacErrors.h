// Result codes of the Carbon managers beyond the few that <MacTypes.h> names.
#pragma once

#include <MacTypes.h>

enum {
  ioErr = -36,
  nsvErr = -35,    // no such volume
  bdNamErr = -37,  // a name that is empty where one is needed, too long, or malformed
  eofErr = -39,
  dupFNErr = -48,  // an item of that name exists already
  permErr = -54,
  wrPermErr = -61,
  notAFileErr = -1302,
  errFSBadFSRef = -1401,
  errFSBadBuffer = -1403,
  errFSBadInfoBitmap = -1405,
  errFSNotAFolder = -1407,
  errFSNameTooLong = -1410,
  errFSRefsDifferent = -1420,
  pathTooLongErr = -2110,  // FSRefMakePath's buffer cannot hold the path

  gestaltUnknownErr = -5550,
  gestaltUndefSelectorErr = -5551,
  gestaltDupSelectorErr = -5552,

  errInvalidWindowPtr = -5600,
  errInvalidWindowRef = -5600,
  errUnsupportedWindowAttributesForClass = -5601,
  errUnrecognizedWindowClass = -5605,
  windowAttributeImmutableErr = -5612,  // an attribute only creation can give
  windowAttributesConflictErr = -5613,  // attributes that exclude each other
  windowWrongStateErr = -5615,
  windowGroupInvalidErr = -5616,
  errWindowRegionCodeInvalid = -30593
};
