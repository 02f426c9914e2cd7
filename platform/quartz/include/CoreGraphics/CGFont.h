// Fonts as the text calls of a context name them: glyph numbers and byte encodings.
#pragma once

#include <CoreGraphics/CGBase.h>

CG_EXTERN_C_BEGIN

typedef unsigned short CGGlyph;
typedef unsigned short CGFontIndex;

// How CGContextShowText maps bytes to glyphs.
typedef CG_ENUM(int32_t) {
  kCGEncodingFontSpecific = 0,  // through the font's own one-byte encoding
  kCGEncodingMacRoman = 1
} CGTextEncoding;

CG_EXTERN_C_END
