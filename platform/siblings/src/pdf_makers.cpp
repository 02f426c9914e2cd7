// CGPDFDocumentQVR and CGDataConsumerQVR, and the global methods that make them for host code:
// PDF documents read from files (a protected one opens locked, for host code to unlock), and
// data consumers that write a file or collect the bytes in memory. Each instance owns the Quartz
// object in the first word of its instance data (and a memory consumer its buffer in the second),
// and gives them back when it goes.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include <algorithm>
#include <cstring>

#include <string>

#include "classes.h"
#include "host.h"
#include "qvr/cf/object.h"
#include "qvr/cf/string.h"
#include "qvr/support/journal.h"
#include "host_strings.h"

namespace qvr::siblings {
namespace {

// Four words, like every handle class, so that a reader of the Core Foundation wrapper tag in
// the fourth word stays inside the record.
struct PDFDocumentData {
  CGPDFDocumentRef document;
  uint32_t unused[3];
};

struct DataConsumerData {
  CGDataConsumerRef consumer;
  CFMutableDataRef bytes;  // what a memory consumer has taken so far; null for a file consumer
  uint32_t unused[2];
};

PDFDocumentData& document_data(REALobject self) {
  return instance_data<PDFDocumentData>(self, pdf_document_class);
}
DataConsumerData& consumer_data(REALobject self) {
  return instance_data<DataConsumerData>(self, data_consumer_class);
}

// A file URL for a folder item, also for one that does not exist yet: its parent folder's URL
// with the name appended, decomposed as the file system stores names.
cf::Owned<CFURLRef> folder_item_url(REALfolderItem item) {
  auto fs_ref_of = entry_point<REALFSRefFromFolderItemProc>("REALFSRefFromFolderItem");
  if (!item || !fs_ref_of) return {};
  FSRef ref;
  std::memset(&ref, 0, sizeof ref);
  if (fs_ref_of(item, &ref, nullptr))
    if (CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref)) return cf::Owned(url);

  HFSUniStr255 name;
  std::memset(&name, 0, sizeof name);
  if (!fs_ref_of(item, &ref, &name) || name.length == 0 || name.length > 255) return {};
  cf::Owned<CFURLRef> parent(CFURLCreateFromFSRef(kCFAllocatorDefault, &ref));
  cf::Owned<CFMutableStringRef> component(CFStringCreateMutable(kCFAllocatorDefault, 0));
  if (!parent || !component) return {};
  CFStringAppendCharacters(component.get(), name.unicode, name.length);
  CFStringNormalize(component.get(), kCFStringNormalizationFormD);
  return cf::Owned(CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, parent.get(),
                                                         component.get(), false));
}

REALobject new_instance(const char* class_name) {
  auto make = entry_point<PluginNewInstanceProc>("PluginNewInstance");
  return make ? make(class_name) : nullptr;
}

// A new CGDataConsumerQVR owning the consumer (and the buffer), or nil; given back when no
// instance can be made.
REALobject wrap_consumer(CGDataConsumerRef consumer, cf::Owned<CFMutableDataRef> bytes) {
  if (!consumer) return nullptr;
  REALobject instance = new_instance("CGDataConsumerQVR");
  if (!instance) {
    CGDataConsumerRelease(consumer);
    return nullptr;
  }
  consumer_data(instance).consumer = consumer;
  consumer_data(instance).bytes = bytes.release();
  return instance;
}

// ---- Global methods ----------------------------------------------------------------------------

REALobject create_consumer_with_url(REALfolderItem file) {
  cf::Owned<CFURLRef> url = folder_item_url(file);
  if (!url) return nullptr;
  return wrap_consumer(CGDataConsumerCreateWithURL(url.get()), {});
}

REALobject create_consumer_with_data() {
  cf::Owned<CFMutableDataRef> bytes(CFDataCreateMutable(kCFAllocatorDefault, 0));
  if (!bytes) return nullptr;
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(bytes.get());
  return wrap_consumer(consumer, std::move(bytes));
}

REALobject create_document_with_url(REALfolderItem file) {
  cf::Owned<CFURLRef> url = folder_item_url(file);
  if (!url) return nullptr;
  CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url.get());
  if (!document) return nullptr;
  REALobject instance = new_instance("CGPDFDocumentQVR");
  if (!instance) {
    CGPDFDocumentRelease(document);
    return nullptr;
  }
  document_data(instance).document = document;
  return instance;
}

// ---- The classes -------------------------------------------------------------------------------

void document_destructor(REALobject self) {
  PDFDocumentData& data = document_data(self);
  // Whatever the first word holds is the instance's reference, as for every handle class.
  if (data.document) CFRelease(data.document);
  data.document = nullptr;
}

long document_page_count(REALobject self, long) {
  CGPDFDocumentRef document = document_data(self).document;
  return document ? static_cast<long>(CGPDFDocumentGetNumberOfPages(document)) : 0;
}

// Booleans for host code: 1 or 0 in the Boolean's slot.
template <bool (*Ask)(CGPDFDocumentRef)>
long document_boolean(REALobject self, long) {
  CGPDFDocumentRef document = document_data(self).document;
  return document && Ask(document) ? 1 : 0;
}

// Unlock(password): true when the document is unlocked now. The password's text goes to
// Quartz as UTF-8, and never into a journal line, not even the text conversion's.
uint32_t document_unlock(REALobject self, REALstring password) {
  CGPDFDocumentRef document = document_data(self).document;
  if (!document) return 0;
  if (password && password->buffer && password->length > 0)
    qvr::support::journal_redact(std::string_view(REALStringBytes(password), password->length));
  cf::Owned<CFStringRef> text(copy_cf_string(password));
  if (!text) return 0;
  std::string utf8 = cf::utf8_of(text.get());
  qvr::support::journal_redact(utf8);
  bool unlocked = CGPDFDocumentUnlockWithPassword(document, utf8.c_str());
  std::fill(utf8.begin(), utf8.end(), '\0');
  return unlocked ? 1 : 0;
}

// The consumer first: a file appears once nothing writes to it any more.
void consumer_destructor(REALobject self) {
  DataConsumerData& data = consumer_data(self);
  if (data.consumer) CFRelease(data.consumer);
  if (data.bytes) CFRelease(data.bytes);
  data.consumer = nullptr;
  data.bytes = nullptr;
}

// The bytes taken so far, as a string of bytes with no text encoding; the empty string for a
// file consumer or before anything was written.
REALstring consumer_data_property(REALobject self, long) {
  CFMutableDataRef bytes = consumer_data(self).bytes;
  auto build = entry_point<REALBuildStringProc>("REALBuildString");
  if (!bytes || !build) return nullptr;
  CFIndex length = CFDataGetLength(bytes);
  if (length <= 0) return nullptr;
  return build(reinterpret_cast<const char*>(CFDataGetBytePtr(bytes)), static_cast<int>(length));
}

// A property without a setter cannot be assigned.
constexpr REALproc kReadOnly = nullptr;

// Handle: the wrapped object's address, for host code to look at; it cannot be written.
REALproperty document_properties[] = {
    standard_property("Handle", "Integer", 0, false),
    function_property("PageCount", "Integer", document_page_count, kReadOnly, 0),
    function_property("IsEncrypted", "Boolean", document_boolean<CGPDFDocumentIsEncrypted>,
                      kReadOnly, 0),
    function_property("IsUnlocked", "Boolean", document_boolean<CGPDFDocumentIsUnlocked>, kReadOnly,
                      0),
    function_property("AllowsPrinting", "Boolean", document_boolean<CGPDFDocumentAllowsPrinting>,
                      kReadOnly, 0),
    function_property("AllowsCopying", "Boolean", document_boolean<CGPDFDocumentAllowsCopying>,
                      kReadOnly, 0),
};
REALmethodDefinition document_methods[] = {
    method(document_unlock, "Unlock(password as string) as boolean"),
};
REALproperty consumer_properties[] = {
    standard_property("Handle", "Integer", 0, false),
    function_property("Data", "String", consumer_data_property, kReadOnly, 0),
};

REALmethodDefinition pdf_maker_methods[] = {
    method(create_consumer_with_url,
           "CGDataConsumerCreateWithURLQVR(f as folderitem) as CGDataConsumerQVR"),
    method(create_consumer_with_data, "CGDataConsumerCreateWithDataQVR as CGDataConsumerQVR"),
    method(create_document_with_url,
           "CGPDFDocumentCreateWithURLQVR(f as folderitem) as CGPDFDocumentQVR"),
};

}  // namespace

REALclassDefinition pdf_document_class = class_record(
    "CGPDFDocumentQVR", nullptr, sizeof(PDFDocumentData), document_destructor, document_properties,
    table_size(document_properties), document_methods, table_size(document_methods));
REALclassDefinition data_consumer_class =
    class_record("CGDataConsumerQVR", nullptr, sizeof(DataConsumerData), consumer_destructor,
                 consumer_properties, table_size(consumer_properties), nullptr, 0);

MethodTable pdf_makers = {pdf_maker_methods, table_size(pdf_maker_methods)};

}  // namespace qvr::siblings
