// A window's attributes and alpha.
#include <algorithm>
#include <cmath>

#include "windows/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::windows;

namespace {

// Answers with the first objection to a change, or noErr. It alters nothing, so
// ChangeWindowAttributes can ask before it touches the window.
OSStatus refusal(const Window& window, WindowAttributes set, WindowAttributes clear) {
  if ((set | clear) & qvr::carbon::server::kCreationOnlyAttributes)
    return windowAttributeImmutableErr;
  // Only bits being set are held against the class; clearing one that it does not allow passes
  // this test.
  if (set & ~window.info().later) return errUnsupportedWindowAttributesForClass;
  // Conflicts are sought in the final attributes, where clearing wins over setting: 0011 with 0100
  // set and 0001 cleared gives 0110. ChangeWindowAttributes must combine them the same way, or it
  // would store a value that was not checked.
  return qvr::carbon::server::attribute_conflicts((window.attributes() | set) & ~clear);
}

}  // namespace

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
  Entry call("GetWindowAttributes", window, present(outAttributes, "<WindowAttributes>"));
  Window* known = the_server().find(window);
  // noErr here means that both the window and the output pointer are non-null, so they can be
  // followed below.
  OSStatus status = reading_status(known, outAttributes);
  if (status) return call.returns(status);
  *outAttributes = known->attributes();
  return call.returns(status, hex(*outAttributes));
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes) {
  Entry call("ChangeWindowAttributes", window, hex(setTheseAttributes), hex(clearTheseAttributes));
  Window* known = the_server().find(window);
  if (!known) return call.returns(OSStatus(errInvalidWindowRef));
  OSStatus status = refusal(*known, setTheseAttributes, clearTheseAttributes);
  if (status == noErr)
    known->set_attributes((known->attributes() | setTheseAttributes) & ~clearTheseAttributes);
  return call.returns(status);
}

OSStatus SetWindowAlpha(WindowRef window, CGFloat alpha) {
  Entry call("SetWindowAlpha", window, alpha);
  Window* known = the_server().find(window);
  if (!known) return call.returns(OSStatus(errInvalidWindowRef));
  // std::clamp would let NaN through, so it is turned into 0 first. Of other values, 1.5 is held
  // at 1 and -0.2 at 0.
  known->alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  return call.returns(OSStatus(noErr));
}

OSStatus GetWindowAlpha(WindowRef window, CGFloat* outAlpha) {
  Entry call("GetWindowAlpha", window, present(outAlpha, "<CGFloat>"));
  Window* known = the_server().find(window);
  OSStatus status = reading_status(known, outAlpha);
  if (status) return call.returns(status);
  *outAlpha = known->alpha;
  return call.returns(status, *outAlpha);
}
