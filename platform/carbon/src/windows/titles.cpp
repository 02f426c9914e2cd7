// Window titles: kept as UTF-8 for the title bar to draw, handed back as new strings.
#include "windows/calls.h"

#include <string>
#include <vector>

using namespace qvr::carbon;
using namespace qvr::carbon::windows;

namespace {

// A null string and one that cannot be converted both give an empty title.
std::string utf8_of(CFStringRef string) {
  if (!string) return std::string();
  // Room for the longest possible encoding, plus one byte for the closing NUL that
  // CFStringGetCString writes.
  CFIndex size =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
  std::vector<char> bytes(static_cast<size_t>(size));
  if (!CFStringGetCString(string, bytes.data(), size, kCFStringEncodingUTF8)) return std::string();
  return std::string(bytes.data());
}

}  // namespace

OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString) {
  Entry call("SetWindowTitleWithCFString", inWindow, inString);
  Window* known = the_server().find(inWindow);
  if (!known) return call.returns(OSStatus(errInvalidWindowRef));
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  bool set = guarded(false, [&] {
    // The conversion finishes before the title is assigned, so running out of memory in it leaves
    // the old title in place.
    known->title = utf8_of(inString);
    return true;
  });
  if (!set) return call.returns(OSStatus(memFullErr));
  // Sent only once the new title is stored, so that a handler reading it sees the new one. Trouble
  // while sending does not change the status.
  guarded([&] { the_server().send_window_event(known, kEventWindowTitleChanged); });
  return call.returns(OSStatus(noErr));
}

// The caller owns the new string and releases it. When it cannot be made, *outString is NULL and
// the status memFullErr.
OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString) {
  Entry call("CopyWindowTitleAsCFString", inWindow, present(outString, "<CFStringRef>"));
  Window* known = the_server().find(inWindow);
  OSStatus status = reading_status(known, outString);
  if (status) return call.returns(status);
  *outString =
      CFStringCreateWithCString(kCFAllocatorDefault, known->title.c_str(), kCFStringEncodingUTF8);
  if (!*outString) return call.returns(OSStatus(memFullErr));
  return call.returns(status, *outString);
}
