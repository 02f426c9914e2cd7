// The CGContextQVR destructor as the host runs it: a port context is ended on its port through
// the instance's own context field, an owned context is released, a GWorld is disposed of
// after the context that draws into it, and each is given back once. The instances are made as
// the host makes them (zeroed, no constructor) and their fields written where the record lies.
#include <Carbon/Carbon.h>
#include <REALplugin.h>

#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

uint32_t word(const void* pointer) {
  return uint32_t(reinterpret_cast<uintptr_t>(pointer));
}

class ContextDestructorTest : public PluginTest {
 protected:
  ObjectRef new_context_instance() { return runtime.new_instance("CGContextQVR"); }
  ContextFields* fields(const ObjectRef& instance) { return context_fields(runtime, instance); }
  // Runs the destructor the plug-in registered, as the host does when an instance dies, but
  // on a live instance so that its record can be read afterwards.
  void run_destructor(const ObjectRef& instance) {
    auto destructor =
        reinterpret_cast<void (*)(REALobject)>(runtime.get_class("CGContextQVR").destructor());
    ASSERT_NE(destructor, nullptr);
    destructor(reinterpret_cast<REALobject>(instance.get()));
  }
  // What the destructor may give back, in the order it was given back.
  static std::vector<std::string> give_backs() {
    std::vector<std::string> found;
    for (const std::string& line : support::journal_lines())
      for (const char* call : {"QDEndCGContext(", "CGContextRelease(", "DisposeGWorld("})
        if (line.rfind(call, 0) == 0) found.push_back(line);
    return found;
  }

  static GWorldPtr new_gworld() {
    Rect bounds = {0, 0, 4, 6};
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    return world;
  }
  static CGContextRef begin(GWorldPtr world) {
    CGContextRef context = nullptr;
    EXPECT_EQ(QDBeginCGContext(world, &context), noErr);
    return context;
  }
  static CGContextRef create_for_port(GWorldPtr world) {
    CGContextRef context = nullptr;
    EXPECT_EQ(CreateCGContextForPort(world, &context), noErr);
    return context;
  }
  // True when the port takes a new begin (and ends it again at once).
  static bool begins_again(GWorldPtr world) {
    CGContextRef context = nullptr;
    if (QDBeginCGContext(world, &context) != noErr) return false;
    return QDEndCGContext(world, &context) == noErr;
  }
};

TEST_F(ContextDestructorTest, APortContextIsEndedOnItsPortThroughTheContextField) {
  GWorldPtr world = new_gworld();
  CGContextRef context = begin(world);
  ObjectRef instance = new_context_instance();
  ContextFields* record = fields(instance);
  record->context = word(context);
  record->port = word(world);

  journal_on();
  std::string expected = "QDEndCGContext(" + support::tag(world, "gworld") + ", " +
                         support::tag(&record->context, "var") + " {" +
                         support::tag(context, "ctx") + "}) -> 0";
  instance.reset();  // the last reference: the host runs the destructor
  EXPECT_THAT(give_backs(), ElementsAre(expected));
  EXPECT_EQ(support::live_count("CGContext"), 0) << "ending the context gave it back";
  EXPECT_TRUE(begins_again(world)) << "the port is no longer begun";
  DisposeGWorld(world);
}

// Each combination of fields a maker leaves, through the registered destructor on a live
// instance: what is given back and in what order, and the record afterwards. Dropping the
// instance then runs the destructor again, which must give back nothing more.
enum class Held { nothing, port_context, owned_context };

struct DestructorCase {
  const char* name;
  Held context;
  bool gworld;
  std::vector<std::string> calls;  // the give-backs, with ctx1, gworld1 and var1 as tagged
};

void PrintTo(const DestructorCase& c, std::ostream* out) {
  *out << c.name;
}

class ContextDestructorCases : public ContextDestructorTest,
                               public ::testing::WithParamInterface<DestructorCase> {};

TEST_P(ContextDestructorCases, GiveBackWhatTheFieldsHoldOnceAndClearThem) {
  const DestructorCase& c = GetParam();
  journal_on();
  GWorldPtr world = new_gworld();
  support::tag(world, "gworld");  // gworld1
  CGContextRef context = nullptr;
  if (c.context == Held::port_context) context = begin(world);
  if (c.context == Held::owned_context) context = create_for_port(world);
  ObjectRef instance = new_context_instance();
  ContextFields* record = fields(instance);
  record->context = word(context);
  record->port = c.context == Held::port_context ? word(world) : 0;
  record->gworld = c.gworld ? word(world) : 0;
  record->status = -108;
  support::tag(context, "ctx");           // ctx1
  support::tag(&record->context, "var");  // var1

  run_destructor(instance);
  EXPECT_EQ(give_backs(), c.calls);
  EXPECT_EQ(record->context, 0u);
  EXPECT_EQ(record->gworld, 0u);
  EXPECT_EQ(record->port, 0u);
  EXPECT_EQ(record->status, -108) << "the status field keeps its value";
  EXPECT_EQ(support::live_count("CGContext"), 0);
  EXPECT_EQ(support::live_count("GWorld"), c.gworld ? 0 : 1);

  instance.reset();
  EXPECT_EQ(give_backs(), c.calls) << "the second run gave something back again";
  if (!c.gworld) {
    if (c.context != Held::owned_context) {
      EXPECT_TRUE(begins_again(world)) << "a port context left the port begun";
    }
    DisposeGWorld(world);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ContextDestructorCases,
    ::testing::Values(
        DestructorCase{"Nothing", Held::nothing, false, {}},
        DestructorCase{"PortContext",
                       Held::port_context,
                       false,
                       {"QDEndCGContext(gworld1, var1 {ctx1}) -> 0"}},
        DestructorCase{"OwnedContext", Held::owned_context, false, {"CGContextRelease(ctx1)"}},
        DestructorCase{"GWorldOnly", Held::nothing, true, {"DisposeGWorld(gworld1)"}},
        DestructorCase{"OwnedContextOverItsGWorld",
                       Held::owned_context,
                       true,
                       {"CGContextRelease(ctx1)", "DisposeGWorld(gworld1)"}},
        DestructorCase{"PortContextOnItsGWorld",
                       Held::port_context,
                       true,
                       {"QDEndCGContext(gworld1, var1 {ctx1}) -> 0", "DisposeGWorld(gworld1)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContextDestructorTest, AnOwnedContextOnABegunPortIsReleasedAndThePortStaysBegun) {
  GWorldPtr world = new_gworld();
  CGContextRef begun = begin(world);
  ObjectRef instance = new_context_instance();
  fields(instance)->context = word(create_for_port(world));
  journal_on();
  instance.reset();
  EXPECT_THAT(lines_of("QDEndCGContext"), IsEmpty());
  EXPECT_THAT(lines_of("CGContextRelease"), ::testing::SizeIs(1));
  EXPECT_EQ(support::live_count("CGContext"), 1) << "only the begun context is left";
  EXPECT_FALSE(begins_again(world));
  EXPECT_EQ(QDEndCGContext(world, &begun), noErr);
  DisposeGWorld(world);
}

TEST_F(ContextDestructorTest, AHandleSetToZeroOnAPortContextEndsNothing) {
  GWorldPtr world = new_gworld();
  CGContextRef begun = begin(world);
  ObjectRef instance = new_context_instance();
  ContextFields* record = fields(instance);
  record->context = word(begun);
  record->port = word(world);
  runtime.set_property(instance, "Handle", integer(0));
  EXPECT_EQ(record->context, 0u);
  journal_on();
  instance.reset();
  EXPECT_THAT(give_backs(), IsEmpty());
  EXPECT_EQ(support::live_count("CGContext"), 1) << "the context that was held is still alive";
  EXPECT_FALSE(begins_again(world)) << "the port is still begun";
  EXPECT_EQ(QDEndCGContext(world, &begun), noErr);
  DisposeGWorld(world);
}

}  // namespace
