// PDF contexts: a context whose drawing becomes the pages of a PDF document, written with
// cairo's PDF surface. Draw each page between CGContextBeginPage and CGContextEndPage; the
// document is complete when the context's last reference goes (or at CGPDFContextClose).
//
// The media box is the default page box: a NULL media box argument takes the auxiliary
// dictionary's kCGPDFContextMediaBox, and where neither gives a box with area, US Letter,
// 612 x 792, is used. A page box of zero width or height falls back to the media box. A box
// gives the page's size and its place: it is written as /MediaBox [x y x+w y+h], and on each
// page user space is the document's default user space, in which the box lies where it says
// (a fill of the box itself covers the page); the page's graphics state starts afresh.
// Drawing outside a page goes nowhere. A document with no page is still a valid PDF.
//
// The auxiliary dictionary (NULL for none; keys not listed are ignored):
//   kCGPDFContextTitle, kCGPDFContextAuthor, kCGPDFContextCreator (also under their older
//   names "Title", "Author", "Creator"), kCGPDFContextSubject, kCGPDFContextKeywords:
//     CFStrings, written into the document information.
//   kCGPDFContextOwnerPassword, kCGPDFContextUserPassword: CFStrings. Either one encrypts the
//     document with PDF's standard security handler; the user password opens it (none: anyone
//     may open it), the owner password lifts the restrictions (none: the user password does).
//     Passwords are never recorded or written anywhere but, encrypted, into the document.
//   kCGPDFContextAllowsPrinting, kCGPDFContextAllowsCopying: CFBooleans (or CFNumbers), true
//     when absent.
//   kCGPDFContextEncryptionKeyLength: a CFNumber, 128 (the default: 128-bit AES) or 40 (40-bit
//     RC4, the only 40-bit form PDF has).
//   kCGPDFContextMediaBox: a CFData holding one CGRect, the media box when the argument is
//     NULL.
// A dictionary asking for protection that cannot be given as asked (another key length, a
// password with a character outside ASCII, a value of the wrong type) makes creation fail.
//
// Two choices differ from Quartz's documentation on purpose. Without a key length the
// document is encrypted with 128-bit AES, not 40-bit RC4: the stronger form, which every reader
// opens as it opens the weaker. And a key length other than 40 or 128 makes creation fail
// rather than fall back to 40 bits: a weaker document than the one asked for is not made
// without a word.
#pragma once

#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGDataConsumer.h>
#include <CoreGraphics/CGGeometry.h>

CG_EXTERN_C_BEGIN

CG_EXTERN const CFStringRef kCGPDFContextTitle;
CG_EXTERN const CFStringRef kCGPDFContextAuthor;
CG_EXTERN const CFStringRef kCGPDFContextCreator;
CG_EXTERN const CFStringRef kCGPDFContextSubject;
CG_EXTERN const CFStringRef kCGPDFContextKeywords;
CG_EXTERN const CFStringRef kCGPDFContextOwnerPassword;
CG_EXTERN const CFStringRef kCGPDFContextUserPassword;
CG_EXTERN const CFStringRef kCGPDFContextAllowsPrinting;
CG_EXTERN const CFStringRef kCGPDFContextAllowsCopying;
CG_EXTERN const CFStringRef kCGPDFContextEncryptionKeyLength;
// In a page dictionary: a CFData holding one CGRect, the page's box; in the auxiliary
// dictionary, the document's media box.
CG_EXTERN const CFStringRef kCGPDFContextMediaBox;

// NULL when the consumer is NULL or the dictionary asks for what cannot be done.
CG_EXTERN CGContextRef CGPDFContextCreate(CGDataConsumerRef consumer, const CGRect* mediaBox,
                                          CFDictionaryRef auxiliaryInfo);
// NULL also when the file cannot be created. The file appears complete or not at all, and an
// existing file stays as it was until the new document is complete.
CG_EXTERN CGContextRef CGPDFContextCreateWithURL(CFURLRef url, const CGRect* mediaBox,
                                                 CFDictionaryRef auxiliaryInfo);
// CGContextBeginPage with the box a page dictionary gives under kCGPDFContextMediaBox.
CG_EXTERN void CGPDFContextBeginPage(CGContextRef c, CFDictionaryRef pageInfo);
CG_EXTERN void CGPDFContextEndPage(CGContextRef c);
// Completes the document now; later drawing and pages go nowhere.
CG_EXTERN void CGPDFContextClose(CGContextRef c);

CG_EXTERN_C_END
