// The CGContext object: its life, its graphics state stack and the one drawing pipeline.
#include "qvr/quartz/context_internal.h"

#include <algorithm>
#include <cmath>

#include "qvr/quartz/box_coverage.h"
#include "qvr/quartz/journal_format.h"
#include "qvr/quartz/shadow.h"
#include "qvr/quartz/transform_math.h"

namespace qvr::quartz {
namespace {

// Far enough inside the range of cairo's fixed-point numbers (24.8 bits) that a sum of two such
// coordinates stays inside it too.
constexpr double kGridReach = 1 << 21;

}  // namespace

DeviceBox DeviceBox::intersected(const DeviceBox& o) const {
  DeviceBox b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  return b.empty() ? DeviceBox{} : b;
}

DeviceBox DeviceBox::united(const DeviceBox& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

DeviceBox DeviceBox::covering(double x0, double y0, double x1, double y1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return {};
  // Rounding by conversion: libm's floor and ceil are slow on i386, and this runs per call.
  auto down = [](double v) {
    v = std::clamp(v, -double(kLimit), double(kLimit));
    int i = int(v);
    return i > v ? i - 1 : i;
  };
  auto up = [](double v) {
    v = std::clamp(v, -double(kLimit), double(kLimit));
    int i = int(v);
    return i < v ? i + 1 : i;
  };
  return {down(x0), down(y0), up(x1), up(y1)};
}

void Paint::set(ColorModel m, const CGFloat* values) {
  model = m;
  size_t count = component_count(m) + 1;
  std::copy(values, values + count, components);
  device = device_color(m, values);
}

cairo_operator_t cairo_operator_for(CGBlendMode mode) {
  switch (mode) {
    case kCGBlendModeNormal:
      return CAIRO_OPERATOR_OVER;
    case kCGBlendModeMultiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case kCGBlendModeScreen:
      return CAIRO_OPERATOR_SCREEN;
    case kCGBlendModeOverlay:
      return CAIRO_OPERATOR_OVERLAY;
    case kCGBlendModeDarken:
      return CAIRO_OPERATOR_DARKEN;
    case kCGBlendModeLighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case kCGBlendModeColorDodge:
      return CAIRO_OPERATOR_COLOR_DODGE;
    case kCGBlendModeColorBurn:
      return CAIRO_OPERATOR_COLOR_BURN;
    case kCGBlendModeSoftLight:
      return CAIRO_OPERATOR_SOFT_LIGHT;
    case kCGBlendModeHardLight:
      return CAIRO_OPERATOR_HARD_LIGHT;
    case kCGBlendModeDifference:
      return CAIRO_OPERATOR_DIFFERENCE;
    case kCGBlendModeExclusion:
      return CAIRO_OPERATOR_EXCLUSION;
    case kCGBlendModeHue:
      return CAIRO_OPERATOR_HSL_HUE;
    case kCGBlendModeSaturation:
      return CAIRO_OPERATOR_HSL_SATURATION;
    case kCGBlendModeColor:
      return CAIRO_OPERATOR_HSL_COLOR;
    case kCGBlendModeLuminosity:
      return CAIRO_OPERATOR_HSL_LUMINOSITY;
  }
  return CAIRO_OPERATOR_OVER;
}

Context::Context(std::unique_ptr<Target> target, CGRect device_bounds,
                 const cairo_matrix_t& device_to_cairo)
    : Object(type_info()), target_(std::move(target)), cr_(cairo_create(target_->surface())) {
  reset(device_bounds, device_to_cairo);
}

Context::~Context() {
  target_->flush(*this);
  cairo_destroy(cr_);
  target_.reset();  // the target's surface and memory go after the cairo_t that used them
}

const cf::TypeInfo& Context::type_info() {
  static const auto& type = cf::register_type("CGContext", kContextTag);
  return type;
}

void Context::replace_cairo() {
  cairo_destroy(cr_);
  cr_ = cairo_create(target_->surface());
  forget_cairo_state();
  for (size_t level = 0; level < saved_.size(); ++level) cairo_save(cr_);
}

cairo_t* Context::cairo() {
  settle_cairo_state();
  forget_cairo_state();
  return cr_;
}

void Context::forget_cairo_state() {
  bool left_set = handed_.left_set;
  handed_ = HandedState{};
  handed_.left_set = left_set;
  clip_box_.reset();
  clip_is_one_pixel_box_.reset();
}

void Context::settle_cairo_state() {
  if (!handed_.left_set) return;
  handed_.left_set = false;
  cairo_identity_matrix(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_width(cr_, 2.0);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr_, 10.0);
  cairo_set_dash(cr_, nullptr, 0, 0);
  handed_ = HandedState{};
  handed_.matrix = cairo_matrix_t{1, 0, 0, 1, 0, 0};
  handed_.op = CAIRO_OPERATOR_OVER;
  handed_.fill_rule = CAIRO_FILL_RULE_WINDING;
}

void Context::save_gstate() {
  saved_.push_back(gstate_);
  // A saved level starts from the defaults, as it did when every painting call restored.
  settle_cairo_state();
  cairo_save(cr_);
}

void Context::restore_gstate() {
  if (saved_.empty()) return;
  gstate_ = std::move(saved_.back());
  saved_.pop_back();
  settle_cairo_state();
  cairo_restore(cr_);
  forget_cairo_state();
}

void Context::hand_matrix(cairo_t* cr, const cairo_matrix_t& m) const {
  if (cr != cr_) return cairo_set_matrix(cr, &m);
  const std::optional<cairo_matrix_t>& h = handed_.matrix;
  if (h && h->xx == m.xx && h->yx == m.yx && h->xy == m.xy && h->yy == m.yy && h->x0 == m.x0 &&
      h->y0 == m.y0)
    return;
  cairo_set_matrix(cr, &m);
  handed_.matrix = m;
  handed_.matrix_mark = 0;
}

// Most often cr_ already holds the identity: that test alone is made in line.
inline void Context::hand_identity(cairo_t* cr) const {
  if (cr == cr_ && handed_.matrix_mark == kIdentityMark) return;
  hand_identity_matrix(cr);
}

void Context::hand_identity_matrix(cairo_t* cr) const {
  hand_matrix(cr, cairo_matrix_t{1, 0, 0, 1, 0, 0});
  if (cr == cr_) handed_.matrix_mark = kIdentityMark;
}

void Context::hand_operator(cairo_t* cr, cairo_operator_t op) const {
  if (cr != cr_) return cairo_set_operator(cr, op);
  if (handed_.op == op) return;
  cairo_set_operator(cr, op);
  handed_.op = op;
}

void Context::hand_rendering(cairo_t* cr, cairo_antialias_t antialias, double tolerance) const {
  bool own = cr == cr_;
  if (!own || handed_.antialias != antialias) cairo_set_antialias(cr, antialias);
  if (!own || handed_.tolerance != tolerance) cairo_set_tolerance(cr, tolerance);
  if (own) handed_.antialias = antialias, handed_.tolerance = tolerance;
}

void Context::set_source_rgba(cairo_t* cr, double red, double green, double blue,
                              double alpha) const {
  std::array<double, 4> colour = {red, green, blue, alpha};
  if (cr == cr_ && handed_.source == colour) return;
  cairo_set_source_rgba(cr, red, green, blue, alpha);
  if (cr == cr_) handed_.source = colour;
}

void Context::set_fill_rule(cairo_t* cr, cairo_fill_rule_t rule) const {
  if (cr == cr_ && handed_.fill_rule == rule) return;
  cairo_set_fill_rule(cr, rule);
  if (cr == cr_) handed_.fill_rule = rule;
}

void Context::reset(CGRect device_bounds, const cairo_matrix_t& device_to_cairo) {
  while (!saved_.empty()) restore_gstate();
  settle_cairo_state();
  forget_cairo_state();
  gstate_ = GState{};
  path_.clear();
  text_matrix_ = CGAffineTransform{1, 0, 0, 1, 0, 0};
  device_to_cairo_ = device_to_cairo;
  const cairo_matrix_t& m = device_to_cairo;
  auto whole = [](double v) { return std::fabs(v) <= kGridReach && v == double(int32_t(v)); };
  device_map_keeps_grid_ = std::fabs(m.xx) == 1 && std::fabs(m.yy) == 1 && m.xy == 0 && m.yx == 0 &&
                           whole(m.x0) && whole(m.y0);
  user_matrix_.known = false;
  cairo_identity_matrix(cr_);
  cairo_reset_clip(cr_);
  cairo_new_path(cr_);
  double x0 = device_bounds.origin.x, y0 = device_bounds.origin.y;
  double x1 = x0 + device_bounds.size.width, y1 = y0 + device_bounds.size.height;
  cairo_matrix_transform_point(&device_to_cairo_, &x0, &y0);
  cairo_matrix_transform_point(&device_to_cairo_, &x1, &y1);
  surface_box_ =
      DeviceBox::covering(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

namespace {

cairo_matrix_t cairo_matrix_of(const CGAffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

}  // namespace

bool Context::set_user_matrix(cairo_t* cr) const {
  // The matrix for the CTM of the last call is kept: most calls draw in the same space.
  const CGAffineTransform& t = gstate_.ctm;
  UserMatrix& kept = user_matrix_;
  if (!kept.known || kept.ctm.a != t.a || kept.ctm.b != t.b || kept.ctm.c != t.c ||
      kept.ctm.d != t.d || kept.ctm.tx != t.tx || kept.ctm.ty != t.ty) {
    cairo_matrix_t ctm = cairo_matrix_of(t);
    cairo_matrix_multiply(&kept.user_to_cairo, &ctm, &device_to_cairo_);
    cairo_matrix_t check = kept.user_to_cairo;
    kept.invertible = cairo_matrix_invert(&check) == CAIRO_STATUS_SUCCESS;
    kept.ctm = t, kept.known = true;
    kept.mark = ++last_user_mark_;
  }
  if (!kept.invertible) return false;
  if (cr == cr_ && handed_.matrix_mark == kept.mark) return true;
  hand_matrix(cr, kept.user_to_cairo);
  if (cr == cr_) handed_.matrix_mark = kept.mark;
  return true;
}

bool Context::set_user_matrix(cairo_t* cr, const CGAffineTransform& more) const {
  cairo_matrix_t first = cairo_matrix_of(more), ctm = cairo_matrix_of(gstate_.ctm), step,
                 user_to_cairo;
  cairo_matrix_multiply(&step, &first, &ctm);
  cairo_matrix_multiply(&user_to_cairo, &step, &device_to_cairo_);
  cairo_matrix_t check = user_to_cairo;
  if (cairo_matrix_invert(&check) != CAIRO_STATUS_SUCCESS) return false;
  cairo_set_matrix(cr, &user_to_cairo);
  return true;
}

namespace {

// A device-space point in cairo's coordinates.
void map_point(const cairo_matrix_t& m, CGPoint p, double* x, double* y) {
  *x = p.x, *y = p.y;
  cairo_matrix_transform_point(&m, x, y);
}

}  // namespace

void Context::start_path(cairo_t* cr) const {
  bool known_empty = cr == cr_ && handed_.no_path;
  if (cr == cr_) handed_.no_path = false;  // the replay fills it
  if (!known_empty) cairo_new_path(cr);
}

namespace {

// Whether v is a whole number of cairo's fixed-point steps (1/256), within kGridReach.
bool on_fixed_grid(double v) {
  if (!(std::fabs(v) <= kGridReach)) return false;
  double steps = v * 256;
  return steps == double(int32_t(steps));
}

// Adds a rectangle's four corners to cr's path as a closed polygon. Corners with sides along the
// axes, in the order cairo_rectangle visits them, on cairo's grid where the matrix keeps the grid
// go in as cairo_rectangle: each of its relative steps then lands exactly on the corner a line
// would reach, and cairo makes the same path in fewer steps.
void add_corners(cairo_t* cr, const double x[4], const double y[4], bool matrix_keeps_grid) {
  if (matrix_keeps_grid && y[1] == y[0] && x[2] == x[1] && y[3] == y[2] && x[3] == x[0] &&
      on_fixed_grid(x[0]) && on_fixed_grid(y[0]) && on_fixed_grid(x[2]) && on_fixed_grid(y[2]))
    return cairo_rectangle(cr, x[0], y[0], x[2] - x[0], y[2] - y[0]);
  cairo_move_to(cr, x[0], y[0]);
  for (int i = 1; i < 4; ++i) cairo_line_to(cr, x[i], y[i]);
  cairo_close_path(cr);
}

}  // namespace

namespace {

// A map that keeps the grid moves and flips a float well inside its reach exactly, as
// cairo_matrix_transform_point does: no rounding on either side.
void move_on_grid(const cairo_matrix_t& m, CGPoint p, double* x, double* y) {
  *x = m.xx * p.x + m.x0, *y = m.yy * p.y + m.y0;
}

bool within_grid_reach(const CGPoint corners[4]) {
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(corners[i].x) <= kGridReach && std::fabs(corners[i].y) <= kGridReach))
      return false;
  return true;
}

// The corners one by one, each moved on the grid where it can be. Kept apart from the common
// case, every corner within reach of a map that keeps the grid, so that its code stays short.
[[gnu::noinline]] void map_corners(const cairo_matrix_t& m, bool keeps_grid,
                                   const CGPoint corners[4], double x[4], double y[4]) {
  for (int i = 0; i < 4; ++i) {
    CGPoint p = corners[i];
    if (keeps_grid && std::fabs(p.x) <= kGridReach && std::fabs(p.y) <= kGridReach)
      move_on_grid(m, p, &x[i], &y[i]);
    else
      map_point(m, p, &x[i], &y[i]);
  }
}

}  // namespace

void Context::replay_corners(cairo_t* cr, const CGPoint corners[4]) const {
  hand_identity(cr);
  start_path(cr);
  const cairo_matrix_t& m = device_to_cairo_;
  double x[4], y[4];
  if (device_map_keeps_grid_ && within_grid_reach(corners)) {
    for (int i = 0; i < 4; ++i) move_on_grid(m, corners[i], &x[i], &y[i]);
  } else {
    map_corners(m, device_map_keeps_grid_, corners, x, y);
  }
  add_corners(cr, x, y, true);
}

bool Context::ctm_is_identity() const {
  const CGAffineTransform& t = gstate_.ctm;
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

bool Context::replay_corners_in_user_space(cairo_t* cr, const CGPoint corners[4]) const {
  if (!ctm_is_identity()) return false;
  start_path(cr);
  double x[4], y[4];
  for (int i = 0; i < 4; ++i) x[i] = corners[i].x, y[i] = corners[i].y;
  add_corners(cr, x, y, device_map_keeps_grid_);
  return true;
}

bool Context::replay_in_user_space(cairo_t* cr, const PathData& device_path) const {
  if (!ctm_is_identity()) return false;
  const std::vector<PathElement>& elements = device_path.elements();
  for (const PathElement& e : elements)
    if (e.type == kCGPathElementAddQuadCurveToPoint) return false;
  start_path(cr);
  bool started = false;
  for (const PathElement& e : elements) {
    const CGPoint* p = e.points;
    switch (e.type) {
      case kCGPathElementMoveToPoint:
        cairo_move_to(cr, p[0].x, p[0].y);
        started = true;
        break;
      case kCGPathElementAddLineToPoint:
        cairo_line_to(cr, p[0].x, p[0].y);
        break;
      case kCGPathElementAddCurveToPoint:
        cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
      case kCGPathElementCloseSubpath:
        if (started) cairo_close_path(cr);
        break;
      case kCGPathElementAddQuadCurveToPoint:
        break;
    }
  }
  return true;
}

void Context::replay(cairo_t* cr, const PathData& device_path) const {
  hand_identity(cr);
  start_path(cr);
  const cairo_matrix_t& m = device_to_cairo_;
  auto map = [&m](CGPoint p, double* x, double* y) { map_point(m, p, x, y); };
  bool started = false;
  double sx = 0, sy = 0;
  for (const auto& e : device_path.elements()) {
    double x[3], y[3];
    for (size_t i = 0; i < point_count(e.type); ++i) map(e.points[i], &x[i], &y[i]);
    switch (e.type) {
      case kCGPathElementMoveToPoint:
        cairo_move_to(cr, x[0], y[0]);
        sx = x[0], sy = y[0], started = true;
        break;
      case kCGPathElementAddLineToPoint:
        cairo_line_to(cr, x[0], y[0]);
        break;
      case kCGPathElementAddQuadCurveToPoint: {
        double x0 = sx, y0 = sy;
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
        // The cubic with the same curve: control points two thirds of the way to the quad's.
        cairo_curve_to(cr, x0 + 2.0 / 3 * (x[0] - x0), y0 + 2.0 / 3 * (y[0] - y0),
                       x[1] + 2.0 / 3 * (x[0] - x[1]), y[1] + 2.0 / 3 * (y[0] - y[1]), x[1], y[1]);
        break;
      }
      case kCGPathElementAddCurveToPoint:
        cairo_curve_to(cr, x[0], y[0], x[1], y[1], x[2], y[2]);
        break;
      case kCGPathElementCloseSubpath:
        if (started) cairo_close_path(cr);
        break;
    }
  }
}

namespace {

// Folds cairo's point for the device point (x, y) into the bounds.
void cover_point(const cairo_matrix_t& m, double x, double y, double bounds[4]) {
  cairo_matrix_transform_point(&m, &x, &y);
  bounds[0] = std::min(bounds[0], x), bounds[1] = std::min(bounds[1], y);
  bounds[2] = std::max(bounds[2], x), bounds[3] = std::max(bounds[3], y);
}

// A device map that turns the axes needs all four corners.
[[gnu::noinline]] void cover_turned_corners(const cairo_matrix_t& m, const double xs[2],
                                            const double ys[2], double bounds[4]) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) cover_point(m, xs[i], ys[j], bounds);
}

}  // namespace

DeviceBox Context::box_of_device_rect(CGRect r) const {
  if (r.origin.x == INFINITY || r.origin.y == INFINITY) return {};
  double xs[2] = {r.origin.x, r.origin.x + double(r.size.width)};
  double ys[2] = {r.origin.y, r.origin.y + double(r.size.height)};
  double bounds[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  // Where the map keeps the axes (every device but a rotated one), two opposite corners give
  // every x and y the four do.
  const cairo_matrix_t& m = device_to_cairo_;
  if (m.xy == 0 && m.yx == 0) {
    cover_point(m, xs[0], ys[0], bounds);
    cover_point(m, xs[1], ys[1], bounds);
  } else {
    cover_turned_corners(m, xs, ys, bounds);
  }
  return DeviceBox::covering(bounds[0], bounds[1], bounds[2], bounds[3]);
}

DeviceBox Context::measure_clip_box() const {
  double x0, y0, x1, y1;
  hand_identity(cr_);
  cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
  clip_box_ = DeviceBox::covering(x0, y0, x1, y1).intersected(surface_box_);
  return *clip_box_;
}

bool Context::clip_is_one_pixel_box() const {
  if (clip_is_one_pixel_box_) return *clip_is_one_pixel_box_;
  // cairo lists the clip as rectangles only where it is a region of whole pixels.
  hand_identity(cr_);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr_);
  bool one_box = false;
  if (list->status == CAIRO_STATUS_SUCCESS && list->num_rectangles == 1) {
    const cairo_rectangle_t& r = list->rectangles[0];
    auto whole = [](double v) { return std::fabs(v) <= DeviceBox::kLimit && v == double(int(v)); };
    one_box = whole(r.x) && whole(r.y) && whole(r.width) && whole(r.height);
  }
  cairo_rectangle_list_destroy(list);
  clip_is_one_pixel_box_ = one_box;
  return one_box;
}

int Context::stroke_reach(CGFloat line_width, const PathData* device_path) const {
  const CGAffineTransform& t = gstate_.ctm;
  double scale =
      std::sqrt(double(t.a) * t.a + double(t.b) * t.b + double(t.c) * t.c + double(t.d) * t.d);
  double factor = 1;
  if (gstate_.line_join == kCGLineJoinMiter) {
    double limit = std::max(1.0, double(gstate_.miter_limit));
    // cairo mitres in user space; a CTM that keeps angles (a rotation and one scale) lets the
    // device path's joins stand for them.
    double a = t.a, b = t.b, c = t.c, d = t.d;
    double across = a * a + b * b, up = c * c + d * d, skew = a * c + b * d;
    bool keeps_angles =
        std::fabs(across - up) <= 1e-9 * (across + up) && std::fabs(skew) <= 1e-9 * (across + up);
    factor =
        std::max(factor, device_path && keeps_angles ? device_path->longest_miter(limit) : limit);
  }
  if (gstate_.line_cap == kCGLineCapSquare) factor = std::max(factor, M_SQRT2);
  double reach = std::fabs(line_width) / 2 * scale * factor + 1;
  constexpr double kMaxReach = 1 << 20;
  if (!(reach < kMaxReach)) return int(kMaxReach);  // NaN too
  int whole = int(reach);  // rounded up by conversion, as DeviceBox::covering does
  return whole < reach ? whole + 1 : whole;
}

void Context::apply_stroke_style(cairo_t* cr, CGFloat line_width) const {
  double width = std::max(0.0, double(line_width));
  cairo_line_cap_t cap = gstate_.line_cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                         : gstate_.line_cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                                : CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t join = gstate_.line_join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                           : gstate_.line_join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                   : CAIRO_LINE_JOIN_MITER;
  double miter = std::max(1.0, double(gstate_.miter_limit));
  // Most strokes find cr_ set as they need it already.
  if (cr == cr_ && handed_.line_width == width && handed_.line_cap == cap &&
      handed_.line_join == join && handed_.miter_limit == miter && handed_.undashed &&
      gstate_.dash.lengths.empty())
    return;
  hand_stroke_style(cr, width, cap, join, miter);
}

void Context::hand_stroke_style(cairo_t* cr, double width, cairo_line_cap_t cap,
                                cairo_line_join_t join, double miter) const {
  const auto& lengths = gstate_.dash.lengths;
  bool own = cr == cr_;
  if (!own || handed_.line_width != width) cairo_set_line_width(cr, width);
  if (!own || handed_.line_cap != cap) cairo_set_line_cap(cr, cap);
  if (!own || handed_.line_join != join) cairo_set_line_join(cr, join);
  if (!own || handed_.miter_limit != miter) cairo_set_miter_limit(cr, miter);
  if (lengths.empty()) {
    if (!own || !handed_.undashed) cairo_set_dash(cr, nullptr, 0, 0);
  } else {
    std::vector<double> dashes(lengths.begin(), lengths.end());
    cairo_set_dash(cr, dashes.data(), int(dashes.size()), gstate_.dash.phase);
  }
  if (!own) return;
  handed_.line_width = width, handed_.line_cap = cap, handed_.line_join = join;
  handed_.miter_limit = miter, handed_.undashed = lengths.empty();
}

void Context::apply_rendering(cairo_t* cr) const {
  bool antialias = gstate_.should_antialias && allows_antialiasing_;
  hand_rendering(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE, curve_tolerance());
}

double Context::curve_tolerance() const {
  // Quartz's default flatness of 0.5 gives curves as smooth as cairo's default tolerance of
  // 0.1; other values coarsen or refine them in proportion.
  return std::clamp(double(gstate_.flatness) * 0.2, 0.01, 100.0);
}

void Context::draw(const DeviceBox& reach, const Painter& paint, Compositing compositing,
                   Isolation isolation, const DeviceBox& untouched) {
  ensure_cairo();
  bool full = compositing == Compositing::full;
  bool with_shadow = full && casts_shadow();
  DeviceBox box = reach;
  if (with_shadow) box = box.united(shadow_box(*this, reach));
  box = box.intersected(clip_box());
  if (box.empty()) return;
  // The plainest case, the most common, runs here alone: nothing restored, nothing converted.
  if (!with_shadow && isolation == Isolation::none && !target_->tracks_changes()) {
    apply_rendering(cr_);
    paint_once(paint, full);
    handed_.left_set = true;  // and the path consumed
    handed_.no_path = true;
    return;
  }
  draw_in_box(reach, box, paint, full, with_shadow, isolation, untouched);
}

void Context::draw_in_box(const DeviceBox& reach, const DeviceBox& box, const Painter& paint,
                          bool full, bool with_shadow, Isolation isolation,
                          const DeviceBox& untouched) {
  // A target that converts its memory gets it back in its own format however the drawing
  // ends, an exception on the way included.
  // A shadow may fall where the object itself leaves the pixels alone.
  DeviceBox left_alone = with_shadow ? DeviceBox{} : untouched.intersected(box);
  struct Converted {
    Target* target;
    const DeviceBox &box, &left_alone;
    const GState& gstate;
    ~Converted() {
      if (target) target->did_change(box, left_alone, gstate.fill, gstate.stroke);
    }
  } converted{nullptr, box, left_alone, gstate_};
  if (target_->tracks_changes()) {
    target_->will_change(box, left_alone);
    converted.target = target_.get();
  }
  // Without an added clip, a painter that sets all it uses needs nothing restored after it. A
  // target that converts its memory needs none: the painter draws inside its reach, which
  // the box the target converted holds.
  if (with_shadow || isolation == Isolation::saved) {
    draw_isolated(reach, box, paint, full, with_shadow);
    cairo_new_path(cr_);
  } else {
    apply_rendering(cr_);
    paint_once(paint, full);
    handed_.left_set = true;  // and the path consumed
  }
  handed_.no_path = true;
}

bool Context::fill_solid(const FixedBox& outer, const FixedBox& inner, const Paint& paint) {
  ensure_cairo();
  DeviceColor colour = paint.device;
  colour.alpha = double(colour.alpha) * std::clamp(double(gstate_.alpha), 0.0, 1.0);
  DeviceBox pixels = {outer.x0 >> 8, outer.y0 >> 8, (outer.x1 + 255) >> 8, (outer.y1 + 255) >> 8};
  return target_->fill_solid({outer, inner, pixels.intersected(clip_box())}, colour);
}

void Context::paint_once(const Painter& paint, bool full) {
  hand_operator(cr_, full ? cairo_operator_for(gstate_.blend_mode) : CAIRO_OPERATOR_OVER);
  paint(cr_, full ? std::clamp(double(gstate_.alpha), 0.0, 1.0) : 1.0);
}

void Context::draw_isolated(const DeviceBox& reach, const DeviceBox& box, const Painter& paint,
                            bool full, bool with_shadow) {
  // cairo_restore gives back what cr_ held at the save: what was known of it then is known
  // again after, the clip box too.
  settle_cairo_state();
  HandedState handed_before = handed_;
  std::optional<DeviceBox> clip_before = clip_box_;
  std::optional<bool> one_box_before = clip_is_one_pixel_box_;
  cairo_save(cr_);
  if (with_shadow) {
    hand_identity(cr_);
    cairo_rectangle(cr_, box.x0, box.y0, box.width(), box.height());
    cairo_clip(cr_);
  }
  apply_rendering(cr_);
  if (with_shadow)
    draw_with_shadow(reach, box, paint);
  else
    paint_once(paint, full);
  cairo_restore(cr_);
  handed_ = handed_before, clip_box_ = clip_before, clip_is_one_pixel_box_ = one_box_before;
}

void Context::draw_with_shadow(const DeviceBox& reach, const DeviceBox& box, const Painter& paint) {
  // The object is drawn once into a layer; its alpha, blurred and offset, is the shadow.
  // Both are then composited through the clip with the blend mode and the global alpha.
  // A shadow whose layer or mask cannot be made is left out: the object is drawn without it.
  double alpha = std::clamp(double(gstate_.alpha), 0.0, 1.0);
  cairo_set_operator(cr_, cairo_operator_for(gstate_.blend_mode));
  DeviceBox layer_box = reach.intersected(shadow_source_box(*this, box));
  if (layer_box.empty()) return;
  cairo_surface_t* layer =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layer_box.width(), layer_box.height());
  if (cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(layer);
    paint(cr_, alpha);
    return;
  }
  cairo_surface_set_device_offset(layer, -layer_box.x0, -layer_box.y0);
  cairo_t* lcr = cairo_create(layer);
  apply_rendering(lcr);
  paint(lcr, 1.0);
  cairo_destroy(lcr);

  paint_shadow(*this, cr_, layer, layer_box, box, alpha);
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, layer, 0, 0);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_surface_destroy(layer);
}

}  // namespace qvr::quartz
