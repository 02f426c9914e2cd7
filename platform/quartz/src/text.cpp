// Text: fonts, the text matrix and showing glyphs. Glyphs are placed along the baseline of
// text space, each after the advance of the one before plus the character spacing; the text
// matrix maps text space to user space, and its translation is the text position, which moves
// on by what was shown.
#include <algorithm>
#include <cmath>
#include <vector>

#include "qvr/quartz/entry.h"
#include "qvr/quartz/painting.h"

using namespace qvr::quartz;

namespace {

// Glyph numbers as a list: [36, 72], or NULL.
std::string format_glyphs(const CGGlyph* glyphs, size_t count) {
  if (!glyphs) return "NULL";
  std::string shown = "[";
  for (size_t i = 0; i < count; ++i) shown += (i ? ", " : "") + std::to_string(glyphs[i]);
  return shown + "]";
}

struct Run {
  std::vector<cairo_glyph_t> glyphs;  // positions in text space, y up
  double advance = 0;                 // along the baseline, in text space
};

Run lay_out(const GState& gs, const CGGlyph* glyphs, size_t count) {
  Run run;
  run.glyphs.reserve(count);
  double x = 0;
  for (size_t i = 0; i < count; ++i) {
    run.glyphs.push_back(cairo_glyph_t{glyphs[i], x, 0});
    // Spacing is not scaled by the font size, and it follows the last glyph too. Two glyphs of
    // advance 0.5 at size 10 with spacing 1 sit at 0 and 6, and the run advances 12.
    x += gs.font->advance(glyphs[i]) * gs.font_size + gs.character_spacing;
  }
  run.advance = x;
  return run;
}

// Text space onto cr: the text matrix, then the CTM; glyphs upright in a y-up space.
bool set_text_space(const Context& context, cairo_t* cr) {
  const GState& gs = context.gstate();
  // False tells the callers to skip their drawing. A size of zero would give a font matrix with no
  // inverse.
  if (!gs.font || gs.font_size == 0 || !std::isfinite(gs.font_size)) return false;
  if (!context.set_user_matrix(cr, context.text_matrix())) return false;
  cairo_set_font_face(cr, gs.font->face());
  cairo_matrix_t font_matrix;
  // cairo's font space has y pointing down, so the negative scale turns the glyphs upright.
  cairo_matrix_init(&font_matrix, gs.font_size, 0, 0, -gs.font_size, 0, 0);
  cairo_set_font_matrix(cr, &font_matrix);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting would round metrics and fit outlines to pixels; without it the shapes scale evenly
  // with the matrix.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  return true;
}

bool fills(CGTextDrawingMode mode) {
  return mode == kCGTextFill || mode == kCGTextFillStroke || mode == kCGTextFillClip ||
         mode == kCGTextFillStrokeClip;
}
bool strokes(CGTextDrawingMode mode) {
  return mode == kCGTextStroke || mode == kCGTextFillStroke || mode == kCGTextStrokeClip ||
         mode == kCGTextFillStrokeClip;
}
bool clips(CGTextDrawingMode mode) {
  // Relies on the four clipping modes being consecutive, with kCGTextClip last.
  return mode >= kCGTextFillClip && mode <= kCGTextClip;
}

// Finds the device box the run can touch, which paint_run hands to draw(). The restore undoes the
// matrix and font set for measuring. If the text space cannot be set, the box stays as default
// constructed.
DeviceBox reach_of(Context& context, const Run& run) {
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  DeviceBox box;
  if (set_text_space(context, cr)) {
    cairo_text_extents_t e;
    cairo_glyph_extents(cr, run.glyphs.data(), int(run.glyphs.size()), &e);
    double xs[2] = {e.x_bearing, e.x_bearing + e.width};
    double ys[2] = {e.y_bearing, e.y_bearing + e.height};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // A turned matrix can put the extremes at any corner: at 45 degrees, a box from (0, 0) to (10,
    // 2) has those of one axis at (0, 2) and (10, 0).
    for (double x : xs)
      for (double y : ys) {
        double dx = x, dy = y;
        cairo_user_to_device(cr, &dx, &dy);
        x0 = std::min(x0, dx), x1 = std::max(x1, dx), y0 = std::min(y0, dy), y1 = std::max(y1, dy);
      }
    box = DeviceBox::covering(x0, y0, x1, y1).outset(1);
    if (strokes(context.gstate().text_mode))
      box = box.outset(context.stroke_reach(context.gstate().line_width));
  }
  cairo_restore(cr);
  return box;
}

void paint_run(Context& context, const Run& run) {
  const GState& gs = context.gstate();
  context.draw(reach_of(context, run), [&](cairo_t* cr, double alpha) {
    if (!set_text_space(context, cr)) return;
    if (fills(gs.text_mode)) {
      const DeviceColor& c = gs.fill.device;
      cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
      cairo_show_glyphs(cr, run.glyphs.data(), int(run.glyphs.size()));
    }
    // Stroking comes second, so in the combined modes the stroke lies over the fill.
    if (strokes(gs.text_mode)) {
      cairo_new_path(cr);
      cairo_glyph_path(cr, run.glyphs.data(), int(run.glyphs.size()));
      // The path is already fixed in device space, so going back to the plain user matrix leaves
      // the glyphs in place and only shapes the pen: the text matrix does not scale the line
      // width. On failure the path is dropped, so that later drawing cannot pick it up.
      if (!context.set_user_matrix(cr)) return cairo_new_path(cr);
      context.apply_stroke_style(cr, gs.line_width);
      const DeviceColor& c = gs.stroke.device;
      cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
      cairo_stroke(cr);
    }
  });
}

// The clip modes intersect the clip with the outlines of the glyphs each call shows.
void clip_to_run(Context& context, const Run& run) {
  // There is no save and restore as in reach_of, because a restore would undo the new clip; matrix
  // and path are reset by hand instead. If the text space cannot be set, the clip stays as it was.
  context.ensure_cairo();
  cairo_t* cr = context.cairo();
  cairo_new_path(cr);
  if (set_text_space(context, cr)) {
    context.apply_rendering(cr);
    cairo_glyph_path(cr, run.glyphs.data(), int(run.glyphs.size()));
    cairo_identity_matrix(cr);
    cairo_clip(cr);
  }
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
}

void show_glyphs(Context* context, const CGGlyph* glyphs, size_t count) {
  const GState& gs = context->gstate();
  // Returning here leaves the text position alone as well.
  if (!gs.font || !glyphs || count == 0) return;
  guarded([&] {
    Run run = lay_out(gs, glyphs, count);
    if (fills(gs.text_mode) || strokes(gs.text_mode)) paint_run(*context, run);
    // Clipping follows painting, so a run is not cut by its own outlines.
    if (clips(gs.text_mode)) clip_to_run(*context, run);
    CGAffineTransform m = context->text_matrix();
    // The advance is a step along the baseline, so only a and b carry it into user space: with a =
    // 2, b = 0 and an advance of 12, tx grows by 24. This happens in the modes that paint nothing
    // too.
    m.tx = CGFloat(m.tx + m.a * run.advance);
    m.ty = CGFloat(m.ty + m.b * run.advance);
    context->set_text_matrix(m);
  });
}

void show_text(Context* context, const char* string, size_t length) {
  const GState& gs = context->gstate();
  if (!gs.font || !string) return;
  guarded([&] {
    std::vector<CGGlyph> glyphs(length);
    // One byte makes one glyph, so a character coded in several bytes gives several. The cast
    // keeps bytes over 127 from turning negative where char is signed.
    for (size_t i = 0; i < length; ++i)
      glyphs[i] = gs.font->glyph_for_byte(static_cast<unsigned char>(string[i]), gs.text_encoding);
    show_glyphs(context, glyphs.data(), glyphs.size());
  });
}

// Replaces the translation rather than adding to it; a to d are kept.
void move_text_position(Context* context, CGFloat x, CGFloat y) {
  CGAffineTransform m = context->text_matrix();
  m.tx = x, m.ty = y;
  context->set_text_matrix(m);
}

}  // namespace

// A name no installed font answers to leaves the font as it was.
void CGContextSelectFont(CGContextRef c, const char* name, CGFloat size,
                         CGTextEncoding textEncoding) {
  Entry call("CGContextSelectFont", c, name, size, textEncoding);
  Context* context = context_of(c);
  if (!context) return;
  guarded([&] {
    auto font = Font::named(name);
    if (!font) return;
    // Font, size and encoding change together, only once the font is found. Encodings other than
    // MacRoman are stored as font specific.
    GState& gs = context->gstate();
    gs.font = std::move(font);
    gs.font_size = size;
    gs.text_encoding =
        textEncoding == kCGEncodingMacRoman ? kCGEncodingMacRoman : kCGEncodingFontSpecific;
  });
}

void CGContextSetFontSize(CGContextRef c, CGFloat size) {
  Entry call("CGContextSetFontSize", c, size);
  // Zero and non-finite sizes are stored as given; set_text_space refuses to draw with them.
  if (Context* context = context_of(c)) context->gstate().font_size = size;
}

void CGContextSetCharacterSpacing(CGContextRef c, CGFloat spacing) {
  Entry call("CGContextSetCharacterSpacing", c, spacing);
  if (Context* context = context_of(c)) context->gstate().character_spacing = spacing;
}

void CGContextSetTextDrawingMode(CGContextRef c, CGTextDrawingMode mode) {
  Entry call("CGContextSetTextDrawingMode", c, mode);
  Context* context = context_of(c);
  // A mode outside the range is ignored and the previous one stays.
  if (context && mode >= kCGTextFill && mode <= kCGTextClip) context->gstate().text_mode = mode;
}

void CGContextSetTextMatrix(CGContextRef c, CGAffineTransform t) {
  Entry call("CGContextSetTextMatrix", c, t);
  if (Context* context = context_of(c)) context->set_text_matrix(t);
}

CGAffineTransform CGContextGetTextMatrix(CGContextRef c) {
  Entry call("CGContextGetTextMatrix", c);
  Context* context = context_of(c);
  // Without a context the answer is the identity matrix, not zeros.
  CGAffineTransform m = context ? context->text_matrix() : CGAffineTransformIdentity;
  call.result(m);
  return m;
}

void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y) {
  Entry call("CGContextSetTextPosition", c, x, y);
  if (Context* context = context_of(c)) move_text_position(context, x, y);
}

CGPoint CGContextGetTextPosition(CGContextRef c) {
  Entry call("CGContextGetTextPosition", c);
  Context* context = context_of(c);
  CGPoint p = {0, 0};
  if (context) p = {context->text_matrix().tx, context->text_matrix().ty};
  call.result(p);
  return p;
}

void CGContextShowText(CGContextRef c, const char* string, size_t length) {
  // The length is narrowed for the entry alone; show_text gets the full one.
  Entry call("CGContextShowText", c, lazy([&] { return format_bytes(string, length); }),
             unsigned(length));
  Context* context = context_of(c);
  if (context) show_text(context, string, length);
}

void CGContextShowTextAtPoint(CGContextRef c, CGFloat x, CGFloat y, const char* string,
                              size_t length) {
  Entry call("CGContextShowTextAtPoint", c, x, y,
             lazy([&] { return format_bytes(string, length); }), unsigned(length));
  Context* context = context_of(c);
  if (!context) return;
  // The position is set before show_text checks the font and string, so it moves even when nothing
  // can be shown.
  move_text_position(context, x, y);
  show_text(context, string, length);
}

void CGContextShowGlyphs(CGContextRef c, const CGGlyph glyphs[], size_t count) {
  Entry call("CGContextShowGlyphs", c);
  Context* context = context_of(c);
  call.args(lazy([&] { return format_glyphs(glyphs, count); }), unsigned(count));
  if (context) show_glyphs(context, glyphs, count);
}

void CGContextShowGlyphsAtPoint(CGContextRef c, CGFloat x, CGFloat y, const CGGlyph glyphs[],
                                size_t count) {
  Entry call("CGContextShowGlyphsAtPoint", c, x, y);
  Context* context = context_of(c);
  call.args(lazy([&] { return format_glyphs(glyphs, count); }), unsigned(count));
  if (!context) return;
  // Null glyphs or a zero count still leave the text position at x, y.
  move_text_position(context, x, y);
  show_glyphs(context, glyphs, count);
}
