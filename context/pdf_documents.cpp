// New PDF documents and PDF pages drawn into contexts. Each maker builds its own document
// information dictionary, hands it to Quartz and gives back everything it made before it
// returns: nothing is kept between calls, and the passwords stand only in that dictionary.
#include "context/pdf_documents.h"

#include "context/context.h"
#include "host/bridge.h"

// The strings and the number one call puts in its dictionary, released with it once Quartz has
// read them: at most five strings of document information, two passwords and a key length.
enum { kMaxMadeObjects = 8 };
typedef struct MadeObjects {
  CFTypeRef objects[kMaxMadeObjects];
  int count;
} MadeObjects;

static void KeepMade(MadeObjects* made, CFTypeRef object) {
  if (object && made->count < kMaxMadeObjects) made->objects[made->count++] = object;
}

static void ReleaseMade(MadeObjects* made) {
  while (made->count > 0) CFRelease(made->objects[--made->count]);
}

static CFMutableDictionaryRef NewInfoDictionary(void) {
  return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
}

// Adds the string under key when there is one and it converts; true when it was added.
static bool AddStringEntry(CFMutableDictionaryRef info, CFStringRef key, REALstring value,
                           MadeObjects* made) {
  if (!value) return false;
  CFStringRef string = StringToCFString(value);
  if (!string) return false;
  CFDictionaryAddValue(info, key, string);
  KeepMade(made, string);
  return true;
}

// A password that is given but whose text does not convert fails the call: left out, it would
// leave the document open to anyone.
static bool AddPasswordEntry(CFMutableDictionaryRef info, CFStringRef key, REALstring password,
                             MadeObjects* made) {
  return !password || AddStringEntry(info, key, password, made);
}

REALobject NewPDFDocumentForFileWithKeyLength(REALfolderItem file, REALobject mediaBox,
                                              REALstring title, REALstring author,
                                              REALstring creator, REALstring subject,
                                              REALstring keywords, REALstring ownerPassword,
                                              REALstring userPassword, int allowsPrinting,
                                              int allowsCopy, long keyLength) {
  CGRect box = ReadRectObject(mediaBox);
  if (!file) return NULL;
  CFURLRef url = FolderItemToCFURL(file);
  if (!url) return NULL;

  // Without its dictionary the document would lose the protection asked for: no document then.
  CFMutableDictionaryRef info = NewInfoDictionary();
  if (!info) {
    CFRelease(url);
    return NULL;
  }
  MadeObjects made = {{NULL}, 0};
  AddStringEntry(info, CFSTR("Title"), title, &made);
  AddStringEntry(info, CFSTR("Author"), author, &made);
  AddStringEntry(info, CFSTR("Creator"), creator, &made);
  AddStringEntry(info, CFSTR("kCGPDFContextSubject"), subject, &made);
  AddStringEntry(info, CFSTR("kCGPDFContextKeywords"), keywords, &made);
  if (keyLength > 0) {
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberLongType, &keyLength);
    if (number) {
      CFDictionaryAddValue(info, CFSTR("kCGPDFContextEncryptionKeyLength"), number);
      KeepMade(&made, number);
    }
  }
  bool passwordsKept =
      AddPasswordEntry(info, CFSTR("kCGPDFContextOwnerPassword"), ownerPassword, &made) &&
      AddPasswordEntry(info, CFSTR("kCGPDFContextUserPassword"), userPassword, &made);
  CFDictionaryAddValue(info, CFSTR("kCGPDFContextAllowsPrinting"),
                       HostBoolean(allowsPrinting) ? kCFBooleanTrue : kCFBooleanFalse);
  CFDictionaryAddValue(info, CFSTR("kCGPDFContextAllowsCopying"),
                       HostBoolean(allowsCopy) ? kCFBooleanTrue : kCFBooleanFalse);

  REALobject instance = NULL;
  if (passwordsKept) instance = NewContextObject(CGPDFContextCreateWithURL(url, &box, info));

  CFRelease(info);
  ReleaseMade(&made);
  CFRelease(url);
  return instance;
}

REALobject NewPDFDocumentForFileWithPasswords(REALfolderItem file, REALobject mediaBox,
                                              REALstring title, REALstring author,
                                              REALstring creator, REALstring subject,
                                              REALstring keywords, REALstring ownerPassword,
                                              REALstring userPassword, int allowsPrinting,
                                              int allowsCopy) {
  return NewPDFDocumentForFileWithKeyLength(file, mediaBox, title, author, creator, subject,
                                            keywords, ownerPassword, userPassword, allowsPrinting,
                                            allowsCopy, 0);
}

REALobject NewPDFDocumentForFile(REALfolderItem file, REALobject mediaBox, REALstring title,
                                 REALstring author, REALstring creator) {
  return NewPDFDocumentForFileWithKeyLength(file, mediaBox, title, author, creator, NULL, NULL,
                                            NULL, NULL, true, true, 0);
}

REALobject NewPDFDocumentForConsumer(REALobject consumer, REALobject mediaBox, REALstring title,
                                     REALstring author, REALstring creator) {
  CGRect box = ReadRectObject(mediaBox);
  if (!consumer) return NULL;
  CGDataConsumerRef dataConsumer = (CGDataConsumerRef)ForeignHandle(consumer);
  if (!dataConsumer) return NULL;

  CFMutableDictionaryRef info = NULL;
  MadeObjects made = {{NULL}, 0};
  if (title || author || creator) {
    info = NewInfoDictionary();
    if (info) {
      AddStringEntry(info, CFSTR("Title"), title, &made);
      AddStringEntry(info, CFSTR("Author"), author, &made);
      AddStringEntry(info, CFSTR("Creator"), creator, &made);
    }
  }

  // The consumer stays the sibling object's: the context takes a reference of its own.
  REALobject instance = NewContextObject(CGPDFContextCreate(dataConsumer, &box, info));

  if (info) CFRelease(info);
  ReleaseMade(&made);
  return instance;
}

REALobject NewPDFDocumentWithInfo(REALfolderItem file, REALobject mediaBox, REALobject info) {
  CGRect box = ReadRectObject(mediaBox);
  if (!file) return NULL;
  CFURLRef url = FolderItemToCFURL(file);
  if (!url) return NULL;
  // Passed as it is, whatever it is, and not retained: Quartz decides what it makes of it.
  CFDictionaryRef auxiliaryInfo = (CFDictionaryRef)WrappedCFObject(info);
  REALobject instance = NewContextObject(CGPDFContextCreateWithURL(url, &box, auxiliaryInfo));
  CFRelease(url);
  return instance;
}

void ContextDrawCGPDFDocument(REALobject instance, REALobject document, REALobject rect,
                              long page) {
  CGPDFDocumentRef pdf = (CGPDFDocumentRef)ForeignHandle(document);
  CGRect bounds = ReadRectObject(rect);
  CGContextRef context = ContextOf(instance);
  if (pdf && context) CGContextDrawPDFDocument(context, bounds, pdf, (int)page);
}
