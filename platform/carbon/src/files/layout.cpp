// The File Manager records have the sizes and layouts they have on the Mac, so that code that
// copies or embeds them sees the same bytes.
#include <Carbon/Carbon.h>

#include <cstddef>

static_assert(sizeof(FSRef) == 80, "an FSRef is 80 opaque bytes");
static_assert(sizeof(FSSpec) == 70, "an FSSpec is packed to two bytes");
static_assert(offsetof(FSSpec, parID) == 2 && offsetof(FSSpec, name) == 6,
              "FSSpec fields sit where the Mac puts them");
static_assert(sizeof(HFSUniStr255) == 512, "an HFSUniStr255 is a count and 255 units");
