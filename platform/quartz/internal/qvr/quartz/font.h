// Fonts found by PostScript name through fontconfig and read with FreeType. The fonts a Mac has
// by default resolve to installed ones that stand in for them, metric-compatible where there are
// any (Helvetica and Arial to Liberation Sans, Times to Liberation Serif, Courier to Liberation
// Mono, Symbol to Standard Symbols PS), in the style their names ask for. Fonts are loaded once
// and kept for the life of the process.
#pragma once

#include <CoreGraphics/CGFont.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qvr::quartz {

class Font {
 public:
  // NULL when no installed font has the name.
  static std::shared_ptr<const Font> named(const char* postscript_name);

  virtual ~Font() = default;
  virtual cairo_font_face_t* face() const = 0;
  virtual const std::string& name() const = 0;
  // Glyph 0 (the missing glyph) for characters the font lacks.
  virtual CGGlyph glyph_for_character(uint32_t unicode) const = 0;
  // kCGEncodingMacRoman bytes are Mac Roman characters; kCGEncodingFontSpecific bytes go
  // through the font's own Mac Roman table when it has one, else are read as Latin-1.
  virtual CGGlyph glyph_for_byte(unsigned char byte, CGTextEncoding encoding) const = 0;
  // The glyph's unhinted advance, in ems.
  virtual double advance(CGGlyph glyph) const = 0;
};

// The Unicode character of a Mac Roman byte.
uint32_t mac_roman_character(unsigned char byte);

}  // namespace qvr::quartz
