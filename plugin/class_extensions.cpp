// The methods added to two host classes; each receives the host class's instance first.
#include "context/context.h"
#include "context/pdf_documents.h"
#include "plugin/registration.h"

// A class extension record: the existing host class's name and a method table, nothing else.
// clang-format off
#define QVR_CLASS_EXTENSION(name, methods) \
  {kREALPluginInterfaceVersion, name, NULL, 0, 0, NULL, NULL, QVR_NO_TABLE, methods, \
   QVR_NO_TABLE, {0, 0, 0, 0, 0}, QVR_NO_TABLE, kClassExtensionFlags, {0, 0, 0, 0}}
// clang-format on

// window: a Quartz context on the window's port.
static REALmethodDefinition sWindowMethods[] = {
    QVR_WINDOW_OR_PICTURE_METHOD(WindowContext, "CGContextQVR as CGContextQVR"),
};
REALclassDefinition gWindowExtension = QVR_CLASS_EXTENSION("window", QVR_TABLE(sWindowMethods));

// folderitem: the three NewCGPDFDocumentQVR forms and NewCGPDFDocumentWithInfoQVR. The folder
// item takes the place of the file parameter of the global CGNewPDFDocumentQVR forms, so each
// form shares its function.
// clang-format off
static REALmethodDefinition sFolderItemMethods[] = {
    QVR_METHOD(NewPDFDocumentForFile,
               "NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as string) as CGContextQVR"),
    QVR_METHOD(NewPDFDocumentForFileWithPasswords,
               "NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as string, subject as string, keywords as string, OwnerPassword as string, UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean) as CGContextQVR"),
    QVR_METHOD(NewPDFDocumentForFileWithKeyLength,
               "NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as string, subject as string, keywords as string, OwnerPassword as string, UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean, KeyLength as integer) as CGContextQVR"),
    QVR_METHOD(NewPDFDocumentWithInfo,
               "NewCGPDFDocumentWithInfoQVR(MediaBox as CGRectQVR, info as object) as CGContextQVR"),
};
// clang-format on
REALclassDefinition gFolderItemExtension =
    QVR_CLASS_EXTENSION("folderitem", QVR_TABLE(sFolderItemMethods));
