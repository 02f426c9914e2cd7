// CGPathQVR: a Quartz path. Its record is four words, of which Release and Handle are in use;
// CGMutablePathQVR shares it.
#include "plugin/registration.h"

static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Release", "Boolean", 0),
    QVR_STANDARD_PROPERTY("Handle", "Integer", 4),
};

// The methods IsEmpty, Copy, MutableCopy, BoundingBox, CurrentPoint, IsRect and EqualToPath go
// into a method table here, in that order, with their functions (path/); the destructor goes
// into the record likewise.

REALclassDefinition gCGPathQVRClass = QVR_CLASS("CGPathQVR", NULL, 16, NULL, QVR_TABLE(sProperties),
                                                QVR_NO_TABLE, QVR_NO_TABLE, QVR_NO_TABLE);
