/*
 * Registers the host's built-in classes in a class table and makes new objects of any class with
 * the state its built-in ancestor needs. The add functions describe each class through lambdas
 * that forward to the functions working on the object's state, and add_built_in_classes records
 * the resulting class pointers in the table. new_instance compares classes against those pointers,
 * so registration has to come first. Whether a class needs state at all is worked out once and
 * kept in the store's facts about it.
 */
#include <unistd.h>

#include <limits>

#include "built_in_classes.h"

#include "built_in_members.h"
#include "built_in_states.h"
#include "graphics.h"
#include "host_fields.h"
#include "pictures.h"
#include "timers.h"
#include "windows.h"
#include "qvr/runtime/folder_item.h"
#include "qvr/runtime/memory_block.h"

namespace qvr::runtime {
namespace {

const Class* add_memory_block(ClassTable& classes) {
  Class& cls = classes.add("memoryblock", ClassKind::BuiltIn, nullptr, nullptr);
  // No setter is given, which makes add_computed mark the property read-only; LittleEndian passes
  // one and is writable.
  add_computed(cls, "Size", kInteger, [](Object* o) {
    return Value::integer(static_cast<int32_t>(memory_block_size(self_of(o))));
  });
  add_computed(
      cls, "LittleEndian", kBoolean,
      [](Object* o) { return Value::boolean(memory_block_little_endian(self_of(o))); },
      [](Object* o, const Value& v) {
        set_memory_block_little_endian(self_of(o), v.as_boolean());
      });
  return &cls;
}

// The lambdas get a bare Object pointer, and self_of takes a reference to it for the length of the
// call. Text results are made in the string store of the item's own object store.
const Class* add_folder_item(ClassTable& classes) {
  Class& cls = classes.add("folderitem", ClassKind::BuiltIn, nullptr, nullptr);
  add_computed(cls, "Name", kString,
               [](Object* o) { return text_of(o, folder_item_name(self_of(o))); });
  add_computed(cls, "NativePath", kString,
               [](Object* o) { return text_of(o, folder_item_path(self_of(o))); });
  add_computed(cls, "Exists", kBoolean,
               [](Object* o) { return Value::boolean(folder_item_exists(self_of(o))); });
  add_computed(cls, "Directory", kBoolean,
               [](Object* o) { return Value::boolean(folder_item_is_directory(self_of(o))); });
  add_computed(cls, "Length", kInteger, [](Object* o) {
    int64_t length = folder_item_length(self_of(o));
    // The length is 64-bit but a host Integer has 32, so larger files report the maximum:
    // 3,000,000,000 bytes gives 2147483647, where a plain cast would give a negative number.
    return Value::integer(static_cast<int32_t>(length > std::numeric_limits<int32_t>::max()
                                                   ? std::numeric_limits<int32_t>::max()
                                                   : length));
  });
  add_computed(cls, "Parent", TypeRef::object("folderitem"),
               [](Object* o) { return Value(folder_item_parent(self_of(o))); });
  add_host_method(cls, "Child(name as string) as folderitem",
                  [](const ObjectRef& self, std::vector<Value>& args) {
                    return Value(folder_item_child(self, args.at(0).string_bytes()));
                  });
  add_host_method(cls, "Delete", [](const ObjectRef& self, std::vector<Value>&) {
    folder_item_delete(self);
    return Value();
  });
  add_host_method(cls, "CreateAsFolder", [](const ObjectRef& self, std::vector<Value>&) {
    folder_item_create_as_folder(self);
    return Value();
  });
  // The picture class is registered after this one. That works because parse_declaration gets only
  // the text and no class table, so the return type is just a name here.
  add_host_method(cls, "OpenAsPicture as picture", [](const ObjectRef& self, std::vector<Value>&) {
    return Value(load_picture(store_of(self.get()), folder_item_path_on_disk(self)));
  });
  return &cls;
}

const Class* add_exceptions(ClassTable& classes) {
  Class& root = classes.add("RuntimeException", ClassKind::BuiltIn, nullptr, nullptr);
  // Message is declared once on the root, and the four classes below inherit it. It is a kept,
  // writable field, not one computed from the object.
  add_field(root, "Message", kString, true, Value(StringRef()));
  for (const char* name : {"NilObjectException", "OutOfBoundsException", "TypeMismatchException",
                           "UnsupportedOperationException"})
    classes.add(name, ClassKind::BuiltIn, &root, nullptr);
  return &root;
}

}  // namespace

void add_built_in_classes(ClassTable& classes) {
  BuiltInClasses built_ins;
  built_ins.memory_block = add_memory_block(classes);
  built_ins.folder_item = add_folder_item(classes);
  built_ins.window = add_window(classes);
  built_ins.picture = add_picture(classes);
  built_ins.graphics = add_graphics(classes);
  built_ins.timer = Timers::add_class(classes);
  built_ins.array = &classes.add("array", ClassKind::BuiltIn, nullptr, nullptr);
  built_ins.exception = add_exceptions(classes);
  add_applications(classes);
  // Comes last because the struct has to be filled by then. The application classes have no entry
  // in it.
  classes.set_built_ins(built_ins);
}

namespace {

// Whether a class is or derives from one of the built-in classes that keep state of their
// own: one walk up its chain, where asking is_a of each would walk it once for each.
bool derives_from_stateful_built_in(const BuiltInClasses& built_ins, const Class& cls) {
  // This list and the branches in new_instance must agree: a class with a branch there but missing
  // here would return early, without its state. Exceptions are left out because they have only a
  // kept field.
  const Class* stateful[] = {built_ins.memory_block, built_ins.folder_item, built_ins.array,
                             built_ins.window,       built_ins.picture,     built_ins.graphics,
                             built_ins.timer};
  for (const Class* c = &cls; c; c = c->super())
    for (const Class* built_in : stateful)
      if (c == built_in) return true;
  return false;
}

}  // namespace

ObjectRef new_instance(ObjectStore& store, const Class& cls) {
  const BuiltInClasses& built_ins = store.classes().built_ins();
  ClassFacts& facts = store.facts_for(cls);
  // A negative value means not worked out yet. The answer replaces it, so later objects of the
  // class skip the walk up the chain.
  if (facts.keeps_state < 0) facts.keeps_state = derives_from_stateful_built_in(built_ins, cls);
  ObjectRef object = ObjectRef::adopt(store.allocate(cls));
  if (!facts.keeps_state) return object;
  // is_a also matches derived classes, so an instance of a project's own subclass of window gets a
  // WindowState too.
  if (cls.is_a(*built_ins.memory_block)) {
    auto block = std::make_unique<MemoryBlockState>();
    // One zeroed byte is allocated although the size is 0, so that `data` is not null even for an
    // empty block.
    block->owned.reset(new uint8_t[1]());
    block->data = block->owned.get();
    block->size = 0;
    // A new block starts in the byte order of the machine this is compiled for.
    block->little_endian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    object.get()->side->built_in = std::move(block);
  } else if (cls.is_a(*built_ins.folder_item)) {
    auto folder = std::make_unique<FolderItemState>();
    char cwd[4096];
    // getcwd returns null when it fails, for instance when the path does not fit the buffer; the
    // root then stands in, so the path stays absolute.
    folder->path = getcwd(cwd, sizeof cwd) ? cwd : "/";
    object.get()->side->built_in = std::move(folder);
  } else if (cls.is_a(*built_ins.array)) {
    object.get()->side->built_in = std::make_unique<ArrayState>();
  } else if (cls.is_a(*built_ins.window)) {
    object.get()->side->built_in = std::make_unique<WindowState>();
  } else if (cls.is_a(*built_ins.picture)) {
    object.get()->side->built_in = std::make_unique<PictureState>();
  } else if (cls.is_a(*built_ins.graphics)) {
    object.get()->side->built_in = std::make_unique<GraphicsState>();
  } else if (cls.is_a(*built_ins.timer)) {
    // Timers::start gets the object itself; this is the one branch that assigns no state here.
    Timers::start(object.get());
  }
  return object;
}

}  // namespace qvr::runtime
