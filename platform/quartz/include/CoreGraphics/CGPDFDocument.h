// PDF documents read from files, and their pages drawn into any context: as vectors into a PDF
// context, rasterised at the device's resolution into a bitmap. Pages are numbered from 1.
#pragma once

#include <CoreFoundation/CFURL.h>
#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>

CG_EXTERN_C_BEGIN

typedef struct CGPDFDocument* CGPDFDocumentRef;

CG_EXTERN CFTypeID CGPDFDocumentGetTypeID(void);
// NULL for a file that is missing, damaged or not a PDF. A document encrypted with a user
// password opens locked: it has no pages and draws nothing until a password unlocks it.
CG_EXTERN CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url);
CG_EXTERN CGPDFDocumentRef CGPDFDocumentRetain(CGPDFDocumentRef document);
CG_EXTERN void CGPDFDocumentRelease(CGPDFDocumentRef document);
CG_EXTERN size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document);
// A page's boxes in default PDF user space, standardized: where the page lies, not where it
// shows. The crop box falls back to the media box, the bleed, trim and art boxes to the crop
// box, and each is intersected with the media box. CGRectZero for a page that does not exist
// or a locked document.
CG_EXTERN CGRect CGPDFDocumentGetMediaBox(CGPDFDocumentRef document, int page);
CG_EXTERN CGRect CGPDFDocumentGetCropBox(CGPDFDocumentRef document, int page);
CG_EXTERN CGRect CGPDFDocumentGetBleedBox(CGPDFDocumentRef document, int page);
CG_EXTERN CGRect CGPDFDocumentGetTrimBox(CGPDFDocumentRef document, int page);
CG_EXTERN CGRect CGPDFDocumentGetArtBox(CGPDFDocumentRef document, int page);
// The page's rotation when shown, clockwise: 0, 90, 180 or 270 (0 for a page that does not
// exist, or a /Rotate that is not a multiple of 90).
CG_EXTERN int CGPDFDocumentGetRotationAngle(CGPDFDocumentRef document, int page);

// Encryption. A document is encrypted when its file is; it is unlocked when it is not
// encrypted, when the empty password opens it, or once CGPDFDocumentUnlockWithPassword was
// given its user or owner password (true then, and for a document already unlocked; a
// password that opens nothing leaves it locked). The password is never recorded. Printing and
// copying are allowed as the document's permissions say, always for an unencrypted document
// or one unlocked with its owner password, and never while it is locked.
CG_EXTERN bool CGPDFDocumentIsEncrypted(CGPDFDocumentRef document);
CG_EXTERN bool CGPDFDocumentIsUnlocked(CGPDFDocumentRef document);
CG_EXTERN bool CGPDFDocumentUnlockWithPassword(CGPDFDocumentRef document, const char* password);
CG_EXTERN bool CGPDFDocumentAllowsPrinting(CGPDFDocumentRef document);
CG_EXTERN bool CGPDFDocumentAllowsCopying(CGPDFDocumentRef document);

// Draws the page so that its media box fills rect, each axis scaled on its own, unrotated and
// uncropped, in the context's user space and under its clip, alpha and blend mode. A page out
// of range, or of a locked document, draws nothing.
CG_EXTERN void CGContextDrawPDFDocument(CGContextRef c, CGRect rect, CGPDFDocumentRef document,
                                        int page);

CG_EXTERN_C_END
