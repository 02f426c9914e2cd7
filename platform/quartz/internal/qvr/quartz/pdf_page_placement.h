// Moving the pages of a document that has already gone out to where their boxes were asked.
//
// cairo writes every page at the origin of its own space, as /MediaBox [0 0 w h]. A document
// that goes to its consumer as cairo writes it cannot be rewritten afterwards, so a page whose
// box lies elsewhere is moved by an incremental update appended to the document: the page
// object again, with /MediaBox [x y x+w y+h] and, before its contents, a stream that shifts its
// drawing by (x, y); then a cross-reference section for those objects and a trailer that
// points back to cairo's. Readers take the newest version of each object.
#pragma once

#include <CoreGraphics/CGGeometry.h>

#include <optional>
#include <string>
#include <vector>

namespace qvr::quartz {

struct PlacedPage {
  int number;  // from 1, as cairo's page objects say ("<< /Type /Page % 3")
  CGRect box;  // where the page belongs, in default user space
};

// The update for the pages given, to append to a document of `length` bytes whose end, from
// before the first of those pages' objects to its %%EOF, is `tail`. Nothing when the tail is
// not as cairo writes it.
std::optional<std::string> page_placement_update(const std::string& tail, size_t length,
                                                 const std::vector<PlacedPage>& pages);

}  // namespace qvr::quartz
