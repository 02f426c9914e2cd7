// The plug-in's one exported function: the host calls it once, right after loading. It keeps
// the resolver and registers everything the host sees; nothing else runs at load time.
#include "host/host.h"
#include "plugin/registration.h"

extern "C" __attribute__((visibility("default"))) void REALPluginMain(REALResolverProc resolver) {
  HostSetResolver(resolver);
  HostRegisterPluginVersion(kREALPluginInterfaceVersion);

  // Each superclass before its subclasses.
  HostRegisterClass(&gCGContextQVRClass);
  HostRegisterClass(&gOverlayWindowQVRClass);
  HostRegisterClass(&gCGBitmapContextQVRClass);
  HostRegisterClass(&gCGPictureContextQVRClass);
  HostRegisterClass(&gCGShadingQVRClass);
  HostRegisterClass(&gCGFunctionQVRClass);
  HostRegisterClass(&gCGPathQVRClass);
  HostRegisterClass(&gCGMutablePathQVRClass);

  HostRegisterClassExtension(&gWindowExtension);
  HostRegisterClassExtension(&gFolderItemExtension);

  RegisterGlobalMethods();
}
