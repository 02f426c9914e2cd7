// The C entry points. Each one journals itself, never lets a C++ exception reach the plug-in's
// C frames, and does nothing (giving 0, nil or false) when no runtime is current.
#include <REALplugin.h>

#include <cstdio>
#include <map>
#include <string_view>

#include "built_in_classes.h"
#include "built_in_objects.h"
#include "folder_item_files.h"
#include "graphics.h"
#include "native_call.h"
#include "pictures.h"
#include "qvr/runtime/runtime.h"
#include "qvr/support/entry.h"
#include "runtime_owners.h"

namespace qvr::runtime {
namespace {

using support::tag;

// The owners of the current runtime, or null when none is current. The host's C entry points
// carry no state: here, and only here, the runtime's parts are reached through the current one.
RuntimeOwners* current_state() {
  Runtime* runtime = Runtime::current_or_null();
  return runtime ? &runtime->owners() : nullptr;
}

// Runs an entry point's work on the current runtime's owners, inside the kit's guard: no C++
// exception leaves, and with no runtime current, or when the work fails, the fallback is given.
template <typename Result, typename Work>
Result on_current_runtime(Result fallback, Work work) {
  return support::guarded(fallback, [&]() -> Result {
    RuntimeOwners* state = current_state();
    return state ? work(*state) : fallback;
  });
}

template <typename Work>
void on_current_runtime(Work work) {
  // The 0 is a dummy result that lets work returning nothing go through the same guard as the
  // version above.
  on_current_runtime(0, [&](RuntimeOwners& state) {
    work(state);
    return 0;
  });
}

// The journal's kind for an object's tag: "mb", "fi", "arr" or "obj".
const char* tag_kind(const void* address) {
  auto* state = current_state();
  // The class is read from the object that live gives back, not through the plug-in's pointer, so
  // an address the store does not know is merely tagged "obj".
  const Object* object = state ? state->objects.live(address) : nullptr;
  if (!object) return "obj";
  if (object->cls == state->classes.built_ins().memory_block) return "mb";
  if (object->cls == state->classes.built_ins().folder_item) return "fi";
  if (object->cls == state->classes.built_ins().array) return "arr";
  if (object->cls == state->classes.built_ins().picture) return "pic";
  if (object->cls == state->classes.built_ins().graphics) return "gfx";
  return "obj";
}

// How the host's entry points show their arguments: objects by a tag of their kind (obj1, mb1,
// fi1, arr1), strings as str1, C strings quoted. Formatted only for a recorded line.
struct JournalFormat : support::BasicJournalFormat {
  using BasicJournalFormat::text;
  static std::string text(const Object* object) { return tag(object, tag_kind(object)); }
  static std::string text(const StringRecord* string) { return tag(string, "str"); }
};
using Entry = support::Entry<JournalFormat>;

// Turns a pointer from the plug-in into an object of the current runtime, or null. Entry points go
// through this before using an object, so a null or stale pointer ends in their fallback.
Object* live_object(const void* address) {
  auto* state = current_state();
  return state ? state->objects.live(address) : nullptr;
}

// The same check for strings, made against the string store.
StringRecord* live_string(const void* address) {
  auto* state = current_state();
  return state ? state->strings.live(address) : nullptr;
}

// Reads and writes a property of one kind for the plug-in, refusing quietly what does not fit.
template <typename Read>
unsigned char get_property_for_plugin(const char* entry, Object* object, const char* name,
                                      Read read) {
  // The call is journaled before the work starts, so it is recorded even when the object is
  // refused.
  Entry call(entry, object, name);
  bool done = on_current_runtime(false, [&](RuntimeOwners&) {
    // A null name must be turned away here, before it is converted for the property lookup.
    Object* live = live_object(object);
    if (!live || !name) return false;
    try {
      // The retained reference keeps the object alive while its property is read. The value is a
      // temporary that ends with this statement, so a reader that hands out a string or object
      // must give the plug-in a reference of its own.
      return read(Runtime::current().get_property(ObjectRef::retain(live), name));
    } catch (const HostException&) {
      // A host exception becomes a plain false; nothing is left pending for the host to raise
      // later.
      return false;
    }
  });
  call.result(done);
  return done ? 1 : 0;
}

// The caller opens the journal entry, because each setter shows its value in its own form; this
// function adds the result. The value is taken over, so a refused one is dropped on return.
unsigned char set_property_for_plugin(Entry& call, Object* object, const char* name, Value value) {
  bool done = on_current_runtime(false, [&](RuntimeOwners&) {
    Object* live = live_object(object);
    if (!live || !name) return false;
    try {
      Runtime::current().set_property(ObjectRef::retain(live), name, std::move(value));
      return true;
    } catch (const HostException&) {
      return false;
    }
  });
  call.result(done);
  return done ? 1 : 0;
}

}  // namespace
}  // namespace qvr::runtime

using namespace qvr::runtime;
using qvr::support::present;
using qvr::support::tagged;

extern "C" {

static void RegisterPluginVersion(int version) {
  Entry call("RegisterPluginVersion", version);
  on_current_runtime([&](RuntimeOwners& state) { state.registry.add_version(version); });
}

static void PluginRegisterClass(void* record) {
  Entry call("PluginRegisterClass");
  // The record is read inside the guarded work, so its name is added to the journal line only when
  // a runtime is current.
  on_current_runtime([&](RuntimeOwners& state) {
    auto* words = static_cast<uint32_t*>(record);
    // The record is read as 32-bit words holding addresses, which requires a 32-bit process. Word
    // 1 is the address of the name; a zero word or a null record is journaled as a null name.
    call.args(words && words[1] ? reinterpret_cast<const char*>(words[1]) : nullptr);
    state.registry.add_class(words);
  });
}

static void PluginRegisterClassExtension(void* record) {
  Entry call("PluginRegisterClassExtension");
  on_current_runtime([&](RuntimeOwners& state) {
    auto* words = static_cast<uint32_t*>(record);
    // The name sits in word 1, as in a class record.
    call.args(words && words[1] ? reinterpret_cast<const char*>(words[1]) : nullptr);
    state.registry.add_extension(words);
  });
}

static void PluginRegisterMethod(void* entry) {
  Entry call("PluginRegisterMethod");
  on_current_runtime([&](RuntimeOwners& state) {
    auto* words = static_cast<uint32_t*>(entry);
    // A method entry keeps its name in word 2, not in word 1 as the class records do.
    call.args(words && words[2] ? reinterpret_cast<const char*>(words[2]) : nullptr);
    state.registry.add_global(words);
  });
}

static Object* PluginNewInstance(const char* class_name) {
  Entry call("PluginNewInstance", class_name);
  // The result type is spelled out because nullptr alone would deduce its own type instead of a
  // pointer to Object.
  Object* object = on_current_runtime<Object*>(nullptr, [&](RuntimeOwners& state) -> Object* {
    // find takes a string_view, which cannot be built from a null pointer, so a null name has to
    // stop here.
    if (!class_name || call.faulted()) return nullptr;
    const Class* cls = state.classes.find(class_name);
    if (!cls) return nullptr;
    // release gives up the reference without dropping it: the new object belongs to the plug-in,
    // which must unlock it when done.
    return new_instance(state.objects, *cls).release();
  });
  call.result(object);
  return object;
}

static void REALLockObject(Object* object) {
  Entry call("REALLockObject", object);
  // The plug-in's pointer is looked up first, so lock_object receives either a live object or
  // null.
  on_current_runtime([&](RuntimeOwners&) { lock_object(live_object(object)); });
}

static void REALUnlockObject(Object* object) {
  Entry call("REALUnlockObject", object);
  on_current_runtime([&](RuntimeOwners&) { unlock_object(live_object(object)); });
}

static StringRecord* REALBuildString(const char* bytes, int count) {
  Entry call("REALBuildString", count);
  // No bytes or no count gives nil: the empty string is nil to a plug-in.
  StringRecord* record =
      on_current_runtime<StringRecord*>(nullptr, [&](RuntimeOwners& state) -> StringRecord* {
        // The sign is tested before the cast below: a count of -1 would become an enormous size_t.
        if (!bytes || count <= 0) return nullptr;
        // The length comes from count alone, so the bytes need no terminator and may contain
        // zeros. The encoding stays unknown until the plug-in sets one with REALSetStringEncoding.
        return state.strings
            .make(std::string_view(bytes, static_cast<size_t>(count)), kEncodingUnknown)
            .release();
      });
  call.result(record);
  return record;
}

static void REALSetStringEncoding(StringRecord* string, unsigned long encoding) {
  Entry call("REALSetStringEncoding", string, encoding);
  on_current_runtime([&](RuntimeOwners&) {
    // The encoding is written into the record itself, so everyone holding this string sees the
    // change; the bytes are not converted.
    if (StringRecord* record = live_string(string))
      record->encoding = static_cast<uint32_t>(encoding);
  });
}

static void REALLockString(StringRecord* string) {
  Entry call("REALLockString", string);
  on_current_runtime([&](RuntimeOwners&) { lock_string(live_string(string)); });
}

static void REALUnlockString(StringRecord* string) {
  Entry call("REALUnlockString", string);
  on_current_runtime([&](RuntimeOwners&) { unlock_string(live_string(string)); });
}

// Reads an Integer property and refuses other kinds: a Double of 3.0 gives false, with no rounding
// or conversion. On false the plug-in's variable is left as it was.
static unsigned char REALGetPropValueInt(Object* object, const char* name, long* result) {
  Entry call("REALGetPropValueInt", object, name);
  bool read = on_current_runtime(false, [&](RuntimeOwners&) {
    Object* live = live_object(object);
    // result is checked before the property is read, so a call with nowhere to put the answer
    // never runs a getter. The readers passed to get_property_for_plugin check it only after the
    // read.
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
  call.result(read);
  return read ? 1 : 0;
}

static unsigned char REALGetPropValueString(Object* object, const char* name,
                                            StringRecord** result) {
  return get_property_for_plugin("REALGetPropValueString", object, name, [&](const Value& value) {
    // Nil counts as a string here, so a property that is nil succeeds and gives a null record.
    if (!result || (value.kind() != ValueKind::String && !value.is_nil())) return false;
    // s holds a reference of its own. A string with bytes passes it on to the plug-in; an empty
    // one is given as nil and s drops the reference on return.
    StringRef s = value.as_string();
    *result = s && s.length() > 0 ? s.release() : nullptr;  // one reference for the plug-in
    return true;
  });
}

static unsigned char REALGetPropValueDouble(Object* object, const char* name, double* result) {
  return get_property_for_plugin("REALGetPropValueDouble", object, name, [&](const Value& value) {
    // Accepts whatever is_number does, so unlike the Integer reader it is not tied to a single
    // kind.
    if (!result || !value.is_number()) return false;
    *result = value.as_double();
    return true;
  });
}

static unsigned char REALGetPropValueBoolean(Object* object, const char* name,
                                             unsigned char* result) {
  return get_property_for_plugin("REALGetPropValueBoolean", object, name, [&](const Value& value) {
    // Only a Boolean will do; the answer is written as a single byte, 1 or 0.
    if (!result || value.kind() != ValueKind::Boolean) return false;
    *result = value.as_boolean() ? 1 : 0;
    return true;
  });
}

static unsigned char REALGetPropValueObject(Object* object, const char* name, Object** result) {
  return get_property_for_plugin("REALGetPropValueObject", object, name, [&](const Value& value) {
    // Nil succeeds and stores a null pointer, so the plug-in must test the object as well as the
    // returned flag. False means the property could not be read as an object.
    if (!result || (value.kind() != ValueKind::Object && !value.is_nil())) return false;
    *result = value.as_object().release();  // one reference for the plug-in
    return true;
  });
}

static unsigned char REALSetPropValueString(Object* object, const char* name,
                                            StringRecord* string) {
  Entry call("REALSetPropValueString", object, name, string);
  // The host takes a reference of its own; the plug-in keeps its own.
  return set_property_for_plugin(call, object, name, Value(StringRef::retain(live_string(string))));
}

static unsigned char REALSetPropValueInt(Object* object, const char* name, long value) {
  Entry call("REALSetPropValueInt", object, name, value);
  // The property receives a 32-bit Integer whatever the width of long.
  return set_property_for_plugin(call, object, name, Value::integer(static_cast<int32_t>(value)));
}

static unsigned char REALSetPropValueDouble(Object* object, const char* name, double value) {
  Entry call("REALSetPropValueDouble", object, name, value);
  return set_property_for_plugin(call, object, name, Value::number(value));
}

static unsigned char REALSetPropValueBoolean(Object* object, const char* name, int value) {
  Entry call("REALSetPropValueBoolean", object, name, (value & 0xFF) != 0);
  // Only the low byte decides: 256 is false and 257 is true. The journal line above uses the same
  // mask, so it shows the value that is set.
  return set_property_for_plugin(call, object, name, Value::boolean((value & 0xFF) != 0));
}

static unsigned char REALSetPropValueObject(Object* object, const char* name, Object* value) {
  Entry call("REALSetPropValueObject", object, name, value);
  // The property gets a reference of its own, so the plug-in still has to give back the one it
  // holds.
  return set_property_for_plugin(call, object, name, Value(ObjectRef::retain(live_object(value))));
}

static void* REALLoadObjectMethod(Object* object, const char* declaration) {
  Entry call("REALLoadObjectMethod", object, declaration);
  void* function = on_current_runtime<void*>(nullptr, [&](RuntimeOwners& state) -> void* {
    Object* live = live_object(object);
    if (!live || !declaration) return nullptr;
    // The search starts from the object's own class, not from one the plug-in names, and matches a
    // whole declaration so that overloads can be told apart.
    const Method* method = live->cls->find_declaration(declaration);
    if (!method) return nullptr;
    // A method with a native function is given directly. One implemented by the host has no C
    // address, so the events part supplies a function for it. A method with neither gives nil.
    if (method->function) return method->function;
    if (!method->host) return nullptr;
    return state.events.function_for(*method);
  });
  call.result(present(function, "function"));
  return function;
}

static unsigned char REALFSRefFromFolderItem(Object* item, FSRef* ref, HFSUniStr255* name) {
  Entry call("REALFSRefFromFolderItem", item, present(name, "name"));
  bool done = on_current_runtime(false, [&](RuntimeOwners&) {
    Object* live = live_object(item);
    // The object is checked first, so with an item that is not live neither ref nor name is
    // touched.
    return live && fs_ref_from_folder_item(ObjectRef::retain(live), ref, name);
  });
  call.result(done);
  return done ? 1 : 0;
}

// The output comes first here and the item second, the reverse of REALFSRefFromFolderItem.
static unsigned char REALFSSpecFromFolderItem(FSSpec* itemSpec, Object* item) {
  Entry call("REALFSSpecFromFolderItem", item);
  bool done = on_current_runtime(false, [&](RuntimeOwners&) {
    Object* live = live_object(item);
    return live && fs_spec_from_folder_item(ObjectRef::retain(live), itemSpec);
  });
  call.result(done);
  return done ? 1 : 0;
}

static void RuntimeRaiseException(Object* exception) {
  Entry call("RuntimeRaiseException", exception);
  on_current_runtime([&](RuntimeOwners& state) {
    Object* live = live_object(exception);
    if (!live) return;
    // The host takes a reference of its own; the plug-in still gives back its own.
    ObjectRef raised = ObjectRef::retain(live);
    // Only exception classes may be raised. Anything else is reported on stderr and replaced by a
    // TypeMismatchException that names the class. The message is built before the assignment drops
    // the reference to the original object.
    if (!live->cls->is_exception()) {
      std::fprintf(stderr, "qvr runtime: %s raised, which is not an exception class\n",
                   live->cls->name().c_str());
      raised = make_exception(state.objects, "TypeMismatchException",
                              live->cls->name() + " raised as an exception");
    }
    // The exception is stored as pending, not thrown, because a C++ throw must not unwind the
    // plug-in's C frames. Control returns to the plug-in, whose code runs on after this call.
    state.exceptions.set_pending(std::move(raised));
  });
}

static void RuntimeMsgBox(StringRecord* message) {
  Entry call("RuntimeMsgBox", message);
  on_current_runtime([&](RuntimeOwners& state) {
    // The reference taken here keeps the message alive while it is converted to UTF-8.
    state.message_boxes.show(string_to_utf8(StringRef::retain(live_string(message))));
  });
}

static long RuntimeUBound(Object* array) {
  Entry call("RuntimeUBound", array);
  // The fallback is written -1L so that the result type is deduced as long. The same -1 answers
  // for no runtime, for a pointer that is not live and for an object that is not an array.
  long last = on_current_runtime(-1L, [&](RuntimeOwners&) {
    ObjectRef live = ObjectRef::retain(live_object(array));
    return is_array(live) ? array_ubound(live) : -1L;
  });
  call.result(last);
  return last;
}

static Object* RuntimeDirectReadObjectArray(Object* array, long index) {
  Entry call("RuntimeDirectReadObjectArray", array, index);
  Object* element = on_current_runtime<Object*>(nullptr, [&](RuntimeOwners&) -> Object* {
    ObjectRef live = ObjectRef::retain(live_object(array));
    // Indexes start at 0, so an array of three elements accepts 0 to 2. Out of range gives nil and
    // raises nothing.
    if (!is_array(live) || index < 0 || index >= array_size(live)) return nullptr;
    return array_element(live, index).as_object().release();  // one reference for the caller
  });
  call.result(element);
  return element;
}

static void* GetEventInstance(Object* instance, long host_word) {
  Entry call("GetEventInstance", instance, host_word);
  void* function = on_current_runtime<void*>(nullptr, [&](RuntimeOwners& state) -> void* {
    Object* live = live_object(instance);
    // The word is turned into an event only for a live instance; an unknown word gives no event
    // and so a nil handler.
    const Event* event = live ? state.events.event_of_word(host_word) : nullptr;
    // The instance is passed along with the event, so the function is chosen for this object and
    // not just for its class.
    return event ? state.events.function_for(live, *event) : nullptr;
  });
  call.result(present(function, "handler"));
  return function;
}

static unsigned char REALinRuntime(void) {
  Entry call("REALinRuntime");
  // Having a current runtime is the whole test; no work runs on it, so the guarded helper is not
  // used.
  bool in_runtime = current_state() != nullptr;
  call.result(in_runtime);
  return in_runtime ? 1 : 0;
}

static void* memoryBlockGetPtr(Object* block) {
  Entry call("memoryBlockGetPtr", block);
  return on_current_runtime<void*>(nullptr, [&](RuntimeOwners&) -> void* {
    ObjectRef live = ObjectRef::retain(live_object(block));
    // The address carries no reference: the one held here ends on return, so the plug-in must keep
    // the block itself locked for as long as it uses the memory.
    return is_memory_block(live) ? memory_block_address_for_plugin(live) : nullptr;
  });
}

static Object* PtrToMemoryBlock(void* address) {
  Entry call("PtrToMemoryBlock", tagged(address, "ptr"));
  Object* block = on_current_runtime<Object*>(nullptr, [&](RuntimeOwners& state) -> Object* {
    // Address zero gives nil instead of a block wrapped around nothing.
    if (!address) return nullptr;
    return wrap_memory(state.objects, address).release();
  });
  call.result(block);
  return block;
}

static long memoryBlockGetSize(Object* block) {
  Entry call("memoryBlockGetSize", block);
  long size = on_current_runtime(-1L, [&](RuntimeOwners&) {
    ObjectRef live = ObjectRef::retain(live_object(block));
    // Anything but a live memory block gives -1, which keeps it apart from a block of size 0.
    return is_memory_block(live) ? memory_block_size(live) : -1L;
  });
  call.result(size);
  return size;
}

// ---- Pictures ----

static Object* REALBuildPictureFromGWorld(GWorldPtr world, unsigned char giveAway) {
  Entry call("REALBuildPictureFromGWorld", tagged(world, "gworld"), giveAway != 0);
  Object* picture = on_current_runtime<Object*>(nullptr, [&](RuntimeOwners& state) -> Object* {
    // giveAway arrives as a byte, and any nonzero value counts as true.
    return make_picture_from_gworld(state.objects, world, giveAway != 0).release();
  });
  call.result(picture);
  return picture;
}

static void lockPictureDescription(Object* picture, REALpictureDescription* description) {
  Entry call("lockPictureDescription", picture, present(description, "<description>"));
  on_current_runtime([&](RuntimeOwners&) {
    // The description is cleared before the picture is looked up, so a caller passing something
    // that is not a picture reads zeros, not leftovers from its own memory. With no runtime
    // current it is not written at all.
    if (!description) return;
    *description = REALpictureDescription{};
    // Gives the picture's own state, or null when the object has none of that type; this local is
    // unrelated to the runtime's owners used elsewhere under the same name.
    auto* state = built_in_state<PictureState>(live_object(picture));
    if (!state) return;
    description->pictureType = long(state->kind());
    // pictureData points at the graphics world when there is one and otherwise at the pixel data;
    // pixels() is not called in the first case. The pointer is borrowed from the picture, and no
    // reference is taken for it.
    description->pictureData = state->gworld ? static_cast<void*>(state->gworld)
                                             : static_cast<void*>(state->pixels().data);
    description->width = state->width;
    description->height = state->height;
    description->hostWords[0] = state->depth;
  });
}

static void unlockPictureDescription(Object* picture) {
  // Locking leaves nothing held, so there is nothing to undo and the call is only journaled.
  Entry call("unlockPictureDescription", picture);
}

static Object* pluginPictureGraphicsGetter(Object* picture) {
  Entry call("pluginPictureGraphicsGetter", picture);
  Object* graphics = on_current_runtime<Object*>(nullptr, [&](RuntimeOwners&) -> Object* {
    Object* live = live_object(picture);
    // The reference to the graphics object is handed to the plug-in, while the picture's own count
    // is not changed by this code.
    return live ? picture_graphics(live).release() : nullptr;
  });
  call.result(graphics);
  return graphics;
}

static Object* newPicture(long width, long height, long depth) {
  Entry call("newPicture", width, height, depth);
  Object* picture = on_current_runtime<Object*>(nullptr, [&](RuntimeOwners& state) -> Object* {
    // The limit is inclusive: 32767 is accepted and 32768 gives nil, before the sizes are narrowed
    // to int. The depth is passed on without a check here.
    if (width > 32767 || height > 32767) return nullptr;
    return make_picture(state.objects, int(width), int(height), int(depth)).release();
  });
  call.result(picture);
  return picture;
}

}  // extern "C"

namespace qvr::runtime {
namespace {

// Every entry point this host offers, by name.
const std::map<std::string_view, void*>& entry_point_table() {
// Uses the function's name for both the key and the address, so the two cannot drift apart. The
// functions are static and are reached by plug-ins through this table: a new entry point without a
// line here resolves to null.
#define QVR_ENTRY(name) \
  { #name, reinterpret_cast < void*>(&name) }
  // Built once, on first use. The string_view keys refer to string literals, which live as long as
  // the program.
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
      QVR_ENTRY(REALBuildPictureFromGWorld),
      QVR_ENTRY(lockPictureDescription),
      QVR_ENTRY(unlockPictureDescription),
      QVR_ENTRY(pluginPictureGraphicsGetter),
      QVR_ENTRY(newPicture),
  };
#undef QVR_ENTRY
  return table;
}

// The resolver: null for a name not offered or withheld, and when no runtime is current.
void* resolve_entry_point(const char* name) {
  RuntimeOwners* state = current_state();
  if (!state || !name) return nullptr;
  // Withheld names are tested before the table, so a plug-in sees them exactly as it sees names
  // that do not exist.
  if (state->plugins.is_withheld(name)) return nullptr;
  const auto& table = entry_point_table();
  // This match is case-sensitive, unlike the lookups of classes and methods.
  auto found = table.find(name);
  return found == table.end() ? nullptr : found->second;
}

}  // namespace

Resolver Runtime::resolver() const {
  // A plain function pointer carries no runtime with it: each call is answered by whichever
  // runtime is current at that moment, not necessarily by the one that gave the resolver.
  return &resolve_entry_point;
}

void* Runtime::resolve(const char* name) const {
  // This too asks the current runtime, so the withheld names that count are those of the current
  // one.
  return resolve_entry_point(name);
}

std::vector<std::string> Runtime::entry_point_names() const {
  std::vector<std::string> names;
  // Lists the whole table in the map's byte order, including names that resolve would withhold.
  for (const auto& [name, address] : entry_point_table()) names.emplace_back(name);
  return names;
}

}  // namespace qvr::runtime
