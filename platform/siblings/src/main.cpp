// The sibling plug-in's entry point: it registers the value, handle, wrapper and exception
// classes that the Quartz plug-in makes and reads by name.
#include <initializer_list>

#include "classes.h"
#include "host.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolverProc resolver) {
  using namespace qvr::siblings;
  set_resolver(resolver);
  if (auto announce = entry_point<RegisterPluginVersionProc>("RegisterPluginVersion"))
    announce(kREALPluginInterfaceVersion);
  auto register_class = entry_point<PluginRegisterClassProc>("PluginRegisterClass");
  if (!register_class) return;
  for (REALclassDefinition* definition :
       {&rect_class, &point_class, &transform_class, &image_class, &color_space_class, &color_class,
        &pdf_document_class, &data_consumer_class, &dictionary_class, &exception_class})
    register_class(definition);
}
