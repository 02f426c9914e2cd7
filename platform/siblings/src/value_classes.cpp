// CGRectQVR, CGPointQVR and CGAffineTransformQVR: plain doubles that host code reads and writes
// through the host's standard accessors, and that Quartz-side code reads at the start of the
// instance data.
#include "classes.h"
#include "host.h"

namespace qvr::siblings {
namespace {

// Field order fixes the byte places in rect_properties: with 8-byte doubles, y lies at 8, width at
// 16 and height at 24, so moving a field means changing that table too.
struct RectData {
  double x, y, width, height;
};
struct PointData {
  double x, y;
};
struct TransformData {
  double a, b, c, d, tx, ty;
};

// Replaces all four fields at once; the values are stored as given, so a negative width or height
// stays negative.
void rect_constructor(REALobject self, double x, double y, double width, double height) {
  instance_data<RectData>(self, rect_class) = {x, y, width, height};
}

void point_constructor(REALobject self, double x, double y) {
  instance_data<PointData>(self, point_class) = {x, y};
}

// The braces fill the fields in declaration order, so the parameters and TransformData must keep
// the same sequence.
void transform_constructor(REALobject self, double a, double b, double c, double d, double tx,
                           double ty) {
  instance_data<TransformData>(self, transform_class) = {a, b, c, d, tx, ty};
}

REALproperty rect_properties[] = {
    standard_property("X", "Double", 0),
    standard_property("Y", "Double", 8),
    standard_property("Width", "Double", 16),
    standard_property("Height", "Double", 24),
};
// The declared parameters must match rect_constructor in number, order and type: method() casts
// the function to REALproc, so the compiler cannot check them.
REALmethodDefinition rect_methods[] = {
    method(rect_constructor,
           "Constructor(x as double, y as double, width as double, height as double)"),
};

REALproperty point_properties[] = {
    standard_property("X", "Double", 0),
    standard_property("Y", "Double", 8),
};
REALmethodDefinition point_methods[] = {
    method(point_constructor, "Constructor(x as double, y as double)"),
};

// TY sits at 40, after five 8-byte doubles, and ends the 48-byte TransformData.
REALproperty transform_properties[] = {
    standard_property("A", "Double", 0),   standard_property("B", "Double", 8),
    standard_property("C", "Double", 16),  standard_property("D", "Double", 24),
    standard_property("TX", "Double", 32), standard_property("TY", "Double", 40),
};
REALmethodDefinition transform_methods[] = {
    method(transform_constructor,
           "Constructor(a as double, b as double, c as double, d as double, tx as double, ty as "
           "double)"),
};

}  // namespace

// No destructor is needed, as the data is plain doubles and owns no references.
REALclassDefinition rect_class =
    class_record("CGRectQVR", nullptr, sizeof(RectData), nullptr, rect_properties,
                 table_size(rect_properties), rect_methods, table_size(rect_methods));
REALclassDefinition point_class =
    class_record("CGPointQVR", nullptr, sizeof(PointData), nullptr, point_properties,
                 table_size(point_properties), point_methods, table_size(point_methods));
REALclassDefinition transform_class = class_record(
    "CGAffineTransformQVR", nullptr, sizeof(TransformData), nullptr, transform_properties,
    table_size(transform_properties), transform_methods, table_size(transform_methods));

}  // namespace qvr::siblings
