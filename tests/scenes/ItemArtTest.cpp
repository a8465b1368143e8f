// How the real item templates look and what they spawn: every item is drawn
// with coloured models that match the volumes the runner meets, a coin spins
// when asked, and every pickup leaves an effect that bursts and cleans up.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Assets.h"
#include "game/track/ClasseEffectScrip.h"
#include "game/track/Item.h"
#include "game/track/ItemScrip.h"

using engine::Vec3;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kLaneHalf = 0.9f;  // half the spacing of the lanes

// Made at the origin, unrotated, so that an item's own space and the world's coincide. The copy
// belongs to the world, and the reference must not outlive it.
engine::Object& copyOf(engine::World& w, const std::string& templ) {
    return w.instantiate(w.assets().templ(w, templ), Vec3(0), engine::Quat(1, 0, 0, 0));
}

// The union of what the item's renderers draw, in the item's space (copies
// are made at the origin, unrotated).
engine::Bounds drawnBounds(const engine::Object& o) {
    std::vector<engine::MeshRenderer*> renderers;
    o.getComponentsInChildren(renderers, true);
    engine::Bounds all;
    for (const engine::MeshRenderer* r : renderers) {
        const engine::Bounds b = r->mesh.bounds();
        const engine::Mat4 m = r->drawMatrix();
        // The three bits of k choose min or max on each axis: k = 5 is binary 101 and gives max x,
        // min y, max z. All eight corners are needed, because a rotating matrix can make any of
        // them the outermost.
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner((k & 1) ? b.max.x : b.min.x, (k & 2) ? b.max.y : b.min.y,
                              (k & 4) ? b.max.z : b.min.z);
            all.add(Vec3(m * engine::Vec4(corner, 1)));
        }
    }
    return all;
}

engine::Bounds boxOf(const engine::BoxCollider& c) {
    // Half the size after scaling: a side of 2 at scale 0.5 gives 0.5. The extents are laid along
    // the world's axes, so the result holds for boxes whose object is not turned.
    const Vec3 half = c.size * c.object().lossyScale() * 0.5f;
    const Vec3 mid = c.object().transformPoint(c.center);
    engine::Bounds b;
    b.add(mid - half);
    b.add(mid + half);
    return b;
}

// Decides which volume an item must have and how closely its picture has to follow it: a box
// matched in height, width and depth, a box of which only the top counts, or a sphere around the
// middle of the picture.
enum class Role { Solid, RollBar, Pickup };

struct ArtCase {
    const char* templ;
    Role role;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ArtCase. Without
// it a failing case would be printed as raw bytes.
void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << c.templ;
}

const ArtCase kArtCases[] = {
    {"track/items/Coin", Role::Pickup},          {"track/items/Barrier", Role::Solid},
    {"track/items/RollBar", Role::RollBar},      {"track/items/TallBlock", Role::Solid},
    {"track/items/MovingObstacle", Role::Solid}, {"track/items/ItemJump", Role::Pickup},
    {"track/items/ItemSprint", Role::Pickup},    {"track/items/ItemMagnet", Role::Pickup},
    {"track/items/ItemMultiply", Role::Pickup},
};

// The same five templates as the Pickup rows above. A new pickup has to be added to both lists.
const char* const kPickups[] = {"track/items/Coin", "track/items/ItemJump",
                                "track/items/ItemSprint", "track/items/ItemMagnet",
                                "track/items/ItemMultiply"};

}  // namespace

class ItemArt : public ::testing::TestWithParam<ArtCase> {};

TEST_P(ItemArt, IsDrawnInColourWithinItsLaneAndMatchesWhatTheRunnerMeets) {
    const ArtCase& c = GetParam();
    engine::World world;
    engine::Object& o = copyOf(world, c.templ);

    std::vector<engine::MeshRenderer*> renderers;
    o.getComponentsInChildren(renderers, true);
    int models = 0;
    for (const engine::MeshRenderer* r : renderers) {
        // Renderers without a model are passed over here, and the count below makes sure that at
        // least one had one.
        if (!r->mesh.model) continue;
        ++models;
        for (const engine::Model::Part& p : r->mesh.model->parts())
            EXPECT_NE(p.material, nullptr)
                << r->mesh.name << ": part " << p.name << " would be drawn plain grey";
    }
    EXPECT_GE(models, 1) << "drawn with a model of its own";

    const engine::Bounds drawn = drawnBounds(o);
    // Without any drawn volume the comparisons below would mean nothing, so the test stops.
    ASSERT_FALSE(drawn.empty);
    // The farther of the two sides counts: a picture from -0.5 to 0.7 reaches 0.7, within the 0.9
    // allowed.
    EXPECT_LE(std::max(drawn.max.x, -drawn.min.x), kLaneHalf) << "pokes into the next lane";
    EXPECT_GE(drawn.min.y, -0.01f) << "sinks into the road";

    std::vector<engine::Collider*> colliders;
    o.getComponentsInChildren(colliders, true);
    for (const engine::Collider* col : colliders) {
        if (c.role == Role::Pickup) {
            // The cast gives null for any other shape, so this also demands that every collider of
            // a pickup is a sphere.
            const auto* sphere = dynamic_cast<const engine::SphereCollider*>(col);
            ASSERT_NE(sphere, nullptr);
            const Vec3 mid = o.transformPoint(sphere->center);
            EXPECT_LT(glm::distance(drawn.center(), mid), sphere->radius)
                << "drawn away from where it is taken";
            continue;
        }
        const auto* box = dynamic_cast<const engine::BoxCollider*>(col);
        ASSERT_NE(box, nullptr);
        const engine::Bounds b = boxOf(*box);
        // Only the top is compared, since the picture need not fill the bar's volume. This comes
        // before the trigger check, so trigger boxes on the bar are held to it as well.
        if (c.role == Role::RollBar) {
            // The beam the runner rolls under shows where the bar's volume is.
            EXPECT_GE(drawn.max.y, b.max.y) << "drawn lower than it hits";
            continue;
        }
        // A trigger does not stop the runner, so its box may differ from the picture.
        if (box->isTrigger) continue;
        EXPECT_NEAR(drawn.max.y, b.max.y, 0.1f) << "its top is not where it stops the runner";
        EXPECT_NEAR(drawn.max.x - drawn.min.x, b.max.x - b.min.x, 0.1f);
        EXPECT_NEAR(drawn.max.z - drawn.min.z, b.max.z - b.min.z, 0.15f);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ItemArt, ::testing::ValuesIn(kArtCases));

TEST(ItemArt, ACoinSpinsInPlaceOnceTheRunnerSeesIt) {
    engine::World world;
    engine::Object& o = copyOf(world, "track/items/Coin");
    game::Item* item = o.getComponent<game::Item>();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->itemRotate) << "the forward trigger has nothing to start";
    engine::Object& part = item->itemRotate->object();
    EXPECT_NE(&part, &o) << "the spin turns a part, not the trigger's object";
    auto* player = part.getComponent<engine::Animation>();
    ASSERT_NE(player, nullptr);

    // Half a second in which nothing may start by itself. The rotation read afterwards is what the
    // spin is measured against.
    for (int i = 0; i < 30; ++i) world.step(kFrame);
    const engine::Quat still = part.localRotation();
    EXPECT_FALSE(player->isPlaying()) << "spins only once the runner is near";

    item->itemRotate->PlayCoin();
    const Vec3 at = part.position();
    float turned = 0;
    for (int i = 0; i < 120; ++i) {
        world.step(kFrame);
        // The dot of two unit quaternions is the cosine of half the angle between them, and its
        // sign is dropped because q and -q are the same rotation. A value above 0.5 therefore
        // means a half angle over 60 degrees, a turn of more than 120. The largest value is kept,
        // because a full turn brings it back to 0.
        turned = std::max(turned, 1 - std::abs(glm::dot(part.localRotation(), still)));
    }
    EXPECT_TRUE(player->isPlaying("CoinAnimation")) << "keeps spinning";
    EXPECT_GT(turned, 0.5f) << "turned well round";
    EXPECT_EQ(part.position(), at) << "the coin wanders off its trigger";
}

class PickupEffect : public ::testing::TestWithParam<const char*> {};

TEST_P(PickupEffect, BurstsThenRemovesItselfAfterItsLastBurstParticle) {
    engine::World world;
    engine::Object& o = copyOf(world, GetParam());
    // A reference into the pickup's own component, so the pickup has to stay alive while it is
    // used.
    const engine::TemplateRef& effect = o.getComponent<game::Item>()->effectHit;
    ASSERT_TRUE(effect) << "taking it shows nothing";

    engine::Object& e = world.instantiate(*effect, Vec3(0, 0, 5), engine::Quat(1, 0, 0, 0));
    auto* cleanup = e.getComponent<game::ClasseEffectScrip>();
    ASSERT_NE(cleanup, nullptr) << "effect copies would pile up on the runner";
    std::vector<engine::ParticleSystem*> systems;
    e.getComponentsInChildren(systems, true);
    ASSERT_FALSE(systems.empty());
    for (const engine::ParticleSystem* ps : systems) {
        // Only systems that burst have to live out their last particle. The others may end with
        // the object.
        if (ps->burstCount > 0) {
            EXPECT_GE(cleanup->time, ps->lifetime) << "a burst is cut off in mid-air";
        }
    }

    // Goes empty when the object is destroyed, which is how the loop notices that the effect has
    // removed itself.
    engine::Ref<engine::Object> ref(&e);
    size_t most = 0;
    double t = 0;
    while (ref && t < 3) {
        world.step(kFrame);
        t += kFrame;
        // The step may have destroyed the effect, and `systems` holds plain pointers into it, so
        // this has to be asked before they are read.
        if (!ref) break;
        size_t alive = 0;
        for (const engine::ParticleSystem* ps : systems) alive += ps->particles().size();
        // The peak over the whole life, summed over all systems, because by the end the particles
        // may be gone.
        most = std::max(most, alive);
    }
    EXPECT_GE(most, 10u) << "no visible burst";
    EXPECT_FALSE(ref) << "still there after 3 s";
    // `t` stopped at the step in which the effect vanished. One that never goes runs to the 3 s
    // limit and fails here too.
    EXPECT_LT(t, 1.5) << "lingers on the runner";
}

INSTANTIATE_TEST_SUITE_P(Pickups, PickupEffect, ::testing::ValuesIn(kPickups));

TEST(PickupEffect, EveryPowerUpHasEffectAndLookOfItsOwn) {
    engine::World world;
    std::set<const engine::Template*> effects;
    std::set<const engine::Model*> looks;
    for (const char* templ : kPickups) {
        engine::Object& o = copyOf(world, templ);
        // The address of the template itself, so two pickups sharing one effect add a single entry
        // and leave the set short of five.
        effects.insert(&*o.getComponent<game::Item>()->effectHit);
        std::vector<engine::MeshRenderer*> renderers;
        o.getComponentsInChildren(renderers, true);
        for (const engine::MeshRenderer* r : renderers)
            if (r->mesh.model) looks.insert(r->mesh.model);
    }
    EXPECT_EQ(effects.size(), std::size(kPickups));
    // Equality works both ways: a model shared by two pickups lowers the count, and a second model
    // on one of them raises it to six.
    EXPECT_EQ(looks.size(), std::size(kPickups));
}
