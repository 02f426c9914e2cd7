// The sibling plug-in's entry point: it registers the value, handle, wrapper and exception
// classes that the Quartz plug-in makes and reads by name, then the global methods that make
// handle objects for host code.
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
  if (auto register_method = entry_point<PluginRegisterMethodProc>("PluginRegisterMethod"))
    for (const MethodTable* table : {&pdf_makers, &quartz_makers})
      for (uint32_t i = 0; i != table->count; ++i) register_method(&table->methods[i]);
}
