// The Carbon journal format and entry type: every Carbon manager writes its C entry points with
// the entry-point kit (qvr/support/entry.h), showing its arguments this way:
//   FSRef        {"/path/of/the/item"}, {} when it names no item
//   FSSpec       {vRefNum, parID, "name"}
//   Rect         {top, left, bottom, right}
//   ports        gworld1 for a GWorld, port1 for any other port; pixmap1; ctx1
//   CGContextRef* passed in and out: var1 {ctx1}
//   windows      window1, groups group1, regions rgn1
//   Gestalt selectors, event classes and parameter codes as their four characters: 'sysv'
//     (Selector{selector}, Code{code})
//   events event1, targets target1, handlers handler1, handler calls call1, tracking regions
//     tracking1
//   flag words in hex: 0x0000001f (cf::hex)
//   output arguments by what they receive, present(outRef, "<FSRef>"), or NULL
// and Core Foundation's objects as Core Foundation shows them. A status result with the object
// the call made reads " -> 0, gworld1" (call.returns_status).
//
//   QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, ...) {
//     Entry call("NewGWorld", present(offscreenGWorld, "<GWorldPtr>"), pixelDepth, boundsRect,
//                ...);
//     if (call.faulted()) return call.returns_status(memFullErr, nullptr);
//     ...
//   }
#pragma once

#include <Carbon/Carbon.h>

#include <string>

#include "files/journal_args.h"
#include "quickdraw/journal_args.h"
#include "qvr/cf/journal.h"

namespace qvr::carbon {

// A Gestalt selector, shown as its four characters.
struct Selector {
  OSType value;
};
// Any other four-character code (an event class, a parameter's name or type), shown the same
// way.
using Code = Selector;

struct JournalFormat : cf::JournalFormat {
  using cf::JournalFormat::text;
  static std::string text(WindowRef window) { return support::tag(window, "window"); }
  static std::string text(EventRef event) { return support::tag(event, "event"); }
  static std::string text(EventTargetRef target) { return support::tag(target, "target"); }
  static std::string text(EventHandlerRef handler) { return support::tag(handler, "handler"); }
  static std::string text(EventHandlerCallRef call) { return support::tag(call, "call"); }
  static std::string text(MouseTrackingRef region) { return support::tag(region, "tracking"); }
  static std::string text(WindowGroupRef group) { return support::tag(group, "group"); }
  static std::string text(RgnHandle region) { return support::tag(region, "rgn"); }
  static std::string text(Selector selector) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) text += char((selector.value >> shift) & 0xFF);
    return text + "'";
  }
  static std::string text(const FSRef* ref) { return files::journal_ref(ref); }
  static std::string text(const FSSpec* fsspec) { return files::journal_spec(fsspec); }
  static std::string text(const Rect* rect) { return quickdraw::journal_rect(rect); }
  static std::string text(CGrafPtr port) { return quickdraw::journal_port(port); }
  static std::string text(PixMapHandle pixmap) { return quickdraw::journal_pixmap(pixmap); }
  static std::string text(CGContextRef context) { return quickdraw::journal_context(context); }
  static std::string text(const CGContextRef* variable) {
    return quickdraw::journal_context_variable(variable);
  }
};

using Entry = support::Entry<JournalFormat>;
using cf::hex;
using support::guarded;
using support::lazy;
using support::present;

}  // namespace qvr::carbon
