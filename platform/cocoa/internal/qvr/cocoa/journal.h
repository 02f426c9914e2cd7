// How Cocoa calls read in journal lines: messages as "+[NSGraphicsContext currentContext]" and
// "-[NSGraphicsContext graphicsPort](gctx1)", the receiver first; objects by their Core
// Foundation tag, classes by name, selectors by name.
#pragma once

#include <objc/objc.h>

#include <string>

#include "qvr/cf/journal.h"

namespace qvr::cocoa {

struct JournalFormat : cf::JournalFormat {
  using cf::JournalFormat::text;
  static std::string text(id object) { return cf::journal_name(object); }
  static std::string text(Class cls) { return cf::journal_name(cls); }
  static std::string text(SEL selector);
  static std::string text(BOOL value) { return value ? "YES" : "NO"; }
};

using Entry = support::Entry<JournalFormat>;

}  // namespace qvr::cocoa
