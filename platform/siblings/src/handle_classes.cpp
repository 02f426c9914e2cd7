// The handle classes: each wraps one Quartz object in the first word of its instance data and
// owns that reference, which its destructor gives back.
#include <CoreFoundation/CoreFoundation.h>

#include "classes.h"
#include "host.h"

namespace qvr::siblings {
namespace {

// Four words, so that a reader of the Core Foundation wrapper tag in the fourth word stays
// inside the record; only the first is used.
struct HandleData {
  CFTypeRef object;
  uint32_t unused[3];
};

template <REALclassDefinition& definition>
void release_handle(REALobject self) {
  auto& data = instance_data<HandleData>(self, definition);
  if (data.object) CFRelease(data.object);
  data.object = nullptr;
}

// Handle: the wrapped object's address, for host code to look at; it cannot be written.
REALproperty color_space_properties[] = {standard_property("Handle", "Integer", 0, false)};
REALproperty color_properties[] = {standard_property("Handle", "Integer", 0, false)};

}  // namespace

REALclassDefinition color_space_class =
    class_record("CGColorSpaceQVR", nullptr, sizeof(HandleData), release_handle<color_space_class>,
                 color_space_properties, table_size(color_space_properties), nullptr, 0);
REALclassDefinition color_class =
    class_record("CGColorQVR", nullptr, sizeof(HandleData), release_handle<color_class>,
                 color_properties, table_size(color_properties), nullptr, 0);

}  // namespace qvr::siblings
