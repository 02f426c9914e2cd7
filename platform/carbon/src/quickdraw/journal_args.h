// How QuickDraw arguments read in journal lines: a rectangle as {top, left, bottom, right}, a
// GWorld as gworld1 and any other port as port1, a pixel map as pixmap1, an output argument as
// a placeholder, and a context variable passed in and out by its address and what it holds:
// var1 {ctx1}.
#pragma once

#include <Carbon/QuickDraw.h>

#include <string>

namespace qvr::carbon::quickdraw {

std::string journal_rect(const Rect* rect);
std::string journal_port(CGrafPtr port);
std::string journal_pixmap(PixMapHandle pixmap);
std::string journal_context(CGContextRef context);
std::string journal_context_variable(const CGContextRef* variable);
// "<GWorldPtr>" for an output argument, or NULL.
std::string journal_out(const void* argument, const char* what);
// A status, and the object made when there is one: "0, gworld1".
std::string journal_status(long status, const std::string& made = {});

}  // namespace qvr::carbon::quickdraw
