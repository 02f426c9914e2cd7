// Fonts by PostScript name, read with FreeType from the files fontconfig finds.
#include "qvr/quartz/font.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <iconv.h>

#include <array>
#include <cstring>
#include <map>

#include "font_files.h"

namespace qvr::quartz {
namespace {

// Opens scalable fonts by name and answers for their glyphs and advances. Font::named looks in a
// cache and otherwise calls load(), which gets a path and face index from font_file_for and opens
// the face with the one shared FreeType library; if that library failed to start, no font loads.
// The font's constructor fills two byte-to-glyph tables, switching charmaps as it goes, so later
// byte lookups do not depend on which charmap is active.
FT_Library freetype() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

class FreeTypeFont final : public Font {
 public:
  FreeTypeFont(std::string name, FT_Face face) : name_(std::move(name)), face_(face) {
    // Unhinted outlines, so that glyphs sit where their design advances put them.
    cairo_face_ = cairo_ft_font_face_create_for_ft_face(face_, FT_LOAD_NO_HINTING);
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    FT_CharMap unicode = face_->charmap;
    for (int byte = 0; byte < 256; ++byte) {
      by_mac_roman_[byte] = unicode ? FT_Get_Char_Index(face_, mac_roman_character(byte)) : 0;
      // A first filling that reads the byte as a Unicode value; the loop below replaces it if the
      // font has the charmap sought there. Glyph 0 is the missing glyph.
      by_font_specific_[byte] = unicode ? FT_Get_Char_Index(face_, byte) : 0;
    }
    for (int i = 0; i < face_->num_charmaps; ++i) {
      FT_CharMap map = face_->charmaps[i];
      if (map->platform_id == 1 && map->encoding_id == 0 && FT_Set_Charmap(face_, map) == 0) {
        for (int byte = 0; byte < 256; ++byte)
          by_font_specific_[byte] = FT_Get_Char_Index(face_, byte);
        break;
      }
    }
    // FT_Get_Char_Index reads the active charmap, so glyph_for_character needs the Unicode one put
    // back.
    if (unicode) FT_Set_Charmap(face_, unicode);
  }

  cairo_font_face_t* face() const override { return cairo_face_; }
  const std::string& name() const override { return name_; }

  CGGlyph glyph_for_character(uint32_t unicode) const override {
    return CGGlyph(FT_Get_Char_Index(face_, unicode));
  }

  CGGlyph glyph_for_byte(unsigned char byte, CGTextEncoding encoding) const override {
    return CGGlyph(encoding == kCGEncodingMacRoman ? by_mac_roman_[byte] : by_font_specific_[byte]);
  }

  double advance(CGGlyph glyph) const override {
    FT_Fixed units = 0;
    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &units) != 0) return 0;
    // Unscaled advances are in font units, and dividing gives a fraction of the em: 1024 units of
    // 2048 give 0.5.
    return double(units) / face_->units_per_EM;
  }

 private:
  std::string name_;
  FT_Face face_;  // kept for the life of the process, as the cairo face that uses it
  cairo_font_face_t* cairo_face_;
  std::array<FT_UInt, 256> by_mac_roman_{};
  std::array<FT_UInt, 256> by_font_specific_{};
};

std::shared_ptr<const Font> load(const std::string& name) {
  std::optional<FontFile> file = font_file_for(name);
  if (!freetype() || !file) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(freetype(), file->path.c_str(), file->face_index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face)) {
    // No Font has taken the face yet, so it must be freed here.
    FT_Done_Face(face);
    return nullptr;
  }
  return std::make_shared<FreeTypeFont>(name, face);
}

}  // namespace

std::shared_ptr<const Font> Font::named(const char* postscript_name) {
  // Must precede the lookup, which builds a std::string from the pointer and cannot do so from
  // null.
  if (!postscript_name || !*postscript_name) return nullptr;
  // Allocated and never deleted, so cached fonts are not torn down at exit.
  static auto* loaded = new std::map<std::string, std::shared_ptr<const Font>>;
  auto known = loaded->find(postscript_name);
  if (known != loaded->end()) return known->second;
  auto font = load(postscript_name);
  loaded->emplace(postscript_name, font);  // a name not found stays not found
  return font;
}

uint32_t mac_roman_character(unsigned char byte) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> characters{};
    // ASCII stands for itself and the upper half starts as U+FFFD, which remains wherever iconv is
    // unavailable or fails.
    for (int i = 0; i < 256; ++i) characters[i] = uint32_t(i < 128 ? i : 0xFFFD);
    iconv_t converter = iconv_open("UTF-32LE", "MACINTOSH");
    if (converter == iconv_t(-1)) return characters;
    for (int i = 128; i < 256; ++i) {
      char in = char(i);
      // The LE form writes no byte order mark, so one character fills these four bytes exactly;
      // read as a number, they suit a little-endian machine. Byte 0x80 gives 0xC4.
      uint32_t out = 0;
      char* in_at = &in;
      char* out_at = reinterpret_cast<char*>(&out);
      size_t in_left = 1, out_left = sizeof out;
      if (iconv(converter, &in_at, &in_left, &out_at, &out_left) != size_t(-1)) characters[i] = out;
    }
    iconv_close(converter);
    return characters;
  }();
  return table[byte];
}

}  // namespace qvr::quartz
