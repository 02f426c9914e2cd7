#include "qvr/runtime/runtime.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "entry_points.h"
#include "built_in_classes.h"
#include "host_fields.h"
#include "qvr/support/journal.h"
#include "state.h"

namespace qvr::runtime {
namespace {

Runtime* current_runtime = nullptr;

// The directory this library was loaded from: the build puts the plug-ins beside it.
std::string runtime_library_directory() {
  Dl_info info;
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
  int fd = mkstemps(name.data(), 3);
  if (fd < 0) throw LoadError("cannot make a temporary copy of " + path);
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  while (ok && source) {
    source.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::streamsize got = source.gcount();
    ok = got == 0 || write(fd, buffer.data(), static_cast<size_t>(got)) == got;
  }
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(name.c_str());
    throw LoadError("cannot write a temporary copy of " + path);
  }
  return name;
}

}  // namespace

Runtime::State::State() : objects(classes, strings), events(objects, exceptions) {
  add_built_in_classes(classes);
  objects.on_death([this](Object* object) { events.forget(object); });
}
Runtime::State::~State() = default;

Runtime::State* current_state() {
  return current_runtime ? &current_runtime->state() : nullptr;
}

Plugin::~Plugin() = default;

std::string Plugin::file_name() const {
  size_t slash = path_.rfind('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

Runtime::Runtime(std::string plugin_directory) {
  if (current_runtime) throw std::logic_error("another host runtime is current");
  state_ = std::make_unique<State>();
  state_->plugin_directory =
      plugin_directory.empty() ? runtime_library_directory() : plugin_directory;
  current_runtime = this;
}

Runtime::~Runtime() {
  State& state = *state_;
  state.exceptions.take_pending();
  // Host code's implementations may hold objects; give those back first, so that objects die
  // in their usual order where they can.
  state.events.release_bodies();
  state.objects.destroy_all();
  state.exceptions.take_pending();
  state.events.clear();
  for (auto plugin = state.plugins.rbegin(); plugin != state.plugins.rend(); ++plugin)
    if ((*plugin)->handle_) dlclose((*plugin)->handle_);
  state.plugins.clear();
  current_runtime = nullptr;
}

Runtime& Runtime::current() {
  if (!current_runtime) throw std::logic_error("no host runtime is current");
  return *current_runtime;
}

Runtime* Runtime::current_or_null() {
  return current_runtime;
}

const std::string& Runtime::plugin_directory() const {
  return state_->plugin_directory;
}

void Runtime::load_standard_plugins() {
  for (const char* name : {"libqvr-siblings.so", "libqvr.so"}) {
    std::string path = state_->plugin_directory + "/" + name;
    if (access(path.c_str(), R_OK) != 0)
      throw LoadError("the plug-in " + path + " is missing (is it built?)");
    load_plugin(path);
  }
}

const Plugin& Runtime::load_plugin(const std::string& path) {
  std::string copy = fresh_copy(path);
  void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  std::string error = handle ? "" : dlerror();
  unlink(copy.c_str());
  if (!handle) throw LoadError("cannot load the plug-in " + path + ": " + error);
  auto main = reinterpret_cast<void (*)(Resolver)>(dlsym(handle, "REALPluginMain"));
  if (!main) {
    dlclose(handle);
    throw LoadError("the plug-in " + path + " has no REALPluginMain");
  }
  state_->plugins.push_back(std::unique_ptr<Plugin>(new Plugin(path, handle)));
  Plugin& plugin = *state_->plugins.back();
  state_->loading = &plugin;
  {
    support::JournalCallout callout;
    main(resolver());
  }
  state_->loading = nullptr;
  state_->exceptions.take_pending();  // nobody to receive an exception raised while loading
  return plugin;
}

const std::vector<std::unique_ptr<Plugin>>& Runtime::plugins() const {
  return state_->plugins;
}

const Plugin* Runtime::find_plugin(std::string_view file_name) const {
  for (const auto& plugin : state_->plugins)
    if (plugin->file_name() == file_name) return plugin.get();
  return nullptr;
}

Resolver Runtime::resolver() const {
  return &resolve_entry_point;
}

void* Runtime::resolve(const char* name) const {
  return resolve_entry_point(name);
}

void Runtime::withhold(std::string_view entry_point) {
  state_->withheld.emplace(entry_point);
}

void Runtime::offer_again(std::string_view entry_point) {
  auto found = state_->withheld.find(entry_point);
  if (found != state_->withheld.end()) state_->withheld.erase(found);
}

std::vector<std::string> Runtime::entry_point_names() const {
  std::vector<std::string> names;
  for (const auto& [name, address] : entry_point_table()) names.emplace_back(name);
  return names;
}

const std::vector<Registration>& Runtime::registrations() const {
  return state_->registrations;
}

const Class* Runtime::find_class(std::string_view name) const {
  return state_->classes.find(name);
}

const Class& Runtime::get_class(std::string_view name) const {
  const Class* cls = find_class(name);
  if (!cls) throw std::invalid_argument("no class " + std::string(name));
  return *cls;
}

std::vector<const Class*> Runtime::classes() const {
  return state_->classes.in_order();
}

std::vector<const Method*> Runtime::global_methods(std::string_view name) const {
  std::vector<const Method*> found;
  for (const Method* m : state_->classes.globals())
    if (same_name(m->name(), name)) found.push_back(m);
  return found;
}

const std::vector<const Method*>& Runtime::all_global_methods() const {
  return state_->classes.globals();
}

Class& Runtime::define_class(std::string_view name, std::string_view super_name) {
  const Class* super = nullptr;
  if (!super_name.empty()) {
    super = find_class(super_name);
    if (!super) throw std::invalid_argument("no superclass " + std::string(super_name));
    if (super == state_->classes.built_ins().array)
      throw std::invalid_argument("arrays cannot be subclassed");
  }
  return state_->classes.add(name, ClassKind::HostDefined, super, nullptr);
}

ObjectRef Runtime::new_instance(const Class& cls) {
  return runtime::new_instance(state_->objects, cls);
}

ObjectRef Runtime::new_instance(std::string_view class_name) {
  return new_instance(get_class(class_name));
}

ObjectRef Runtime::make_window() {
  return new_instance(*state_->classes.built_ins().window);
}

ObjectRef Runtime::make_picture(int width, int height) {
  ObjectRef picture = new_instance(*state_->classes.built_ins().picture);
  write_host_field(picture.get(), *state_->classes.built_ins().picture->find_property("Width"),
                   Value::integer(width));
  write_host_field(picture.get(), *state_->classes.built_ins().picture->find_property("Height"),
                   Value::integer(height));
  return picture;
}

void Runtime::set_event_implementation(const Class& cls, std::string_view event,
                                       HostFunction body) {
  state_->events.set_implementation(cls, event, std::move(body));
}

void Runtime::add_handler(const ObjectRef& object, std::string_view event, HostFunction body) {
  if (!object) throw std::invalid_argument("add_handler: nil object");
  state_->events.add_handler(*object.get(), event, std::move(body));
}

void Runtime::remove_handler(const ObjectRef& object, std::string_view event) {
  if (object) state_->events.remove_handler(*object.get(), event);
}

std::optional<Value> Runtime::raise_event(const ObjectRef& object, std::string_view event,
                                          std::vector<Value>& args) {
  if (!object) return std::nullopt;
  const Event* declared = object.object_class().find_event(event);
  if (!declared)
    throw std::invalid_argument(object.class_name() + " has no event " + std::string(event));
  const HostFunction* body = state_->events.body_for(object.get(), *declared);
  if (!body || !*body) return std::nullopt;
  HostFunction keep = *body;  // the handler may remove itself
  return keep(object, args);
}

void* Runtime::event_function(const ObjectRef& object, const Event& event) {
  return state_->events.function_for(object.get(), event);
}

const std::vector<std::string>& Runtime::message_boxes() const {
  return state_->message_boxes;
}
void Runtime::clear_message_boxes() {
  state_->message_boxes.clear();
}
const ObjectRef& Runtime::pending_exception() const {
  return state_->exceptions.pending();
}

long Runtime::live_object_count() const {
  return static_cast<long>(state_->objects.count() + state_->strings.count());
}

}  // namespace qvr::runtime
