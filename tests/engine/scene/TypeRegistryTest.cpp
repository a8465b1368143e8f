// The field registry: a type registered after a component of it was made.
#include <gtest/gtest.h>

#include "../core/Fixtures.h"

using namespace engine;
using namespace coretest;

namespace {
// Used nowhere else, so no other test registers it first.
struct Latecomer : Component {
    int calls = 0;
    int size = 0;
    void Call() { ++calls; }
    static void reflect(TypeBuilder<Latecomer>& b) {
        b.field("size", &Latecomer::size).op("Call", &Latecomer::Call);
    }
};
}  // namespace

TEST(TypeRegistry, ATypeRegisteredAfterUseGetsItsNameFieldsAndOperations) {
    World w;
    auto& early = w.createObject("Early").addComponent<Latecomer>();
    EXPECT_THROW(early.invoke("Call", 0), std::logic_error) << "not registered yet";

    const TypeInfo& info = registerType<Latecomer>("TestLatecomer");
    EXPECT_EQ(&early.type(), &info) << "the entry the live component points at";
    EXPECT_EQ(info.name, "TestLatecomer");
    EXPECT_EQ(TypeRegistry::global().find("TestLatecomer"), &info);
    EXPECT_NE(info.field("size"), nullptr);
    ASSERT_TRUE(info.create);
    early.invoke("Call", 0);
    w.step(kFrame);
    EXPECT_EQ(early.calls, 1);
    EXPECT_EQ(&registerType<Latecomer>("AnotherName"), &info) << "registered once";
    EXPECT_EQ(TypeRegistry::global().find("AnotherName"), nullptr);
}
