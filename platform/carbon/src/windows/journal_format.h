// How Window Manager, region, Gestalt and process calls read in journal lines: a window as
// window1, a group as group1, a port as port1 (gworld1 for a GWorld), a region as rgn1, a
// rectangle as {top, left, bottom, right}, a selector as 'sysv', flag words in hex. Entry is
// the entry-point kit with this format (see qvr/support/entry.h).
#pragma once

#include <Carbon/Carbon.h>

#include <string>

#include "qvr/cf/journal.h"
#include "qvr/support/entry.h"
#include "quickdraw/journal_args.h"

namespace qvr::carbon::windows {

// A Gestalt selector, shown as its four characters.
struct Selector {
  OSType value;
};

struct JournalFormat : support::BasicJournalFormat {
  using BasicJournalFormat::text;
  static std::string text(WindowRef window) { return support::tag(window, "window"); }
  static std::string text(WindowGroupRef group) { return support::tag(group, "group"); }
  static std::string text(CGrafPtr port) { return quickdraw::journal_port(port); }
  static std::string text(RgnHandle region) { return support::tag(region, "rgn"); }
  static std::string text(const Rect* rect) { return quickdraw::journal_rect(rect); }
  static std::string text(cf::Hex value) { return cf::journal_hex(value.value); }
  static std::string text(Selector selector);
};

using Entry = support::Entry<JournalFormat>;
using cf::hex;
using support::guarded;
using support::lazy;
using support::present;

}  // namespace qvr::carbon::windows
