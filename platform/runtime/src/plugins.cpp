/*
 * Loads plug-in libraries, runs their entry function and keeps the log of what they register. load
 * copies the library, opens the copy and sets loading_ while REALPluginMain runs, so that
 * add_registration can credit each entry to that plug-in. Unloading goes through unload_all, which
 * the destructor calls as well.
 */
#include "plugins.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "qvr/runtime/exception.h"
#include "qvr/support/journal.h"

namespace qvr::runtime {
namespace {

// The directory this library was loaded from: the build puts the plug-ins beside it.
std::string runtime_library_directory() {
  Dl_info info;
  // The address of this very function leads dladdr to the library that contains it.
  if (!dladdr(reinterpret_cast<void*>(&runtime_library_directory), &info) || !info.dli_fname)
    return ".";
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// A copy of the library under a name of its own, so that dlopen gives a fresh instance with
// new static state even when the same library was loaded before.
std::string fresh_copy(const std::string& path) {
  std::ifstream source(path, std::ios::binary);
  if (!source) throw LoadError("cannot read the plug-in " + path);
  std::string name = temporary_directory() + "/qvr-plugin-XXXXXX.so";
  // mkstemps replaces the X's within name itself; 3 is the length of the suffix ".so", which it
  // leaves alone.
  int fd = mkstemps(name.data(), 3);
  if (fd < 0) throw LoadError("cannot make a temporary copy of " + path);
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  while (ok && source) {
    source.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::streamsize got = source.gcount();
    // A short write counts as a failure; got is 0 when the file's size is an exact multiple of the
    // buffer.
    ok = got == 0 || write(fd, buffer.data(), static_cast<size_t>(got)) == got;
  }
  // close stands first so that the descriptor is closed even after a failed write.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(name.c_str());
    throw LoadError("cannot write a temporary copy of " + path);
  }
  return name;
}

}  // namespace

// Destroying a Plugin does not close its library; unload_all does that before it drops the
// Plugins.
Plugin::~Plugin() = default;

std::string Plugin::file_name() const {
  size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

Plugins::Plugins(const std::string& directory)
    : directory_(directory.empty() ? runtime_library_directory() : directory) {}

Plugins::~Plugins() {
  unload_all();
}

const Plugin& Plugins::load(const std::string& path, Resolver resolver) {
  std::string copy = fresh_copy(path);
  void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  std::string error = handle ? "" : dlerror();
  // The name can go at once: an opened library stays mapped without it, and after a failure
  // nothing is left behind.
  unlink(copy.c_str());
  if (!handle) throw LoadError("cannot load the plug-in " + path + ": " + error);
  auto main = reinterpret_cast<void (*)(Resolver)>(dlsym(handle, "REALPluginMain"));
  if (!main) {
    dlclose(handle);
    throw LoadError("the plug-in " + path + " has no REALPluginMain");
  }
  loaded_.push_back(std::unique_ptr<Plugin>(new Plugin(path, handle)));
  Plugin& plugin = *loaded_.back();
  // The Plugin is on the heap, so this pointer holds even if loaded_ grows.
  loading_ = &plugin;
  {
    support::JournalCallout callout;
    main(resolver);
  }
  loading_ = nullptr;
  return plugin;
}

const Plugin* Plugins::find(std::string_view file_name) const {
  // Compares with the name of the path given to load, not of the temporary copy; of two loads of
  // one library the first is found.
  for (const auto& plugin : loaded_)
    if (plugin->file_name() == file_name) return plugin.get();
  return nullptr;
}

void Plugins::unload_all() {
  for (auto plugin = loaded_.rbegin(); plugin != loaded_.rend(); ++plugin)
    if ((*plugin)->handle_) dlclose((*plugin)->handle_);
  loaded_.clear();
}

Registration& Plugins::add_registration(RegistrationKind kind) {
  Registration& registration = registrations_.emplace_back();
  registration.kind = kind;
  registration.plugin = loading_;
  // An index is kept because registrations_ may move as it grows. For the same reason the returned
  // reference is good only until the next registration.
  if (loading_) loading_->registrations_.push_back(registrations_.size() - 1);
  return registration;
}

void Plugins::offer_again(std::string_view entry_point) {
  auto found = withheld_.find(entry_point);
  // Erased through the iterator, since looking up by string_view works for find but not for erase
  // by key in older standards.
  if (found != withheld_.end()) withheld_.erase(found);
}

}  // namespace qvr::runtime
