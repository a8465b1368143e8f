// How the real runner looks: every part is a model dressed in a skin
// material, the body stays within its vertex budget and on its feet, the
// clips keep it above the road and a rolling runner under the roll bar, and
// every skin listed for the shop dresses every part.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/scene/Assets.h"

using engine::Vec3;
using nlohmann::json;

namespace {

// Compared with the vertices of every batch of every renderer on the runner added together, so
// detail gained on one part has to be paid for by the others.
constexpr size_t kVertexBudget = 3000;
const char* const kSkins = "materials/runner/skins.json";
// Paths run from the runner's root, which is itself left out, and must match what pathOf builds
// character for character.
const char* const kBones[] = {"Hips",
                              "Hips/Torso",
                              "Hips/Torso/Head",
                              "Hips/Torso/ArmL",
                              "Hips/Torso/ArmL/ForearmL",
                              "Hips/Torso/ArmR",
                              "Hips/Torso/ArmR/ForearmR",
                              "Hips/LegL",
                              "Hips/LegL/ShinL",
                              "Hips/LegR",
                              "Hips/LegR/ShinR"};

// At the origin with no rotation, so world coordinates measured on the copy can be read directly
// as heights and side distances.
engine::Object& copyOf(engine::World& w, const std::string& templ) {
    return w.instantiate(w.assets().templ(w, templ), Vec3(0), engine::Quat(1, 0, 0, 0));
}

std::vector<engine::MeshRenderer*> renderersOf(const engine::Object& o) {
    std::vector<engine::MeshRenderer*> out;
    o.getComponentsInChildren(out, true);
    return out;
}

// Climbs from the object to the root and puts each parent's name in front: "Head", then
// "Torso/Head", then "Hips/Torso/Head". The root itself gives an empty string. If `root` is not an
// ancestor, the climb ends at the topmost object instead.
std::string pathOf(const engine::Object& o, const engine::Object& root) {
    std::string path;
    for (const engine::Object* p = &o; p && p != &root; p = p->parent())
        path = path.empty() ? p->name() : p->name() + "/" + path;
    return path;
}

// What the renderers draw, vertex by vertex, in world space (copies stand at
// the origin).
engine::Bounds drawnBounds(const engine::Object& o) {
    engine::Bounds all;
    for (const engine::MeshRenderer* r : renderersOf(o)) {
        // A renderer without a model adds nothing to the bounds, so a missing part can't be
        // noticed here; the first test insists on the models.
        if (!r->mesh.model) continue;
        const engine::Mat4 m = r->drawMatrix();
        for (const engine::Model::Batch& b : r->mesh.model->batches())
            for (const engine::Vertex& v : b.mesh.vertices)
                all.add(Vec3(m * engine::Vec4(v.position, 1)));
    }
    return all;
}

// Sets the clip's pose at `t` on the rig by hand, as the animator writes it.
void pose(engine::Object& runner, const engine::AnimationClip& clip, float t) {
    // Only what the clip has curves for is written. Everything else keeps the value from the
    // previous pose, so a runner reused for several clips carries leftovers from one into the
    // next.
    for (const engine::AnimationCurve& c : clip.curves) {
        engine::Object* o = c.path.empty() ? &runner : runner.findChild(c.path);
        // ASSERT needs a function that returns void, and on failure it leaves only this helper:
        // the remaining curves are skipped while the calling test goes on.
        ASSERT_NE(o, nullptr) << clip.file << ": no " << c.path;
        const Vec3 v = c.sample(t);
        switch (c.property) {
            case engine::AnimProperty::LocalPosition:
                o->setLocalPosition(v);
                break;
            case engine::AnimProperty::LocalEulerAngles:
                o->setLocalEulerAngles(v);
                break;
            case engine::AnimProperty::LocalScale:
                o->setLocalScale(v);
                break;
        }
    }
}

// A missing or malformed file makes the parse throw, which gtest reports as a failure of the
// calling test.
json readSkins(engine::World& w) {
    std::ifstream in(w.assets().root() / kSkins);
    return json::parse(in);
}

}  // namespace

TEST(RunnerArt, EveryBoneIsDrawnWithAColouredModelWithinTheVertexBudget) {
    engine::World world;
    engine::Object& runner = copyOf(world, "runner/Runner");

    std::set<std::string> drawn;
    size_t vertices = 0;
    for (const engine::MeshRenderer* r : renderersOf(runner)) {
        const std::string where = pathOf(r->object(), runner);
        drawn.insert(where);
        // Fatal, because the loops below go through the model's parts and batches.
        ASSERT_NE(r->mesh.model, nullptr) << where << " draws no model";
        for (const engine::Model::Part& p : r->mesh.model->parts())
            EXPECT_EQ(p.material, nullptr)
                << where << ": part " << p.name << " ignores the skin the renderer wears";
        EXPECT_TRUE(r->material) << where << " would be drawn plain grey";
        // rfind with position 0 can match only at the very start, so this is a "starts with"
        // check.
        EXPECT_EQ(r->material.path.rfind("materials/runner/Default/", 0), 0u)
            << where << " starts in " << r->material.path;
        for (const engine::Model::Batch& b : r->mesh.model->batches())
            vertices += b.mesh.vertices.size();
    }
    // Checked one way only: a renderer on an object outside kBones is accepted here, though its
    // vertices still count.
    for (const char* bone : kBones) EXPECT_TRUE(drawn.count(bone)) << bone << " is not drawn";
    EXPECT_LE(vertices, kVertexBudget);
}

TEST(RunnerArt, StandsOnTheRoadAsTallAsItsCapsuleAndWithinItsLane) {
    engine::World world;
    engine::Object& runner = copyOf(world, "runner/Runner");
    const engine::Bounds b = drawnBounds(runner);
    EXPECT_NEAR(b.min.y, 0, 0.02f) << "the soles are not on the road";
    EXPECT_GT(b.max.y, 1.7f) << "shorter than its capsule";
    EXPECT_LT(b.max.y, 2.1f);
    // The wider of the two sides counts: with x from -0.5 to 0.4 the reach is 0.5.
    EXPECT_LT(std::max(b.max.x, -b.min.x), 0.9f) << "pokes into the next lane";
}

// Every clip, sampled through its length: the body never sinks into the road,
// and while rolling it stays under the bar the roll is for.
TEST(RunnerArt, ClipsKeepTheBodyAboveTheRoadAndTheRollUnderTheBar) {
    engine::World world;
    engine::Object& runner = copyOf(world, "runner/Runner");
    engine::Object& bar = copyOf(world, "track/items/RollBar");
    const auto* barBox = bar.getComponent<engine::BoxCollider>();
    ASSERT_NE(barBox, nullptr);
    // The centre goes through the bar's transform but the height does not, so this relies on the
    // bar template being upright and unscaled. A centre at 1.5 with a height of 0.8 puts the
    // underside at 1.1.
    const float barBottom = bar.transformPoint(barBox->center).y - barBox->size.y * 0.5f;

    for (const char* name :
         {"Run", "Jump", "SecondJump", "Fall", "TurnLeft", "TurnRight", "Roll", "Death"}) {
        const auto& clip = world.assets().get<engine::AnimationClip>(std::string("anim/runner/") +
                                                                     name + ".clip.json");
        // Both start where the first sample will replace them. rollTop is gathered only inside a
        // fixed window of the Roll clip's time, so retiming that clip means moving the window too.
        float lowest = 10, rollTop = 0;
        // Repeated steps of 0.01 pick up rounding error; the small allowance keeps the sample at
        // the clip's very end from being lost to it.
        for (float t = 0; t <= clip.length + 1e-4f; t += 0.01f) {
            pose(runner, clip, t);
            const engine::Bounds b = drawnBounds(runner);
            lowest = std::min(lowest, b.min.y);
            // From when the roll has tucked down until it starts to stand up.
            if (std::string(name) == "Roll" && t >= 0.1f && t <= 0.6f)
                rollTop = std::max(rollTop, b.max.y);
        }
        EXPECT_GT(lowest, -0.05f) << name << " sinks into the road";
        if (std::string(name) == "Roll") {
            EXPECT_LT(rollTop, barBottom) << "rolls into the bar";
        }
    }
}

// The second jump reads as a jump: the runner stays upright, its own size,
// over its own footprint, rather than tumbling off toward the horizon.
TEST(RunnerArt, TheSecondJumpStaysUprightAndInPlace) {
    engine::World world;
    engine::Object& runner = copyOf(world, "runner/Runner");
    // Measured before the first pose call, since the loop never puts the runner back as it stood.
    const engine::Bounds standing = drawnBounds(runner);
    const auto& clip =
        world.assets().get<engine::AnimationClip>("anim/runner/SecondJump.clip.json");
    engine::Object* head = runner.findChild("Hips/Torso/Head");
    engine::Object* hips = runner.findChild("Hips");
    ASSERT_TRUE(head && hips);
    for (float t = 0; t <= clip.length + 1e-4f; t += 0.01f) {
        pose(runner, clip, t);
        const engine::Bounds b = drawnBounds(runner);
        // Compares world heights, so lying flat fails as well as hanging head down.
        EXPECT_GT(head->position().y, hips->position().y + 0.3f) << "upside down at " << t;
        // The middle of the body's extent along z is compared, not its edges, so a leg and an arm
        // reaching out in opposite directions don't count as drift.
        EXPECT_NEAR((b.min.z + b.max.z) / 2, (standing.min.z + standing.max.z) / 2, 0.35f)
            << "drifts along the road at " << t;
        EXPECT_NEAR(hips->localScale().y, 1, 1e-4f) << "shrinks at " << t;
        EXPECT_LT(b.max.y, 2.6f) << "taller than a jump at " << t;
    }
}

TEST(RunnerSkins, EverySkinDressesEveryPartWithMaterialsThatLoad) {
    engine::World world;
    engine::Object& runner = copyOf(world, "runner/Runner");
    const json skins = readSkins(world);

    // Every renderer wears exactly one role, and the template wears the first skin.
    std::map<std::string, std::string> roleOf;
    // Turns the role-to-paths lists into a path-to-role map. emplace refuses a path it already
    // holds, which is how a part listed twice shows up.
    for (const auto& [role, paths] : skins.at("roles").items())
        for (const json& p : paths)
            EXPECT_TRUE(roleOf.emplace(p.get<std::string>(), role).second) << p << " has two roles";
    const json& first = skins.at("skins").at(0);
    EXPECT_EQ(first.at("name"), "Default");
    std::set<std::string> seen;
    for (const engine::MeshRenderer* r : renderersOf(runner)) {
        const std::string where = pathOf(r->object(), runner);
        seen.insert(where);
        // Fatal, because operator[] below would quietly add an empty role for an unknown path.
        ASSERT_TRUE(roleOf.count(where)) << where << " is in no role: a skin would miss it";
        EXPECT_EQ(r->material.path, first.at("materials").at(roleOf[where]).get<std::string>())
            << where;
    }
    // The other direction of the check above: together they make the listed paths and the drawn
    // parts the same set.
    for (const auto& [path, role] : roleOf)
        EXPECT_TRUE(seen.count(path)) << "no renderer at " << path;

    ASSERT_GE(skins.at("skins").size(), 6u);
    std::set<std::string> names;
    std::set<std::vector<float>> shirts;
    for (const json& skin : skins.at("skins")) {
        const std::string name = skin.at("name");
        EXPECT_TRUE(names.insert(name).second) << "two skins named " << name;
        const json& materials = skin.at("materials");
        // Equal counts, plus every role being found below, leave no room for a misspelt or extra
        // role in a skin.
        EXPECT_EQ(materials.size(), skins.at("roles").size()) << name;
        for (const auto& [role, unused] : skins.at("roles").items()) {
            ASSERT_TRUE(materials.contains(role)) << name << " has no " << role;
            const std::string path = materials.at(role);
            const auto& m = world.assets().get<engine::Material>(path);
            EXPECT_EQ(m.shading, engine::Shading::Flat) << path;
            // A shirt is told apart by its colour and by whether it has a texture, not by which
            // one: two textured shirts of the same colour count as one.
            if (role == "Shirt")
                shirts.insert({m.color.r, m.color.g, m.color.b, m.texture() ? 1.0f : 0.0f});
        }
        // Dressing the runner in it is what the shop does.
        for (engine::MeshRenderer* r : renderersOf(runner)) {
            const auto& m = world.assets().get<engine::Material>(
                materials.at(roleOf[pathOf(r->object(), runner)]));
            r->setMaterial(m);
            // Compares addresses: the renderer must draw with this very material, not an equal
            // copy or the one left by the previous skin.
            EXPECT_EQ(&r->drawMaterial(), &m);
        }
    }
    // With the names already shown to be unique, their number is the number of skins, so any
    // shared shirt leaves this set smaller.
    EXPECT_EQ(shirts.size(), names.size()) << "two skins wear the same shirt";
}
