/*
 * Renders QuickDraw arguments as journal text. Rectangles are written out by value, while ports,
 * pixel maps and contexts get tags from the support library, keyed by pointer.
 */
#include "quickdraw/journal_args.h"

#include "quickdraw/port.h"
#include "qvr/support/journal.h"

namespace qvr::carbon::quickdraw {

std::string journal_rect(const Rect* rect) {
  if (!rect) return "NULL";
  return "{" + std::to_string(rect->top) + ", " + std::to_string(rect->left) + ", " +
         std::to_string(rect->bottom) + ", " + std::to_string(rect->right) + "}";
}

// Port::find compares addresses without following them, so a port that is gone can still be
// journaled; it reads as a plain port.
std::string journal_port(CGrafPtr port) {
  Port* known = Port::find(port);
  bool gworld = known && known->kind() == PortKind::gworld;
  return support::tag(port, gworld ? "gworld" : "port");
}

std::string journal_pixmap(PixMapHandle pixmap) {
  return support::tag(pixmap, "pixmap");
}

std::string journal_context(CGContextRef context) {
  return support::tag(context, "ctx");
}

// The variable itself is read, so a non-null pointer must refer to an initialised context
// reference.
std::string journal_context_variable(const CGContextRef* variable) {
  if (!variable) return "NULL";
  return support::tag(variable, "var") + " {" + journal_context(*variable) + "}";
}

}  // namespace qvr::carbon::quickdraw
