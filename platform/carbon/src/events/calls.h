// What every Event Manager entry point works with: the events, targets and tracking regions,
// the server, and the entry-point kit.
#pragma once

#include <Carbon/Carbon.h>

#include <string>

#include "entry.h"
#include "events/event.h"
#include "events/event_target.h"
#include "events/tracking_region.h"
#include "windowserver/server.h"

namespace qvr::carbon::events {

inline server::WindowServer& the_server() {
  return server::WindowServer::shared();
}

// An event type list as a journal line shows it: {'mous', 1}, {'wind', 27}.
inline std::string journal_types(const EventTypeSpec* list, ItemCount count) {
  if (!list) return "NULL";
  std::string text = "{";
  for (ItemCount i = 0; i < count; ++i) {
    if (i) text += ", ";
    text += "{" + JournalFormat::text(Code{list[i].eventClass}) + ", " +
            std::to_string(list[i].eventKind) + "}";
  }
  return text + "}";
}

}  // namespace qvr::carbon::events
