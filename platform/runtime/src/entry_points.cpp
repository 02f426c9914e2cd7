// The C entry points. Each one journals itself, never lets a C++ exception reach the plug-in's
// C frames, and does nothing (giving 0, nil or false) when no runtime is current.
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string_view>

#include "built_in_classes.h"
#include "built_in_objects.h"
#include "folder_item_files.h"
#include "native_call.h"
#include "qvr/runtime/runtime.h"
#include "qvr/support/entry.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "runtime_owners.h"

namespace qvr::runtime {
namespace {

using support::JournalCall;
using support::tag;

// The owners of the current runtime, or null when none is current. The host's C entry points
// carry no state: here, and only here, the runtime's parts are reached through the current one.
RuntimeOwners* current_state() {
  Runtime* runtime = Runtime::current_or_null();
  return runtime ? &runtime->owners() : nullptr;
}

// Runs an entry point's work on the current runtime's state, through the kit's guard: no C++
// exception leaves, and with no runtime current, or when the work fails, the fallback is given.
template <typename Result, typename Work>
Result guarded(Result fallback, Work work) {
  return support::guarded(fallback, [&]() -> Result {
    RuntimeOwners* state = current_state();
    return state ? work(*state) : fallback;
  });
}

template <typename Work>
void guarded_void(Work work) {
  guarded(0, [&](RuntimeOwners& state) {
    work(state);
    return 0;
  });
}

// The journal's kind for an object's tag: "mb", "fi", "arr" or "obj".
const char* tag_kind(const void* address) {
  auto* state = current_state();
  const Object* object = state ? state->objects.live(address) : nullptr;
  if (!object) return "obj";
  if (object->cls == state->classes.built_ins().memory_block) return "mb";
  if (object->cls == state->classes.built_ins().folder_item) return "fi";
  if (object->cls == state->classes.built_ins().array) return "arr";
  return "obj";
}

// Objects are tagged only while the journal records, so that tags cost nothing otherwise.
JournalCall& journal_object(JournalCall& call, const void* object) {
  if (call.active()) call.raw(tag(object, tag_kind(object)));
  return call;
}

void journal_result(JournalCall& call, const void* object) {
  if (call.active()) call.result(tag(object, tag_kind(object)));
}

Object* live_object(const void* address) {
  auto* state = current_state();
  return state ? state->objects.live(address) : nullptr;
}

StringRecord* live_string(const void* address) {
  auto* state = current_state();
  return state ? state->strings.live(address) : nullptr;
}

// Reads and writes a property of one kind for the plug-in, refusing quietly what does not fit.
template <typename Read>
unsigned char get_property_for_plugin(const char* entry, Object* object, const char* name,
                                      Read read) {
  JournalCall call(entry);
  journal_object(call, object).text(name);
  bool done = guarded(false, [&](RuntimeOwners&) {
    Object* live = live_object(object);
    if (!live || !name) return false;
    try {
      return read(Runtime::current().get_property(ObjectRef::retain(live), name));
    } catch (const HostException&) {
      return false;
    }
  });
  call.result(done ? "true" : "false");
  return done ? 1 : 0;
}

unsigned char set_property_for_plugin(JournalCall& call, Object* object, const char* name,
                                      Value value) {
  bool done = guarded(false, [&](RuntimeOwners&) {
    Object* live = live_object(object);
    if (!live || !name) return false;
    try {
      Runtime::current().set_property(ObjectRef::retain(live), name, std::move(value));
      return true;
    } catch (const HostException&) {
      return false;
    }
  });
  call.result(done ? "true" : "false");
  return done ? 1 : 0;
}

}  // namespace
}  // namespace qvr::runtime

using namespace qvr::runtime;
using qvr::support::JournalCall;
using qvr::support::tag;

extern "C" {

static void RegisterPluginVersion(int version) {
  JournalCall call("RegisterPluginVersion");
  call.arg(version);
  guarded_void([&](RuntimeOwners& state) { state.registry.add_version(version); });
}

static void PluginRegisterClass(void* record) {
  JournalCall call("PluginRegisterClass");
  guarded_void([&](RuntimeOwners& state) {
    auto* words = static_cast<uint32_t*>(record);
    if (call.active())
      call.text(words && words[1] ? reinterpret_cast<const char*>(words[1]) : nullptr);
    state.registry.add_class(words);
  });
}

static void PluginRegisterClassExtension(void* record) {
  JournalCall call("PluginRegisterClassExtension");
  guarded_void([&](RuntimeOwners& state) {
    auto* words = static_cast<uint32_t*>(record);
    if (call.active())
      call.text(words && words[1] ? reinterpret_cast<const char*>(words[1]) : nullptr);
    state.registry.add_extension(words);
  });
}

static void PluginRegisterMethod(void* entry) {
  JournalCall call("PluginRegisterMethod");
  guarded_void([&](RuntimeOwners& state) {
    auto* words = static_cast<uint32_t*>(entry);
    if (call.active())
      call.text(words && words[2] ? reinterpret_cast<const char*>(words[2]) : nullptr);
    state.registry.add_global(words);
  });
}

static Object* PluginNewInstance(const char* class_name) {
  JournalCall call("PluginNewInstance");
  call.text(class_name);
  Object* object = guarded<Object*>(nullptr, [&](RuntimeOwners& state) -> Object* {
    if (!class_name || qvr::support::fault_hit("PluginNewInstance")) return nullptr;
    const Class* cls = state.classes.find(class_name);
    if (!cls) return nullptr;
    return new_instance(state.objects, *cls).release();
  });
  journal_result(call, object);
  return object;
}

static void REALLockObject(Object* object) {
  JournalCall call("REALLockObject");
  journal_object(call, object);
  guarded_void([&](RuntimeOwners&) { lock_object(live_object(object)); });
}

static void REALUnlockObject(Object* object) {
  JournalCall call("REALUnlockObject");
  journal_object(call, object);
  guarded_void([&](RuntimeOwners&) { unlock_object(live_object(object)); });
}

static StringRecord* REALBuildString(const char* bytes, int count) {
  JournalCall call("REALBuildString");
  call.arg(count);
  // No bytes or no count gives nil: the empty string is nil to a plug-in.
  StringRecord* record =
      guarded<StringRecord*>(nullptr, [&](RuntimeOwners& state) -> StringRecord* {
        if (!bytes || count <= 0) return nullptr;
        return state.strings
            .make(std::string_view(bytes, static_cast<size_t>(count)), kEncodingUnknown)
            .release();
      });
  call.result(tag(record, "str"));
  return record;
}

static void REALSetStringEncoding(StringRecord* string, unsigned long encoding) {
  JournalCall call("REALSetStringEncoding");
  call.arg(string, "str").arg(encoding);
  guarded_void([&](RuntimeOwners&) {
    if (StringRecord* record = live_string(string))
      record->encoding = static_cast<uint32_t>(encoding);
  });
}

static void REALLockString(StringRecord* string) {
  JournalCall call("REALLockString");
  call.arg(string, "str");
  guarded_void([&](RuntimeOwners&) { lock_string(live_string(string)); });
}

static void REALUnlockString(StringRecord* string) {
  JournalCall call("REALUnlockString");
  call.arg(string, "str");
  guarded_void([&](RuntimeOwners&) { unlock_string(live_string(string)); });
}

static unsigned char REALGetPropValueInt(Object* object, const char* name, long* result) {
  JournalCall call("REALGetPropValueInt");
  journal_object(call, object).text(name);
  bool read = guarded(false, [&](RuntimeOwners&) {
    Object* live = live_object(object);
    if (!live || !name || !result) return false;
    try {
      Value value = Runtime::current().get_property(ObjectRef::retain(live), name);
      if (value.kind() != ValueKind::Integer) return false;
      *result = value.as_integer();
      return true;
    } catch (const HostException&) {
      return false;
    }
  });
  call.result(read ? "true" : "false");
  return read ? 1 : 0;
}

static unsigned char REALGetPropValueString(Object* object, const char* name,
                                            StringRecord** result) {
  return get_property_for_plugin("REALGetPropValueString", object, name, [&](const Value& value) {
    if (!result || (value.kind() != ValueKind::String && !value.is_nil())) return false;
    StringRef s = value.as_string();
    *result = s && s.length() > 0 ? s.release() : nullptr;  // one reference for the plug-in
    return true;
  });
}

static unsigned char REALGetPropValueDouble(Object* object, const char* name, double* result) {
  return get_property_for_plugin("REALGetPropValueDouble", object, name, [&](const Value& value) {
    if (!result || !value.is_number()) return false;
    *result = value.as_double();
    return true;
  });
}

static unsigned char REALGetPropValueBoolean(Object* object, const char* name,
                                             unsigned char* result) {
  return get_property_for_plugin("REALGetPropValueBoolean", object, name, [&](const Value& value) {
    if (!result || value.kind() != ValueKind::Boolean) return false;
    *result = value.as_boolean() ? 1 : 0;
    return true;
  });
}

static unsigned char REALGetPropValueObject(Object* object, const char* name, Object** result) {
  return get_property_for_plugin("REALGetPropValueObject", object, name, [&](const Value& value) {
    if (!result || (value.kind() != ValueKind::Object && !value.is_nil())) return false;
    *result = value.as_object().release();  // one reference for the plug-in
    return true;
  });
}

static unsigned char REALSetPropValueString(Object* object, const char* name,
                                            StringRecord* string) {
  JournalCall call("REALSetPropValueString");
  journal_object(call, object).text(name).arg(string, "str");
  // The host takes a reference of its own; the plug-in keeps its own.
  return set_property_for_plugin(call, object, name, Value(StringRef::retain(live_string(string))));
}

static unsigned char REALSetPropValueInt(Object* object, const char* name, long value) {
  JournalCall call("REALSetPropValueInt");
  journal_object(call, object).text(name).arg(value);
  return set_property_for_plugin(call, object, name, Value::integer(static_cast<int32_t>(value)));
}

static unsigned char REALSetPropValueDouble(Object* object, const char* name, double value) {
  JournalCall call("REALSetPropValueDouble");
  journal_object(call, object).text(name).arg(value);
  return set_property_for_plugin(call, object, name, Value::number(value));
}

static unsigned char REALSetPropValueBoolean(Object* object, const char* name, int value) {
  JournalCall call("REALSetPropValueBoolean");
  journal_object(call, object).text(name).arg((value & 0xFF) != 0);
  return set_property_for_plugin(call, object, name, Value::boolean((value & 0xFF) != 0));
}

static unsigned char REALSetPropValueObject(Object* object, const char* name, Object* value) {
  JournalCall call("REALSetPropValueObject");
  journal_object(call, object).text(name);
  journal_object(call, value);
  return set_property_for_plugin(call, object, name, Value(ObjectRef::retain(live_object(value))));
}

static void* REALLoadObjectMethod(Object* object, const char* declaration) {
  JournalCall call("REALLoadObjectMethod");
  journal_object(call, object).text(declaration);
  void* function = guarded<void*>(nullptr, [&](RuntimeOwners& state) -> void* {
    Object* live = live_object(object);
    if (!live || !declaration) return nullptr;
    const Method* method = live->cls->find_declaration(declaration);
    if (!method) return nullptr;
    if (method->function) return method->function;
    if (!method->host) return nullptr;
    return state.events.function_for(*method);
  });
  call.result(function ? "function" : "NULL");
  return function;
}

static unsigned char REALFSRefFromFolderItem(Object* item, FSRef* ref, HFSUniStr255* name) {
  JournalCall call("REALFSRefFromFolderItem");
  journal_object(call, item).raw(name ? "name" : "NULL");
  bool done = guarded(false, [&](RuntimeOwners&) {
    Object* live = live_object(item);
    return live && fs_ref_from_folder_item(ObjectRef::retain(live), ref, name);
  });
  call.result(done ? "true" : "false");
  return done ? 1 : 0;
}

static unsigned char REALFSSpecFromFolderItem(FSSpec* itemSpec, Object* item) {
  JournalCall call("REALFSSpecFromFolderItem");
  journal_object(call, item);
  bool done = guarded(false, [&](RuntimeOwners&) {
    Object* live = live_object(item);
    return live && fs_spec_from_folder_item(ObjectRef::retain(live), itemSpec);
  });
  call.result(done ? "true" : "false");
  return done ? 1 : 0;
}

static void RuntimeRaiseException(Object* exception) {
  JournalCall call("RuntimeRaiseException");
  journal_object(call, exception);
  guarded_void([&](RuntimeOwners& state) {
    Object* live = live_object(exception);
    if (!live) return;
    // The host takes a reference of its own; the plug-in still gives back its own.
    ObjectRef raised = ObjectRef::retain(live);
    if (!live->cls->is_exception()) {
      std::fprintf(stderr, "qvr runtime: %s raised, which is not an exception class\n",
                   live->cls->name().c_str());
      raised = make_exception(state.objects, "TypeMismatchException",
                              live->cls->name() + " raised as an exception");
    }
    state.exceptions.set_pending(std::move(raised));
  });
}

static void RuntimeMsgBox(StringRecord* message) {
  JournalCall call("RuntimeMsgBox");
  call.arg(message, "str");
  guarded_void([&](RuntimeOwners& state) {
    state.message_boxes.show(string_to_utf8(StringRef::retain(live_string(message))));
  });
}

static long RuntimeUBound(Object* array) {
  JournalCall call("RuntimeUBound");
  journal_object(call, array);
  long last = guarded(-1L, [&](RuntimeOwners&) {
    ObjectRef live = ObjectRef::retain(live_object(array));
    return is_array(live) ? array_ubound(live) : -1L;
  });
  call.result(std::to_string(last));
  return last;
}

static Object* RuntimeDirectReadObjectArray(Object* array, long index) {
  JournalCall call("RuntimeDirectReadObjectArray");
  journal_object(call, array).arg(index);
  Object* element = guarded<Object*>(nullptr, [&](RuntimeOwners&) -> Object* {
    ObjectRef live = ObjectRef::retain(live_object(array));
    if (!is_array(live) || index < 0 || index >= array_size(live)) return nullptr;
    return array_element(live, index).as_object().release();  // one reference for the caller
  });
  journal_result(call, element);
  return element;
}

static void* GetEventInstance(Object* instance, long host_word) {
  JournalCall call("GetEventInstance");
  journal_object(call, instance).arg(host_word);
  void* function = guarded<void*>(nullptr, [&](RuntimeOwners& state) -> void* {
    Object* live = live_object(instance);
    const Event* event = live ? state.events.event_of_word(host_word) : nullptr;
    return event ? state.events.function_for(live, *event) : nullptr;
  });
  call.result(function ? "handler" : "NULL");
  return function;
}

static unsigned char REALinRuntime(void) {
  JournalCall call("REALinRuntime");
  bool in_runtime = current_state() != nullptr;
  call.result(in_runtime ? "true" : "false");
  return in_runtime ? 1 : 0;
}

static void* memoryBlockGetPtr(Object* block) {
  JournalCall call("memoryBlockGetPtr");
  journal_object(call, block);
  return guarded<void*>(nullptr, [&](RuntimeOwners&) -> void* {
    ObjectRef live = ObjectRef::retain(live_object(block));
    return is_memory_block(live) ? memory_block_data(live) : nullptr;
  });
}

static Object* PtrToMemoryBlock(void* address) {
  JournalCall call("PtrToMemoryBlock");
  call.arg(address, "ptr");
  Object* block = guarded<Object*>(nullptr, [&](RuntimeOwners& state) -> Object* {
    if (!address) return nullptr;
    return wrap_memory(state.objects, address).release();
  });
  journal_result(call, block);
  return block;
}

static long memoryBlockGetSize(Object* block) {
  JournalCall call("memoryBlockGetSize");
  journal_object(call, block);
  long size = guarded(-1L, [&](RuntimeOwners&) {
    ObjectRef live = ObjectRef::retain(live_object(block));
    return is_memory_block(live) ? memory_block_size(live) : -1L;
  });
  call.result(std::to_string(size));
  return size;
}

}  // extern "C"

namespace qvr::runtime {
namespace {

// Every entry point this host offers, by name.
const std::map<std::string_view, void*>& entry_point_table() {
#define QVR_ENTRY(name) \
  { #name, reinterpret_cast < void*>(&name) }
  static const std::map<std::string_view, void*> table = {
      QVR_ENTRY(RegisterPluginVersion),
      QVR_ENTRY(PluginRegisterClass),
      QVR_ENTRY(PluginRegisterClassExtension),
      QVR_ENTRY(PluginRegisterMethod),
      QVR_ENTRY(PluginNewInstance),
      QVR_ENTRY(REALLockObject),
      QVR_ENTRY(REALUnlockObject),
      QVR_ENTRY(REALBuildString),
      QVR_ENTRY(REALSetStringEncoding),
      QVR_ENTRY(REALLockString),
      QVR_ENTRY(REALUnlockString),
      QVR_ENTRY(REALGetPropValueInt),
      QVR_ENTRY(REALGetPropValueString),
      QVR_ENTRY(REALGetPropValueDouble),
      QVR_ENTRY(REALGetPropValueBoolean),
      QVR_ENTRY(REALGetPropValueObject),
      QVR_ENTRY(REALSetPropValueString),
      QVR_ENTRY(REALSetPropValueInt),
      QVR_ENTRY(REALSetPropValueDouble),
      QVR_ENTRY(REALSetPropValueBoolean),
      QVR_ENTRY(REALSetPropValueObject),
      QVR_ENTRY(REALLoadObjectMethod),
      QVR_ENTRY(REALFSRefFromFolderItem),
      QVR_ENTRY(REALFSSpecFromFolderItem),
      QVR_ENTRY(RuntimeRaiseException),
      QVR_ENTRY(RuntimeMsgBox),
      QVR_ENTRY(RuntimeUBound),
      QVR_ENTRY(RuntimeDirectReadObjectArray),
      QVR_ENTRY(GetEventInstance),
      QVR_ENTRY(REALinRuntime),
      QVR_ENTRY(memoryBlockGetPtr),
      QVR_ENTRY(PtrToMemoryBlock),
      QVR_ENTRY(memoryBlockGetSize),
  };
#undef QVR_ENTRY
  return table;
}

// The resolver: null for a name not offered or withheld, and when no runtime is current.
void* resolve_entry_point(const char* name) {
  RuntimeOwners* state = current_state();
  if (!state || !name) return nullptr;
  if (state->plugins.is_withheld(name)) return nullptr;
  const auto& table = entry_point_table();
  auto found = table.find(name);
  return found == table.end() ? nullptr : found->second;
}

}  // namespace

Resolver Runtime::resolver() const {
  return &resolve_entry_point;
}

void* Runtime::resolve(const char* name) const {
  return resolve_entry_point(name);
}

std::vector<std::string> Runtime::entry_point_names() const {
  std::vector<std::string> names;
  for (const auto& [name, address] : entry_point_table()) names.emplace_back(name);
  return names;
}

}  // namespace qvr::runtime
