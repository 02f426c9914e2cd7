// The fonts a Mac has by default, named as host code names them in SelectFont: each draws its
// glyphs, in the style its name asks for; a name that is no font changes nothing.
#include <cstring>

#include "plugin_test.h"

using namespace plugin_test;

namespace {

using MacFontTest = PluginTest;

struct Drawn {
  double advance;             // how far the text position moved
  std::vector<uint8_t> bits;  // the bitmap's bytes
  int painted;
};

// `text` shown at 24 points from (4, 12) in black, after SelectFont with `names` in turn.
Drawn draw(PluginTest& t, std::vector<const char*> names, const char* text) {
  Bitmap b = t.bitmap(160, 40);
  for (const char* name : names)
    t.call(b.context, "SelectFont",
           {Value::text(name), Value::number(24), Value::integer(kCGEncodingMacRoman)});
  t.call(b.context, "SetGrayFillColor", {Value::number(0), Value::number(1)});
  t.call(b.context, "ShowTextAtPoint", {Value::text(text), Value::number(4), Value::number(12)});
  ObjectRef position = t.call(b.context, "GetTextPosition").as_object();
  double x = t.runtime.get_property(position, "X").as_double();
  Drawn drawn{x - 4, {b.bytes(), b.bytes() + b.bytes_per_row * b.height}, b.painted()};
  return drawn;
}

// The PostScript names of the families a Mac OS X 10.5 or 10.6 has, in their styles, and some
// of their full names.
const char* const kMacFonts[] = {
    "AmericanTypewriter", "AmericanTypewriter-Bold", "AndaleMono", "Apple-Chancery", "AppleSymbols",
    "ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT", "Arial-Black", "ArialNarrow",
    "ArialNarrow-Bold", "ArialRoundedMTBold", "ArialUnicodeMS", "Baskerville", "Baskerville-Bold",
    "Baskerville-Italic", "BigCaslon-Medium", "BrushScriptMT", "Chalkboard", "Chalkboard-Bold",
    "Chalkduster", "Cochin", "Cochin-BoldItalic", "ComicSansMS", "ComicSansMS-Bold", "Copperplate",
    "Copperplate-Light", "Courier", "Courier-BoldOblique", "CourierNewPSMT",
    "CourierNewPS-BoldItalicMT", "Didot", "Didot-Italic", "Futura-Medium",
    "Futura-CondensedExtraBold", "Geneva", "Georgia", "Georgia-Bold", "Georgia-Italic",
    "Georgia-BoldItalic", "GillSans", "GillSans-LightItalic", "Helvetica", "Helvetica-Bold",
    "Helvetica-Oblique", "Helvetica-BoldOblique", "HelveticaNeue", "HelveticaNeue-Bold",
    "HelveticaNeue-UltraLight", "HelveticaNeue-CondensedBlack", "Herculanum", "HoeflerText-Regular",
    "HoeflerText-BlackItalic", "Impact", "LucidaGrande", "LucidaGrande-Bold", "MarkerFelt-Thin",
    "MarkerFelt-Wide", "Menlo-Regular", "Menlo-Bold", "Menlo-Italic", "Menlo-BoldItalic",
    "MicrosoftSansSerif", "Monaco", "Optima-Regular", "Optima-ExtraBlack", "Papyrus",
    "Skia-Regular", "Symbol", "Tahoma", "Tahoma-Bold", "Times-Roman", "Times-Bold", "Times-Italic",
    "Times-BoldItalic", "TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT",
    "TimesNewRomanPS-BoldItalicMT", "TrebuchetMS", "TrebuchetMS-Bold", "Verdana", "Verdana-Bold",
    "Verdana-Italic", "Verdana-BoldItalic", "Webdings", "Wingdings-Regular", "Wingdings2",
    "Wingdings3", "ZapfDingbatsITC", "Zapfino",
    // Full names.
    "Geneva", "Lucida Grande", "Lucida Grande Bold", "Monaco", "Menlo Regular", "Menlo Bold",
    "Helvetica Bold Oblique", "Times New Roman", "Courier New Bold", "Zapf Dingbats",
    "Wingdings 2"};

// Each draws "A" as a glyph of its own, not the missing glyph that a character the font lacks
// gets (Mac Roman's 0xF0, the Apple logo, is in none of the fonts that stand in).
TEST_F(MacFontTest, EachDefaultFontDrawsItsGlyphsWithAnAdvance) {
  for (const char* name : kMacFonts) {
    SCOPED_TRACE(name);
    Drawn letter = draw(*this, {name}, "A");
    EXPECT_GT(letter.advance, 0);
    EXPECT_GT(letter.painted, 20);
    Drawn missing = draw(*this, {name}, "\xF0");
    EXPECT_NE(letter.bits, missing.bits) << "\"A\" is the missing glyph";
  }
}

// A style asked for by name is the face drawn: the bold, italic and condensed faces differ from
// the plain one.
TEST_F(MacFontTest, TheStyleANameAsksForIsTheStyleDrawn) {
  const std::pair<const char*, const char*> styles[] = {
      {"Geneva", "Geneva-Bold"},         {"LucidaGrande", "Lucida Grande Bold"},
      {"Georgia", "Georgia-Italic"},     {"Menlo-Regular", "Menlo-BoldItalic"},
      {"ArialMT", "Arial-Black"},        {"ArialMT", "ArialNarrow"},
      {"Verdana", "Verdana-BoldItalic"}, {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT"},
  };
  for (const auto& [plain, styled] : styles) {
    SCOPED_TRACE(styled);
    Drawn a = draw(*this, {plain}, "Wag"), b = draw(*this, {styled}, "Wag");
    EXPECT_GT(b.advance, 0);
    EXPECT_NE(a.bits, b.bits);
  }
}

// As in Quartz, a name that is no font leaves the context's font as it was: nothing is drawn
// before a font has been chosen, and the chosen one goes on drawing.
TEST_F(MacFontTest, ANameThatIsNoFontChangesNothing) {
  for (const char* name : {"NoSuchFont", "Genev", "Geneva-Foo", "Lucida", "Bold", ""}) {
    SCOPED_TRACE(name);
    Drawn none = draw(*this, {name}, "Abc");
    EXPECT_EQ(none.advance, 0);
    EXPECT_EQ(none.painted, 0);
    Drawn kept = draw(*this, {"Geneva", name}, "Abc"), geneva = draw(*this, {"Geneva"}, "Abc");
    EXPECT_EQ(kept.advance, geneva.advance);
    EXPECT_EQ(kept.bits, geneva.bits);
  }
}

}  // namespace
