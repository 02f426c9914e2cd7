// CGBitmapContextQVR: a Quartz bitmap context over host memory. It works on the CGContextQVR
// record and has no instance data of its own.
#include "plugin/registration.h"

// Read-only properties, in registration order; each getter function joins when it is written
// (context/).
static REALproperty sProperties[] = {
    QVR_PROPERTY("BitmapWidth", "Integer", NULL, NULL),
    QVR_PROPERTY("BitmapHeight", "Integer", NULL, NULL),
    QVR_PROPERTY("BitmapBitsPerComponent", "Integer", NULL, NULL),
    QVR_PROPERTY("BitmapBitsPerPixel", "Integer", NULL, NULL),
    QVR_PROPERTY("BitmapBytesPerRow", "Integer", NULL, NULL),
    QVR_PROPERTY("BitmapData", "MemoryBlock", NULL, NULL),
    QVR_PROPERTY("BitmapColorSpace", "CGColorSpaceQVR", NULL, NULL),
    QVR_PROPERTY("BitmapAlphaInfo", "Integer", NULL, NULL),
};

// The method CGImage goes into a method table here with its function (context/).

REALclassDefinition gCGBitmapContextQVRClass =
    QVR_CLASS("CGBitmapContextQVR", "CGContextQVR", 0, NULL, QVR_TABLE(sProperties), QVR_NO_TABLE,
              QVR_NO_TABLE, QVR_NO_TABLE);
