/*
 * Answers Gestalt queries from one table shared by the whole process. The table starts as a copy
 * of a fixed set of system answers, made at first use. The calls that add, replace, set or delete
 * a value change only the copy, so reset_gestalt can restore the starting state.
 */
#include <Carbon/Gestalt.h>
#include <Carbon/MacErrors.h>

#include <map>

#include "qvr/carbon/gestalt.h"
#include "entry.h"

using namespace qvr::carbon;

namespace {

const std::map<OSType, SInt32>& system_answers() {
  // The version is stated twice and the entries must agree: the hex digits 1068 read as 10, 6 and
  // 8, the three values that follow.
  static const auto* answers = new std::map<OSType, SInt32>{
      {gestaltSystemVersion, 0x1068},         {gestaltSystemVersionMajor, 10},
      {gestaltSystemVersionMinor, 6},         {gestaltSystemVersionBugFix, 8},
      {gestaltSysArchitecture, gestaltIntel},
  };
  return *answers;
}

std::map<OSType, SInt32>& answers() {
  static auto* table = new std::map<OSType, SInt32>(system_answers());
  return *table;
}

}  // namespace

namespace qvr::carbon {

// Added selectors disappear, and deleted or replaced system ones get their first values back.
void reset_gestalt() {
  answers() = system_answers();
}

}  // namespace qvr::carbon

OSErr Gestalt(OSType selector, SInt32* response) {
  Entry call("Gestalt", Selector{selector}, present(response, "<SInt32>"));
  if (!response) return call.returns(OSErr(paramErr));
  auto found = answers().find(selector);
  if (found == answers().end()) return call.returns(OSErr(gestaltUndefSelectorErr));
  *response = found->second;
  return call.returns(OSErr(noErr), *response);
}

OSErr NewGestaltValue(OSType selector, SInt32 newValue) {
  Entry call("NewGestaltValue", Selector{selector}, newValue);
  return call.returns(guarded(OSErr(memFullErr), [&] {
    // emplace leaves an existing value alone, so a duplicate selector changes nothing.
    return answers().emplace(selector, newValue).second ? OSErr(noErr)
                                                        : OSErr(gestaltDupSelectorErr);
  }));
}

// Looks the selector up instead of indexing the map, which would add a missing one.
OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue) {
  Entry call("ReplaceGestaltValue", Selector{selector}, replacementValue);
  auto found = answers().find(selector);
  if (found == answers().end()) return call.returns(OSErr(gestaltUndefSelectorErr));
  found->second = replacementValue;
  return call.returns(OSErr(noErr));
}

OSErr SetGestaltValue(OSType selector, SInt32 newValue) {
  Entry call("SetGestaltValue", Selector{selector}, newValue);
  return call.returns(guarded(OSErr(memFullErr), [&] {
    // Adds or overwrites, so unlike the two functions above it accepts both new and known
    // selectors.
    answers()[selector] = newValue;
    return OSErr(noErr);
  }));
}

OSErr DeleteGestaltValue(OSType selector) {
  Entry call("DeleteGestaltValue", Selector{selector});
  return call.returns(answers().erase(selector) ? OSErr(noErr) : OSErr(gestaltUndefSelectorErr));
}
