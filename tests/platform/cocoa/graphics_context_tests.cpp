// The current graphics context: none outside a paint pass; during one, a context over the
// pass's Quartz context, holding a reference of its own on it.
#include <ApplicationServices/ApplicationServices.h>
#include <gmock/gmock.h>

#include "cocoa_test.h"
#include "qvr/cocoa/graphics_context.h"

namespace {

// Checks that the current NSGraphicsContext exists just as long as a CurrentGraphicsContext object
// is in scope. The tests wrap small bitmap contexts in such passes, read the port back through
// graphicsPort messages and compare retain counts. Passes nest like a stack, and the caller still
// owns the bitmap contexts and must release them.
CGContextRef new_bitmap_context() {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context =
      CGBitmapContextCreate(nullptr, 4, 4, 8, 16, space, kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  return context;
}

id current_context() {
  return send(cls("NSGraphicsContext"), "currentContext");
}

}  // namespace

TEST_F(CocoaTest, ThereIsNoCurrentContextOutsideAPaintPass) {
  EXPECT_EQ(current_context(), nil);
}

TEST_F(CocoaTest, APaintPassMakesAContextOverItsPortCurrent) {
  CGContextRef window = new_bitmap_context();
  CGContextRef sheet = new_bitmap_context();
  {
    qvr::cocoa::CurrentGraphicsContext pass(window);
    EXPECT_EQ(CFGetRetainCount(window), 2) << "the graphics context holds its port";
    id context = current_context();
    ASSERT_NE(context, nil);
    EXPECT_STREQ(object_getClassName(context), "NSGraphicsContext");
    EXPECT_EQ(send<void*>(context, "graphicsPort"), window);
    {
      // A nested pass hides the outer one only until this scope closes, after which the same outer
      // object must be current again, not a fresh wrapper.
      qvr::cocoa::CurrentGraphicsContext inner(sheet);
      EXPECT_EQ(send<void*>(current_context(), "graphicsPort"), sheet);
    }
    EXPECT_EQ(current_context(), context) << "the outer pass's context comes back";
  }
  EXPECT_EQ(current_context(), nil);
  EXPECT_EQ(CFGetRetainCount(window), 1);
  CGContextRelease(window);
  CGContextRelease(sheet);
}

TEST_F(CocoaTest, AGraphicsPortFaultFailsOrRaisesAsArmed) {
  CGContextRef window = new_bitmap_context();
  qvr::cocoa::CurrentGraphicsContext pass(window);
  id context = current_context();
  {
    qvr::support::ScopedFault fault("-[NSGraphicsContext graphicsPort]");
    EXPECT_EQ(send<void*>(context, "graphicsPort"), nullptr);
  }
  // The armed raise fires for one call: the next graphicsPort message answers the real port again.
  qvr::support::fault_arm_raise("-[NSGraphicsContext graphicsPort]",
                                {"NSException", "NSGraphicsContextException", "lost"});
  id thrown = thrown_by([&] { send<void*>(context, "graphicsPort"); });
  ASSERT_NE(thrown, nil);
  EXPECT_EQ(text_of(send(thrown, "name")), "NSGraphicsContextException");
  EXPECT_EQ(send<void*>(context, "graphicsPort"), window);
  // This drops only the test's reference. The pass is destroyed afterwards, and its graphics
  // context still holds a reference of its own on the port.
  CGContextRelease(window);
}
