// The host entry points the sibling plug-in calls, looked up by name through the resolver it
// was loaded with, at each use. A missing entry point makes its call do nothing.
#pragma once

#include <REALplugin.h>

namespace qvr::siblings {

void set_resolver(REALResolverProc resolver);
void* resolve(const char* name);

// The entry point `name` as a function of type Proc, or null.
template <typename Proc>
Proc entry_point(const char* name) {
  return reinterpret_cast<Proc>(resolve(name));
}

// The instance data of one of this plug-in's classes within an object.
template <typename Data>
Data& instance_data(REALobject instance, const REALclassDefinition& definition) {
  return *static_cast<Data*>(REALClassData(instance, &definition));
}

}  // namespace qvr::siblings
