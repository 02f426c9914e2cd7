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
// NULL for a file that is missing, damaged, not a PDF, or that opens only with a password.
CG_EXTERN CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url);
CG_EXTERN CGPDFDocumentRef CGPDFDocumentRetain(CGPDFDocumentRef document);
CG_EXTERN void CGPDFDocumentRelease(CGPDFDocumentRef document);
CG_EXTERN size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document);
// The page as it shows (its crop box, rotated as the page says) with its origin at (0, 0);
// CGRectZero for a page that does not exist.
CG_EXTERN CGRect CGPDFDocumentGetMediaBox(CGPDFDocumentRef document, int page);

// Draws the page so that its box fills rect, each axis scaled on its own, in the context's user
// space and under its clip, alpha and blend mode. A page out of range draws nothing.
CG_EXTERN void CGContextDrawPDFDocument(CGContextRef c, CGRect rect, CGPDFDocumentRef document,
                                        int page);

CG_EXTERN_C_END
