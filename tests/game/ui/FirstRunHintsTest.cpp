// First-run guidance: a hint before an obstacle in the runner's lane that
// needs a move not made yet, gone when the move is made; the moves made are
// kept under "tutorial.movesDone", so a later run hints only what is left and
// a player who has made all four never sees a hint again.
#include <memory>

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Text.h"
#include "game/track/Item.h"
#include "game/ui/run/FirstRunHints.h"
#include "tests/game/runner/RunnerRig.h"

using namespace runrig;
using game::FirstRunHints;
using game::Item;

namespace {

// Builds the runner rig over the caller's store, then the hint with its arrow and caption, and the
// component that drives them. The moves made live in the store, so a second Guided over the same
// store acts as a later run. The store must outlive the Guided, and hintObj and hints point into
// the world that rig holds.
struct Guided {
    explicit Guided(engine::PrefStore& store) : rig(options(store)) {
        engine::World& w = rig.w();
        hintObj = &w.createObject("Hint");
        hints = &w.createObject("Hints").addComponent<FirstRunHints>();
        hints->hint = hintObj;
        hints->arrow = &w.createObject("Arrow", hintObj).addComponent<engine::Text>();
        hints->caption = &w.createObject("Caption", hintObj).addComponent<engine::Text>();
        rig.frame();
        rig.startRunning();
    }
    static RigOptions options(engine::PrefStore& store) {
        RigOptions o;
        o.prefs = &store;
        return o;
    }
    // An obstacle of that kind and height, `ahead` units in front of the runner in its lane.
    Object& obstacle(Item::TypeItem kind, float height, float ahead) {
        engine::World& w = rig.w();
        Object& o = w.createObject("Obstacle");
        o.setTag("Item");
        // The distance counts from where the runner is at the time of the call: with the runner at
        // z 3, an `ahead` of 10 gives z 13.
        o.setPosition({rig.x(), 0, rig.runnerObj->position().z + ahead});
        o.addComponent<Item>().typeItem = kind;
        auto& body = w.createObject("Body", &o).addComponent<engine::BoxCollider>();
        body.size = {1.4f, height, 0.4f};
        // Half the height as centre stands the box on the ground: a height of 0.8 gives a centre
        // at 0.4 and a box from 0 to 0.8.
        body.center = {0, height / 2, 0};
        return o;
    }
    bool shown() const { return hintObj->activeSelf(); }
    const std::string& caption() const { return hints->caption->text; }

    RunRig rig;
    Object* hintObj = nullptr;
    FirstRunHints* hints = nullptr;
};

}  // namespace

TEST(FirstRunHints, EachObstacleAsksForItsOwnMove) {
    using T = Item::TypeItem;
    // The 1.2 passed below is the tallest top a jump clears, limit included: plain obstacles of
    // 0.8 and 1.2 ask for a jump, one of 2.4 for a step to either side. The kind comes before the
    // height: a roll obstacle asks for a roll at 2.5, and a moving one for a sidestep even at 1.0.
    const struct {
        T kind;
        float top;
        int move;
    } cases[] = {
        {T::Obstacle_Roll, 2.5f, FirstRunHints::Roll},
        {T::Obstacle, 0.8f, FirstRunHints::Jump},
        {T::Obstacle, 1.2f, FirstRunHints::Jump},
        {T::Obstacle, 2.4f, FirstRunHints::Left | FirstRunHints::Right},
        {T::Moving_Obstacle, 1.0f, FirstRunHints::Left | FirstRunHints::Right},
        {T::Coin, 0.5f, 0},
        {T::ItemMagnet, 0.5f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstRunHints::moveFor(static_cast<int>(c.kind), c.top, 1.2f), c.move)
            << static_cast<int>(c.kind) << " " << c.top;
}

TEST(FirstRunHints, AHintComesBeforeTheObstacleAndGoesWithTheMove) {
    auto store = engine::makeMemoryPrefStore();
    Guided g(*store);
    g.rig.frames(5);
    EXPECT_FALSE(g.shown()) << "nothing ahead, nothing to say";
    g.obstacle(Item::TypeItem::Obstacle, 0.8f, 30);
    g.rig.frame();
    EXPECT_FALSE(g.shown()) << "too far ahead yet";
    // The far obstacle stays in the world, so the hint has to come from this nearer one.
    g.obstacle(Item::TypeItem::Obstacle, 0.8f, 10);
    g.rig.frame();
    ASSERT_TRUE(g.shown());
    EXPECT_EQ(g.caption(), "Swipe up to jump");
    g.rig.tap(Key::Up);
    EXPECT_FALSE(g.shown()) << "the move was made";
    EXPECT_EQ(store->getInt(FirstRunHints::kPrefKey, 0), FirstRunHints::Jump);
}

TEST(FirstRunHints, TheCaptionNamesTheKeysOnceThePlayerSteersWithThem) {
    auto store = engine::makeMemoryPrefStore();
    Guided g(*store);
    g.obstacle(Item::TypeItem::Obstacle_Roll, 2.5f, 10);
    g.rig.frame();
    ASSERT_TRUE(g.shown());
    EXPECT_EQ(g.caption(), "Swipe down to roll") << "no way of steering seen yet";
    // Up is both a key press and a jump, so it turns the caption to keys while the roll, still not
    // made, keeps the hint up.
    g.rig.tap(Key::Up);
    ASSERT_TRUE(g.shown()) << "a jump does not make the roll";
    EXPECT_EQ(g.caption(), "Press \u2193 to roll");
    // Press and release come in two frames at one point, so a touch that is no swipe is already
    // enough to bring the finger wording back.
    g.rig.frame([](engine::Input& in) { in.pointerDown({270, 480}); });
    g.rig.frame([](engine::Input& in) { in.pointerUp(); });
    EXPECT_EQ(g.caption(), "Swipe down to roll") << "back to the finger";
}

TEST(FirstRunHints, ALaterRunHintsOnlyTheMovesLeftAndNoneOnceAllAreMade) {
    auto store = engine::makeMemoryPrefStore();
    store->setInt(FirstRunHints::kPrefKey, FirstRunHints::Jump | FirstRunHints::Left);
    {
        Guided g(*store);
        g.obstacle(Item::TypeItem::Obstacle, 0.8f, 8);
        g.rig.frame();
        EXPECT_FALSE(g.shown()) << "the jump was made in an earlier run";
        g.obstacle(Item::TypeItem::Obstacle_Roll, 2.5f, 6);
        g.rig.frame();
        ASSERT_TRUE(g.shown()) << "the nearer obstacle asks for a roll";
        EXPECT_EQ(g.caption(), "Swipe down to roll");
        g.rig.tap(Key::Down);
        // The low obstacle is still in the world, but its jump is already on record, so with the
        // roll made nothing remains to be said.
        EXPECT_FALSE(g.shown());
    }
    store->setInt(FirstRunHints::kPrefKey, FirstRunHints::AllMoves);
    Guided g(*store);
    for (auto kind : {Item::TypeItem::Obstacle, Item::TypeItem::Obstacle_Roll,
                      Item::TypeItem::Moving_Obstacle}) {
        g.obstacle(kind, 2.4f, 7);
        g.rig.frame();
        EXPECT_FALSE(g.shown()) << "every move has been made";
    }
}
