// CGPathQVR: a Quartz path. Its record is four words, of which Release and Handle are in use;
// CGMutablePathQVR shares it.
#include "path/path.h"
#include "plugin/registration.h"

static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Release", "Boolean", 0),
    QVR_STANDARD_PROPERTY("Handle", "Integer", 4),
};

// In registration order.
static REALmethodDefinition sMethods[] = {
    QVR_METHOD(PathIsEmpty, "IsEmpty as boolean"),
    QVR_METHOD(PathCopy, "Copy as CGPathQVR"),
    QVR_METHOD(PathMutableCopy, "MutableCopy as CGMutablePathQVR"),
    QVR_METHOD(PathBoundingBox, "BoundingBox as CGRectQVR"),
    QVR_METHOD(PathCurrentPoint, "CurrentPoint as CGPointQVR"),
    QVR_METHOD(PathIsRect, "IsRect(byref rect as CGRectQVR) as boolean"),
    QVR_METHOD(PathEqualToPath, "EqualToPath(path as CGPathQVR) as boolean"),
};

REALclassDefinition gCGPathQVRClass =
    QVR_CLASS("CGPathQVR", NULL, 16, PathDestructor, QVR_TABLE(sProperties), QVR_TABLE(sMethods),
              QVR_NO_TABLE, QVR_NO_TABLE);
