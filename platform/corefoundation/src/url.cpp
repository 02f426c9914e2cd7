// CFURL for files. A URL keeps its path as the UTF-16 it was given, so what goes in comes back
// out unchanged, unit for unit; a relative path keeps the current directory of the moment it
// was made as its base.
#include <CoreFoundation/CFURL.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "qvr/cf/file_items.h"
#include "qvr/cf/journal.h"
#include "qvr/cf/object.h"
#include "qvr/cf/string.h"
#include "qvr/cf/text.h"

using namespace qvr::cf;

namespace {

// No trailing slashes, except for the root itself.
std::u16string trimmed(std::u16string path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  // Only the end is trimmed: "/a//b//" becomes "/a//b", and "///" becomes "/".
  return path;
}

std::u16string current_directory() {
  std::vector<char> buffer(256);
  // getcwd reports ERANGE when the path and its final NUL do not fit, so a 300-byte path fails at
  // 256 and succeeds at 512. A failure of another kind, such as a removed directory, would repeat
  // whatever the size, so it ends the loop with the root.
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return u"/";
    buffer.resize(buffer.size() * 2);
  }
  auto units = utf16_from_utf8(buffer.data());
  return units ? *units : u"/";
}

bool unescaped_in_path(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
    return true;
  // strchr also finds the terminating NUL of the list, so byte 0 must be ruled out separately.
  // '%', '?' and '#' are not in the list and get escaped, as does each byte of a multibyte UTF-8
  // character.
  return std::strchr("-._~/!$&'()*+,;=:@", byte) != nullptr && byte != 0;
}

class Url final : public Object {
 public:
  static const TypeInfo& info() {
    // The static local registers the type once, on first use, whether that is the first URL or a
    // call to CFURLGetTypeID.
    static const TypeInfo& type = register_type("CFURL", "url");
    return type;
  }

  // `path` is absolute, or relative to `base` (an absolute directory path).
  Url(std::u16string path, bool directory, std::u16string base)
      : Object(info()),
        path_(trimmed(std::move(path))),
        directory_(directory || path_ == u"/"),
        base_(std::move(base)) {}

  static Url* for_path(std::u16string path, bool directory) {
    if (path.empty()) return nullptr;
    // An empty base is the mark of an absolute path; absolute_path() and text() both test for it.
    // The base is taken before `path` is moved from below.
    std::u16string base = path[0] == u'/' ? u"" : current_directory();
    return new Url(std::move(path), directory, std::move(base));
  }

  const std::u16string& path() const { return path_; }
  bool directory() const { return directory_; }
  const std::u16string& base() const { return base_; }
  std::u16string absolute_path() const {
    if (base_.empty()) return path_;
    // The root is the one base that already ends in a slash: "/" with "a" gives "/a", while "/usr"
    // with "a" gives "/usr/a".
    return trimmed(base_) == u"/" ? u"/" + path_ : trimmed(base_) + u"/" + path_;
  }

  Url* appending(const std::u16string& component, bool directory) const {
    // An empty component gives an equal URL, and the `directory` argument is then ignored in
    // favour of the source's own flag.
    if (component.empty()) return new Url(path_, directory_, base_);
    std::u16string path = path_ == u"/" ? u"/" + component : path_ + u"/" + component;
    // The constructor trims a slash at the end of the component, so "b/" is stored as "b"; only
    // the `directory` argument decides the flag.
    return new Url(std::move(path), directory, base_);
  }

  Url* deleting_last_component() const {
    // What is left is a directory whichever way this ends: "/a/b" gives "/a", "/a" gives "/" (the
    // substring before slash 0 would be empty), and a lone "a" gives "." with the same base. The
    // root stays the root.
    size_t slash = path_.rfind(u'/');
    if (path_ == u"/") return new Url(u"/", true, u"");
    if (slash == std::u16string::npos) return new Url(u".", true, base_);
    return new Url(slash == 0 ? u"/" : path_.substr(0, slash), true, base_);
  }

  std::u16string last_component() const {
    if (path_ == u"/") return u"/";
    size_t slash = path_.rfind(u'/');
    return slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
  }

  // "file:///a/b/" for an absolute path, the escaped relative path otherwise.
  CFStringRef text() const {
    // Built on first request and kept, so repeated calls return the same string, which lives as
    // long as this Url does. That is possible because path, flag and base do not change after
    // construction.
    if (!text_) {
      std::string bytes = utf8_from_utf16_lossy(path_);
      std::string escaped = base_.empty() ? "file://" : "";
      for (unsigned char byte : bytes) {
        if (unescaped_in_path(byte)) {
          escaped += static_cast<char>(byte);
        } else {
          static const char kHex[] = "0123456789ABCDEF";
          escaped += '%';
          // The high half of the byte comes first: 0xC3 gives 12 and 3, hence "%C3".
          escaped += kHex[byte >> 4];
          escaped += kHex[byte & 15];
        }
      }
      // The stored path has lost its trailing slash, so the directory flag puts it back here. The
      // root still has its own and would otherwise become "//".
      if (directory_ && path_ != u"/") escaped += '/';
      text_ = Owned<CFStringRef>(make_string(escaped));
    }
    return text_.get();
  }

  // The cast is unchecked, so `other` must be a Url. "/a" as a file and "/a" as a directory are
  // different, and so is the same relative path made in two different directories.
  bool equals(const Object& other) const override {
    const auto& url = static_cast<const Url&>(other);
    return path_ == url.path_ && directory_ == url.directory_ && base_ == url.base_;
  }
  // Only the path is mixed in. Equal URLs have equal paths and so equal hashes; URLs that differ
  // just in flag or base collide, and equals() tells them apart.
  CFHashCode hash() const override {
    uint32_t hash = 2166136261u;
    for (char16_t unit : path_) hash = (hash ^ unit) * 16777619u;
    return hash;
  }
  std::string describe() const override { return utf8_of(text()); }

 private:
  // Must stay declared before directory_: members are initialized in this order, and directory_
  // looks at the trimmed path to recognize the root.
  std::u16string path_;
  bool directory_;
  std::u16string base_;
  // Mutable because text() is const and fills it in late.
  mutable Owned<CFStringRef> text_;
};

const Url* url_of(CFURLRef url) {
  return cast<const Url>(url);
}

// `made` may be null. Nothing is retained here: a new Url goes out with the reference it was
// created with, which the caller of a Create function owns.
CFURLRef finish(Entry& call, Url* made) {
  return call.returns(as_ref<CFURLRef>(made));
}

// Callers with a bare nullptr must name the type, as in finish_string<CFStringRef>, since Ref
// would otherwise be deduced as nullptr_t.
template <typename Ref>
Ref finish_string(Entry& call, Ref made) {
  return call.returns(made);
}

// stat follows symbolic links, so a link to a directory counts as a directory.
bool is_directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

CFTypeID CFURLGetTypeID(void) {
  Entry call("CFURLGetTypeID");
  return Url::info().id;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
  Entry call("CFURLCreateWithFileSystemPath", allocator, filePath, pathStyle, isDirectory != 0);
  return guarded<CFURLRef>(nullptr, [&]() -> CFURLRef {
    const auto* path = cast<const String>(filePath);
    if (call.faulted() || !path || pathStyle != kCFURLPOSIXPathStyle) return finish(call, nullptr);
    return finish(call, Url::for_path(path->units(), isDirectory));
  });
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory) {
  // Checked before the view is made, because a string_view must not be built from a null buffer or
  // a negative length. The bytes need no NUL at the end; a length of 0 ends in a null result, as
  // for_path() refuses an empty path.
  bool valid = buffer && bufLen >= 0;
  std::string_view bytes =
      valid ? std::string_view(reinterpret_cast<const char*>(buffer), bufLen) : std::string_view();
  Entry call("CFURLCreateFromFileSystemRepresentation", allocator,
             lazy([&] { return valid ? journal_text(bytes) : "NULL"; }), bufLen, isDirectory != 0);
  return guarded<CFURLRef>(nullptr, [&]() -> CFURLRef {
    auto units = valid ? utf16_from_utf8(bytes) : std::nullopt;
    if (call.faulted() || !units) return finish(call, nullptr);
    return finish(call, Url::for_path(std::move(*units), isDirectory));
  });
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const struct FSRef* fsRef) {
  Entry call("CFURLCreateFromFSRef");
  return guarded<CFURLRef>(nullptr, [&]() -> CFURLRef {
    auto id = fsRef ? files::read_ref(fsRef) : std::nullopt;
    auto path = id ? files::path_of(*id) : std::nullopt;
    // The arguments are given only now, not to the constructor of `call`, because the journal
    // shows the path found for the reference.
    call.args(allocator, lazy([&] {
                return !fsRef ? "NULL" : path ? "{" + journal_text(*path) + "}" : "{}";
              }));
    if (call.faulted() || !path || !exists(*path)) return finish(call, nullptr);
    auto units = utf16_from_utf8(*path);
    if (!units) return finish(call, nullptr);
    // No caller passes a directory flag here, so the disk is asked. The empty base marks the path
    // as absolute.
    return finish(call, new Url(std::move(*units), is_directory(*path), u""));
  });
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef allocator, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory) {
  Entry call("CFURLCreateCopyAppendingPathComponent", allocator, url, pathComponent,
             isDirectory != 0);
  return guarded<CFURLRef>(nullptr, [&]() -> CFURLRef {
    const Url* source = url_of(url);
    const auto* component = cast<const String>(pathComponent);
    if (call.faulted() || !source || !component) return finish(call, nullptr);
    return finish(call, source->appending(component->units(), isDirectory));
  });
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef allocator, CFURLRef url) {
  Entry call("CFURLCreateCopyDeletingLastPathComponent", allocator, url);
  return guarded<CFURLRef>(nullptr, [&]() -> CFURLRef {
    const Url* source = url_of(url);
    if (call.faulted() || !source) return finish(call, nullptr);
    return finish(call, source->deleting_last_component());
  });
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
  Entry call("CFURLCopyFileSystemPath", anURL, pathStyle);
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    const Url* url = url_of(anURL);
    if (call.faulted() || !url || pathStyle != kCFURLPOSIXPathStyle)
      return finish_string<CFStringRef>(call, nullptr);
    // The path goes out as it was stored: a relative one is not joined to its base, and a
    // directory gets no slash at the end.
    return finish_string(call, make_string(url->path()));
  });
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen) {
  Entry call("CFURLGetFileSystemRepresentation", url, resolveAgainstBase != 0,
             present(buffer, "<buffer>"), maxBufLen);
  return call.returns(guarded(false, [&] {
    const Url* source = url_of(url);
    auto bytes = source ? encode(resolveAgainstBase ? source->absolute_path() : source->path(),
                                 kCFStringEncodingUTF8)
                        : std::nullopt;
    // Strictly less, to leave room for the NUL: a 10-byte path needs a buffer of 11. A path that
    // does not fit is not cut short; the buffer is left untouched and the result is false.
    bool done = bytes && buffer && maxBufLen > 0 && bytes->size() < static_cast<size_t>(maxBufLen);
    if (done) std::memcpy(buffer, bytes->c_str(), bytes->size() + 1);
    return done;
  }));
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  Entry call("CFURLCopyLastPathComponent", url);
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    const Url* source = url_of(url);
    if (call.faulted() || !source) return finish_string<CFStringRef>(call, nullptr);
    return finish_string(call, make_string(source->last_component()));
  });
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
  Entry call("CFURLCopyPathExtension", url);
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    const Url* source = url_of(url);
    if (call.faulted() || !source) return finish_string<CFStringRef>(call, nullptr);
    std::u16string last = source->last_component();
    size_t dot = last.rfind(u'.');
    // "a.tar.gz" gives "gz". There is no extension in "name", in ".profile", whose only dot comes
    // first, or in "name.", where nothing follows the dot.
    if (dot == std::u16string::npos || dot == 0 || dot + 1 == last.size())
      return finish_string<CFStringRef>(call, nullptr);
    return finish_string(call, make_string(last.substr(dot + 1)));
  });
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
  Entry call("CFURLHasDirectoryPath", anURL);
  const Url* url = url_of(anURL);
  return call.returns(url && url->directory());
}

CFStringRef CFURLGetString(CFURLRef anURL) {
  Entry call("CFURLGetString", anURL);
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    const Url* url = url_of(anURL);
    // Hands out the string cached in the Url, not a copy, so the caller must not release it and
    // may use it only while the URL is alive.
    return finish_string(call, url ? url->text() : nullptr);
  });
}

Boolean CFURLGetFSRef(CFURLRef url, struct FSRef* fsRef) {
  Entry call("CFURLGetFSRef", url, present(fsRef, "<FSRef>"));
  return call.returns(guarded(false, [&] {
    const Url* source = url_of(url);
    // A relative URL is resolved against the base saved when it was made, so a later chdir does
    // not change which file is meant.
    auto bytes = source ? encode(source->absolute_path(), kCFStringEncodingUTF8) : std::nullopt;
    auto path = bytes && fsRef ? files::canonical(*bytes) : std::nullopt;
    // `fsRef` is written only when a canonical path was found; otherwise it keeps its old contents
    // and the result is false.
    if (path) files::write_ref(fsRef, files::id_of(*path));
    return path.has_value();
  }));
}
