// The CGContext object, as the rest of the Quartz stand-in reaches it.
//
// A context draws with one cairo_t on a Target's cairo surface. Quartz's device space has its
// origin at the bottom left of the device and y up; `device_to_cairo` maps it onto the
// surface (y down). The CTM maps user space to device space. The current path is kept in
// device space (PathData), and replayed into cairo for each painting call. cairo keeps the
// clip; everything else of the graphics state is kept here, in GState, and applied as each
// call paints.
//
// Every painting call goes through Context::draw, which applies the clip, the global alpha,
// the blend mode and the shadow, and tells the target which device box the call may change.
// Code that adds a painting call (shadings, PDF pages) calls it the same way:
//
//   context.draw(context.clip_box(), [&](cairo_t* cr, double alpha) {
//     context.set_user_matrix(cr);          // or replay a device path with context.replay()
//     cairo_set_source(cr, pattern);
//     cairo_paint_with_alpha(cr, alpha);
//   });
//
// A context over another kind of device is a Context made with a Target of its own: a PDF
// context is a Target over a cairo PDF surface whose begin_page/end_page start and show pages
// and call Context::reset for each new page.
#pragma once

#include <CoreGraphics/CGBitmapContext.h>
#include <CoreGraphics/CGContext.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "qvr/cf/object.h"
#include "qvr/quartz/color_space.h"
#include "qvr/quartz/font.h"
#include "qvr/quartz/objects.h"
#include "qvr/quartz/path_data.h"
#include "qvr/support/function_ref.h"

namespace qvr::quartz {

class Context;
struct FixedBox;     // box_coverage.h
struct BoxCoverage;  // box_coverage.h

// A box of whole pixels in cairo's coordinates, x0 ≤ x < x1, y0 ≤ y < y1.
struct DeviceBox {
  static constexpr int kLimit = 1 << 30;  // far outside any surface, and twice it is still an int

  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  DeviceBox intersected(const DeviceBox& other) const;
  DeviceBox united(const DeviceBox& other) const;
  // Saturates at the bounds of unbounded(), so that no coordinate overflows.
  DeviceBox outset(int by) const {
    auto bounded = [](int64_t v) { return int(std::clamp<int64_t>(v, -kLimit, kLimit)); };
    return {bounded(int64_t(x0) - by), bounded(int64_t(y0) - by), bounded(int64_t(x1) + by),
            bounded(int64_t(y1) + by)};
  }
  DeviceBox shifted(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  // The whole pixels that cover a box given in doubles; empty for non-finite input.
  static DeviceBox covering(double x0, double y0, double x1, double y1);
  static DeviceBox unbounded() { return {-kLimit, -kLimit, kLimit, kLimit}; }
};

// A fill or stroke colour: its model, its components then alpha, and what cairo paints.
struct Paint {
  ColorModel model = ColorModel::gray;
  CGFloat components[5] = {0, 1, 0, 0, 0};
  DeviceColor device = {0, 0, 0, 1};

  void set(ColorModel model, const CGFloat* components);
};

// What a context draws on: a bitmap's memory, a PDF document's pages, a window's store.
class Target {
 public:
  virtual ~Target() = default;
  virtual cairo_surface_t* surface() = 0;
  // A target whose memory cairo cannot draw into directly says so here; each painting call
  // then names the box it may change, before (will_change) and after (did_change) it draws,
  // with the colours the call may have painted in (for a memory that keeps other components
  // than cairo's, so that a solid colour lands exactly as it was given). Between the two,
  // the memory outside the box may hold another format than cairo's: the drawing must stay
  // inside the box, and read nothing of the memory but through cairo. did_change throws
  // nothing: it runs however the drawing ended. `untouched`, a box inside the first one or
  // empty, holds pixels the drawing leaves alone, which need no converting.
  virtual bool tracks_changes() const { return false; }
  virtual void will_change(const DeviceBox&, const DeviceBox& /*untouched*/) {}
  // A target whose memory holds cairo's four bytes of premultiplied ARGB, in cairo's order or
  // another, may composite a colour where the memory lies over the pixels a box or the ring
  // between two boxes covers, each at its coverage, byte for byte as cairo does in the Normal
  // mode (composites_solids); fill_solid is true where it did.
  virtual bool composites_solids() const { return false; }
  virtual bool fill_solid(const BoxCoverage&, const DeviceColor&) { return false; }
  virtual void did_change(const DeviceBox&, const DeviceBox& /*untouched*/, const Paint& /*fill*/,
                          const Paint& /*stroke*/) {}
  // Pages, for targets that have them.
  virtual void begin_page(Context&, const CGRect* /*media_box*/) {}
  virtual void end_page(Context&) {}
  virtual void flush(Context&) {}
};

struct Shadow {
  bool on = false;
  CGSize offset = {0, 0};  // in the context's base space: the CTM does not apply
  CGFloat blur = 0;
  DeviceColor color;
};

struct Dash {
  CGFloat phase = 0;
  std::vector<CGFloat> lengths;  // empty: solid
};

struct GState {
  CGAffineTransform ctm = {1, 0, 0, 1, 0, 0};
  Paint fill, stroke;
  CGFloat line_width = 1;
  CGLineCap line_cap = kCGLineCapButt;
  CGLineJoin line_join = kCGLineJoinMiter;
  CGFloat miter_limit = 10;
  Dash dash;
  CGFloat flatness = 0.5;
  CGFloat alpha = 1;
  CGBlendMode blend_mode = kCGBlendModeNormal;
  Shadow shadow;
  bool should_antialias = true;
  bool should_smooth_fonts = true;
  CGColorRenderingIntent rendering_intent = kCGRenderingIntentDefault;
  CGInterpolationQuality interpolation = kCGInterpolationDefault;
  std::shared_ptr<const Font> font;
  CGFloat font_size = 12;
  CGTextEncoding text_encoding = kCGEncodingFontSpecific;
  CGFloat character_spacing = 0;
  CGTextDrawingMode text_mode = kCGTextFill;
};

// What a bitmap context tells about its memory; absent for other contexts.
struct BitmapInfo {
  void* data;
  size_t width, height, bits_per_component, bits_per_pixel, bytes_per_row;
  cf::Owned<CGColorSpaceRef> space;  // NULL for alpha-only bitmaps
  CGBitmapInfo bitmap_info;
};

class Context final : public cf::Object {
 public:
  // device_bounds: the device's rectangle in Quartz device space;
  // device_to_cairo: from Quartz device space to the surface's coordinates.
  Context(std::unique_ptr<Target> target, CGRect device_bounds,
          const cairo_matrix_t& device_to_cairo);
  ~Context() override;
  static const cf::TypeInfo& type_info();

  Target& target() { return *target_; }
  // Whether drawing goes through a conversion of the pixels it changes (Target::tracks_changes).
  bool converts() const { return target_->tracks_changes(); }
  // Whether fill_solid can serve (Target::composites_solids).
  bool composites_solids() const { return target_->composites_solids(); }
  // Whether a drawing's reach serves only to leave out what the clip does: no shadow to place,
  // no pixels to convert. A painting call may then hand draw() an unbounded reach.
  bool clip_bounds_drawing() const { return !converts() && !casts_shadow(); }
  bool casts_shadow() const { return gstate_.shadow.on && gstate_.shadow.color.alpha > 0; }
  // The cairo_t for code that uses it directly: it comes with cairo's defaults for what the
  // painting calls leave set (operator, fill rule, line style, identity matrix), and whatever
  // that code changes (the clip too) is taken as unknown afterwards.
  cairo_t* cairo();
  GState& gstate() { return gstate_; }
  const GState& gstate() const { return gstate_; }
  const CGAffineTransform& ctm() const { return gstate_.ctm; }
  PathData& path() { return path_; }  // in device space
  const CGAffineTransform& text_matrix() const { return text_matrix_; }
  void set_text_matrix(const CGAffineTransform& m) { text_matrix_ = m; }
  bool allows_antialiasing() const { return allows_antialiasing_; }
  void set_allows_antialiasing(bool allows) { allows_antialiasing_ = allows; }
  const cairo_matrix_t& device_to_cairo() const { return device_to_cairo_; }
  bool device_map_keeps_grid() const { return device_map_keeps_grid_; }
  const DeviceBox& surface_box() const { return surface_box_; }

  // A cairo_t that went into an error state draws nothing more; it is then replaced, its
  // saved levels kept and its clip lost. Drawing and clipping calls check first.
  void ensure_cairo() {
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) replace_cairo();
  }

  void save_gstate();
  void restore_gstate();  // ignored when nothing is saved
  // A fresh start (a new page): default graphics state, no clip, empty path, identity text
  // matrix, and the device's new geometry.
  void reset(CGRect device_bounds, const cairo_matrix_t& device_to_cairo);

  // Sets cr's matrix to map user space (the CTM) onto the surface; false, leaving it as it
  // was, when the CTM cannot be inverted (nothing can be painted in such a space).
  bool set_user_matrix(cairo_t* cr) const;
  bool set_user_matrix(cairo_t* cr, const CGAffineTransform& more) const;  // more, then CTM
  // Makes cr's path the given device-space path, with cr's matrix set to the identity.
  void replay(cairo_t* cr, const PathData& device_path) const;
  // The same for a rectangle's four device-space corners, closed, in the order a path's
  // add_rect gives them.
  void replay_corners(cairo_t* cr, const CGPoint corners[4]) const;
  // Where user space is device space (an identity CTM) and the path has no quadratic curve,
  // the path is handed over as it is, under the user matrix already set: cairo maps each point
  // through it as replay would. False, having done nothing, otherwise.
  bool replay_in_user_space(cairo_t* cr, const PathData& device_path) const;
  // The same for a rectangle's four corners, wherever the CTM is the identity.
  bool replay_corners_in_user_space(cairo_t* cr, const CGPoint corners[4]) const;
  // The box in cairo coordinates that a device-space rectangle covers.
  DeviceBox box_of_device_rect(CGRect device_rect) const;
  // The current clip in cairo coordinates.
  DeviceBox clip_box() const { return clip_box_ ? *clip_box_ : measure_clip_box(); }
  // Whether the clip is one rectangle of whole pixels (the whole surface when nothing clips):
  // a drawing then changes every pixel of its box that it covers fully.
  bool clip_is_one_pixel_box() const;
  // How many device pixels a stroke with the current settings reaches beyond its path; a
  // non-finite or huge reach is bounded far past any surface.
  // With the device path stroked, a miter join reaches only as far as that path's joins do.
  int stroke_reach(CGFloat line_width, const PathData* device_path = nullptr) const;
  // Sets cr's line width, cap, join, miter limit and dash (in user space).
  void apply_stroke_style(cairo_t* cr, CGFloat line_width) const;
  // Sets cr's source to a colour, and its fill rule.
  void set_source_rgba(cairo_t* cr, double red, double green, double blue, double alpha) const;
  void set_fill_rule(cairo_t* cr, cairo_fill_rule_t rule) const;
  // Sets cr's antialiasing (should-antialias and allows-antialiasing) and curve tolerance.
  void apply_rendering(cairo_t* cr) const;

  // The one way to paint. reach: the box the drawing can cover, before the shadow and the
  // clip. paint(cr, alpha) draws once onto cr with the operator already set and the source to
  // be multiplied by alpha; cr may be the context's own cairo_t or a layer's (for the shadow),
  // so paint must draw only on it. Plain drawing (ClearRect) skips alpha, blend mode and shadow.
  // A painter that sets everything it uses through the context (replay, set_user_matrix,
  // set_source_rgba, set_fill_rule, apply_stroke_style) and changes neither the clip nor
  // anything else of cr's state says Isolation::none: where no clip is added for the call it
  // then runs without a cairo_save/cairo_restore pair around it. Such a painter replays its
  // path and leaves it consumed (filled, stroked or dropped).
  using Painter = support::FunctionRef<void(cairo_t* cr, double alpha)>;
  enum class Compositing { full, plain };
  enum class Isolation { saved, none };
  // untouched: a box inside reach whose pixels the drawing leaves alone (the inside of a
  // stroked rectangle), or empty.
  void draw(const DeviceBox& reach, const Painter& paint,
            Compositing compositing = Compositing::full, Isolation isolation = Isolation::saved,
            const DeviceBox& untouched = {});
  // Composites the paint's colour at the global alpha over what `outer` less `inner` covers
  // inside the clip, each pixel at the coverage cairo gives it (box_coverage.h), in the Normal
  // mode, through the target's own fill_solid; false, having done nothing, where the target has
  // none. For a filled rectangle that is a box on cairo's grid, or the ring of a stroked one.
  bool fill_solid(const FixedBox& outer, const FixedBox& inner, const Paint& paint);
  // The tolerance cairo flattens curves to, from the flatness; a stroke thinner than half of it
  // is left out.
  double curve_tolerance() const;

  // Set for bitmap contexts by CGBitmapContextCreate.
  std::unique_ptr<BitmapInfo> bitmap;
  // What CGContextFlush does once the pixels are written, for a context whose pixels something
  // else shows (a window's port: the window server); empty for none.
  std::function<void()> flush_hook;

 private:
  void replace_cairo();
  DeviceBox measure_clip_box() const;
  // draw's painting in a cairo_save/cairo_restore pair, through the shadow's clip and layer
  // when there is one; apart from draw, whose usual path it would only lengthen.
  [[gnu::noinline]] void draw_isolated(const DeviceBox& reach, const DeviceBox& box,
                                       const Painter& paint, bool full, bool with_shadow);
  // draw's work once its box is known, for all but the plainest case: a target that converts
  // its memory, a shadow, or painting that is isolated.
  [[gnu::noinline]] void draw_in_box(const DeviceBox& reach, const DeviceBox& box,
                                     const Painter& paint, bool full, bool with_shadow,
                                     Isolation isolation, const DeviceBox& untouched);
  void paint_once(const Painter& paint, bool full);
  void draw_with_shadow(const DeviceBox& reach, const DeviceBox& box, const Painter& paint);
  // Forgets what cr_ holds (after a restore, a new cairo_t or code using it directly).
  void forget_cairo_state();
  // Puts back cairo's defaults for what painters without isolation leave set.
  void settle_cairo_state();
  void hand_matrix(cairo_t* cr, const cairo_matrix_t& m) const;
  void hand_identity(cairo_t* cr) const;
  [[gnu::noinline]] void hand_identity_matrix(cairo_t* cr) const;
  // apply_stroke_style's settings handed to cr where they differ from what it holds.
  [[gnu::noinline]] void hand_stroke_style(cairo_t* cr, double width, cairo_line_cap_t cap,
                                           cairo_line_join_t join, double miter) const;
  void hand_rendering(cairo_t* cr, cairo_antialias_t antialias, double tolerance) const;
  void hand_operator(cairo_t* cr, cairo_operator_t op) const;
  // Empties cr's path for a replay, unless it is cr_'s and known to be empty already.
  void start_path(cairo_t* cr) const;
  bool ctm_is_identity() const;

  // What cr_ holds now, where known: each painting call hands over only what differs. The
  // drawing calls are const towards the graphics state but do change what cairo holds.
  struct HandedState {
    std::optional<cairo_matrix_t> matrix;
    std::optional<cairo_operator_t> op;
    std::optional<cairo_antialias_t> antialias;
    std::optional<double> tolerance;
    std::optional<cairo_fill_rule_t> fill_rule;
    std::optional<std::array<double, 4>> source;
    std::optional<double> line_width, miter_limit;
    std::optional<cairo_line_cap_t> line_cap;
    std::optional<cairo_line_join_t> line_join;
    bool undashed = false;
    bool left_set = false;  // a painter without isolation left its state on cr_
    bool no_path = false;   // cr_'s path is empty
    // What `matrix` is known to be without comparing it: kIdentityMark, the mark of the user
    // matrix kept for one CTM, or 0 for neither.
    uint64_t matrix_mark = 0;
  };
  static constexpr uint64_t kIdentityMark = 1;
  mutable HandedState handed_;
  // The clip's box in cairo coordinates, kept until the clip may have changed.
  mutable std::optional<DeviceBox> clip_box_;
  mutable std::optional<bool> clip_is_one_pixel_box_;  // kept as clip_box_ is
  // set_user_matrix's matrix for the CTM it was last asked for (the device's geometry then).
  struct UserMatrix {
    bool known = false, invertible = false;
    CGAffineTransform ctm;
    cairo_matrix_t user_to_cairo;
    uint64_t mark = 0;  // new for each matrix worked out, never kIdentityMark
  };
  mutable UserMatrix user_matrix_;
  mutable uint64_t last_user_mark_ = kIdentityMark;

  std::unique_ptr<Target> target_;
  cairo_t* cr_;
  cairo_matrix_t device_to_cairo_;
  // device_to_cairo_ maps points on cairo's fixed-point grid onto it, exactly (whole-pixel
  // moves and flips).
  bool device_map_keeps_grid_ = false;
  DeviceBox surface_box_;
  GState gstate_;
  std::vector<GState> saved_;
  PathData path_;
  CGAffineTransform text_matrix_ = {1, 0, 0, 1, 0, 0};
  bool allows_antialiasing_ = true;
};

inline Context* context_of(CGContextRef context) {
  return object_as<Context>(context);
}
inline CGContextRef ref_of_context(Context* context) {
  return ref_of<CGContextRef>(context);
}

// Quartz's blend modes as cairo operators (all sixteen have one).
cairo_operator_t cairo_operator_for(CGBlendMode mode);

}  // namespace qvr::quartz
