// CGPictureContextQVR: a bitmap context over an off-screen GWorld, read out as host pictures.
// It works on the CGContextQVR record and has no instance data of its own.
#include "context/context.h"
#include "plugin/registration.h"

static REALproperty sProperties[] = {
    QVR_PROPERTY("GWorldHandle", "Integer", PictureContextGetGWorldHandle,
                 PictureContextSetGWorldHandle),
};

static REALmethodDefinition sMethods[] = {
    QVR_WINDOW_OR_PICTURE_METHOD(PictureContextSetMask, "SetMask(mask as picture) as boolean"),
    QVR_WINDOW_OR_PICTURE_METHOD(PictureContextCopyPictureMask, "CopyPictureMask as picture"),
    QVR_WINDOW_OR_PICTURE_METHOD(PictureContextCopyPicture, "CopyPicture as picture"),
    QVR_METHOD(PictureContextConstructor, "Constructor(width as integer, height as integer)"),
};

REALclassDefinition gCGPictureContextQVRClass =
    QVR_CLASS("CGPictureContextQVR", "CGBitmapContextQVR", 0, PictureContextDestructor,
              QVR_TABLE(sProperties), QVR_TABLE(sMethods), QVR_NO_TABLE, QVR_NO_TABLE);
