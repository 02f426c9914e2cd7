// Unicode normalisation through utf8proc, which works on UTF-8.
#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "qvr/cf/text.h"

namespace qvr::cf {
namespace {

// Normalises and case-folds text by passing utf8proc option flags chosen from the requested form.
// UTF-8 goes straight to map, while UTF-16 is split at lone surrogates and each run makes a round
// trip through UTF-8. An unknown form yields no options, which the two normalising functions take
// as "return the text unchanged".
utf8proc_option_t options_for(CFStringNormalizationForm form) {
  switch (form) {
    case kCFStringNormalizationFormD:
      return utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
    case kCFStringNormalizationFormKD:
      return utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);
    case kCFStringNormalizationFormC:
      return utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE);
    case kCFStringNormalizationFormKC:
      return utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT);
    default:
      return utf8proc_option_t(0);
  }
}

// Valid UTF-8 in, normalised UTF-8 out; nothing when utf8proc cannot do it.
std::optional<std::string> map(std::string_view utf8, utf8proc_option_t options) {
  utf8proc_uint8_t* result = nullptr;
  utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                   static_cast<utf8proc_ssize_t>(utf8.size()), &result, options);
  // Takes ownership before the length is checked, so the buffer is freed on both paths; freeing
  // null is harmless.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
  if (length < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(result), static_cast<size_t>(length));
}

// A proper pair decodes to a value above 0xFFFF, so a result in this range means an unpaired unit.
bool lone_surrogate_at(std::u16string_view units, size_t i) {
  size_t width;
  char32_t c = code_point_at(units, i, &width);
  return c >= 0xD800 && c <= 0xDFFF;
}

std::u16string mapped_around_surrogates(std::u16string_view units, utf8proc_option_t options) {
  // Runs of text between lone surrogates are normalised on their own; the surrogates, which
  // UTF-8 cannot carry, stay in place.
  std::u16string out;
  size_t run_start = 0;
  auto flush = [&](size_t end) {
    std::u16string_view run = units.substr(run_start, end - run_start);
    // Nothing is lost in the conversion, because a run holds no lone surrogates.
    auto mapped = map(utf8_from_utf16_lossy(run), options);
    auto back = mapped ? utf16_from_utf8(*mapped) : std::nullopt;
    // If either step fails the run is kept as it was, so no text disappears.
    out += back ? *back : std::u16string(run);
  };
  for (size_t i = 0; i < units.size();) {
    size_t width;
    code_point_at(units, i, &width);
    if (lone_surrogate_at(units, i)) {
      // For the units a, D800, b this flushes "a", copies D800 and starts the next run at 2; the
      // flush after the loop then adds "b".
      flush(i);
      out += units[i];
      run_start = i + 1;
    }
    i += width;
  }
  flush(units.size());
  return out;
}

}  // namespace

std::optional<std::string> normalized_utf8(std::string_view utf8, CFStringNormalizationForm form) {
  utf8proc_option_t options = options_for(form);
  // A form options_for does not know gives a plain copy, not a failure.
  if (!options) return std::string(utf8);
  return map(utf8, options);
}

std::u16string normalized(std::u16string_view units, CFStringNormalizationForm form) {
  utf8proc_option_t options = options_for(form);
  if (!options) return std::u16string(units);
  return mapped_around_surrogates(units, options);
}

std::u16string case_folded(std::u16string_view units) {
  // Asks for no composition or decomposition, so callers needing a particular form must normalise
  // as well.
  return mapped_around_surrogates(units, utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_CASEFOLD));
}

}  // namespace qvr::cf
