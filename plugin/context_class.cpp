// CGContextQVR: a Quartz drawing context. Its record is four words (context, GWorld, port,
// status) and is shared by the bitmap and picture context classes.
#include "plugin/registration.h"

// Properties, in registration order. InterpolationQuality's accessor functions join when they
// are written (context/).
static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Handle", "Integer", 0),
    QVR_PROPERTY("InterpolationQuality", "Integer", NULL, NULL),
};

// The drawing methods (SetShadowWithColor ... AddLines) and the QuickDraw-style shapes go into a
// method table here, in their registration order, each entry with the function that implements
// it (context/): `static REALmethodDefinition sMethods[] = {QVR_METHOD(...), ...};` and
// QVR_TABLE(sMethods) in the record. The destructor goes into the record likewise.

// Quartz's enumeration values, in registration order.
static REALconstant sConstants[] = {
    QVR_CONSTANT("kCGLineJoinMiter=0"),
    QVR_CONSTANT("kCGLineJoinRound=1"),
    QVR_CONSTANT("kCGLineJoinBevel=2"),
    QVR_CONSTANT("kCGLineCapButt=0"),
    QVR_CONSTANT("kCGLineCapRound=1"),
    QVR_CONSTANT("kCGLineCapSquare=2"),
    QVR_CONSTANT("kCGPathFill=0"),
    QVR_CONSTANT("kCGPathEOFill=1"),
    QVR_CONSTANT("kCGPathStroke=2"),
    QVR_CONSTANT("kCGPathFillStroke=3"),
    QVR_CONSTANT("kCGPathEOFillStroke=4"),
    QVR_CONSTANT("kCGTextFill=0"),
    QVR_CONSTANT("kCGTextStroke=1"),
    QVR_CONSTANT("kCGTextFillStroke=2"),
    QVR_CONSTANT("kCGTextInvisible=3"),
    QVR_CONSTANT("kCGTextFillClip=4"),
    QVR_CONSTANT("kCGTextStrokeClip=5"),
    QVR_CONSTANT("kCGTextFillStrokeClip=6"),
    QVR_CONSTANT("kCGTextClip=7"),
    QVR_CONSTANT("kCGEncodingFontSpecific=0"),
    QVR_CONSTANT("kCGEncodingMacRoman=1"),
    QVR_CONSTANT("kCGInterpolationDefault=0"),
    QVR_CONSTANT("kCGInterpolationNone=1"),
    QVR_CONSTANT("kCGInterpolationLow=2"),
    QVR_CONSTANT("kCGInterpolationHigh=3"),
    QVR_CONSTANT("kCGBlendModeNormal=0"),
    QVR_CONSTANT("kCGBlendModeMultiply=1"),
    QVR_CONSTANT("kCGBlendModeScreen=2"),
    QVR_CONSTANT("kCGBlendModeOverlay=3"),
    QVR_CONSTANT("kCGBlendModeDarken=4"),
    QVR_CONSTANT("kCGBlendModeLighten=5"),
    QVR_CONSTANT("kCGBlendModeColorDodge=6"),
    QVR_CONSTANT("kCGBlendModeColorBurn=7"),
    QVR_CONSTANT("kCGBlendModeSoftLight=8"),
    QVR_CONSTANT("kCGBlendModeHardLight=9"),
    QVR_CONSTANT("kCGBlendModeDifference=10"),
    QVR_CONSTANT("kCGBlendModeExclusion=11"),
    QVR_CONSTANT("kCGBlendModeHue=12"),
    QVR_CONSTANT("kCGBlendModeSaturation=13"),
    QVR_CONSTANT("kCGBlendModeColor=14"),
    QVR_CONSTANT("kCGBlendModeLuminosity=15"),
};

REALclassDefinition gCGContextQVRClass =
    QVR_CLASS("CGContextQVR", NULL, 16, NULL, QVR_TABLE(sProperties), QVR_NO_TABLE, QVR_NO_TABLE,
              QVR_TABLE(sConstants));
