// The fixture of the Core Foundation tests: a clean journal and no armed faults at the start,
// and every object a test made given back by its end.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvr/cf/object.h"
#include "stand_in_test.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

using CFTest = test_support::StandInTest;

template <typename Ref>
using Owned = qvr::cf::Owned<Ref>;

inline Owned<CFStringRef> Utf8String(const char* text) {
  return Owned<CFStringRef>(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

inline Owned<CFStringRef> UnitString(std::u16string units) {
  return Owned<CFStringRef>(CFStringCreateWithCharacters(
      nullptr, reinterpret_cast<const UniChar*>(units.data()), units.size()));
}

inline std::u16string UnitsOf(CFStringRef string) {
  std::u16string units(CFStringGetLength(string), u'\0');
  CFStringGetCharacters(string, CFRangeMake(0, units.size()),
                        reinterpret_cast<UniChar*>(&units[0]));
  return units;
}
