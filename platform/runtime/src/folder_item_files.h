// Folder items as the Carbon File Manager sees them: FSRef and FSSpec.
#pragma once

#include <Carbon/Carbon.h>

#include "qvr/runtime/object.h"

namespace qvr::runtime {

// Without a name buffer: true only when the item exists, with its FSRef. With one: also for an
// item not yet existing in an existing folder, giving the folder's FSRef; the name is the
// item's in UTF-16, as the file system spells it for an existing item and as the host has it
// (not normalised) for a new one.
// Fault switches: "REALFSRefFromFolderItem" answers false; "REALFSRefFromFolderItem.name"
// answers true with a name count of 0.
bool fs_ref_from_folder_item(const ObjectRef& item, FSRef* ref, HFSUniStr255* name);
// True when the item's folder exists (the item need not). Fault: "REALFSSpecFromFolderItem".
bool fs_spec_from_folder_item(const ObjectRef& item, FSSpec* itemSpec);

}  // namespace qvr::runtime
