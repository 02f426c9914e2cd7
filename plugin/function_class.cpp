// CGFunctionQVR: a Quartz function whose values host code computes in its Evaluate event. Its
// record is four words, of which Release and Handle are in use.
#include "plugin/registration.h"

static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Release", "Boolean", 0),
    QVR_STANDARD_PROPERTY("Handle", "Integer", 4),
};

// The method Create goes into a method table here with its function (path/); the destructor
// goes into the record likewise.

// Indexed by kEvaluateEvent.
REALevent gCGFunctionQVREvents[] = {
    QVR_EVENT("Evaluate(Input as memoryblock, Output as memoryblock)"),
};

REALclassDefinition gCGFunctionQVRClass =
    QVR_CLASS("CGFunctionQVR", NULL, 16, NULL, QVR_TABLE(sProperties), QVR_NO_TABLE,
              QVR_TABLE(gCGFunctionQVREvents), QVR_NO_TABLE);
