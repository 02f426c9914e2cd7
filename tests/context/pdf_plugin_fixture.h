// The runtime with both plug-ins loaded, a temporary directory for the documents, and the
// ways of the tests to call the PDF methods exactly as registered and to look at what they
// made.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_reading.h"
#include "qvr/runtime/runtime.h"

namespace pdf_plugin {

using qvr::runtime::Method;
using qvr::runtime::ObjectRef;
using qvr::runtime::Runtime;
using qvr::runtime::Value;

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

// A host string argument; nullptr passes nil (the empty string, as the host passes it).
Value text(const char* utf8);
Value integer(int value);
Value boolean(bool value);

class PDFPlugin : public ::testing::Test {
 protected:
  void SetUp() override;
  // Every host object given back, and every Core Foundation and Quartz object made since
  // SetUp given back exactly once.
  void TearDown() override;

  ObjectRef rect(double x, double y, double width, double height);
  ObjectRef item(const std::string& name) const;  // a folder item in the temporary directory
  std::string path(const std::string& name) const { return dir.file(name); }

  // The global method, or the method of `class_name`, registered with exactly `text`.
  const Method& global(std::string_view text) const;
  const Method& method(std::string_view class_name, std::string_view text) const;
  // Calls it as registered, no overload chosen; the instance is nil for a global method.
  Value call(const Method& method, std::vector<Value> args, const ObjectRef& self = nullptr);
  // A global or folderitem method by declaration, giving the CGContextQVR it returns (or nil).
  ObjectRef new_document(std::string_view text, std::vector<Value> args,
                         const ObjectRef& self = nullptr);

  // A page of `box` (nil: the media box) with `fill` filled in red, drawn through the
  // CGContextQVR methods.
  void red_page(const ObjectRef& context, const ObjectRef& box, const ObjectRef& fill);
  // Reads the document back after the CGContextQVR that wrote it has gone.
  std::optional<pdf_test::ReadBack> read(const std::string& name,
                                         const std::string& password = "") const;

  // The journal on from now, cleared; off again with the lines that start with `prefix`.
  void journal_on();
  std::vector<std::string> journal_off(std::string_view prefix = "");

  Runtime runtime;
  pdf_test::TemporaryDirectory dir;

 private:
  std::map<std::string, long> live_before_;
};

}  // namespace pdf_plugin
