// The built-in classes picture and graphics: a picture's size, depth, graphics and Save; and
// what a graphics object draws with: ForeColor, FillRect, DrawLine and DrawPicture.
#include "built_in_members.h"
#include "exceptions.h"
#include "graphics.h"
#include "pictures.h"
#include "qvr/runtime/folder_item.h"

namespace qvr::runtime {

namespace {

// Gives null for an object that holds no PictureState, which the size and depth getters turn into
// 0.
const PictureState* picture_state(const Object* picture) {
  return built_in_state<PictureState>(picture);
}

// Takes a reference because host methods receive one. The ForeColor accessors get a bare Object
// pointer and so call built_in_state directly.
GraphicsState* graphics_state(const ObjectRef& graphics) {
  return built_in_state<GraphicsState>(graphics.get());
}

// at() throws std::out_of_range when an argument is missing, where plain indexing would read past
// the end of the vector.
int32_t integer_at(const std::vector<Value>& args, size_t i) {
  return args.at(i).as_integer();
}

}  // namespace

const Class* add_picture(ClassTable& classes) {
  Class& cls = classes.add("picture", ClassKind::BuiltIn, nullptr, nullptr);
  // Width, Height and Depth read the state anew on each call and have no setter, so host code
  // cannot resize a picture through them.
  add_computed(cls, "Width", kInteger, [](Object* o) {
    const PictureState* state = picture_state(o);
    return Value::integer(state ? state->width : 0);
  });
  add_computed(cls, "Height", kInteger, [](Object* o) {
    const PictureState* state = picture_state(o);
    return Value::integer(state ? state->height : 0);
  });
  add_computed(cls, "Depth", kInteger, [](Object* o) {
    const PictureState* state = picture_state(o);
    return Value::integer(state ? state->depth : 0);
  });
  // The type is given by name, so the graphics class need not be registered yet.
  add_computed(cls, "Graphics", TypeRef::object("graphics"),
               [](Object* o) { return Value(picture_graphics(o)); });
  add_host_method(
      cls, "Save(f as folderitem)", [](const ObjectRef& self, std::vector<Value>& args) {
        ObjectRef file = args.at(0).as_object();
        // Checked before the path is asked for, so that a Nil item reaches host code as a
        // NilObjectException naming Save.
        if (!file)
          throw_exception(store_of(self.get()), "NilObjectException",
                          "Save: the folder item is Nil");
        // The file is written under the item's path on disk, while the message uses
        // folder_item_path, the same text the item's NativePath property shows.
        if (!save_picture(self.get(), folder_item_path_on_disk(file)))
          throw_exception(store_of(self.get()), "RuntimeException",
                          "Save: the picture could not be written to " + folder_item_path(file));
        return Value();
      });
  return &cls;
}

// Each drawing method looks up the GraphicsState on every call and hands it whole to the drawing
// function. An object without that state draws nothing and raises no exception.
const Class* add_graphics(ClassTable& classes) {
  Class& cls = classes.add("graphics", ClassKind::BuiltIn, nullptr, nullptr);
  add_computed(
      cls, "ForeColor", TypeRef::scalar(TypeKind::Color),
      [](Object* o) {
        const auto* g = built_in_state<GraphicsState>(o);
        return Value::color(g ? g->fore : 0);
      },
      [](Object* o, const Value& v) {
        // Only the low 24 bits are kept, so 0x12FF8000 is stored as 0xFF8000. Without a state the
        // assignment is dropped, and reading the property then gives 0.
        if (auto* g = built_in_state<GraphicsState>(o)) g->fore = v.as_color().rgb & 0xFFFFFF;
      });
  add_host_method(cls, "FillRect(x as integer, y as integer, width as integer, height as integer)",
                  [](const ObjectRef& self, std::vector<Value>& args) {
                    // The four indexes follow the order of the parameters in the declaration text
                    // above; changing one means changing the other.
                    if (GraphicsState* g = graphics_state(self))
                      fill_rect(*g, integer_at(args, 0), integer_at(args, 1), integer_at(args, 2),
                                integer_at(args, 3));
                    return Value();
                  });
  add_host_method(cls, "DrawLine(x1 as integer, y1 as integer, x2 as integer, y2 as integer)",
                  [](const ObjectRef& self, std::vector<Value>& args) {
                    if (GraphicsState* g = graphics_state(self))
                      draw_line(*g, integer_at(args, 0), integer_at(args, 1), integer_at(args, 2),
                                integer_at(args, 3));
                    return Value();
                  });
  // The declaration is parsed at registration, and the body then takes its arguments by position,
  // so the nine parameters must stay in this order.
  add_host_method(cls,
                  "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as "
                  "Integer, sx as Integer, sy as Integer, sw as Integer, sh as Integer )",
                  [](const ObjectRef& self, std::vector<Value>& args) {
                    GraphicsState* g = graphics_state(self);
                    ObjectRef picture = args.at(0).as_object();
                    // A Nil picture is skipped silently here, unlike a Nil folder item in Save,
                    // which raises an exception. The picture is argument 0, so the integers run
                    // from 1 to 8.
                    if (g && picture)
                      draw_picture(*g, picture.get(), integer_at(args, 1), integer_at(args, 2),
                                   integer_at(args, 3), integer_at(args, 4), integer_at(args, 5),
                                   integer_at(args, 6), integer_at(args, 7), integer_at(args, 8));
                    return Value();
                  });
  return &cls;
}

}  // namespace qvr::runtime
