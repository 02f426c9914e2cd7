// What each window class is: which attributes it offers, which it comes with, the group that
// gives it its level, its frame, and whether its backing store starts transparent.
#pragma once

#include <Carbon/MacWindows.h>

namespace qvr::carbon::server {

// The standard tiers of windows, each a window group of the server's own.
enum class ClassGroup { document, toolbar, floating, modal, utility, help, overlay };
constexpr int kClassGroupCount = 7;

struct FrameInsets {
  short top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowClassInfo {
  WindowClass window_class;
  ClassGroup group;
  FrameInsets frame;
  WindowAttributes at_creation;  // what CreateNewWindow accepts
  WindowAttributes later;        // what ChangeWindowAttributes accepts
  WindowAttributes automatic;    // what every window of the class gets
  bool transparent;              // backing store transparent rather than the background
  bool needs_compositing;        // creation refused without kWindowCompositingAttribute
};

// Null for a class that is not one of the platform's.
const WindowClassInfo* window_class_info(WindowClass window_class);

// Attributes only CreateNewWindow can give.
constexpr WindowAttributes kCreationOnlyAttributes =
    kWindowCompositingAttribute | kWindowFrameworkScaledAttribute;

// windowAttributesConflictErr when the attributes exclude each other, else noErr.
OSStatus attribute_conflicts(WindowAttributes attributes);

CGWindowLevel class_group_level(ClassGroup group);

}  // namespace qvr::carbon::server
