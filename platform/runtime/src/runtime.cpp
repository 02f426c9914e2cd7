/*
 * Starts and ends the process's current host runtime and passes calls from the C++ interface to
 * the owners that do the work. The constructor builds a RuntimeOwners and only then makes the
 * runtime current; the destructor takes things apart in a fixed order while the runtime is still
 * current. In between, most methods are thin: some check a name or a reference first, then
 * forward. Screen size, screenshot and recording calls go to the window server's free functions
 * without touching owners_.
 */
#include "qvr/runtime/runtime.h"

#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>
#include <unistd.h>

#include <stdexcept>

#include "built_in_classes.h"
#include "qvr/carbon/gestalt.h"
#include "qvr/carbon/window_server.h"
#include "qvr/cocoa/exceptions.h"
#include "host_fields.h"
#include "pictures.h"
#include "runtime_owners.h"

namespace qvr::runtime {
namespace {

// The one current runtime: the host's C entry points carry no state and reach it through
// Runtime::current_or_null().
Runtime* current_runtime = nullptr;

// The dictionary that the plug-in family shares under the Gestalt selector 'QVRi' lives as long
// as the process, and nobody gives it back: it goes when the run ends, before Gestalt forgets
// where it was.
void end_shared_dictionary() {
  // The published 32-bit answer is itself the dictionary's address, so this relies on pointers of
  // that size.
  SInt32 published = 0;
  // An error or a zero answer means no dictionary was published, and there is nothing to release.
  if (Gestalt(0x51565269, &published) != noErr || !published) return;
  auto dictionary = reinterpret_cast<CFTypeRef>(published);
  // The type is checked before the release, so a Core Foundation object of another type is left
  // alone.
  if (CFGetTypeID(dictionary) == CFDictionaryGetTypeID()) CFRelease(dictionary);
}

}  // namespace

// Members are built in the order the struct declares them, not the order of this list, and are
// destroyed in reverse: event_loop goes first and strings last. An owner moved in the struct could
// be handed a reference to one not yet built.
RuntimeOwners::RuntimeOwners(const std::string& plugin_directory)
    : objects(classes, strings),
      events(objects, exceptions),
      plugins(plugin_directory),
      registry(plugins, classes, events, strings),
      windows(objects, events, exceptions),
      timers(objects, events, exceptions),
      event_loop(exceptions) {
  // The built-in classes must come first, because the next line dereferences the "window" class
  // without a check.
  add_built_in_classes(classes);
  windows.add_members(*classes.find("window"));
  // The hook keeps a bare pointer to this struct, which stays valid because RuntimeOwners can be
  // neither copied nor moved.
  objects.on_death([this](Object* object) { events.forget(object); });
}

// A second runtime is refused before anything is built. The pointer is set last, so if building
// the owners throws, no runtime is current and another can still be made.
Runtime::Runtime(std::string plugin_directory) {
  if (current_runtime) throw std::logic_error("another host runtime is current");
  owners_ = std::make_unique<RuntimeOwners>(plugin_directory);
  current_runtime = this;
}

// The steps depend on each other: code that runs while objects die still finds the plug-ins loaded
// and this runtime current.
Runtime::~Runtime() {
  RuntimeOwners& owners = *owners_;
  // The result is dropped on purpose, which gives up the reference to a pending exception before
  // the objects are destroyed.
  owners.exceptions.take_pending();
  // Host code's implementations may hold objects; give those back first, so that objects die
  // in their usual order where they can.
  owners.events.release_bodies();
  owners.objects.destroy_all();
  // Destroying objects may have raised another exception, and nobody is left to receive it.
  owners.exceptions.take_pending();
  // The table is cleared only after the objects are gone, since each death calls events.forget().
  owners.events.clear();
  // The process ends here for what it set up: Cocoa's pools are drained and its uncaught
  // handler forgotten before the code it points into is unloaded, and Gestalt forgets the
  // selectors the plug-ins published.
  cocoa::reset_process_state();
  end_shared_dictionary();
  carbon::reset_gestalt();
  owners.plugins.unload_all();
  // owners_ is destroyed after this body, so the owners' own destructors run with no runtime
  // current.
  current_runtime = nullptr;
}

// For callers that cannot go on without a runtime; current_or_null() lets the caller handle its
// absence.
Runtime& Runtime::current() {
  if (!current_runtime) throw std::logic_error("no host runtime is current");
  return *current_runtime;
}

Runtime* Runtime::current_or_null() {
  return current_runtime;
}

const std::string& Runtime::plugin_directory() const {
  return owners_->plugins.directory();
}

// Loads the siblings library before the main one. With the directory "/p" the paths are
// "/p/libqvr-siblings.so" and "/p/libqvr.so"; if the second is missing, the first is already
// loaded when the error is thrown.
void Runtime::load_standard_plugins() {
  for (const char* name : {"libqvr-siblings.so", "libqvr.so"}) {
    std::string path = plugin_directory() + "/" + name;
    // Checking here gives an error that names the path. A file that exists but cannot be read is
    // reported in the same way.
    if (access(path.c_str(), R_OK) != 0)
      throw LoadError("the plug-in " + path + " is missing (is it built?)");
    load_plugin(path);
  }
}

const Plugin& Runtime::load_plugin(const std::string& path) {
  const Plugin& plugin = owners_->plugins.load(path, resolver());
  owners_->exceptions.take_pending();  // nobody to receive an exception raised while loading
  return plugin;
}

const std::vector<std::unique_ptr<Plugin>>& Runtime::plugins() const {
  return owners_->plugins.loaded();
}

const Plugin* Runtime::find_plugin(std::string_view file_name) const {
  return owners_->plugins.find(file_name);
}

void Runtime::withhold(std::string_view entry_point) {
  owners_->plugins.withhold(entry_point);
}

void Runtime::offer_again(std::string_view entry_point) {
  owners_->plugins.offer_again(entry_point);
}

const std::vector<Registration>& Runtime::registrations() const {
  return owners_->plugins.registrations();
}

const Class* Runtime::find_class(std::string_view name) const {
  return owners_->classes.find(name);
}

// Throws for an unknown name where find_class() returns null, so callers can use the result
// unchecked.
const Class& Runtime::get_class(std::string_view name) const {
  const Class* cls = find_class(name);
  if (!cls) throw std::invalid_argument("no class " + std::string(name));
  return *cls;
}

// The vector is the caller's own, but the classes it points to belong to the class table and end
// with the runtime.
std::vector<const Class*> Runtime::classes() const {
  return owners_->classes.in_order();
}

std::vector<const Method*> Runtime::global_methods(std::string_view name) const {
  return owners_->classes.global_overloads(name).methods;
}

const std::vector<const Method*>& Runtime::all_global_methods() const {
  return owners_->classes.globals();
}

// An empty super_name makes a class with no superclass. An unknown superclass or the array class
// throws before anything is added to the table, so a refused definition leaves no trace.
Class& Runtime::define_class(std::string_view name, std::string_view super_name) {
  const Class* super = nullptr;
  if (!super_name.empty()) {
    super = find_class(super_name);
    if (!super) throw std::invalid_argument("no superclass " + std::string(super_name));
    // Arrays are recognised by identity with the built-in class, not by name.
    if (super == owners_->classes.built_ins().array)
      throw std::invalid_argument("arrays cannot be subclassed");
  }
  return owners_->classes.add(name, ClassKind::HostDefined, super, nullptr);
}

ObjectRef Runtime::new_instance(const Class& cls) {
  // The namespace must be spelled out: inside the class the plain name finds only the member
  // overloads.
  return runtime::new_instance(owners_->objects, cls);
}

ObjectRef Runtime::new_instance(std::string_view class_name) {
  return new_instance(get_class(class_name));
}

ObjectRef Runtime::make_window() {
  return new_instance(*owners_->classes.built_ins().window);
}

void Runtime::set_window_form(const Class& cls, WindowForm form) {
  owners_->windows.set_form(cls, std::move(form));
}

int Runtime::open_window_count() const {
  return owners_->windows.open_count();
}

bool Runtime::ask_windows_to_quit() {
  return owners_->windows.ask_to_quit();
}

void Runtime::close_windows() {
  owners_->windows.close_all();
}

void Runtime::set_exit_path(std::function<void()> path) {
  owners_->exit_path.set(std::move(path));
}

ObjectRef Runtime::make_picture(int width, int height, int depth) {
  return runtime::make_picture(owners_->objects, width, height, depth);
}

// Sets the body for a class, where add_handler() sets one for a single object.
void Runtime::set_event_implementation(const Class& cls, std::string_view event,
                                       HostFunction body) {
  owners_->events.set_implementation(cls, event, std::move(body));
}

// A nil object is an error here, while remove_handler() ignores it because there is nothing to
// remove.
void Runtime::add_handler(const ObjectRef& object, std::string_view event, HostFunction body) {
  if (!object) throw std::invalid_argument("add_handler: nil object");
  owners_->events.add_handler(*object.get(), event, std::move(body));
}

void Runtime::remove_handler(const ObjectRef& object, std::string_view event) {
  if (object) owners_->events.remove_handler(*object.get(), event);
}

// An empty result means that nothing ran, because the object is nil or the event has no body; it
// differs from a body that returned a Nil value. The nil test comes first, so a nil object gives
// an empty result even for an unknown event name. What the body throws goes straight to the
// caller.
std::optional<Value> Runtime::raise_event(const ObjectRef& object, std::string_view event,
                                          std::vector<Value>& args) {
  if (!object) return std::nullopt;
  const Event* declared = object.object_class().find_event(event);
  if (!declared)
    throw std::invalid_argument(object.class_name() + " has no event " + std::string(event));
  // The body is shared for the run: the handler may remove itself.
  SharedHostFunction body = owners_->events.body_for(object.get(), *declared);
  // Both a null pointer and a pointer to an empty function mean that nobody handles the event.
  if (!body || !*body) return std::nullopt;
  return (*body)(object, args);
}

void* Runtime::event_function(const ObjectRef& object, const Event& event) {
  return owners_->events.function_for(object.get(), event);
}

const std::vector<std::string>& Runtime::message_boxes() const {
  return owners_->message_boxes.shown();
}
void Runtime::clear_message_boxes() {
  owners_->message_boxes.clear();
}
const ObjectRef& Runtime::pending_exception() const {
  return owners_->exceptions.pending();
}

// Strings live in their own store and are counted too: 2 objects and 3 strings give 5.
long Runtime::live_object_count() const {
  return static_cast<long>(owners_->objects.count() + owners_->strings.count());
}

int Runtime::screen_width() const {
  return carbon::window_server::screen_width();
}

int Runtime::screen_height() const {
  return carbon::window_server::screen_height();
}

void Runtime::run_window_server(double seconds) {
  owners_->event_loop.run(seconds);
}

void Runtime::set_thread_yield(std::function<void()> yield) {
  owners_->thread_yield = std::move(yield);
}

// Does nothing until a function is set; setting an empty one turns yielding off again.
void Runtime::yield_to_threads() {
  if (owners_->thread_yield) owners_->thread_yield();
}

void Runtime::mouse_move(double x, double y) {
  owners_->event_loop.mouse_move(x, y);
}

void Runtime::mouse_down() {
  owners_->event_loop.mouse_down();
}

void Runtime::mouse_up() {
  owners_->event_loop.mouse_up();
}

void Runtime::scroll(int axis, int delta) {
  owners_->event_loop.scroll(axis, delta);
}

void Runtime::set_modifiers(int modifiers) {
  owners_->event_loop.set_modifiers(modifiers);
}

// The event loop gets a bare pointer, so the caller's reference has to keep the window alive
// during the call. The same holds for resizing and collapsing.
bool Runtime::drag_window(const ObjectRef& window, int dx, int dy) {
  return owners_->event_loop.drag_window(window.get(), dx, dy);
}

bool Runtime::resize_window(const ObjectRef& window, int width, int height) {
  return owners_->event_loop.resize_window(window.get(), width, height);
}

bool Runtime::collapse_window(const ObjectRef& window, bool collapse) {
  return owners_->event_loop.collapse_window(window.get(), collapse);
}

bool Runtime::write_screenshot(const std::string& path) const {
  return carbon::window_server::write_screenshot(path);
}

std::string Runtime::show_screen() {
  return carbon::window_server::show_screen();
}

bool Runtime::screen_shown() const {
  return carbon::window_server::screen_shown();
}

bool Runtime::screen_closed() const {
  return carbon::window_server::screen_closed();
}

// Goes through the event loop, unlike the screen calls around it, which ask the window server
// directly.
void Runtime::run_until_screen_closed() {
  owners_->event_loop.run_until_screen_closed();
}

void Runtime::start_recording(const std::string& path, int frames_per_second) {
  carbon::window_server::start_recording(path, frames_per_second);
}

bool Runtime::stop_recording() {
  return carbon::window_server::stop_recording();
}

bool Runtime::recording() const {
  return carbon::window_server::recording();
}

std::string Runtime::recording_path() const {
  return carbon::window_server::recording_path();
}

}  // namespace qvr::runtime
