// CGBitmapContextQVR: a Quartz bitmap context over host memory. It works on the CGContextQVR
// record and has no instance data of its own.
#include "context/context.h"
#include "plugin/registration.h"

// Read-only properties, in registration order.
static REALproperty sProperties[] = {
    QVR_PROPERTY("BitmapWidth", "Integer", BitmapContextGetWidth, NULL),
    QVR_PROPERTY("BitmapHeight", "Integer", BitmapContextGetHeight, NULL),
    QVR_PROPERTY("BitmapBitsPerComponent", "Integer", BitmapContextGetBitsPerComponent, NULL),
    QVR_PROPERTY("BitmapBitsPerPixel", "Integer", BitmapContextGetBitsPerPixel, NULL),
    QVR_PROPERTY("BitmapBytesPerRow", "Integer", BitmapContextGetBytesPerRow, NULL),
    QVR_PROPERTY("BitmapData", "MemoryBlock", BitmapContextGetData, NULL),
    QVR_PROPERTY("BitmapColorSpace", "CGColorSpaceQVR", BitmapContextGetColorSpace, NULL),
    QVR_PROPERTY("BitmapAlphaInfo", "Integer", BitmapContextGetAlphaInfo, NULL),
};

static REALmethodDefinition sMethods[] = {
    QVR_METHOD(BitmapContextCGImage,
               "CGImage(shouldInterpolate as boolean, intent as integer) as CGImageQVR"),
};

REALclassDefinition gCGBitmapContextQVRClass =
    QVR_CLASS("CGBitmapContextQVR", "CGContextQVR", 0, NULL, QVR_TABLE(sProperties),
              QVR_TABLE(sMethods), QVR_NO_TABLE, QVR_NO_TABLE);
