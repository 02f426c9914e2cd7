// CGFunctionQVR: a Quartz function whose values host code computes in its Evaluate event. Its
// record is four words, of which Release and Handle are in use.
#include "path/path.h"
#include "plugin/registration.h"

static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Release", "Boolean", 0),
    QVR_STANDARD_PROPERTY("Handle", "Integer", 4),
};

// The parameter name rangeDimenstion is the one host code has always seen.
static REALmethodDefinition sMethods[] = {
    QVR_METHOD(FunctionCreate,
               "Create(domainDimension as integer, domain as memoryblock, rangeDimenstion as "
               "integer, range as memoryblock)"),
};

// Indexed by kEvaluateEvent.
REALevent gCGFunctionQVREvents[] = {
    QVR_EVENT("Evaluate(Input as memoryblock, Output as memoryblock)"),
};

REALclassDefinition gCGFunctionQVRClass =
    QVR_CLASS("CGFunctionQVR", NULL, 16, FunctionDestructor, QVR_TABLE(sProperties),
              QVR_TABLE(sMethods), QVR_TABLE(gCGFunctionQVREvents), QVR_NO_TABLE);
