// Folder items as the Carbon File Manager sees them: FSRef and FSSpec.
#pragma once

#include "qvr/runtime/object.h"

#ifdef QVR_RUNTIME_HAS_CARBON
#include <Carbon/Carbon.h>
namespace qvr::runtime {
using FSRefBytes = FSRef;
using NameBytes = HFSUniStr255;
using FSSpecBytes = FSSpec;
}  // namespace qvr::runtime
#else
namespace qvr::runtime {
struct FSRefBytes;
struct NameBytes;
struct FSSpecBytes;
}  // namespace qvr::runtime
#endif

namespace qvr::runtime {

// Without a name buffer: true only when the item exists, with its FSRef. With one: also for an
// item not yet existing in an existing folder, giving the folder's FSRef; the name is the
// item's, in UTF-16 as the host has it (not normalised).
// Fault switches: "REALFSRefFromFolderItem" answers false; "REALFSRefFromFolderItem.name"
// answers true with a name count of 0.
bool fs_ref_from_folder_item(const ObjectRef& item, FSRefBytes* ref, NameBytes* name);
// True when the item's folder exists (the item need not). Fault: "REALFSSpecFromFolderItem".
bool fs_spec_from_folder_item(const ObjectRef& item, FSSpecBytes* itemSpec);

}  // namespace qvr::runtime
