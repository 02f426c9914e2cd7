// The plug-ins a runtime loaded, everything they registered in order, and the entry points its
// resolver withholds.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qvr/runtime/plugin.h"
#include "qvr/runtime/registration.h"

namespace qvr::runtime {

class Plugins {
 public:
  // `directory`: where the standard plug-ins are looked for; empty means the directory of the
  // runtime library itself.
  explicit Plugins(const std::string& directory);
  ~Plugins();  // unloads every plug-in, the last loaded first
  Plugins(const Plugins&) = delete;
  Plugins& operator=(const Plugins&) = delete;

  const std::string& directory() const { return directory_; }
  // Loads a fresh copy of the library and calls its REALPluginMain with `resolver`. LoadError
  // when it cannot be loaded or has no REALPluginMain.
  const Plugin& load(const std::string& path, Resolver resolver);
  const std::vector<std::unique_ptr<Plugin>>& loaded() const { return loaded_; }
  const Plugin* find(std::string_view file_name) const;
  // Unloads every plug-in, once no code of theirs can run any more.
  void unload_all();

  // A new registration, counted for the plug-in whose REALPluginMain runs (if any).
  Registration& add_registration(RegistrationKind kind);
  const std::vector<Registration>& registrations() const { return registrations_; }
  // The plug-in whose REALPluginMain runs; null otherwise.
  const Plugin* loading() const { return loading_; }

  void withhold(std::string_view entry_point) { withheld_.emplace(entry_point); }
  void offer_again(std::string_view entry_point);
  bool is_withheld(std::string_view entry_point) const { return withheld_.count(entry_point) > 0; }

 private:
  std::string directory_;
  std::vector<std::unique_ptr<Plugin>> loaded_;
  Plugin* loading_ = nullptr;
  std::vector<Registration> registrations_;
  std::set<std::string, std::less<>> withheld_;
};

}  // namespace qvr::runtime
