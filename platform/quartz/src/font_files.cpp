// Font names to font files through fontconfig. The Mac's fonts are the families of a
// configuration built into the library (fonts/mac-fonts.conf), each with the installed families
// that stand in for it; fontconfig then finds the best face of those for the style asked.
#include "font_files.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <strings.h>
#include <vector>

namespace qvr::quartz {

extern const char kMacFontsConfiguration[];

namespace {

// Only the Mac's families and what stands in for them: whether a family is one of the Mac's is
// whether this configuration adds anything to it.
FcConfig* mac_fonts() {
  static FcConfig* config = [] {
    FcConfig* c = FcConfigCreate();
    if (c && !FcConfigParseAndLoadFromMemory(
                 c, reinterpret_cast<const FcChar8*>(kMacFontsConfiguration), FcTrue)) {
      FcConfigDestroy(c);
      c = nullptr;
    }
    return c;
  }();
  return config;
}

// The system's configuration and fonts, with the folders the Mac's configuration adds.
FcConfig* installed_fonts() {
  static FcConfig* config = [] {
    FcConfig* c = FcInitLoadConfig();
    if (!c) return c;
    FcConfigParseAndLoadFromMemory(c, reinterpret_cast<const FcChar8*>(kMacFontsConfiguration),
                                   FcFalse);
    if (!FcConfigBuildFonts(c)) {
      FcConfigDestroy(c);
      c = nullptr;
    }
    return c;
  }();
  return config;
}

// The words of a name: its parts between '-', ' ' and '_', each also split where a small letter
// meets a capital, before the last capital of a run that goes on in small letters ("PSMTBold":
// "PSMT", "Bold"), and where letters meet digits ("Wingdings2").
std::vector<std::string> words_of(const std::string& name) {
  std::vector<std::string> words;
  std::string word;
  auto finish = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '-' || c == ' ' || c == '_') {
      finish();
      continue;
    }
    if (!word.empty()) {
      unsigned char before = static_cast<unsigned char>(word.back());
      unsigned char after = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
      bool small_to_capital = std::islower(before) && std::isupper(c);
      bool run_ends = std::isupper(before) && std::isupper(c) && std::islower(after);
      bool digits_start = std::isdigit(c) != std::isdigit(before);
      if (small_to_capital || run_ends || digits_start) finish();
    }
    word += char(c);
  }
  finish();
  return words;
}

struct Style {
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  int width = FC_WIDTH_NORMAL;
};

bool is(const std::string& word, const char* name) {
  return strcasecmp(word.c_str(), name) == 0;
}

// The style that the words after a family name spell, by the PostScript names' conventions;
// false when a word names no style.
bool read_style(const std::vector<std::string>& words, size_t from, Style* style) {
  enum class Degree { none, semi, extra };
  Degree degree = Degree::none;
  for (size_t i = from; i < words.size(); ++i) {
    const std::string& w = words[i];
    Degree d = degree;
    degree = Degree::none;
    if (is(w, "semi") || is(w, "demi")) {
      degree = Degree::semi;
      style->weight = FC_WEIGHT_DEMIBOLD;  // "Demi" alone is a weight
    } else if (is(w, "extra") || is(w, "ultra")) {
      degree = Degree::extra;
    } else if (is(w, "bold")) {
      style->weight = d == Degree::semi    ? FC_WEIGHT_DEMIBOLD
                      : d == Degree::extra ? FC_WEIGHT_EXTRABOLD
                                           : FC_WEIGHT_BOLD;
    } else if (is(w, "black") || is(w, "heavy")) {
      style->weight = d == Degree::extra ? FC_WEIGHT_EXTRABLACK : FC_WEIGHT_BLACK;
    } else if (is(w, "light")) {
      style->weight = d == Degree::extra ? FC_WEIGHT_EXTRALIGHT : FC_WEIGHT_LIGHT;
    } else if (is(w, "thin")) {
      style->weight = FC_WEIGHT_THIN;
    } else if (is(w, "medium")) {
      style->weight = FC_WEIGHT_MEDIUM;
    } else if (is(w, "italic")) {
      style->slant = FC_SLANT_ITALIC;
    } else if (is(w, "oblique")) {
      style->slant = FC_SLANT_OBLIQUE;
    } else if (is(w, "condensed") || is(w, "narrow") || is(w, "compressed")) {
      style->width = d == Degree::semi    ? FC_WIDTH_SEMICONDENSED
                     : d == Degree::extra ? FC_WIDTH_EXTRACONDENSED
                                          : FC_WIDTH_CONDENSED;
    } else if (is(w, "wide") || is(w, "extended") || is(w, "expanded")) {
      style->width = d == Degree::extra ? FC_WIDTH_EXTRAEXPANDED : FC_WIDTH_EXPANDED;
    } else if (!(is(w, "regular") || is(w, "roman") || is(w, "plain") || is(w, "normal") ||
                 is(w, "book") || is(w, "mt") || is(w, "ps") || is(w, "psmt") || is(w, "itc"))) {
      return false;  // the foundries' "MT", "PS" and "ITC" say nothing of the style
    }
  }
  return true;
}

// The families that stand in for a Mac family, the generic one last; none for a family that
// is not one of the Mac's.
std::vector<std::string> stand_ins(const std::string& family) {
  std::vector<std::string> families;
  if (!mac_fonts()) return families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(mac_fonts(), pattern, FcMatchPattern);
  FcChar8* value = nullptr;
  for (int i = 1; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    families.push_back(reinterpret_cast<const char*>(value));
  FcPatternDestroy(pattern);
  return families;
}

std::optional<FontFile> file_of(FcPattern* font) {
  FcChar8* path = nullptr;
  FontFile file;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) return std::nullopt;
  FcPatternGetInteger(font, FC_INDEX, 0, &file.face_index);
  file.path = reinterpret_cast<const char*>(path);
  return file;
}

// fontconfig's best face of the first of `families` that is installed, in `style`.
std::optional<FontFile> best_face(const std::vector<std::string>& families, const Style& style) {
  FcPattern* pattern = FcPatternCreate();
  for (const std::string& family : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, style.weight);
  FcPatternAddInteger(pattern, FC_SLANT, style.slant);
  FcPatternAddInteger(pattern, FC_WIDTH, style.width);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(installed_fonts(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(installed_fonts(), pattern, &result);
  FcPatternDestroy(pattern);
  if (!font) return std::nullopt;
  std::optional<FontFile> file = file_of(font);
  FcPatternDestroy(font);
  return file;
}

// The installed scalable font with this PostScript name, or full name.
std::optional<FontFile> installed_font_named(const std::string& name) {
  for (const char* property : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, property, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(installed_fonts(), pattern, objects);
    std::optional<FontFile> file;
    if (fonts && fonts->nfont > 0) file = file_of(fonts->fonts[0]);
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (file) return file;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FontFile> font_file_for(const std::string& name) {
  if (!installed_fonts()) return std::nullopt;
  // The longest run of leading words that names a Mac family, if the rest spells a style.
  std::vector<std::string> words = words_of(name);
  for (size_t count = words.size(); count > 0; --count) {
    Style style;
    // A family's own name may speak of its style ("Arial Black", "Arial Narrow").
    for (size_t i = 0; i < count; ++i) read_style({words[i]}, 0, &style);
    if (!read_style(words, count, &style)) continue;
    std::string family = words[0];
    for (size_t i = 1; i < count; ++i) family += " " + words[i];
    std::vector<std::string> families = stand_ins(family);
    if (!families.empty()) return best_face(families, style);
  }
  return installed_font_named(name);
}

}  // namespace qvr::quartz
