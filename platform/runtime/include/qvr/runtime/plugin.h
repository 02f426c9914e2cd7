// A plug-in loaded into the runtime: a fresh copy of its shared library, given the resolver.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qvr::runtime {

// The plug-ins' resolver: an entry-point name to its address, or null.
using Resolver = void* (*)(const char* name);

class Plugin {
 public:
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  ~Plugin();

  const std::string& path() const { return path_; }  // the library as asked for
  std::string file_name() const;                     // "libqvr.so"
  // Indices into Runtime::registrations() of what this plug-in registered while loading.
  const std::vector<size_t>& registrations() const { return registrations_; }

 private:
  friend class Plugins;
  Plugin(std::string path, void* handle) : path_(std::move(path)), handle_(handle) {}
  std::string path_;
  void* handle_;
  std::vector<size_t> registrations_;
};

}  // namespace qvr::runtime
