// The arena shooter's art: the controllers and their clips load and reach the
// bones of the bodies they are made for, the bodies stand on the floor in
// every pose, the player's gun points along +z from the muzzle the docs give,
// the clips' events reach their operations through an Animator, and the arena
// is a closed yard with solid obstacles clear of its spawn points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/GroundShadow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/scene/Assets.h"

using engine::Vec3;

namespace {

// Stands in for the gameplay components the clips' events call.
struct EventProbe : engine::Component {
    // Plain counts, so a test can tell an event raised once from one that repeats or is missing.
    int sinks = 0, restarts = 0;
    void StartSinking() { ++sinks; }
    void RestartLevel() { ++restarts; }
    // The names given here are what the clips' events are matched against, so they must equal the
    // function names written in the clip files.
    static void reflect(engine::TypeBuilder<EventProbe>& b) {
        b.op("StartSinking", &EventProbe::StartSinking);
        b.op("RestartLevel", &EventProbe::RestartLevel);
    }
};

// A power of two, so the step is exact in binary and 64 of them add up to one second without
// rounding error.
constexpr double kFrame = 1.0 / 64;

// The muzzle in the idle and walk loops and the spawn points as
// docs/shooter-art.md gives them.
const std::map<std::string, Vec3> kMuzzle = {{"Idle", {0.06, 1.3, 0.74}},
                                             {"Move", {0.06, 1.25, 0.76}}};
// Yaw is in degrees and turns +z towards +x, so the facing is (sin yaw, 0, cos yaw). At (13.5, 0,
// 0) a yaw of -90 gives (-1, 0, 0), back towards the centre.
const struct {
    Vec3 position;
    float yaw;
} kSpawnPoints[] = {{{-7.5, 0, 13.5}, 180}, {{7.5, 0, 13.5}, 180}, {{13.5, 0, 0}, -90},
                    {{-13.5, 0, 0}, 90},    {{-7.5, 0, -13.5}, 0}, {{7.5, 0, -13.5}, 0}};

// Ties a template to the controller that animates it and to the name of its top bone. That name
// also tells the enemies, "Body", from the player, "Hips", in the test of the death animations.
struct Body {
    const char* templ;
    const char* controller;
    const char* root;
};
const Body kBodies[] = {
    {"shooter/art/Player", "anim/shooter/Player.controller.json", "Hips"},
    {"shooter/art/Zombie", "anim/shooter/Zombie.controller.json", "Body"},
    {"shooter/art/Brute", "anim/shooter/Brute.controller.json", "Body"},
    {"shooter/art/Crawler", "anim/shooter/Crawler.controller.json", "Body"},
};

// A gameplay root at the origin holding a copy of the art, named as a
// template's child is (a copy of its own gets "(Clone)" appended).
engine::Object& holderOf(engine::World& w, const std::string& templ) {
    // Created at the origin with no turn, so positions in the world can be compared directly with
    // figures given relative to the body.
    engine::Object& root = w.createObject("Holder");
    engine::Object& art = w.instantiate(w.assets().templ(w, templ), &root);
    const std::string clone = "(Clone)";
    // Bone paths such as "Hips/Torso/Gun" are looked up from the holder and start with the art's
    // own name, so a leftover suffix would make those lookups fail.
    if (art.name().ends_with(clone))
        art.setName(art.name().substr(0, art.name().size() - clone.size()));
    return root;
}

// The HUD canvas object's tree the game-over clip animates.
engine::Object& hudRig(engine::World& w) {
    // The names and the nesting are what matter to the clip's paths, so bare objects are enough
    // and no canvas or image is added.
    engine::Object& hud = w.createObject("HUDCanvas");
    engine::Object& panel = w.createObject("GameOverPanel", &hud);
    w.createObject("Dim", &panel);
    w.createObject("Title", &panel);
    return hud;
}

const engine::AnimatorController& controllerOf(engine::World& w, const std::string& path) {
    return w.assets().get<engine::AnimatorController>(path);
}

// Sets the bones straight from the curves, without an Animator, so a test can look at an exact
// time with no blending or stepping. A bone or property that has no curve in the clip keeps what
// an earlier pose left there.
void pose(engine::Object& holder, const engine::AnimationClip& clip, float t) {
    for (const engine::AnimationCurve& c : clip.curves) {
        engine::Object* o = holder.findChild(c.path);
        // A fatal failure here leaves this function alone; the calling test carries on with the
        // pose half applied.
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

// Runs each vertex of the drawn models through its renderer's matrix, which gives a tight box even
// for turned bones. Turning the corners of a model's own box instead could make it too large and
// spoil checks of a few centimetres.
engine::Bounds drawnBounds(const engine::Object& o) {
    std::vector<engine::MeshRenderer*> renderers;
    // The flag takes in inactive objects as well, so a hidden part counts towards the size.
    o.getComponentsInChildren(renderers, true);
    engine::Bounds all;
    for (const engine::MeshRenderer* r : renderers) {
        if (!r->mesh.model) continue;
        const engine::Mat4 m = r->drawMatrix();
        for (const engine::Model::Batch& b : r->mesh.model->batches())
            for (const engine::Vertex& v : b.mesh.vertices)
                all.add(Vec3(m * engine::Vec4(v.position, 1)));
    }
    return all;
}

// Keeps the order of the file, so comparing the result with a list checks the order of the states
// too.
std::vector<std::string> stateNames(const engine::AnimatorController& c) {
    std::vector<std::string> out;
    for (const auto& s : c.states) out.push_back(s.name);
    return out;
}

// How far a point on the floor lies outside a box collider, in x and z.
float distanceOutside(const engine::BoxCollider& box, const Vec3& world) {
    // Working in the box's own space takes care of turned obstacles. With a 2 x 2 base, a point at
    // local x = 4, z = 5 is 3 and 4 beyond the sides, hence 5 away; a point inside gives 0. The
    // result is in local units, which are metres as long as the object is not scaled.
    const Vec3 local = box.object().inverseTransformPoint(world) - box.center;
    const float dx = std::max(std::abs(local.x) - box.size.x / 2, 0.0f);
    const float dz = std::max(std::abs(local.z) - box.size.z / 2, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

TEST(ShooterArt, ControllersHaveTheirStatesParametersAndDefaults) {
    engine::World world;
    struct Case {
        std::string file;
        std::vector<std::string> states;
        std::string defaultState;
        std::map<std::string, engine::ParameterKind> parameters;
    };
    std::vector<Case> all = {
        {"anim/shooter/Player.controller.json",
         {"Idle", "Move", "Death"},
         "Idle",
         {{"IsWalking", engine::ParameterKind::Bool}, {"Die", engine::ParameterKind::Trigger}}},
        {"anim/shooter/HUD.controller.json",
         {"Playing", "GameOver"},
         "Playing",
         {{"GameOver", engine::ParameterKind::Trigger}}},
    };
    // The three enemies must offer the same states and parameters, so that one gameplay script can
    // drive whichever body it is given.
    for (const char* enemy : {"Zombie", "Brute", "Crawler"})
        all.push_back({std::string("anim/shooter/") + enemy + ".controller.json",
                       {"Move", "Attack", "Death", "Idle"},
                       "Move",
                       {{"Dead", engine::ParameterKind::Trigger},
                        {"PlayerDead", engine::ParameterKind::Trigger},
                        {"Attack", engine::ParameterKind::Trigger}}});
    for (const auto& c : all) {
        SCOPED_TRACE(c.file);
        const engine::AnimatorController& ctl = controllerOf(world, c.file);
        EXPECT_EQ(stateNames(ctl), c.states);
        // The default is stored as an index into the states, so it is turned into a name before
        // comparing.
        EXPECT_EQ(ctl.states[ctl.defaultState].name, c.defaultState);
        // Equal counts here, together with the lookup of each name below, catch an extra parameter
        // as well as a missing one.
        ASSERT_EQ(ctl.parameters.size(), c.parameters.size());
        for (const auto& p : ctl.parameters) {
            // Has to stop the test, because at() on the next line throws for an unknown name.
            ASSERT_TRUE(c.parameters.count(p.name)) << p.name;
            EXPECT_EQ(p.kind, c.parameters.at(p.name)) << p.name;
        }
        // A null clip means the state is there but has nothing to play.
        for (const auto& s : ctl.states) EXPECT_NE(s.clip, nullptr) << s.name;
    }
}

// Every curve of every state names a bone of the body it is for (a wrong path
// would only be skipped with a log line at run time), and only the enemies'
// deaths and the game over raise events, near their ends.
TEST(ShooterArt, ClipsReachTheirBonesAndRaiseOnlyTheirEvents) {
    engine::World world;
    std::vector<std::pair<std::string, engine::Object*>> rigs;
    // The bodies and the HUD tree share one world; they are looked up and not stepped, so they
    // cannot disturb one another.
    for (const Body& b : kBodies) rigs.emplace_back(b.controller, &holderOf(world, b.templ));
    rigs.emplace_back("anim/shooter/HUD.controller.json", &hudRig(world));
    for (const auto& [file, holder] : rigs) {
        const engine::AnimatorController& ctl = controllerOf(world, file);
        for (const auto& s : ctl.states) {
            SCOPED_TRACE(s.clipPath);
            for (const engine::AnimationCurve& c : s.clip->curves)
                EXPECT_NE(holder->findChild(c.path), nullptr) << c.path;

            // Told by file name: whatever is neither the player nor the HUD counts as an enemy,
            // including a body added to kBodies later.
            const bool enemy =
                file.find("Player") == std::string::npos && file.find("HUD") == std::string::npos;
            std::string wanted;
            float from = 0, to = 0;
            if (enemy && s.name == "Death") {
                wanted = "StartSinking";
                // The window runs from 0.2 s to 0.05 s before the end. For a clip of 2 s the event
                // must lie between 1.8 and 1.95, late enough for the fall to be seen and still
                // short of the last moment.
                from = s.clip->length - 0.2f;
                to = s.clip->length - 0.05f;
            } else if (s.name == "GameOver") {
                wanted = "RestartLevel";
                // Restarting sooner than 4.5 s would cut the game-over screen short; the test that
                // steps the HUD relies on this same bound.
                from = 4.5f;
                to = s.clip->length;
            }
            // A state with no expected event must have none at all, which also covers the player's
            // own death.
            if (wanted.empty()) {
                EXPECT_TRUE(s.clip->events.empty());
                continue;
            }
            // Fatal, because the lines below read the first event.
            ASSERT_EQ(s.clip->events.size(), 1u);
            EXPECT_EQ(s.clip->events[0].function, wanted);
            EXPECT_GE(s.clip->events[0].time, from);
            EXPECT_LE(s.clip->events[0].time, to);
        }
    }
}

TEST(ShooterArt, EnemiesDieSinkAndStandIdleThroughTheirAnimators) {
    // Registered here and again in the game-over test, so either can run alone; a second call
    // under the same name has to be accepted.
    engine::registerType<EventProbe>("ShooterArtEventProbe");
    engine::World world;
    for (const Body& b : kBodies) {
        // Leaves out the player, whose controller has no "Dead" or "PlayerDead" trigger.
        if (std::string(b.root) != "Body") continue;
        SCOPED_TRACE(b.templ);
        // Two copies of the same body take different paths from one start: the first is killed,
        // the second sees the player die.
        engine::Object& dying = holderOf(world, b.templ);
        engine::Object& waiting = holderOf(world, b.templ);
        std::vector<engine::Animator*> animators;
        for (engine::Object* o : {&dying, &waiting}) {
            auto& a = o->addComponent<engine::Animator>();
            a.controller = {&controllerOf(world, b.controller), b.controller};
            o->addComponent<EventProbe>();
            animators.push_back(&a);
        }
        // 32 steps are half a second, enough to show that the walk is held while no trigger is
        // set.
        for (int i = 0; i < 32; ++i) world.step(kFrame);
        EXPECT_EQ(animators[0]->currentStateName(), "Move");

        animators[0]->setTrigger("Dead");
        animators[1]->setTrigger("PlayerDead");
        // Another half second gives the transitions time to finish before the states are read.
        for (int i = 0; i < 32; ++i) world.step(kFrame);
        EXPECT_EQ(animators[0]->currentStateName(), "Death");
        EXPECT_EQ(animators[1]->currentStateName(), "Idle");
        // The player dying while an enemy falls must not lift it out of its death.
        for (int i = 0; i < 4 * 64; ++i) {
            animators[0]->setTrigger("PlayerDead");
            world.step(kFrame);
        }
        EXPECT_EQ(animators[0]->currentStateName(), "Death");
        // Exactly one: the body has been in Death for about 4.5 s by now, so a death clip that
        // looped or started again could raise the event a second time.
        EXPECT_EQ(dying.getComponent<EventProbe>()->sinks, 1);
        EXPECT_EQ(waiting.getComponent<EventProbe>()->sinks, 0);
    }
}

TEST(ShooterArt, TheGameOverRestartsTheLevelFiveSecondsOn) {
    engine::registerType<EventProbe>("ShooterArtEventProbe");
    engine::World world;
    engine::Object& hud = hudRig(world);
    auto& animator = hud.addComponent<engine::Animator>();
    animator.controller = {&controllerOf(world, "anim/shooter/HUD.controller.json"),
                           "anim/shooter/HUD.controller.json"};
    auto& probe = hud.addComponent<EventProbe>();
    engine::Object* panel = hud.findChild("GameOverPanel");
    for (int i = 0; i < 16; ++i) world.step(kFrame);
    // Before the game is over the panel is hidden by a scale of zero, not by being inactive, so
    // the clip can grow it.
    EXPECT_EQ(panel->localScale(), Vec3(0));

    animator.setTrigger("GameOver");
    // 64 * 4 + 32 = 288 steps, or 4.5 s. The panel and title must have reached full size by now,
    // while the restart is still to come.
    for (int i = 0; i < 64 * 4 + 32; ++i) world.step(kFrame);
    EXPECT_EQ(animator.currentStateName(), "GameOver");
    EXPECT_EQ(panel->localScale(), Vec3(1));
    EXPECT_EQ(hud.findChild("GameOverPanel/Title")->localScale(), Vec3(1));
    EXPECT_EQ(probe.restarts, 0);
    // One more second, up to 5.5 s, takes in the event at five seconds and shows that it is raised
    // once.
    for (int i = 0; i < 64; ++i) world.step(kFrame);
    EXPECT_EQ(probe.restarts, 1);
}

// Sampled through every clip: nothing sinks into the floor (the sinking is the
// gameplay's), and each body stands on it at the start of its loops.
TEST(ShooterArt, BodiesStandOnTheFloorInEveryPoseAndDifferInSize) {
    engine::World world;
    std::map<std::string, engine::Bounds> standing;
    for (const Body& b : kBodies) {
        engine::Object& holder = holderOf(world, b.templ);
        ASSERT_NE(holder.findChild(b.root), nullptr) << b.templ;
        // Measured before a clip is applied, so the sizes compared at the end of the test are
        // those of the template's rest pose.
        standing[b.templ] = drawnBounds(holder);
        for (const auto& s : controllerOf(world, b.controller).states) {
            SCOPED_TRACE(s.clipPath);
            // Starts above what a pose on the floor could reach, so the first sample replaces it.
            float lowest = 10;
            // The small extra on the length keeps the last pose in the loop when the added steps
            // of 0.02 land slightly past the end.
            for (float t = 0; t <= s.clip->length + 1e-4f; t += 0.02f) {
                pose(holder, *s.clip, t);
                const engine::Bounds drawn = drawnBounds(holder);
                lowest = std::min(lowest, drawn.min.y);
                // Zero is exact on the first pass, so comparing floats is fine here. Death is left
                // out because it is not a standing loop; the check on the lowest point still
                // covers it.
                if (t == 0 && s.name != "Death") {
                    EXPECT_NEAR(drawn.min.y, 0, 0.04f) << "floats or sinks at the start";
                }
            }
            EXPECT_GT(lowest, -0.05f) << "sinks into the floor";
        }
    }
    // The top of the box serves as the height because the bodies stand at y = 0.
    const auto height = [&](const char* t) { return standing[t].max.y; };
    const auto width = [&](const char* t) { return standing[t].size().x; };
    EXPECT_LT(height("shooter/art/Crawler"), 1.0f);
    EXPECT_GT(height("shooter/art/Zombie"), 1.6f);
    EXPECT_LT(height("shooter/art/Zombie"), 2.0f);
    EXPECT_GT(height("shooter/art/Brute"), 2.2f);
    // Measured against the Zombie instead of a fixed width, so the two must differ in build, not
    // merely in height.
    EXPECT_GT(width("shooter/art/Brute"), 1.4f * width("shooter/art/Zombie"));
    // The Crawler must be longer from front to back than the Zombie, as well as lower.
    EXPECT_GT(standing["shooter/art/Crawler"].size().z, standing["shooter/art/Zombie"].size().z);
}

TEST(ShooterArt, ArtTemplatesDrawModelsAndCarryNoGameplay) {
    engine::World world;
    std::vector<const char*> templates;
    for (const Body& b : kBodies) templates.push_back(b.templ);
    // The arena goes through the same check but is no Body, since it has no controller or bones.
    templates.push_back("shooter/art/Arena");
    for (const char* t : templates) {
        SCOPED_TRACE(t);
        engine::Object& copy = world.instantiate(world.assets().templ(world, t));
        std::vector<engine::Component*> all;
        // Inactive children are included, so a component cannot go unnoticed on a part that is
        // switched off.
        copy.getComponentsInChildren(all, true);
        for (engine::Component* c : all) {
            if (auto* r = dynamic_cast<engine::MeshRenderer*>(c)) {
                EXPECT_NE(r->mesh.model, nullptr) << c->object().name() << " draws no model";
                continue;
            }
            // Past the renderers, the one thing allowed is a box collider, and that in the arena
            // alone. A body with a collider of its own would add to those the gameplay object
            // brings.
            const bool collider = dynamic_cast<engine::BoxCollider*>(c) != nullptr;
            EXPECT_TRUE(collider && std::string(t) == "shooter/art/Arena")
                << c->object().name() << " carries a " << c->type().name;
        }
    }
}

// The gun points along +z from the documented muzzle through the idle and walk
// loops, with both hands on it.
TEST(ShooterArt, ThePlayersGunPointsAlongZFromTheDocumentedMuzzle) {
    engine::World world;
    engine::Object& holder = holderOf(world, "shooter/art/Player");
    engine::Object* gun = holder.findChild("Hips/Torso/Gun");
    engine::Object* handR = holder.findChild("Hips/Torso/ArmR/ForearmR");
    engine::Object* handL = holder.findChild("Hips/Torso/ArmL/ForearmL");
    // Fatal, because the loops below use these pointers without further checks.
    ASSERT_TRUE(gun && handR && handL);
    // The muzzle and grips are points in the gun's own space; the palm is in the forearm's space,
    // 0.29 down its length, and serves for both arms. Remodelling the gun or the arms means
    // measuring these again.
    const Vec3 muzzle(0, 0.045f, 0.535f), gripR(0, -0.04f, 0), gripL(0, -0.06f, 0.16f),
        palm(0, -0.29f, 0.005f);
    for (const char* name : {"Idle", "Move"}) {
        SCOPED_TRACE(name);
        const auto& clip = world.assets().get<engine::AnimationClip>(
            std::string("anim/shooter/Player/") + name + ".clip.json");
        for (float t = 0; t <= clip.length + 1e-4f; t += 0.02f) {
            pose(holder, clip, t);
            // The loops sway the gun, so the documented point is held to within 7.5 cm through the
            // whole clip instead of exactly.
            EXPECT_LT(glm::length(gun->transformPoint(muzzle) - kMuzzle.at(name)), 0.075f) << t;
            // The z part of a unit vector is the cosine of its angle to +z, so this allows 10
            // degrees of tilt in whatever direction.
            EXPECT_GT(gun->forward().z, std::cos(glm::radians(10.0f))) << t;
            // Both points are taken to the world before comparing, since the hand and the gun hang
            // from different parents. Animating one without the other opens a gap, and 3 cm is the
            // limit.
            EXPECT_LT(glm::length(handR->transformPoint(palm) - gun->transformPoint(gripR)), 0.03f);
            EXPECT_LT(glm::length(handL->transformPoint(palm) - gun->transformPoint(gripL)), 0.03f);
        }
    }
}

TEST(ShooterArt, TheArenaIsAClosedYardWithSolidObstaclesClearOfItsSpawnPoints) {
    engine::World world;
    engine::Object& arena = world.instantiate(world.assets().templ(world, "shooter/art/Arena"));

    engine::Object* floor = arena.findChild("Floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->layer(), 8) << "not on the Ground layer";
    const auto* ground = floor->getComponent<engine::BoxCollider>();
    const auto* look = floor->getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(ground && look);
    // The collider's centre plus half its height is its top face, so a box 1 thick has to be
    // centred at y = -0.5. Half the height is added unscaled, so this expects a floor without
    // vertical scale.
    EXPECT_FLOAT_EQ(floor->transformPoint(ground->center).y + ground->size.y / 2, 0);
    EXPECT_GE(std::min(ground->size.x, ground->size.z), 30.0f);
    EXPECT_TRUE(engine::isGroundPiece(*look)) << "the Fast tier bakes no shadows on it";
    // The drawn floor is checked apart from the collider: if the two disagreed, bodies would seem
    // to hover or sink.
    EXPECT_NEAR(drawnBounds(*floor).max.y, 0, 0.02f);

    // Four walls whose inner faces close 30 x 30 m.
    engine::Object* walls = arena.findChild("Walls");
    ASSERT_NE(walls, nullptr);
    // Fatal, because the set of sides below means a closed yard only with four walls to fill it.
    ASSERT_EQ(walls->childCount(), 4u);
    std::set<int> faces;
    for (size_t i = 0; i < walls->childCount(); ++i) {
        const engine::Object& w = walls->child(i);
        const auto* box = w.getComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << w.name();
        EXPECT_GE(box->size.y, 2.0f) << w.name();
        EXPECT_GE(box->size.x, 30.0f) << w.name();
        // A wall is long in its local x and thin in its local z. Which of its two z faces looks
        // into the yard depends on how it is turned, so both are worked out and the one nearer the
        // centre is taken as the inner.
        const Vec3 inner = w.transformPoint(box->center - Vec3(0, 0, box->size.z / 2));
        const Vec3 outer = w.transformPoint(box->center + Vec3(0, 0, box->size.z / 2));
        // The face's middle lies mostly along the axis the wall blocks: a wall at (15, 1, 0)
        // closes the x side.
        const bool alongX = std::abs(inner.x) > std::abs(inner.z);
        const float in = alongX ? inner.x : inner.z, out = alongX ? outer.x : outer.z;
        EXPECT_NEAR(std::min(std::abs(in), std::abs(out)), 15, 0.01f) << w.name();
        // Gives each side its own number: 0 for -z, 1 for +z, 2 for -x and 3 for +x. Both faces of
        // a wall lie on the same side of the centre, so the sign of either would do. Two walls on
        // one side would share a number and leave the set short.
        faces.insert((alongX ? 2 : 0) + (in > 0 ? 1 : 0));
    }
    EXPECT_EQ(faces.size(), 4u) << "a side of the yard is open";

    engine::Object* obstacles = arena.findChild("Obstacles");
    ASSERT_NE(obstacles, nullptr);
    EXPECT_GE(obstacles->childCount(), 5u);
    EXPECT_LE(obstacles->childCount(), 8u);
    std::vector<const engine::BoxCollider*> solids;
    for (size_t i = 0; i < obstacles->childCount(); ++i) {
        const engine::Object& o = obstacles->child(i);
        const auto* box = o.getComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr) << o.name();
        EXPECT_FALSE(box->isTrigger);
        EXPECT_EQ(o.layer(), 0) << o.name();
        const engine::Bounds drawn = drawnBounds(o);
        // The farthest the drawn model reaches in the four directions must stay short of the
        // walls' inner faces at 15, whatever the collider's size.
        EXPECT_LT(std::max({drawn.max.x, -drawn.min.x, drawn.max.z, -drawn.min.z}), 15.0f)
            << o.name() << " stands in a wall";
        solids.push_back(box);
    }
    // Nothing but the floor, the walls and the obstacles blocks anything.
    std::vector<engine::BoxCollider*> boxes;
    arena.getComponentsInChildren(boxes, true);
    // One floor, four walls and one box per obstacle. A stray collider elsewhere, or a second one
    // on an obstacle, makes the count too high, even on an inactive object.
    EXPECT_EQ(boxes.size(), 1 + 4 + solids.size());

    for (const auto& s : kSpawnPoints) {
        SCOPED_TRACE(testing::Message() << s.position.x << ", " << s.position.z);
        // Leaves at least 1 m between a spawn point and the walls at 15.
        EXPECT_LE(std::max(std::abs(s.position.x), std::abs(s.position.z)), 14.0f);
        for (const auto* box : solids)
            EXPECT_GT(distanceOutside(*box, s.position), 1.5f) << box->object().name();
        // Facing into the yard.
        const Vec3 facing(std::sin(glm::radians(s.yaw)), 0, std::cos(glm::radians(s.yaw)));
        // The dot product with the direction to the centre must exceed 0.8, which allows about 37
        // degrees off. From (-7.5, 0, 13.5) facing -z it is 13.5 / 15.44, or 0.87. The point must
        // not be the centre itself, where there is no direction to take.
        EXPECT_GT(glm::dot(facing, -glm::normalize(s.position)), 0.8f);
    }
    // The centre needs more room than the spawn points, 2 m against 1.5.
    for (const auto* box : solids)
        EXPECT_GT(distanceOutside(*box, Vec3(0)), 2.0f)
            << box->object().name() << " crowds the start";
}
