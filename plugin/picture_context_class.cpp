// CGPictureContextQVR: a bitmap context over an off-screen GWorld, read out as host pictures.
// It works on the CGContextQVR record and has no instance data of its own.
#include "plugin/registration.h"

// GWorldHandle's accessor functions join when they are written (context/).
static REALproperty sProperties[] = {
    QVR_PROPERTY("GWorldHandle", "Integer", NULL, NULL),
};

// The methods SetMask, CopyPictureMask, CopyPicture (QVR_WINDOW_OR_PICTURE_METHOD) and
// Constructor go into a method table here, in that order, with their functions (context/); the
// destructor goes into the record likewise.

REALclassDefinition gCGPictureContextQVRClass =
    QVR_CLASS("CGPictureContextQVR", "CGBitmapContextQVR", 0, NULL, QVR_TABLE(sProperties),
              QVR_NO_TABLE, QVR_NO_TABLE, QVR_NO_TABLE);
