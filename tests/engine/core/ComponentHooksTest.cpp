// The world calls update and lateUpdate only on the types that have them:
// which hooks a type overrides is read from the type itself, and a type whose
// override cannot be seen counts as having one.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

using namespace engine;
using namespace coretest;

namespace {

struct Plain : Component {
    void start() override { note(object().name() + ".start"); }
};
struct Updates : Component {
    void update() override { note(object().name() + ".update"); }
};
struct LateOnly : Component {
    void lateUpdate() override { note(object().name() + ".lateUpdate"); }
};
struct Inherits : Updates {};  // its update is its base's
class Hidden : public Component {
    void update() override { note(object().name() + ".update"); }
    void lateUpdate() override { note(object().name() + ".lateUpdate"); }
};

static_assert(hooksOf<Plain>() == 0);
static_assert(hooksOf<Updates>() == kUpdateHook);
static_assert(hooksOf<LateOnly>() == kLateUpdateHook);
static_assert(hooksOf<Inherits>() == kUpdateHook);
static_assert(hooksOf<Hidden>() == kAllHooks);

TEST(ComponentHooks, EveryKindOfOverrideIsCalledInCreationOrder) {
    TraceScope t;
    World w;
    w.createObject("plain").addComponent<Plain>();
    w.createObject("late").addComponent<LateOnly>();
    w.createObject("inherits").addComponent<Inherits>();
    w.createObject("hidden").addComponent<Hidden>();
    w.createObject("updates").addComponent<Updates>();
    w.step(kFrame);
    EXPECT_EQ(t.with("pdate"), (Trace{"inherits.update", "hidden.update", "updates.update",
                                      "late.lateUpdate", "hidden.lateUpdate"}));
    EXPECT_EQ(t.count("plain.start"), 1u);
}

TEST(ComponentHooks, ATypeMadeByNameKeepsItsHooks) {
    struct ByName : Component {
        void lateUpdate() override { note("byName.lateUpdate"); }
    };
    const TypeInfo& type = registerType<ByName>("ComponentHooksTest.ByName");
    EXPECT_EQ(type.hooks, kLateUpdateHook);
    TraceScope t;
    World w;
    w.createObject("o").addComponent(type);
    w.step(kFrame);
    w.step(kFrame);
    EXPECT_EQ(t.count("byName.lateUpdate"), 2u);
}

}  // namespace
