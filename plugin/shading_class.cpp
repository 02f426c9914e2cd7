// CGShadingQVR: a Quartz shading. Its record is four words, of which Release and Handle are in
// use.
#include "plugin/registration.h"

static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Release", "Boolean", 0),
    QVR_STANDARD_PROPERTY("Handle", "Integer", 4),
};

// The class has no methods; its destructor goes into the record with its code (path/).

REALclassDefinition gCGShadingQVRClass =
    QVR_CLASS("CGShadingQVR", NULL, 16, NULL, QVR_TABLE(sProperties), QVR_NO_TABLE, QVR_NO_TABLE,
              QVR_NO_TABLE);
