// The platform this code stands in for is 32-bit Intel: registration records are arrays of
// 32-bit words, and host integers, pointers and function addresses all fit one word.
#pragma once

#include <cstdint>

static_assert(sizeof(void*) == 4, "qvr is built for i386: pointers must be 32 bits");
static_assert(sizeof(int) == 4 && sizeof(long) == 4, "host integers must be 32 bits");
static_assert(sizeof(void (*)()) == 4, "function addresses must fit a 32-bit record word");
