// CGFunctionQVR, CGShadingQVR, the shading makers and DrawShading through the host: functions
// whose values host code computes in Evaluate, the host references shadings hold on the
// function objects they were made from, and shadings painted into bitmaps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// A block the host made, holding these floats.
ObjectRef float_block(std::vector<float> values) {
  // The size is in bytes, so six floats make a block of 24. The values are copied in, and the
  // vector may go when the function returns.
  ObjectRef block = rt::make_memory_block(long(values.size() * sizeof(float)));
  std::memcpy(rt::memory_block_data(block), values.data(), values.size() * sizeof(float));
  return block;
}

// The pointer leads into the block's memory and does not keep the block alive, so it must not be
// used after the Value that holds the block. During Evaluate that memory is Quartz's own array.
const float* floats_of(const Value& block) {
  return static_cast<const float*>(rt::memory_block_data(block.as_object()));
}
// Writing through this pointer is how a handler delivers its results; they are not in the value it
// returns.
float* writable_floats_of(const Value& block) {
  return static_cast<float*>(rt::memory_block_data(block.as_object()));
}

// The colour components of the ramps the handlers write, at input t.
float red_of(float t) {
  return t;
}
// Green falls while red rises, so a ramp painted backwards or two exchanged components would show.
float green_of(float t) {
  return 1 - t;
}
// Constant but not zero, so a third output that never reached Quartz would show as 0 in place of
// level 64.
const float kBlue = 0.25f;

// Rounds to the nearest level: 0.25 * 255 = 63.75 gives 64, where cutting off would give 63.
int level(double component) {
  return int(std::lround(component * 255));
}

// Each test gets a Ramp class whose Evaluate both logs the call and writes the colours. A test
// makes a function object, gives it a Quartz function with create, makes a shading from it and
// draws; the logged calls then tell which object was asked, for which inputs, and whether it was
// asked at all. Handlers added to plain CGFunctionQVR instances do not go through this log.
class ShadingTest : public PluginTest {
 protected:
  // Host code's subclass of CGFunctionQVR: its Evaluate writes the RGB ramp (t, 1 - t, 0.25)
  // and the test keeps what each evaluation saw.
  const rt::Class* ramp_class = nullptr;
  // The three logs grow together, one entry for each Evaluate on a Ramp, so the same index means
  // the same call.
  std::vector<float> inputs;
  std::vector<long> input_sizes;
  // Bare addresses, for comparison alone. References kept here would hold the function objects
  // alive and defeat the lifetime tests.
  std::vector<rt::Object*> raised_on;

  void SetUp() override {
    // The base set-up has to come first, because the class defined next derives from
    // CGFunctionQVR, which comes with the plug-ins.
    PluginTest::SetUp();
    ramp_class = &runtime.define_class("Ramp", "CGFunctionQVR");
    runtime.set_event_implementation(*ramp_class, "Evaluate",
                                     [this](const ObjectRef& self, std::vector<Value>& args) {
                                       record(self, args);
                                       float t = floats_of(args[0])[0];
                                       // The first argument is the block of inputs and the second
                                       // the block of outputs. Three floats are written whatever
                                       // was declared, so a Ramp has to be created with at least
                                       // three outputs.
                                       float* out = writable_floats_of(args[1]);
                                       out[0] = red_of(t), out[1] = green_of(t), out[2] = kBlue;
                                       return Value();
                                     });
  }

  void record(const ObjectRef& self, std::vector<Value>& args) {
    raised_on.push_back(self.get());
    inputs.push_back(floats_of(args[0])[0]);
    input_sizes.push_back(rt::memory_block_size(args[0].as_object()));
  }

  // Create with one input on [0, 1] and `outputs` outputs on [0, 1].
  void create(const ObjectRef& function, int outputs = 3) {
    std::vector<float> range;
    // Adds one pair for each output: three outputs give {0, 1, 0, 1, 0, 1}, that is 24 bytes.
    for (int i = 0; i < outputs; ++i) range.insert(range.end(), {0, 1});
    call(function, "Create",
         {Value::integer(1), Value(float_block({0, 1})), Value::integer(outputs),
          Value(float_block(range))});
  }
  // An instance fresh from new_instance has no Quartz function, and the shading makers answer nil
  // for it. Creating the function here makes the object ready for use.
  ObjectRef new_ramp() {
    ObjectRef ramp = runtime.new_instance(*ramp_class);
    create(ramp);
    return ramp;
  }

  ObjectRef axial(const ObjectRef& space, CGPoint start, CGPoint end, const ObjectRef& function,
                  bool extend_start = false, bool extend_end = false) {
    // The result is empty when the maker answers nil, so tests that go on to use the shading check
    // it first.
    return runtime
        .call_global("CGShadingCreateAxialQVR",
                     {Value(space), Value(point(start.x, start.y)), Value(point(end.x, end.y)),
                      Value(function), Value::boolean(extend_start), Value::boolean(extend_end)})
        .as_object();
  }
  // The centres are host values here, unlike the plain points of the axial helper, so a test can
  // pass nil for them.
  ObjectRef radial(const ObjectRef& space, Value start, double start_radius, Value end,
                   double end_radius, const ObjectRef& function, bool extend_start = false,
                   bool extend_end = false) {
    return runtime
        .call_global("CGShadingCreateRadialQVR",
                     {Value(space), start, number(start_radius), end, number(end_radius),
                      Value(function), Value::boolean(extend_start), Value::boolean(extend_end)})
        .as_object();
  }
  void draw(const Bitmap& bitmap, const ObjectRef& shading) {
    runtime.call_method(bitmap.context, "DrawShading", {Value(shading)});
  }
};

// ---- Create, and the host references shadings hold --------------------------------------

TEST_F(ShadingTest, CreateMakesAFunctionOwnedByTheInstanceAndEachShadingHoldsTheInstance) {
  long functions = support::live_count("CGFunction");
  ObjectRef function = runtime.new_instance("CGFunctionQVR");
  long references = rt::reference_count(function.get());
  journal_on();
  create(function);
  EXPECT_NE(handle_of<CGFunctionRef>(function), nullptr);
  EXPECT_TRUE(release_of(function));
  // A reference from the Quartz function back to its instance would close a circle: the instance
  // owns the function, and neither could ever be given back.
  EXPECT_EQ(rt::reference_count(function.get()), references)
      << "the function takes no reference: the instance owns it";
  EXPECT_EQ(support::live_count("CGFunction"), functions + 1);
  {
    ObjectRef first = axial(rgb_space(), {0, 0}, {1, 0}, function);
    ObjectRef second = axial(rgb_space(), {0, 0}, {1, 0}, function);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(rt::reference_count(function.get()), references + 2) << "one for each shading";
  }
  // Both shadings went with the scope, and each gave back its reference on the function object.
  EXPECT_EQ(rt::reference_count(function.get()), references);
  // Quartz read the intervals from the blocks' own bytes.
  EXPECT_THAT(lines_of("CGFunctionCreate"),
              ElementsAre(HasSubstr(", 1, [0, 1], 3, [0, 1, 0, 1, 0, 1], ")));
}

struct BlockCase {
  const char* name;
  long domain_bytes;  // -1: a block over memory whose size the host does not know
  int domain_dimension;
  long range_bytes;
  int range_dimension;
  bool made;
};

// An interval is two floats, so one input needs 8 bytes and three outputs need 24. The refused
// sizes, 4 and 20, are each one float less.
const BlockCase kBlockCases[] = {
    {"both hold their intervals", 8, 1, 24, 3, true},
    {"a domain one float short", 4, 1, 24, 3, false},
    {"a range one float short", 8, 1, 20, 3, false},
    {"a negative dimension", 8, -1, 24, 3, false},
    {"blocks of unknown size", -1, 1, -1, 3, true},
};

class CreateBlocks : public ShadingTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(CreateBlocks, CreateLetsQuartzReadOnlyWhatTheBlocksHold) {
  const BlockCase& c = GetParam();
  // Room enough behind every block, so that what Quartz would read lies in memory.
  std::vector<float> behind(64, 0.5f);
  auto block = [&](long bytes) {
    // A wrapped block has no size to check against, so Create has to accept it. Quartz then reads
    // intervals of [0.5, 0.5] from the buffer, which are not reversed and so are valid.
    if (bytes < 0) return rt::wrap_memory(behind.data());
    std::vector<float> intervals(size_t(bytes) / sizeof(float));
    // Alternating 0 and 1 gives proper intervals, so a refusal comes from the block's size or the
    // dimension and not from the values.
    for (size_t i = 0; i < intervals.size(); ++i) intervals[i] = float(i % 2);
    return float_block(intervals);
  };
  ObjectRef function = runtime.new_instance("CGFunctionQVR");
  long references = rt::reference_count(function.get());
  journal_on();
  call(function, "Create",
       {Value::integer(c.domain_dimension), Value(block(c.domain_bytes)),
        Value::integer(c.range_dimension), Value(block(c.range_bytes))});
  EXPECT_EQ(handle_of<CGFunctionRef>(function) != nullptr, c.made);
  // For refused blocks the call to Quartz must not happen at all. A null Handle alone could also
  // mean that Quartz had read the memory and then refused.
  EXPECT_EQ(lines_of("CGFunctionCreate").size(), c.made ? 1u : 0u);
  EXPECT_EQ(rt::reference_count(function.get()), references);
}

INSTANTIATE_TEST_SUITE_P(Blocks, CreateBlocks, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(ShadingTest, CreateTwiceReleasesTheFirstFunctionWhichAShadingKeepsUntilItGoes) {
  long functions = support::live_count("CGFunction");
  ObjectRef function = runtime.new_instance(*ramp_class);
  long references = rt::reference_count(function.get());
  create(function);
  // Kept for comparison with the second function. The Handle is overwritten by the next Create, so
  // it has to be read now.
  CGFunctionRef first = handle_of<CGFunctionRef>(function);
  // A shading keeps the first function alive past the second Create.
  ObjectRef shading = axial(rgb_space(), {0, 0}, {1, 0}, function);
  ASSERT_TRUE(shading);
  create(function);
  CGFunctionRef second = handle_of<CGFunctionRef>(function);
  // The addresses are sure to differ because the first function is still alive, held by the
  // shading, and its memory cannot have been used again.
  EXPECT_NE(second, first);
  EXPECT_EQ(support::live_count("CGFunction"), functions + 2);
  // The shading's reference is on the function object, not on one Quartz function, so replacing
  // the function neither drops nor doubles it.
  EXPECT_EQ(rt::reference_count(function.get()), references + 1) << "the shading's";

  shading.reset();  // Quartz frees the first function
  EXPECT_EQ(support::live_count("CGFunction"), functions + 1);
  EXPECT_EQ(rt::reference_count(function.get()), references);
}

TEST_F(ShadingTest, ACreateQuartzRefusesLeavesNoFunctionAfterGivingBackTheOldOne) {
  long functions = support::live_count("CGFunction");
  ObjectRef function = runtime.new_instance("CGFunctionQVR");
  long references = rt::reference_count(function.get());
  create(function);
  // A reversed interval.
  call(function, "Create",
       {Value::integer(1), Value(float_block({1, 0})), Value::integer(1),
        Value(float_block({0, 1}))});
  // The old function is not kept as a fallback: after the refusal the Handle is null and the live
  // count is back at its start. Release stays true, which is harmless with nothing to release.
  EXPECT_EQ(handle_of<CGFunctionRef>(function), nullptr);
  EXPECT_TRUE(release_of(function));
  EXPECT_EQ(support::live_count("CGFunction"), functions);
  EXPECT_EQ(rt::reference_count(function.get()), references);
}

// ---- Evaluate -----------------------------------------------------------------------------

TEST_F(ShadingTest, AnAxialShadingPaintsTheRampEvaluateWritesWithBoundedEvaluations) {
  // Twice as many columns as the 1024 evaluations allowed below, so evaluating once for each
  // column would fail the test.
  const int width = 2048;
  Bitmap bitmap(runtime, rgb_space(), width, 2);
  ObjectRef function = new_ramp();
  ObjectRef shading = axial(rgb_space(), {0, 0}, {CGFloat(width), 0}, function);
  ASSERT_TRUE(shading);
  draw(bitmap, shading);

  ASSERT_FALSE(inputs.empty());
  EXPECT_LE(inputs.size(), 1024u);
  // Both ends of the domain must be sampled exactly; otherwise the colours at the shading's ends
  // would be slightly off.
  EXPECT_EQ(*std::min_element(inputs.begin(), inputs.end()), 0.0f);
  EXPECT_EQ(*std::max_element(inputs.begin(), inputs.end()), 1.0f);
  // The blocks are made over Quartz's own arrays: the host knows no size for them.
  EXPECT_THAT(input_sizes, ::testing::Each(-1L));
  for (rt::Object* self : raised_on) EXPECT_EQ(self, function.get());

  for (int x = 0; x < width; x += 97) {
    SCOPED_TRACE(x);
    // The colour is compared at the pixel's centre. Column 97 has t = 97.5 / 2048, about 0.0476,
    // so red is level 12 and green level 243. One level of tolerance allows for colours taken
    // between two evaluations.
    float t = (x + 0.5f) / width;
    Rgba pixel = bitmap.at(x, 1);
    EXPECT_NEAR(pixel.r, level(red_of(t)), 1);
    EXPECT_NEAR(pixel.g, level(green_of(t)), 1);
    EXPECT_NEAR(pixel.b, level(kBlue), 1);
    EXPECT_EQ(pixel.a, 255);
  }
}

TEST_F(ShadingTest, AGrayShadingTakesOneComponentFromEvaluate) {
  Bitmap bitmap(runtime, rgb_space(), 256, 1);
  ObjectRef function = runtime.new_instance("CGFunctionQVR");
  // A gray space takes one component, so the function declares one output and the handler below
  // writes a single float.
  create(function, 1);
  // The handler belongs to this one instance, not to its class, so the fixture's logs stay empty
  // in this test.
  runtime.add_handler(function, "Evaluate", [](const ObjectRef&, std::vector<Value>& args) {
    writable_floats_of(args[1])[0] = floats_of(args[0])[0];
    return Value();
  });
  ObjectRef shading =
      axial(color_space(CGColorSpaceCreateDeviceGray()), {0, 0}, {256, 0}, function);
  ASSERT_TRUE(shading);
  draw(bitmap, shading);
  for (int x : {0, 64, 128, 200, 255}) {
    SCOPED_TRACE(x);
    int wanted = level((x + 0.5) / 256);
    Rgba pixel = bitmap.at(x, 0);
    EXPECT_NEAR(pixel.r, wanted, 1);
    // Gray painted into an RGB bitmap must give three equal channels, with no tolerance between
    // them.
    EXPECT_EQ(pixel.g, pixel.r);
    EXPECT_EQ(pixel.b, pixel.r);
  }
}

TEST_F(ShadingTest, ARadialShadingBlendsFromTheStartCircleToTheEndCircle) {
  Bitmap bitmap(runtime, rgb_space(), 64, 64);
  ObjectRef function = new_ramp();
  // From a circle of radius 4 to one of radius 28, both around (32, 32).
  ObjectRef shading =
      radial(rgb_space(), Value(point(32, 32)), 4, Value(point(32, 32)), 28, function);
  ASSERT_TRUE(shading);
  draw(bitmap, shading);
  for (int x : {37, 44, 50, 58}) {
    SCOPED_TRACE(x);
    // The distance from the centre, less the start radius, over the 24 between the radii. Column
    // 44 gives (44.5 - 32 - 4) / 24, about 0.354, which is red level 90. The formula leaves out
    // that the row's centre lies half a pixel above the circles' centre; the tolerance of two
    // levels covers it.
    float t = (x + 0.5f - 32 - 4) / 24;
    Rgba pixel = bitmap.at(x, 32);
    EXPECT_NEAR(pixel.r, level(red_of(t)), 2);
    EXPECT_NEAR(pixel.g, level(green_of(t)), 2);
  }
  // Inside the start circle and outside the end circle nothing is painted.
  EXPECT_EQ(bitmap.at(33, 32), (Rgba{0, 0, 0, 0}));
  // This pixel's centre is 30.5 to the right of the circles' centre, past the end radius of 28.
  // The one above is 1.5 away, within the start radius of 4.
  EXPECT_EQ(bitmap.at(62, 32), (Rgba{0, 0, 0, 0}));
}

TEST_F(ShadingTest, AHandlerAddedToAPlainInstanceIsRaisedAndWithoutOneQuartzKeepsItsOutputs) {
  Bitmap with(runtime, rgb_space(), 32, 1), without(runtime, rgb_space(), 32, 1);
  ObjectRef handled = runtime.new_instance("CGFunctionQVR");
  ObjectRef unhandled = runtime.new_instance("CGFunctionQVR");
  create(handled);
  create(unhandled);
  int evaluations = 0;
  runtime.add_handler(handled, "Evaluate", [&](const ObjectRef&, std::vector<Value>& args) {
    ++evaluations;
    float* out = writable_floats_of(args[1]);
    // Half of 255 is 127.5, which rounds to the green level 128 expected below.
    out[0] = 1, out[1] = 0.5f, out[2] = 0;
    return Value();
  });
  // The shading is a temporary that goes at the end of this statement. That is enough because the
  // evaluations take place during the drawing call.
  draw(with, axial(rgb_space(), {0, 0}, {32, 0}, handled));
  // Without a handler the area is still painted, in opaque black. An untouched pixel would have
  // alpha 0 instead of 255.
  draw(without, axial(rgb_space(), {0, 0}, {32, 0}, unhandled));
  EXPECT_GT(evaluations, 0);
  EXPECT_EQ(with.at(5, 0), (Rgba{255, 128, 0, 255}));
  // Quartz begins each evaluation with zero outputs; nobody changed them.
  EXPECT_EQ(without.at(5, 0), (Rgba{0, 0, 0, 255}));
}

TEST_F(ShadingTest, AnExceptionInEvaluateReachesTheDrawingCallerAndEveryBlockIsGivenBack) {
  Bitmap bitmap(runtime, rgb_space(), 32, 1);
  ObjectRef function = runtime.new_instance("CGFunctionQVR");
  create(function);
  ObjectRef shading = axial(rgb_space(), {0, 0}, {32, 0}, function);
  // Counted after the bitmap, function and shading exist, so that a difference later on comes from
  // the evaluations.
  long blocks = support::live_count("host:memoryblock");
  ASSERT_GT(blocks, 0);  // the bitmap's pixels at least
  int evaluations = 0;
  // The return type is spelled out because the body has no return statement to deduce it from.
  runtime.add_handler(function, "Evaluate", [&](const ObjectRef&, std::vector<Value>&) -> Value {
    ++evaluations;
    // One block for the inputs and one for the outputs. Should an evaluation follow one that had
    // left its blocks behind, the count here would be higher.
    EXPECT_EQ(support::live_count("host:memoryblock"), blocks + 2);
    rt::throw_exception("UnsupportedOperationException", "no colours today");
  });
  try {
    draw(bitmap, shading);
    // Reached only if the exception was swallowed between Evaluate and the drawing call.
    ADD_FAILURE() << "DrawShading returned normally";
  } catch (const rt::HostException& e) {
    EXPECT_EQ(e.class_name(), "UnsupportedOperationException");
    EXPECT_EQ(e.message(), "no colours today");
  }
  EXPECT_GT(evaluations, 0);
  // The exception passed through the code that made the two blocks, so this shows that they are
  // given back on that way out as well.
  EXPECT_EQ(support::live_count("host:memoryblock"), blocks);
}

// ---- The instance outlives host code's references -----------------------------------------

TEST_F(ShadingTest, AShadingDrawnAfterHostCodeDroppedItsFunctionStillRaisesEvaluateOnIt) {
  Bitmap bitmap(runtime, rgb_space(), 64, 1);
  ObjectRef function = new_ramp();
  // Only the address is kept; another ObjectRef would hold the instance alive and hide a missing
  // reference from the shading.
  rt::Object* instance = function.get();
  ObjectRef shading = axial(rgb_space(), {0, 0}, {64, 0}, function);
  ASSERT_TRUE(shading);
  function.reset();
  // After the reset the shading holds the last reference, and this is what keeps the object there
  // for Quartz to raise Evaluate on.
  EXPECT_EQ(support::live_count("host:Ramp"), 1);
  EXPECT_TRUE(rt::is_live_object(instance));

  draw(bitmap, shading);
  ASSERT_FALSE(raised_on.empty());
  for (rt::Object* self : raised_on) EXPECT_EQ(self, instance);
  // Column 16 has its centre at 16.5 / 64 = 0.258, red level 66, so the surviving object still
  // writes the right colours.
  EXPECT_NEAR(bitmap.at(16, 0).r, level(red_of(16.5f / 64)), 1);
}

// Functions made and dropped by host code while the runtime goes on running: once host code
// holds neither a function object nor a shading made from it, both are given back.
struct DropCase {
  const char* name;
  bool with_shading;
  bool function_first;  // host code drops the function object before the shading
};

TEST_F(ShadingTest, FunctionsAndTheirShadingsAreGivenBackOnceHostCodeHoldsNeither) {
  const int kCount = 100;
  for (const DropCase& c : {DropCase{"functions alone", false, false},
                            DropCase{"function objects dropped first", true, true},
                            DropCase{"shadings dropped first", true, false}}) {
    SCOPED_TRACE(c.name);
    std::vector<ObjectRef> functions, shadings;
    for (int i = 0; i < kCount; ++i) {
      functions.push_back(new_ramp());
      ASSERT_NE(handle_of<CGFunctionRef>(functions.back()), nullptr);
      if (c.with_shading) shadings.push_back(axial(rgb_space(), {0, 0}, {8, 0}, functions.back()));
    }
    // The counts are absolute, not relative to a baseline, so each round also depends on the one
    // before having left nothing behind.
    EXPECT_EQ(support::live_count("CGFunction"), kCount);
    EXPECT_EQ(support::live_count("host:Ramp"), kCount);
    if (c.function_first) {
      functions.clear();
      // Each shading still draws with its function, raising Evaluate on the dropped object.
      EXPECT_EQ(support::live_count("host:Ramp"), kCount);
      Bitmap bitmap(runtime, rgb_space(), 8, 1);
      // Cleared so that the check after the drawing sees evaluations from this drawing and no
      // others.
      raised_on.clear();
      draw(bitmap, shadings.front());
      EXPECT_FALSE(raised_on.empty());
      EXPECT_NEAR(bitmap.at(4, 0).r, level(red_of(4.5f / 8)), 1);
    }
    // Which of these two calls drops the last references depends on the case. When the function
    // objects were dropped first, it is the clearing of the shadings, and the second call finds an
    // empty vector; otherwise the function objects last until the second.
    shadings.clear();
    functions.clear();
    EXPECT_EQ(support::live_count("CGFunction"), 0);
    EXPECT_EQ(support::live_count("CGShading"), 0);
    EXPECT_EQ(support::live_count("host:Ramp"), 0);
    EXPECT_EQ(support::live_count("host:CGShadingQVR"), 0);
  }
}

TEST_F(ShadingTest, AShadingHostCodeKeepsWithReleaseFalseKeepsItsFunctionObject) {
  ObjectRef function = new_ramp();
  rt::Object* instance = function.get();
  ObjectRef shading = axial(rgb_space(), {0, 0}, {8, 0}, function);
  ASSERT_TRUE(shading);
  // From here on, destroying the host object leaves the Quartz shading alive, and with it the
  // reference on the function object.
  runtime.set_property(shading, "Release", Value::boolean(false));
  // The Handle must be saved before the reset, as it is the one way left to reach the shading.
  int32_t kept = int32_t(runtime.get_property(shading, "Handle").as_integer());
  shading.reset();
  function.reset();
  ASSERT_EQ(support::live_count("host:Ramp"), 1) << "the kept shading may still be drawn";

  // Host code draws the kept shading through another instance: Evaluate finds its object.
  ObjectRef other = runtime.new_instance("CGShadingQVR");
  // This instance merely borrows the shading: its Release is never set, and the test drops the
  // shading itself further down.
  runtime.set_property(other, "Handle", Value::integer(kept));
  Bitmap bitmap(runtime, rgb_space(), 8, 1);
  draw(bitmap, other);
  ASSERT_FALSE(raised_on.empty());
  EXPECT_EQ(raised_on.front(), instance);
  // Going through uint32_t keeps a handle above 0x7FFFFFFF, negative as an int32_t, from being
  // sign-extended if it is widened.
  CGShadingRelease(reinterpret_cast<CGShadingRef>(uintptr_t(uint32_t(kept))));
  // Nothing tells the plug-in that the kept shading is gone: its function object stays, with
  // its function, for as long as the runtime.
  expect_left_alive({{"host:Ramp", 1}, {"CGFunction", 1}});
}

TEST(FunctionLifetime, NothingOutlivesTheRuntimeThatMadeIt) {
  long functions = support::live_count("CGFunction"), shadings = support::live_count("CGShading");
  {
    // Declared first in the scope and so destroyed last: the references below go before the
    // runtime does, and the checks after the scope see the state once both are gone.
    rt::Runtime runtime;
    runtime.load_standard_plugins();
    ObjectRef function = runtime.new_instance("CGFunctionQVR");
    ObjectRef domain = float_block({0, 1}), range = float_block({0, 1});
    std::vector<Value> args = {Value::integer(1), Value(domain), Value::integer(1), Value(range)};
    runtime.call_method(function, "Create", args);
    ObjectRef gray = runtime.new_instance("CGColorSpaceQVR");
    *static_cast<CGColorSpaceRef*>(rt::instance_data(
        gray.get(), runtime.get_class("CGColorSpaceQVR"))) = CGColorSpaceCreateDeviceGray();
    // Nil centres stand for the origin, so this is a disc of radius 5 around (0, 0). The shading
    // is never drawn; it is here for its hold on the function.
    ObjectRef shading =
        runtime
            .call_global("CGShadingCreateRadialQVR",
                         {Value(gray), Value(), number(0), Value(), number(5), Value(function),
                          Value::boolean(false), Value::boolean(false)})
            .as_object();
    ASSERT_TRUE(shading);
    EXPECT_EQ(support::live_count("CGFunction"), functions + 1);
    EXPECT_EQ(support::live_count("CGShading"), shadings + 1);
  }
  EXPECT_EQ(support::live_count("CGFunction"), functions);
  EXPECT_EQ(support::live_count("CGShading"), shadings);
  EXPECT_EQ(support::live_count("host:CGFunctionQVR"), 0);
}

// ---- The shading makers -------------------------------------------------------------------

TEST_F(ShadingTest, TheMakersGiveNilWithoutAColourSpaceOrAFunction) {
  ObjectRef made = new_ramp();
  // The object exists but its Handle is null, which the makers have to tell apart from a usable
  // function just as they do nil.
  ObjectRef never_created = runtime.new_instance(*ramp_class);
  ObjectRef space = rgb_space();
  struct Case {
    const char* name;
    ObjectRef space, function;
  };
  const Case cases[] = {{"nil function", space, nullptr},
                        {"function never created", space, never_created},
                        {"nil colour space", nullptr, made}};
  journal_on();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(axial(c.space, {0, 0}, {1, 1}, c.function));
    EXPECT_FALSE(radial(c.space, Value(), 0, Value(), 1, c.function));
  }
  // The makers turn these cases away before calling Quartz, and the count below shows that they
  // leave no empty shading object behind either.
  EXPECT_THAT(lines_of("CGShadingCreateAxial"), IsEmpty());
  EXPECT_THAT(lines_of("CGShadingCreateRadial"), IsEmpty());
  EXPECT_EQ(support::live_count("host:CGShadingQVR"), 0);
}

TEST_F(ShadingTest, TheMakersPassTheirGeometryInOrderNilPointsBeingTheOrigin) {
  ObjectRef function = new_ramp();
  ObjectRef space = rgb_space();
  journal_on();
  // The numbers differ within each call, as do the two extend flags, so exchanged arguments would
  // change the journal line. In this call the nil centres appear as {0, 0}.
  ObjectRef shading = radial(space, Value(), 2.5, Value(), 7, function, false, true);
  ObjectRef moved = radial(space, Value(point(1, 2)), 0.1, Value(point(3, 4)), 5, function, true);
  ObjectRef line = axial(space, {1, 2}, {3, 4}, function, true, false);
  ASSERT_TRUE(shading && moved && line);
  EXPECT_TRUE(release_of(shading));
  EXPECT_THAT(lines_of("CGShadingCreateRadial"),
              ElementsAre(HasSubstr(", {0, 0}, 2.5, {0, 0}, 7, func1, false, true)"),
                          HasSubstr(", {1, 2}, 0.1, {3, 4}, 5, func1, true, false)")));
  EXPECT_THAT(lines_of("CGShadingCreateAxial"),
              ElementsAre(HasSubstr(", {1, 2}, {3, 4}, func1, true, false)")));
}

TEST_F(ShadingTest, ExtendFlagsPaintPastTheirEndsAndCountByTheirLowestByte) {
  using Axial = void* (*)(void*, void*, void*, void*, int, int);
  // The raw function is called so that the extend parameters can hold 0x100 and the like, with
  // more than their lowest byte set.
  auto make_axial =
      reinterpret_cast<Axial>(runtime.global_methods("CGShadingCreateAxialQVR").at(0)->function);
  ObjectRef function = new_ramp(), space = rgb_space();
  // The axis runs from 16 to 48 in a bitmap 64 wide, which leaves 16 columns on each side that are
  // painted only when the shading is extended.
  ObjectRef start = point(16, 0), end = point(48, 0);
  struct Case {
    int extend_start, extend_end;
    bool before_painted, after_painted;
  };
  // 0x100 and 0x200 have a zero lowest byte and count as false, though as whole ints they are not
  // zero. 0x101 and 0x201 have 1 there and count as true.
  for (Case c : {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{0x100, 0x200, false, false},
                 Case{0x101, 0x201, true, true}}) {
    SCOPED_TRACE(std::to_string(c.extend_start) + " " + std::to_string(c.extend_end));
    // The raw call hands its reference to the caller, so it is adopted; counting it once more
    // would keep each shading alive after its round.
    ObjectRef shading = ObjectRef::adopt(static_cast<rt::Object*>(make_axial(
        space.get(), start.get(), end.get(), function.get(), c.extend_start, c.extend_end)));
    ASSERT_TRUE(shading);
    Bitmap bitmap(runtime, rgb_space(), 64, 1);
    draw(bitmap, shading);
    EXPECT_EQ(bitmap.at(4, 0).a, c.before_painted ? 255 : 0);
    EXPECT_EQ(bitmap.at(60, 0).a, c.after_painted ? 255 : 0);
    if (c.before_painted) {
      // Red is 0 in an unpainted pixel too, so the alpha check before this one is what proves that
      // the start side was painted.
      EXPECT_EQ(bitmap.at(4, 0).r, 0);  // the colour at the start
    }
    if (c.after_painted) {
      EXPECT_EQ(bitmap.at(60, 0).r, 255);  // the colour at the end
    }
    EXPECT_EQ(bitmap.at(32, 0).a, 255);
  }
}

// ---- Shading ownership --------------------------------------------------------------------

TEST_F(ShadingTest, AShadingInstanceReleasesItsShadingOnlyWhenReleaseIsSet) {
  long shadings = support::live_count("CGShading");
  ObjectRef function = new_ramp();
  ObjectRef owned = axial(rgb_space(), {0, 0}, {1, 0}, function);
  ObjectRef kept = axial(rgb_space(), {0, 0}, {1, 0}, function);
  ASSERT_TRUE(owned && kept);
  EXPECT_EQ(support::live_count("CGShading"), shadings + 2);
  journal_on();
  owned.reset();
  EXPECT_THAT(lines_of("CGShadingRelease"), SizeIs(1));
  EXPECT_EQ(support::live_count("CGShading"), shadings + 1);

  // Read while the instance still exists. After the reset this pointer is all the test has for
  // releasing the shading.
  CGShadingRef kept_shading = handle_of<CGShadingRef>(kept);
  runtime.set_property(kept, "Release", Value::boolean(false));
  kept.reset();
  // Still one more than at the start: the instance went without touching its shading. The test's
  // own release then brings the count back.
  EXPECT_EQ(support::live_count("CGShading"), shadings + 1);
  CGShadingRelease(kept_shading);
  EXPECT_EQ(support::live_count("CGShading"), shadings);
  // The kept shading's function object stays, with its function, for as long as the runtime.
  expect_left_alive({{"host:Ramp", 1}, {"CGFunction", 1}});
}

TEST(ShadingMakers, AShadingTheHostCannotWrapIsReleased) {
  long shadings = support::live_count("CGShading");
  rt::Runtime runtime;
  // With this host function withheld, the plug-in can make the Quartz shading but not the object
  // to return it in.
  runtime.withhold("PluginNewInstance");
  runtime.load_standard_plugins();
  ObjectRef function = runtime.new_instance("CGFunctionQVR");
  ObjectRef domain = float_block({0, 1}), range = float_block({0, 1});
  std::vector<Value> args = {Value::integer(1), Value(domain), Value::integer(1), Value(range)};
  runtime.call_method(function, "Create", args);
  ObjectRef gray = runtime.new_instance("CGColorSpaceQVR");
  *static_cast<CGColorSpaceRef*>(rt::instance_data(
      gray.get(), runtime.get_class("CGColorSpaceQVR"))) = CGColorSpaceCreateDeviceGray();
  support::journal_clear();
  // The journal covers the maker's call alone, so the single line expected afterwards must come
  // from it.
  support::journal_enable(true);
  Value made = runtime.call_global("CGShadingCreateAxialQVR",
                                   {Value(gray), Value(), Value(), Value(function),
                                    Value::boolean(false), Value::boolean(false)});
  support::journal_enable(false);
  EXPECT_TRUE(made.is_nil());
  // Quartz did make a shading here, unlike the cases turned away for want of a function or colour
  // space. The nil answer together with the unchanged live count therefore means that it was
  // released again.
  EXPECT_THAT(support::journal_lines_starting("CGShadingCreateAxial("), SizeIs(1));
  EXPECT_EQ(support::live_count("CGShading"), shadings);
  support::journal_clear();
}

// ---- DrawShading --------------------------------------------------------------------------

TEST_F(ShadingTest, DrawShadingWithoutAShadingCallsNothing) {
  Bitmap bitmap(runtime, rgb_space(), 8, 1);
  ObjectRef empty = runtime.new_instance("CGShadingQVR");
  journal_on();
  draw(bitmap, nullptr);
  // An instance that never got a shading has a null Handle and is treated like nil: no call to
  // Quartz, and the bitmap stays transparent.
  draw(bitmap, empty);
  EXPECT_THAT(lines_of("CGContextDrawShading"), IsEmpty());
  EXPECT_EQ(bitmap.at(3, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(ShadingTest, DrawShadingPaintsThroughTheClipEvaluatingDuringTheCall) {
  Bitmap bitmap(runtime, rgb_space(), 64, 4);
  // The function object is a temporary, so once this line is done the shading alone keeps it alive
  // for the drawing below.
  ObjectRef shading = axial(rgb_space(), {0, 0}, {64, 0}, new_ramp());
  // The clip covers columns 8 to 15, while the shading would paint all 64. The checks at the end
  // look at the first and last column inside it and at their neighbours outside.
  runtime.call_method(bitmap.context, "ClipToRect", {Value(rect(8, 0, 8, 4))});
  journal_on();
  draw(bitmap, shading);
  EXPECT_THAT(lines_of("CGContextDrawShading"), SizeIs(1));
  // Making the shading and setting the clip are not checked for evaluations; what matters is that
  // some have happened by the time the drawing call returns.
  EXPECT_FALSE(inputs.empty());
  EXPECT_EQ(bitmap.at(7, 1).a, 0);
  EXPECT_EQ(bitmap.at(8, 1).a, 255);
  EXPECT_EQ(bitmap.at(15, 1).a, 255);
  EXPECT_EQ(bitmap.at(16, 1).a, 0);
}

}  // namespace
