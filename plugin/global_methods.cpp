// The global methods.
#include "context/context.h"
#include "context/pdf_documents.h"
#include "host/host.h"
#include "path/path.h"
#include "plugin/registration.h"

// GetCurrentCGContextQVR, CGShadingCreateAxialQVR, CGShadingCreateRadialQVR, the four
// CGNewPDFDocumentQVR forms (consumer first) and CGBitmapContextCreateQVR, in that order.
// clang-format off
static REALmethodDefinition sGlobalMethods[] = {
    QVR_METHOD(GetCurrentCGContext, "GetCurrentCGContextQVR as CGContextQVR"),
    QVR_METHOD(ShadingCreateAxial,
               "CGShadingCreateAxialQVR(colorspace as CGColorSpaceQVR, startPoint as CGPointQVR, endPoint as CGPointQVR, func as CGFunctionQVR, extendStart as boolean, extendEnd as boolean) as CGShadingQVR"),
    QVR_METHOD(ShadingCreateRadial,
               "CGShadingCreateRadialQVR(colorspace as CGColorSpaceQVR, startPoint as CGPointQVR, startRadius as double, endPoint as CGPointQVR, endRadius as double, func as CGFunctionQVR, extendStart as boolean, extendEnd as boolean) as CGShadingQVR"),
    QVR_METHOD(NewPDFDocumentForConsumer,
               "CGNewPDFDocumentQVR(consumer as CGDataConsumerQVR, MediaBox as CGRectQVR, title as string, author as string, creator as string) as CGContextQVR"),
    QVR_METHOD(NewPDFDocumentForFile,
               "CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as string, creator as string) as CGContextQVR"),
    QVR_METHOD(NewPDFDocumentForFileWithPasswords,
               "CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as string, creator as string, subject as string, keywords as string, OwnerPassword as string, UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean) as CGContextQVR"),
    QVR_METHOD(NewPDFDocumentForFileWithKeyLength,
               "CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as string, creator as string, subject as string, keywords as string, OwnerPassword as string, UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean, KeyLength as integer) as CGContextQVR"),
    QVR_METHOD(BitmapContextCreate,
               "CGBitmapContextCreateQVR(data as memoryblock, width as integer, height as integer, bitsPerComponent as integer, bytesPerRow as integer, colorspace as CGColorSpaceQVR, alphaInfo as integer) as CGBitmapContextQVR"),
};
// clang-format on
static const size_t sGlobalMethodCount = sizeof(sGlobalMethods) / sizeof(sGlobalMethods[0]);

// REALPluginMain calls this last, after HostSetResolver and the class registrations, so the
// plug-in classes that the declarations name as parameters or results, such as CGFunctionQVR,
// CGShadingQVR and CGBitmapContextQVR, have already been handed to the host. The four
// CGNewPDFDocumentQVR entries share one name and differ only in their parameter lists, so a
// changed declaration must still differ from the other three.
void RegisterGlobalMethods(void) {
  // The bound comes from the size of the table, so a new entry is registered without touching this
  // loop: with the eight entries above, i runs from 0 to 7 and the loop ends at 8. The host gets
  // the address of each entry, not a local copy; the table is static, so those addresses stay
  // valid after this function returns.
  for (size_t i = 0; i != sGlobalMethodCount; ++i) HostRegisterMethod(&sGlobalMethods[i]);
}
