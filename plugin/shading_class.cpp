// CGShadingQVR: a Quartz shading. Its record is four words, of which Release, Handle and the
// function object the shading holds are in use. The class has no methods: shadings are made by the
// global methods CGShadingCreateAxialQVR and CGShadingCreateRadialQVR and painted by DrawShading.
#include "path/path.h"
#include "plugin/registration.h"

static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Release", "Boolean", 0),
    QVR_STANDARD_PROPERTY("Handle", "Integer", 4),
};

REALclassDefinition gCGShadingQVRClass =
    QVR_CLASS("CGShadingQVR", NULL, 16, ShadingDestructor, QVR_TABLE(sProperties), QVR_NO_TABLE,
              QVR_NO_TABLE, QVR_NO_TABLE);
