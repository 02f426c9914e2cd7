// The auxiliary dictionary of PDF contexts: its keys, what they ask for, how journal lines
// show it.
#include "qvr/quartz/pdf_settings.h"

#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreGraphics/CGPDFContext.h>

#include <cmath>
#include <cstring>
#include <string.h>

#include "qvr/cf/journal.h"
#include "qvr/cf/string.h"
#include "qvr/support/journal.h"

// key_named() matches these by their text, so an equal string from elsewhere works as well as the
// constant. A changed string must be changed in its table too, and for the passwords also where
// they are declared secret to the journal.
const CFStringRef kCGPDFContextTitle = CFSTR("kCGPDFContextTitle");
const CFStringRef kCGPDFContextAuthor = CFSTR("kCGPDFContextAuthor");
const CFStringRef kCGPDFContextCreator = CFSTR("kCGPDFContextCreator");
const CFStringRef kCGPDFContextSubject = CFSTR("kCGPDFContextSubject");
const CFStringRef kCGPDFContextKeywords = CFSTR("kCGPDFContextKeywords");
const CFStringRef kCGPDFContextOwnerPassword = CFSTR("kCGPDFContextOwnerPassword");
const CFStringRef kCGPDFContextUserPassword = CFSTR("kCGPDFContextUserPassword");
const CFStringRef kCGPDFContextAllowsPrinting = CFSTR("kCGPDFContextAllowsPrinting");
const CFStringRef kCGPDFContextAllowsCopying = CFSTR("kCGPDFContextAllowsCopying");
const CFStringRef kCGPDFContextEncryptionKeyLength = CFSTR("kCGPDFContextEncryptionKeyLength");
const CFStringRef kCGPDFContextMediaBox = CFSTR("kCGPDFContextMediaBox");

namespace qvr::quartz {

// Reserving room for the terminator first keeps push_back from reallocating, which would leave an
// unwiped copy of the secret in freed memory.
Secret::Secret(std::string_view bytes) {
  bytes_.reserve(bytes.size() + 1);
  bytes_.assign(bytes.begin(), bytes.end());
  bytes_.push_back('\0');
}

Secret& Secret::operator=(Secret&& other) noexcept {
  // Self-assignment must be skipped, since wipe() would zero the very bytes to be kept. Otherwise
  // the old secret is wiped before its storage is let go.
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

void Secret::wipe() {
  // The whole capacity is cleared, not just the size, so leftovers beyond the end go too.
  // explicit_bzero is used because a plain memset before a release may be optimized away.
  if (bytes_.capacity() > 0) explicit_bzero(bytes_.data(), bytes_.capacity());
}

// Zeroes the characters before clear(), which by itself only resets the length and leaves them in
// memory.
void wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(&text[0], text.size());
  text.clear();
}

namespace {

enum class Key {
  unknown,
  title,
  author,
  creator,
  subject,
  keywords,
  owner_password,
  user_password,
  allows_printing,
  allows_copying,
  key_length,
  media_box,
};

// Each key under its name; title, author and creator also under their older plain names.
Key key_named(const std::string& name) {
  static const struct {
    const char* name;
    Key key;
  } kKeys[] = {
      {"kCGPDFContextTitle", Key::title},
      {"Title", Key::title},
      {"kCGPDFContextAuthor", Key::author},
      {"Author", Key::author},
      {"kCGPDFContextCreator", Key::creator},
      {"Creator", Key::creator},
      {"kCGPDFContextSubject", Key::subject},
      {"kCGPDFContextKeywords", Key::keywords},
      {"kCGPDFContextOwnerPassword", Key::owner_password},
      {"kCGPDFContextUserPassword", Key::user_password},
      {"kCGPDFContextAllowsPrinting", Key::allows_printing},
      {"kCGPDFContextAllowsCopying", Key::allows_copying},
      {"kCGPDFContextEncryptionKeyLength", Key::key_length},
      {"kCGPDFContextMediaBox", Key::media_box},
  };
  // The match is exact and sensitive to case: "Title" is found, "title" is unknown.
  for (const auto& entry : kKeys) {
    if (name == entry.name) return entry.key;
  }
  return Key::unknown;
}

// The null test must come first, since CFGetTypeID needs a real object.
bool is_string(CFTypeRef value) {
  return value && CFGetTypeID(value) == CFStringGetTypeID();
}

bool is_dictionary(CFTypeRef value) {
  return value && CFGetTypeID(value) == CFDictionaryGetTypeID();
}

// The entries in the order they were added.
std::vector<std::pair<CFTypeRef, CFTypeRef>> entries_of(CFDictionaryRef dictionary) {
  // Keys and values arrive in two arrays matched by index. The pointers are borrowed, so the pairs
  // are good only while the dictionary is alive and unchanged.
  CFIndex count = CFDictionaryGetCount(dictionary);
  std::vector<const void*> keys(count), values(count);
  CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
  std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
  for (CFIndex i = 0; i < count; ++i) entries.emplace_back(keys[i], values[i]);
  return entries;
}

// A value that is not a string leaves the field unset and does not make the settings fail.
std::optional<std::string> text_of(CFTypeRef value) {
  if (!is_string(value)) return std::nullopt;
  return cf::utf8_of(static_cast<CFStringRef>(value));
}

// A boolean, or a number read as one (non-zero is true), into `out`; false for anything else.
// (An optional<bool> here left its payload unset when empty, and the optimiser's test of the
// two bytes together made memcheck report a jump on an uninitialised value.)
bool read_boolean(CFTypeRef value, bool* out) {
  // On each false return `out` is left as it was, so the caller's default survives.
  if (!value) return false;
  if (CFGetTypeID(value) == CFBooleanGetTypeID()) {
    *out = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) != 0;
    return true;
  }
  if (CFGetTypeID(value) == CFNumberGetTypeID()) {
    // Read as a double so that fractions count: 0.5 is true, where an integer read would cut it to
    // 0.
    double number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &number);
    *out = number != 0;
    return true;
  }
  return false;
}

// Only 128 and 40 name a cipher. Another number, such as 64, or a value that is no number gives
// nullopt, which read_pdf_settings() turns into a refusal.
std::optional<PdfCipher> cipher_of(CFTypeRef value) {
  if (!value || CFGetTypeID(value) != CFNumberGetTypeID()) return std::nullopt;
  double bits = 0;
  CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &bits);
  if (bits == 128) return PdfCipher::aes_128;
  if (bits == 40) return PdfCipher::rc4_40;
  return std::nullopt;
}

// A password as its ASCII bytes, which every reader and every revision of the security handler
// takes alike; nothing when a character lies outside ASCII (or is a zero byte, which ends a
// password).
std::optional<Secret> password_of(CFTypeRef value) {
  if (!is_string(value)) return std::nullopt;
  std::string utf8 = cf::utf8_of(static_cast<CFStringRef>(value));
  std::optional<Secret> password;
  bool ascii = true;
  // The value is tested as unsigned, so the bytes of a non-ASCII character, 0x80 and above, fail.
  // An empty string passes and gives an empty Secret, which is not the same as nullopt.
  for (unsigned char c : utf8) ascii = ascii && c != 0 && c < 0x80;
  if (ascii) password.emplace(utf8);
  // The plain copy is wiped whether or not the password was accepted.
  wipe(utf8);
  return password;
}

// A CFData holding exactly one CGRect; nothing for anything else.
std::optional<CGRect> rect_of(CFTypeRef value) {
  CGRect box;
  // The exact length is required before the copy, so CFDataGetBytes can neither overrun `box` nor
  // leave part of it unset. The numbers themselves are not checked: a negative size or NaN passes.
  if (!value || CFGetTypeID(value) != CFDataGetTypeID() ||
      CFDataGetLength(static_cast<CFDataRef>(value)) != CFIndex(sizeof box))
    return std::nullopt;
  CFDataGetBytes(static_cast<CFDataRef>(value), CFRangeMake(0, sizeof box),
                 reinterpret_cast<UInt8*>(&box));
  return box;
}

}  // namespace

// A dictionary without the key gives nullopt as well, because the lookup returns null and
// rect_of() accepts that.
std::optional<CGRect> read_media_box(CFTypeRef dictionary) {
  if (!is_dictionary(dictionary)) return std::nullopt;
  return rect_of(
      CFDictionaryGetValue(static_cast<CFDictionaryRef>(dictionary), kCGPDFContextMediaBox));
}

// Nullopt means refusal: a password, permission or key length was given but cannot be honoured,
// and ignoring it would give a document protected otherwise than asked. Poor text or a bad media
// box merely leaves its field unset. Without a dictionary the result is the default settings.
std::optional<PdfSettings> read_pdf_settings(CFTypeRef auxiliary_info) {
  PdfSettings settings;
  if (!is_dictionary(auxiliary_info)) return settings;

  // Collected in locals because the entries come in no order this code can rely on, and whether
  // they matter is known only once every entry has been seen.
  std::optional<Secret> owner, user;
  bool printing = true, copying = true;
  PdfCipher cipher = PdfCipher::aes_128;
  for (const auto& [key, value] : entries_of(static_cast<CFDictionaryRef>(auxiliary_info))) {
    if (!is_string(key)) continue;
    switch (key_named(cf::utf8_of(static_cast<CFStringRef>(key)))) {
      case Key::unknown:
        break;
      case Key::title:
        // "Title" and "kCGPDFContextTitle" fill the same field, so the later entry wins, even when
        // its value is no string and empties the field.
        settings.info.title = text_of(value);
        break;
      case Key::author:
        settings.info.author = text_of(value);
        break;
      case Key::creator:
        settings.info.creator = text_of(value);
        break;
      case Key::subject:
        settings.info.subject = text_of(value);
        break;
      case Key::keywords:
        settings.info.keywords = text_of(value);
        break;
      case Key::owner_password:
        if (!(owner = password_of(value))) return std::nullopt;
        break;
      case Key::user_password:
        if (!(user = password_of(value))) return std::nullopt;
        break;
      case Key::allows_printing:
        if (!read_boolean(value, &printing)) return std::nullopt;
        break;
      case Key::allows_copying:
        if (!read_boolean(value, &copying)) return std::nullopt;
        break;
      case Key::media_box:
        settings.media_box = rect_of(value);
        break;
      case Key::key_length:
        if (auto chosen = cipher_of(value)) {
          cipher = *chosen;
        } else {
          return std::nullopt;
        }
        break;
    }
  }
  // Permissions and key length take effect only with a password; without one they are still
  // checked above but then dropped. An empty password counts as given, so it asks for encryption
  // too.
  if (owner || user) {
    PdfSecurity& security = settings.security.emplace();
    // A missing owner password stays empty here, and protect() then puts a random one in its
    // place.
    if (owner) security.owner_password = std::move(*owner);
    if (user) security.user_password = std::move(*user);
    security.allows_printing = printing;
    security.allows_copying = copying;
    security.cipher = cipher;
  }
  return settings;
}

namespace {

// Strings and numbers are shown by value, other objects by whatever name the journal gives them.
std::string journal_value(CFTypeRef value) {
  if (is_string(value)) return cf::journal_text(cf::utf8_of(static_cast<CFStringRef>(value)));
  if (value && CFGetTypeID(value) == CFNumberGetTypeID()) {
    double number = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &number);
    return support::format_number(number);
  }
  return cf::journal_name(value);
}

// Goes through key_named(), so the keys hidden here are the ones read_pdf_settings() takes as
// passwords.
bool is_password_key(CFTypeRef key) {
  if (!is_string(key)) return false;
  Key which = key_named(cf::utf8_of(static_cast<CFStringRef>(key)));
  return which == Key::owner_password || which == Key::user_password;
}

// The passwords are secrets wherever a caller stores them, in this dictionary or any other:
// Core Foundation redacts a value from the journal as it is stored under one of these keys.
[[maybe_unused]] const bool kPasswordKeysDeclared = [] {
  // This runs while static objects are initialized, so no function here has to be called first.
  support::journal_declare_secret_key("kCGPDFContextOwnerPassword");
  support::journal_declare_secret_key("kCGPDFContextUserPassword");
  return true;
}();

}  // namespace

// Hands the password values themselves to the journal's redaction, whereas
// journal_auxiliary_info() hides them only in the text it builds. With the journal off there is
// nothing to hide, and the dictionary is not walked.
void journal_redact_passwords(CFTypeRef auxiliary_info) {
  if (!support::journal_enabled() || !is_dictionary(auxiliary_info)) return;
  for (const auto& [key, value] : entries_of(static_cast<CFDictionaryRef>(auxiliary_info)))
    if (is_password_key(key)) cf::journal_redact(value);
}

std::string journal_auxiliary_info(CFTypeRef auxiliary_info) {
  if (!is_dictionary(auxiliary_info)) return cf::journal_name(auxiliary_info);
  std::string text = "{";
  for (const auto& [key, value] : entries_of(static_cast<CFDictionaryRef>(auxiliary_info))) {
    // A size above 1 means that an entry already follows the brace, so the first one gets no
    // comma.
    if (text.size() > 1) text += ", ";
    // The key is tested before the value is formatted, so a password is not turned into text here.
    // The key itself stays visible, which shows that a password was given.
    text +=
        journal_value(key) + ": " + (is_password_key(key) ? "<redacted>" : journal_value(value));
  }
  return text + "}";
}

}  // namespace qvr::quartz
