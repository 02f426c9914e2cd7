// The library's numbers: the functions of one Double, Abs, Min and Max, random numbers, clocks
// and colours.
#include <chrono>
#include <cmath>
#include <random>

#include "library_functions.h"
#include "nodes.h"

namespace qvr::lang {

namespace {

std::mt19937& random_source() {
  static std::mt19937 source(12345);
  return source;
}

}  // namespace

// ---- functions of one Double: the entry's parameter says which ----

void run_maths(LibCall& l, Frame& f, Slot& out) {
  double v = real_arg(l, f, 0);
  switch (static_cast<Maths>(l.parameter)) {
    case Maths::sqrt:
      out.d = std::sqrt(v);
      break;
    case Maths::sin:
      out.d = std::sin(v);
      break;
    case Maths::cos:
      out.d = std::cos(v);
      break;
    case Maths::tan:
      out.d = std::tan(v);
      break;
    case Maths::atan:
      out.d = std::atan(v);
      break;
    case Maths::asin:
      out.d = std::asin(v);
      break;
    case Maths::acos:
      out.d = std::acos(v);
      break;
    case Maths::exp:
      out.d = std::exp(v);
      break;
    case Maths::log:
      out.d = std::log(v);
      break;
    case Maths::floor:
      out.d = std::floor(v);
      break;
    case Maths::ceil:
      out.d = std::ceil(v);
      break;
    case Maths::round:  // halves away from zero, as the host rounds
      out.d = std::round(v);
      break;
  }
}

void run_atan2(LibCall& l, Frame& f, Slot& out) {
  out.d = std::atan2(real_arg(l, f, 0), real_arg(l, f, 1));
}

void run_pow(LibCall& l, Frame& f, Slot& out) {
  out.d = std::pow(real_arg(l, f, 0), real_arg(l, f, 1));
}

// ---- Abs, Min and Max keep Integers whole ----

ExprPtr check_abs(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, 1)) return nullptr;
  bool whole = args[0]->type->kind == Kind::integer;
  if (!want_arg(c, args, 0, whole ? c.types().integer() : c.types().double_(), call_name(fn)))
    return nullptr;
  return make_call(whole ? c.types().integer() : c.types().double_(), at, run_abs, args, whole);
}

void run_abs(LibCall& l, Frame& f, Slot& out) {
  if (!l.parameter) {
    out.d = std::fabs(real_arg(l, f, 0));
    return;
  }
  int32_t v = whole_arg(l, f, 0);
  out.i = v < 0 ? wrap(0u - static_cast<uint32_t>(v)) : v;
}

// Min (parameter 0) and Max (parameter 1): Integer when every argument is one.
ExprPtr check_min_max(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  bool ints = true;
  for (auto& a : args) ints = ints && a && a->type->kind == Kind::integer;
  if (!c.arity(at, call_name(fn), args, 2, 64)) return nullptr;
  const Type* t = ints ? c.types().integer() : c.types().double_();
  for (size_t i = 0; i < args.size(); ++i)
    if (!want_arg(c, args, i, t, call_name(fn))) return nullptr;
  return make_call(t, at, ints ? run_min_max_whole : run_min_max, args, fn.parameter);
}

// The least of the arguments, or with parameter 1 the greatest.
template <typename Number, Number (*read)(LibCall&, Frame&, size_t)>
Number extreme(LibCall& l, Frame& f) {
  Number best = read(l, f, 0);
  for (size_t i = 1; i < l.args.size(); ++i) {
    Number v = read(l, f, i);
    if (l.parameter ? v > best : v < best) best = v;
  }
  return best;
}

void run_min_max_whole(LibCall& l, Frame& f, Slot& out) {
  out.i = extreme<int32_t, whole_arg>(l, f);
}

void run_min_max(LibCall& l, Frame& f, Slot& out) {
  out.d = extreme<double, real_arg>(l, f);
}

// ---- chance and time ----

void run_rnd(LibCall&, Frame&, Slot& out) {
  out.d = std::uniform_real_distribution<double>(0.0, 1.0)(random_source());
}

void run_microseconds(LibCall&, Frame&, Slot& out) {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  out.d = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

void run_ticks(LibCall&, Frame&, Slot& out) {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  out.i = static_cast<int32_t>(ms * 60 / 1000);
}

// ---- colours: &cRRGGBB in the low 24 bits, alpha (0 opaque) in the top byte ----

void run_rgb(LibCall& l, Frame& f, Slot& out) {
  auto part = [&](size_t k) {
    return k < l.args.size() ? static_cast<uint32_t>(whole_arg(l, f, k)) & 0xFF : 0u;
  };
  out.i = static_cast<int32_t>(part(3) << 24 | part(0) << 16 | part(1) << 8 | part(2));
}

// c.Red and the other channels of a Color: the byte the entry's parameter names.
void run_color_channel(LibCall& l, Frame& f, Slot& out) {
  auto v = static_cast<uint32_t>(whole_arg(l, f, 0));
  out.i = static_cast<int32_t>((v >> (8 * l.parameter)) & 0xFF);
}

// HSV (parameter 0) and CMY (1): a colour from parts of 0 to 1, with an alpha of 0 to 255.
void run_hsv_cmy(LibCall& l, Frame& f, Slot& out) {
  auto unit = [&](size_t k) { return std::min(1.0, std::max(0.0, real_arg(l, f, k))); };
  double r, g, b;
  if (l.parameter) {
    r = 1 - unit(0);
    g = 1 - unit(1);
    b = 1 - unit(2);
  } else {
    double h = unit(0) * 6, s = unit(1), v = unit(2);
    int sector = static_cast<int>(h) % 6;
    double x = h - std::floor(h);
    double p = v * (1 - s), q = v * (1 - s * x), t = v * (1 - s * (1 - x));
    const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    r = rgb[sector][0];
    g = rgb[sector][1];
    b = rgb[sector][2];
  }
  auto byte = [](double part) { return static_cast<uint32_t>(std::lround(part * 255)); };
  uint32_t alpha = l.args.size() > 3 ? static_cast<uint32_t>(whole_arg(l, f, 3)) & 0xFF : 0;
  out.i = static_cast<int32_t>(alpha << 24 | byte(r) << 16 | byte(g) << 8 | byte(b));
}

// c.Hue, c.Saturation, c.Value (parameters 0 to 2) and c.Cyan, c.Magenta, c.Yellow (3 to 5),
// each from 0 to 1.
void run_color_model(LibCall& l, Frame& f, Slot& out) {
  auto v = static_cast<uint32_t>(whole_arg(l, f, 0));
  double r = ((v >> 16) & 0xFF) / 255.0, g = ((v >> 8) & 0xFF) / 255.0, b = (v & 0xFF) / 255.0;
  double high = std::max(r, std::max(g, b)), low = std::min(r, std::min(g, b));
  switch (l.parameter) {
    case 0: {
      if (high == low) {
        out.d = 0;
        return;
      }
      double d = high - low;
      double h = high == r ? (g - b) / d : high == g ? 2 + (b - r) / d : 4 + (r - g) / d;
      out.d = (h < 0 ? h + 6 : h) / 6;
      return;
    }
    case 1:
      out.d = high == 0 ? 0 : (high - low) / high;
      return;
    case 2:
      out.d = high;
      return;
    default:
      out.d = 1 - (l.parameter == 3 ? r : l.parameter == 4 ? g : b);
  }
}

}  // namespace qvr::lang
