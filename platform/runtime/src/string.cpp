#include "qvr/runtime/string.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "state.h"

namespace qvr::runtime {
namespace {

// The record a plug-in sees comes first, so its address is the box's.
struct StringBox {
  StringRecord record;
  support::LiveObject live;
  char* storage;  // one byte before the characters, then the characters and a zero byte
};

support::LiveCounter& string_counter() {
  static support::LiveCounter& counter = support::live_counter("host:String");
  return counter;
}

void free_string(StringRecord* record) {
  if (auto* state = current_state()) state->strings.erase(record);
  auto* box = reinterpret_cast<StringBox*>(record);
  delete[] box->storage;
  delete box;
}

bool is_live_string(StringRecord* record) {
  auto* state = current_state();
  return record && state && state->strings.count(record);
}

}  // namespace

StringRef make_string(std::string_view bytes, uint32_t encoding) {
  Runtime::State& state = state_of_current();
  auto* storage = new char[bytes.size() + 2];
  storage[0] = 0;
  if (!bytes.empty()) std::memcpy(storage + 1, bytes.data(), bytes.size());
  storage[bytes.size() + 1] = 0;
  auto* box =
      new StringBox{StringRecord{1, storage, 0, static_cast<uint32_t>(bytes.size()), encoding},
                    support::LiveObject(string_counter()), storage};
  state.strings.insert(&box->record);
  return StringRef::adopt(&box->record);
}

void lock_string(StringRecord* record) {
  if (is_live_string(record)) ++record->reference_count;
}

void unlock_string(StringRecord* record) {
  if (!is_live_string(record)) return;
  if (--record->reference_count == 0) free_string(record);
}

// Frees every string left when a runtime ends.
void free_all_strings(Runtime::State& state) {
  while (!state.strings.empty()) free_string(*state.strings.begin());
}

std::string_view StringRef::bytes() const {
  const StringRecord* record = get();
  if (!record || !record->buffer) return {};
  return std::string_view(record->buffer + 1, record->length);
}

uint32_t StringRef::encoding() const {
  return get() ? get()->encoding : kEncodingUTF8;
}

std::string string_to_utf8(const StringRef& string) {
  std::string_view bytes = string.bytes();
  const char* from = nullptr;
  switch (string.encoding()) {
    case kEncodingUTF8:
    case kEncodingASCII:
      return std::string(bytes);
    case kEncodingUTF16:
      from = "UTF-16LE";
      break;
    case kEncodingLatin1:
      from = "ISO-8859-1";
      break;
    default:
      from = "MACINTOSH";
      break;
  }
  iconv_t converter = iconv_open("UTF-8", from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  while (in_left > 0) {
    char* at = buffer;
    size_t out_left = sizeof buffer;
    size_t done = iconv(converter, &in, &in_left, &at, &out_left);
    out.append(buffer, at);
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that does not convert
      ++in, --in_left;
    }
  }
  iconv_close(converter);
  return out;
}

}  // namespace qvr::runtime
