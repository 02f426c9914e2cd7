// The methods added to two host classes; each receives the host class's instance first.
#include "plugin/registration.h"

// A class extension record: the existing host class's name and a method table, nothing else.
// clang-format off
#define QVR_CLASS_EXTENSION(name, methods) \
  {kREALPluginInterfaceVersion, name, NULL, 0, 0, NULL, NULL, QVR_NO_TABLE, methods, \
   QVR_NO_TABLE, {0, 0, 0, 0, 0}, QVR_NO_TABLE, kClassExtensionFlags, {0, 0, 0, 0}}
// clang-format on

// window: "CGContextQVR as CGContextQVR" goes into a method table here with its function
// (context/), as a QVR_WINDOW_OR_PICTURE_METHOD.
REALclassDefinition gWindowExtension = QVR_CLASS_EXTENSION("window", QVR_NO_TABLE);

// folderitem: the three NewCGPDFDocumentQVR forms and NewCGPDFDocumentWithInfoQVR go into a
// method table here, in that order, with their functions (context/); the folder item takes the
// place of the file parameter of the global CGNewPDFDocumentQVR forms.
REALclassDefinition gFolderItemExtension = QVR_CLASS_EXTENSION("folderitem", QVR_NO_TABLE);
