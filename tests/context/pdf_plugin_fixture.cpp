/*
 * Gives PDF tests a runtime with the standard plug-ins, calls to methods chosen by their full
 * declaration, and a journal of the calls made. SetUp takes a count of live objects that TearDown
 * compares with, so each test has to release what it makes. In between, new_document looks a
 * method up and calls it, red_page draws on the context it returns, and read opens the finished
 * file once that context has gone. To inspect calls, a test puts them between journal_on and
 * journal_off.
 */
#include "pdf_plugin_fixture.h"

#include <stdexcept>

#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace pdf_plugin {

namespace support = qvr::support;
using qvr::runtime::make_folder_item;

namespace declaration {
// The lookups below compare these strings character by character, so a change in spacing, case or
// a parameter name here makes the lookup throw.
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

// A null pointer becomes a nil Value, while "" becomes a text value of no characters, so a test
// can pass either one.
Value text(const char* utf8) {
  return utf8 ? Value::text(utf8) : Value();
}
Value integer(int value) {
  return Value::integer(value);
}
Value boolean(bool value) {
  return Value::boolean(value);
}

void PDFPlugin::SetUp() {
  runtime.load_standard_plugins();
  support::journal_enable(false);
  support::journal_clear();
  // Counted after the plug-ins are loaded, so that whatever loading leaves alive is part of the
  // starting count and is not reported as a leak.
  live_before_ = support::live_objects();
}

void PDFPlugin::TearDown() {
  support::journal_enable(false);
  support::journal_clear();
  // This runs after the test body but before the fixture is destroyed. References local to the
  // body have gone by now, but an ObjectRef kept as a fixture member would still be alive and fail
  // the check.
  EXPECT_EQ(runtime.live_object_count(), 0);
  EXPECT_EQ(support::live_objects(), live_before_) << support::describe_live_objects();
}

ObjectRef PDFPlugin::rect(double x, double y, double width, double height) {
  return runtime.construct(
      runtime.get_class("CGRectQVR"),
      {Value::number(x), Value::number(y), Value::number(width), Value::number(height)});
}

ObjectRef PDFPlugin::item(const std::string& name) const {
  return make_folder_item(dir.file(name));
}

// Several global methods share one name, so the whole declaration is compared. The reference is to
// the method the runtime's pointer leads to, not to a copy.
const Method& PDFPlugin::global(std::string_view text) const {
  for (const Method* m : runtime.all_global_methods())
    if (m->declaration.text == text) return *m;
  // A miss throws instead of giving null, so callers can use the reference unchecked; gtest
  // reports the exception as a failure of the test.
  throw std::invalid_argument("no global method " + std::string(text));
}

const Method& PDFPlugin::method(std::string_view class_name, std::string_view text) const {
  for (const Method& m : runtime.get_class(class_name).methods())
    if (m.declaration.text == text) return m;
  throw std::invalid_argument("no method " + std::string(text) + " of " + std::string(class_name));
}

Value PDFPlugin::call(const Method& method, std::vector<Value> args, const ObjectRef& self) {
  return runtime.call(method, self, args);
}

ObjectRef PDFPlugin::new_document(std::string_view text, std::vector<Value> args,
                                  const ObjectRef& self) {
  // Without a self the text is sought among the global methods, with one among those of
  // folderitem. A declaration of the other kind is not found and throws.
  const Method& m = self ? method("folderitem", text) : global(text);
  return call(m, std::move(args), self).as_object();
}

void PDFPlugin::red_page(const ObjectRef& context, const ObjectRef& box, const ObjectRef& fill) {
  runtime.call_method(context, "BeginPage", {box});
  // Opaque red: the components run from 0 to 1, and the last is the alpha.
  runtime.call_method(context, "SetRGBFillColor",
                      {Value::number(1), Value::number(0), Value::number(0), Value::number(1)});
  runtime.call_method(context, "FillRect", {fill});
  runtime.call_method(context, "EndPage");
}

std::optional<pdf_test::ReadBack> PDFPlugin::read(const std::string& name,
                                                  const std::string& password) const {
  // The file appears only when its context has gone; until then the result is empty.
  if (!pdf_test::file_exists(dir.file(name))) return std::nullopt;
  return pdf_test::read_back(pdf_test::file_contents(dir.file(name)), password);
}

void PDFPlugin::journal_on() {
  // Clearing first drops the lines of earlier recordings, so the journal holds only the calls made
  // from here on.
  support::journal_clear();
  support::journal_enable(true);
}

std::vector<std::string> PDFPlugin::journal_off(std::string_view prefix) {
  // Recording stops before the lines are picked out, so later calls add nothing. The lines
  // themselves stay in the journal until the next clear.
  support::journal_enable(false);
  return support::journal_lines_starting(prefix);
}

}  // namespace pdf_plugin
