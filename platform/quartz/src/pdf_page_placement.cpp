/*
 * Builds an incremental update that moves pages of a cairo-written PDF to boxes away from the
 * origin, so the bytes already written stay as they are. It works on text: numbers come from the
 * last trailer, and each page object is found by its marker in `tail`. Every page gets a new
 * stream with a translation and a second version of its page object, followed by a cross-reference
 * section that links back to the earlier one. Text that does not have the expected form gives
 * nullopt, not a partial update.
 */
#include "qvr/quartz/pdf_page_placement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvr::quartz {
namespace {

// The number written after `key` in `text` from `from` on, e.g. "/Size 12" or "/Root 11 0 R".
std::optional<long> number_after(const std::string& text, const char* key, size_t from) {
  // A missing key, a key with no number after it and a negative number all give nullopt.
  size_t at = text.find(key, from);
  if (at == std::string::npos) return std::nullopt;
  const char* start = text.c_str() + at + std::strlen(key);
  char* end = nullptr;
  long value = std::strtol(start, &end, 10);
  if (end == start || value < 0) return std::nullopt;
  return value;
}

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

// One page object found in the tail: its number and its dictionary's text.
struct PageObject {
  long number;
  std::string dictionary;
};

// The newline ending the marker keeps page 1 from matching page 12.
std::optional<PageObject> find_page(const std::string& tail, int page) {
  char marker[48];
  std::snprintf(marker, sizeof marker, "<< /Type /Page %% %d\n", page);
  size_t at = tail.find(marker);
  if (at == std::string::npos) return std::nullopt;
  // "N 0 obj\n" stands right before it.
  size_t obj = tail.rfind(" 0 obj\n", at);
  // " 0 obj\n" is 7 characters long, so the dictionary must begin right at its end.
  if (obj == std::string::npos || obj + 7 != at) return std::nullopt;
  size_t line = tail.rfind('\n', obj);
  size_t digits = line == std::string::npos ? 0 : line + 1;
  char* end = nullptr;
  long number = std::strtol(tail.c_str() + digits, &end, 10);
  // The digits must run from the line's start up to " 0 obj"; anything between them means this is
  // no object header.
  if (end != tail.c_str() + obj || number <= 0) return std::nullopt;
  size_t close = tail.find("\nendobj\n", at);
  if (close == std::string::npos) return std::nullopt;
  return PageObject{number, tail.substr(at, close - at)};
}

// Replaces the value of `key` (up to the end of its line) in a dictionary written by cairo,
// one entry a line.
bool replace_entry(std::string& dictionary, const char* key, const std::string& value) {
  // `key` includes its trailing space, so the replacement starts at the value and leaves the key
  // and the line break.
  size_t at = dictionary.find(key);
  if (at == std::string::npos) return false;
  size_t start = at + std::strlen(key);
  size_t end = dictionary.find('\n', start);
  if (end == std::string::npos) return false;
  dictionary.replace(start, end - start, value);
  return true;
}

}  // namespace

std::optional<std::string> page_placement_update(const std::string& tail, size_t length,
                                                 const std::vector<PlacedPage>& pages) {
  size_t trailer = tail.rfind("trailer");
  if (trailer == std::string::npos) return std::nullopt;
  std::optional<long> size = number_after(tail, "/Size ", trailer);
  std::optional<long> root = number_after(tail, "/Root ", trailer);
  std::optional<long> info = number_after(tail, "/Info ", trailer);
  std::optional<long> previous = number_after(tail, "startxref\n", trailer);
  // /Info is optional; the other three are needed to write a trailer.
  if (!size || !root || !previous) return std::nullopt;

  std::string update;
  // Each entry takes exactly 20 bytes, which is why a space stands before the newline.
  std::string xref = "xref\n0 1\n0000000000 65535 f \n";
  // /Size is one above the highest object number, so it is the first free one. With /Size 12 and
  // one page, the shift stream becomes object 12 and the new /Size is 13.
  long next = *size;
  // The offset is taken before the object is appended. With `length` 5000 and an empty update it
  // is 0000005000, which holds only if the update is appended exactly at `length`.
  auto add_object = [&](long number, const std::string& body) {
    char entry[48];
    std::snprintf(entry, sizeof entry, "%ld 1\n%010zu 00000 n \n", number, length + update.size());
    xref += entry;
    update += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  };
  for (const PlacedPage& page : pages) {
    std::optional<PageObject> found = find_page(tail, page.number);
    if (!found) return std::nullopt;
    double x = page.box.origin.x, y = page.box.origin.y;
    std::string shift = format("1 0 0 1 %.9g %.9g cm\n", x, y);
    long shift_number = next++;
    add_object(shift_number, "<< /Length " + std::to_string(shift.size()) + " >>\nstream\n" +
                                 shift + "endstream");
    std::string dictionary = found->dictionary;
    // Only a single reference is accepted: an array after /Contents yields no number, leaves 0
    // here and ends the update.
    long contents = 0;
    if (std::optional<long> c = number_after(dictionary, "/Contents ", 0)) contents = *c;
    // The shift stream is listed first so that its matrix is in force when the page's drawing
    // runs. For an origin of (10, 20) it holds "1 0 0 1 10 20 cm", matching the lower left corner
    // of the new media box.
    if (contents <= 0 ||
        !replace_entry(dictionary, "/MediaBox ",
                       format("[ %.9g %.9g %.9g %.9g ]", x, y, x + page.box.size.width,
                              y + page.box.size.height)) ||
        !replace_entry(
            dictionary, "/Contents ",
            "[ " + std::to_string(shift_number) + " 0 R " + std::to_string(contents) + " 0 R ]"))
      return std::nullopt;
    // Reusing the page's number makes this version replace the earlier one, and references to the
    // page stay valid.
    add_object(found->number, dictionary);
  }
  // Taken before `xref` is appended, as startxref must give the position where that section
  // begins.
  size_t xref_at = length + update.size();
  update += xref;
  update +=
      "trailer\n<< /Size " + std::to_string(next) + " /Root " + std::to_string(*root) + " 0 R";
  if (info) update += " /Info " + std::to_string(*info) + " 0 R";
  update += " /Prev " + std::to_string(*previous) + " >>\nstartxref\n" + std::to_string(xref_at) +
            "\n%%EOF\n";
  return update;
}

}  // namespace qvr::quartz
