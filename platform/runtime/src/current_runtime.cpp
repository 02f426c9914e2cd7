// The functions of the public headers that make host values without being handed a runtime
// make them in the current one, as host code's interpreter and the tests call them.
#include "built_in_objects.h"
#include "exceptions.h"
#include "qvr/runtime/runtime.h"
#include "runtime_owners.h"

namespace qvr::runtime {
namespace {

ObjectStore& current_store() {
  return Runtime::current().owners().objects;
}

}  // namespace

StringRef make_string(std::string_view bytes, uint32_t encoding) {
  return current_store().strings().make(bytes, encoding);
}

Value Value::text(std::string_view utf8) {
  return text_value(current_store().strings(), utf8);
}

ObjectRef make_memory_block(long size) {
  return make_memory_block(current_store(), size);
}

ObjectRef wrap_memory(void* address) {
  return wrap_memory(current_store(), address);
}

ObjectRef make_folder_item(std::string_view path) {
  return make_folder_item(current_store(), path);
}

ObjectRef make_array(const TypeRef& element_type, long count) {
  return make_array(current_store(), element_type, count);
}

ObjectRef make_exception(std::string_view class_name, std::string_view message) {
  return make_exception(current_store(), class_name, message);
}

void throw_exception(std::string_view class_name, std::string_view message) {
  throw_exception(current_store(), class_name, message);
}

bool is_live_object(const void* address) {
  Runtime* runtime = Runtime::current_or_null();
  return runtime && runtime->owners().objects.live(address);
}

}  // namespace qvr::runtime
