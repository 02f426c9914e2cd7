/*
 * Makes PDF documents through the registered methods and reads them back from the fixture's
 * temporary folder. A test picks a declaration, new_document finds and calls the method with
 * exactly that text, and red_page draws pages through the context it gives. The document is
 * complete only when the last reference to that context has gone, so a test has to drop it before
 * it calls read.
 */
#include "pdf_document_test.h"

namespace pdf_plugin {

namespace declaration {
// This and kFile share a method name and their last four parameters. Only the type of the first
// parameter tells them apart, which is why methods are looked up by whole declaration and not by
// name.
const char* const kConsumer =
    "CGNewPDFDocumentQVR(consumer as CGDataConsumerQVR, MediaBox as CGRectQVR, title as string, "
    "author as string, creator as string) as CGContextQVR";
const char* const kFile =
    "CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as "
    "string, creator as string) as CGContextQVR";
const char* const kProtected =
    "CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as "
    "string, creator as string, subject as string, keywords as string, OwnerPassword as string, "
    "UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean) as CGContextQVR";
const char* const kKeyLength =
    "CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as "
    "string, creator as string, subject as string, keywords as string, OwnerPassword as string, "
    "UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean, KeyLength as "
    "integer) as CGContextQVR";
// The folder item forms have no file parameter: the item they are called on is the file.
const char* const kItemFile =
    "NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as "
    "string) as CGContextQVR";
const char* const kItemProtected =
    "NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as "
    "string, subject as string, keywords as string, OwnerPassword as string, UserPassword as "
    "string, AllowsPrinting as boolean, AllowsCopy as boolean) as CGContextQVR";
const char* const kItemKeyLength =
    "NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as "
    "string, subject as string, keywords as string, OwnerPassword as string, UserPassword as "
    "string, AllowsPrinting as boolean, AllowsCopy as boolean, KeyLength as integer) as "
    "CGContextQVR";
const char* const kItemWithInfo =
    "NewCGPDFDocumentWithInfoQVR(MediaBox as CGRectQVR, info as object) as CGContextQVR";
const char* const kDrawPDFDocument =
    "DrawCGPDFDocument(pdf as CGPDFDocumentQVR, rect as CGRectQVR, page as integer)";
}  // namespace declaration

ObjectRef PDFDocumentTest::item(const std::string& name) const {
  return make_folder_item(dir.file(name));
}

ObjectRef PDFDocumentTest::new_document(std::string_view text, std::vector<Value> args,
                                        const ObjectRef& self) {
  // A non-nil self both selects the folderitem methods and becomes the object called on, so a
  // global form has to be called without one, its file or consumer going into the arguments.
  const Method& m = self ? declared_method("folderitem", text) : declared_global(text);
  return call(m, std::move(args), self).as_object();
}

void PDFDocumentTest::red_page(const ObjectRef& context, const ObjectRef& box,
                               const ObjectRef& fill) {
  // The fill has to fall between BeginPage and EndPage to land on this page. EndPage leaves the
  // document open, so further calls add further pages.
  runtime.call_method(context, "BeginPage", {box});
  runtime.call_method(context, "SetRGBFillColor",
                      {Value::number(1), Value::number(0), Value::number(0), Value::number(1)});
  runtime.call_method(context, "FillRect", {fill});
  runtime.call_method(context, "EndPage");
}

std::optional<pdf_test::ReadBack> PDFDocumentTest::read(const std::string& name,
                                                        const std::string& password) const {
  // A file that is not there gives an empty result, so a test that reads while the context is
  // still alive sees that instead of a document.
  if (!pdf_test::file_exists(dir.file(name))) return std::nullopt;
  return pdf_test::read_back(pdf_test::file_contents(dir.file(name)), password);
}

}  // namespace pdf_plugin
