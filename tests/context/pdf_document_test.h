// The PDF documents of libqvr.so as host code makes them: every form of CGNewPDFDocumentQVR and
// of the folderitem methods, by the declaration it is registered with.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_reading.h"
#include "plugin_test.h"

namespace pdf_plugin {

using namespace plugin_test;

// The declarations as libqvr.so registers them.
namespace declaration {
extern const char* const kConsumer;         // CGNewPDFDocumentQVR(consumer, ...)
extern const char* const kFile;             // CGNewPDFDocumentQVR(file, MediaBox, 3 strings)
extern const char* const kProtected;        // ... with subject ... AllowsCopy
extern const char* const kKeyLength;        // ... and KeyLength
extern const char* const kItemFile;         // folderitem NewCGPDFDocumentQVR, short
extern const char* const kItemProtected;    // folderitem NewCGPDFDocumentQVR without KeyLength
extern const char* const kItemKeyLength;    // folderitem NewCGPDFDocumentQVR, full
extern const char* const kItemWithInfo;     // folderitem NewCGPDFDocumentWithInfoQVR
extern const char* const kDrawPDFDocument;  // CGContextQVR DrawCGPDFDocument
}  // namespace declaration

// The plug-in fixture with a temporary directory for the documents, the ways of the tests to
// make documents through the PDF methods exactly as registered, and to read back what they made.
class PDFDocumentTest : public PluginTest {
 protected:
  ObjectRef item(const std::string& name) const;  // a folder item in the temporary directory
  std::string path(const std::string& name) const { return dir.file(name); }

  // A global or folderitem method by declaration, giving the CGContextQVR it returns (or nil).
  ObjectRef new_document(std::string_view text, std::vector<Value> args,
                         const ObjectRef& self = nullptr);

  // A page of `box` (nil: the media box) with `fill` filled in red, drawn through the
  // CGContextQVR methods.
  void red_page(const ObjectRef& context, const ObjectRef& box, const ObjectRef& fill);
  // Reads the document back after the CGContextQVR that wrote it has gone.
  std::optional<pdf_test::ReadBack> read(const std::string& name,
                                         const std::string& password = "") const;

  pdf_test::TemporaryFolder dir;
};

}  // namespace pdf_plugin
