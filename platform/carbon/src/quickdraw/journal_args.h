// How QuickDraw arguments read in journal lines: a rectangle as {top, left, bottom, right}, a
// GWorld as gworld1 and any other port as port1, a pixel map as pixmap1, and a context variable
// passed in and out by its address and what it holds: var1 {ctx1}.
#pragma once

#include <Carbon/QuickDraw.h>

#include <string>

namespace qvr::carbon::quickdraw {

std::string journal_rect(const Rect* rect);
std::string journal_port(CGrafPtr port);
std::string journal_pixmap(PixMapHandle pixmap);
std::string journal_context(CGContextRef context);
std::string journal_context_variable(const CGContextRef* variable);

}  // namespace qvr::carbon::quickdraw
