// Quartz 2D: every CoreGraphics header. Parts that live in their own files (functions and
// shadings, PDF) join in as soon as they are present.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGColorSpace.h>
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGDataProvider.h>
#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGFont.h>
#include <CoreGraphics/CGPath.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGBitmapContext.h>

#if __has_include(<CoreGraphics/CGFunction.h>)
#include <CoreGraphics/CGFunction.h>
#endif
#if __has_include(<CoreGraphics/CGShading.h>)
#include <CoreGraphics/CGShading.h>
#endif
#if __has_include(<CoreGraphics/CGDataConsumer.h>)
#include <CoreGraphics/CGDataConsumer.h>
#endif
#if __has_include(<CoreGraphics/CGPDFDocument.h>)
#include <CoreGraphics/CGPDFDocument.h>
#endif
#if __has_include(<CoreGraphics/CGPDFContext.h>)
#include <CoreGraphics/CGPDFContext.h>
#endif
#if __has_include(<CoreGraphics/CGWindowLevel.h>)
#include <CoreGraphics/CGWindowLevel.h>
#endif
