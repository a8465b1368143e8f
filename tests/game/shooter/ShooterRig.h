/*
 * Gives a test one object that owns a whole engine world. The constructor writes the asset files,
 * opens them, quiets the log and then builds the world on top of both. Tests fill it with floor,
 * player and enemy, which wire up components and hand back plain pointers, and move time on with
 * frame, which feeds input ahead of the step. Those pointers belong to the world, so they must not
 * be used once the rig is gone.
 */
#pragma once
// Small arena worlds for the shooter's components, built in code: a
// throwaway assets folder (the "Player" tag, the "Shootable" layer, one-state
// controllers holding the shooter's parameters, so a trigger stays set until
// the test reads it), sounds made in code, and builders for a player with its
// gun, an enemy with its melee volume, and a floor.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"
#include "game/shooter/EnemyHealthClasse.h"
#include "game/shooter/EnemyScripAttack.h"
#include "game/shooter/PlayerClasseShooting.h"
#include "game/shooter/PlayerMovement.h"
#include "game/shooter/PlayerScripHealth.h"
#include "support/Run.h"

namespace shooterrig {

using engine::Object;
using engine::Vec3;

constexpr double kDt = 1.0 / 60;

// Borrowed pointers. The movement, health and animator sit on the root; the shooting, line, light
// and particles sit on the gun, which is a child of the root.
struct Player {
    Object* root = nullptr;
    Object* gun = nullptr;
    game::PlayerScripHealth* health = nullptr;
    game::PlayerMovement* movement = nullptr;
    game::PlayerClasseShooting* shooting = nullptr;
    engine::Animator* animator = nullptr;
    engine::LineRenderer* line = nullptr;
    engine::Light* light = nullptr;
    engine::ParticleSystem* particles = nullptr;
};

// Borrowed pointers. The melee sphere has no field here, so a test that wants it has to look it up
// on the root.
struct Enemy {
    Object* root = nullptr;
    game::EnemyHealthClasse* health = nullptr;
    game::EnemyScripAttack* attack = nullptr;
    engine::Animator* animator = nullptr;
    engine::CapsuleCollider* capsule = nullptr;
    engine::ParticleSystem* hitParticles = nullptr;
};

class ShooterRig {
public:
    ShooterRig() {
        // Runs for each rig, and one test may build several, so registering the same types again
        // has to be harmless.
        game::registerGameTypes();
        // The layer numbers are repeated as plain numbers elsewhere: enemy() sets layer 9
        // directly, so a change here has to be made there too.
        dir.write("project.json", R"({"tags": ["Untagged", "MainCamera", "Player"],
                                     "layers": {"Default": 0, "Ground": 8, "Shootable": 9}})");
        // A one-second loop with no curves: the states have a clip to play, yet it moves nothing.
        dir.write("anim/Still.clip.json", R"({"length": 1, "wrapMode": "loop"})");
        dir.write("anim/Player.controller.json", R"({
            "parameters": [{"name": "IsWalking", "type": "bool"}, {"name": "Die", "type": "trigger"}],
            "states": [{"name": "Idle", "clip": "anim/Still.clip.json"}]})");
        dir.write("anim/Enemy.controller.json", R"({
            "parameters": [{"name": "Dead", "type": "trigger"}, {"name": "PlayerDead", "type": "trigger"}],
            "states": [{"name": "Move", "clip": "anim/Still.clip.json"}]})");
        dir.write("anim/HUD.controller.json", R"({
            "parameters": [{"name": "GameOver", "type": "trigger"}],
            "states": [{"name": "Empty", "clip": "anim/Still.clip.json"}]})");
        // Held in an optional so that it can be built here, after the files above are on disk.
        assets.emplace(dir.path());
        // The empty sink keeps log lines out of the test output, while capture is switched on.
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        engine::WorldConfig config;
        // The config carries the addresses of two members, so a rig has to stay where it was
        // built.
        config.assets = &*assets;
        config.log = &log;
        world.emplace(config);
    }

    // Members are destroyed in reverse order: the world goes first, then the log, the assets and
    // the clips it was using, and the folder last. Keep this order when adding a member.
    testing_support::TempDir dir;
    std::vector<std::unique_ptr<engine::AudioClip>> clips;  // outlive the world
    std::optional<engine::Assets> assets;
    engine::Log log;
    std::optional<engine::World> world;

    engine::World& w() { return *world; }
    engine::Input& input() { return world->input(); }

    // Input fed between beginFrame and the step belongs to the frame that the step then sees. With
    // no feed given the function is empty and is skipped, so time passes without new input.
    void frame(const std::function<void(engine::Input&)>& feed = {}, double dt = kDt) {
        input().beginFrame();
        if (feed) feed(input());
        world->step(dt);
    }
    void frames(int n, double dt = kDt) {
        for (int i = 0; i < n; ++i) frame({}, dt);
    }
    // Frames until `seconds` of game time have passed at kDt.
    void run(double seconds) { frames(int(seconds / kDt + 0.5)); }

    // A source of one clip that plays only when asked, as the arena's are authored.
    engine::AudioSource& source(Object& o, const std::string& clipName) {
        auto& s = o.addComponent<engine::AudioSource>();
        s.playOnAwake = false;
        s.clip = clip(clipName);
        return s;
    }
    engine::AssetRef<engine::AudioClip> clip(const std::string& name) {
        // 80 samples at 8000 Hz in mono make 10 ms of silence. The clip lives on the heap, so the
        // reference returned stays good when the vector grows.
        clips.push_back(engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(80, 0)));
        return {clips.back().get(), "audio/" + name + ".wav"};
    }
    // Counts by clip name, so two enemies built here share one count for "EnemyHurt". Needs the
    // world to run on the recording backend.
    size_t played(const char* name) {
        return engine::audioOf(*world).recording()->countPlayed(name);
    }
    void controller(engine::Animator& a, const std::string& path) {
        a.controller = {&assets->get<engine::AnimatorController>(path), path};
    }

    // A solid floor whose top is y = 0.
    Object& floor(float size = 40) {
        Object& g = world->createObject("Floor");
        g.setPosition({0, -0.5f, 0});
        // The box is 1 thick and centred at y = -0.5, which brings its top to -0.5 + 0.5 = 0.
        g.addComponent<engine::BoxCollider>().size = Vec3(size, 1, size);
        return g;
    }

    // Tagged "Player", standing at `at` facing +z, its gun 1.2 up and 0.8 ahead.
    Player player(Vec3 at = Vec3(0), int startingHealth = 100) {
        Player p;
        Object& o = world->createObject("Player");
        o.setActive(false);  // woken with its fields set, as a scene's objects are
        o.setTag("Player");
        o.setPosition(at);
        auto& cc = o.addComponent<engine::CharacterController>();
        // Centre 0.9 and height 1.8 span 0 to 1.8, so the object's position is at the feet.
        cc.center = Vec3(0, 0.9f, 0);
        cc.radius = 0.35f;
        cc.height = 1.8f;
        p.animator = &o.addComponent<engine::Animator>();
        controller(*p.animator, "anim/Player.controller.json");
        source(o, "PlayerHurt");
        p.movement = &o.addComponent<game::PlayerMovement>();
        p.health = &o.addComponent<game::PlayerScripHealth>();
        p.health->startingHealth = startingHealth;
        p.health->deathClip = clip("PlayerDeath");

        Object& gun = world->createObject("GunBarrelEnd", &o);
        gun.setLocalPosition({0, 1.2f, 0.8f});
        p.line = &gun.addComponent<engine::LineRenderer>();
        p.light = &gun.addComponent<engine::Light>();
        p.particles = &gun.addComponent<engine::ParticleSystem>();
        p.particles->playOnEnable = false;
        source(gun, "PlayerGunShot");
        p.shooting = &gun.addComponent<game::PlayerClasseShooting>();
        // Wakes the root after the gun and its components exist, so whatever looks for them on
        // waking can find them.
        o.setActive(true);
        p.root = &o;
        p.gun = &gun;
        return p;
    }

    // On the "Shootable" layer, a kinematic body with a solid capsule and a
    // melee trigger sphere, hit particles on a child.
    Enemy enemy(Vec3 at, int startingHealth = 100, int scoreValue = 10) {
        Enemy e;
        Object& o = world->createObject("Enemy");
        o.setActive(false);
        o.setLayer(9);
        o.setPosition(at);
        o.addComponent<engine::Rigidbody>();
        e.capsule = &o.addComponent<engine::CapsuleCollider>();
        // Centre 1 and height 2 span 0 to 2, so the position is again at the feet.
        e.capsule->center = Vec3(0, 1, 0);
        e.capsule->radius = 0.4f;
        e.capsule->height = 2;
        auto& melee = o.addComponent<engine::SphereCollider>();
        melee.isTrigger = true;
        melee.center = Vec3(0, 1, 0);
        // Reaches 0.5 beyond the 0.4 body. A player of radius 0.35 on the same floor touches it
        // once the two centres are closer than 1.25, well before the solid capsules meet at 0.75.
        melee.radius = 0.9f;
        e.animator = &o.addComponent<engine::Animator>();
        controller(*e.animator, "anim/Enemy.controller.json");
        source(o, "EnemyHurt");
        Object& hit = world->createObject("HitParticles", &o);
        e.hitParticles = &hit.addComponent<engine::ParticleSystem>();
        e.hitParticles->playOnEnable = false;
        e.health = &o.addComponent<game::EnemyHealthClasse>();
        e.health->startingHealth = startingHealth;
        e.health->scoreValue = scoreValue;
        e.health->deathClip = clip("ZombieDeath");
        e.attack = &o.addComponent<game::EnemyScripAttack>();
        o.setActive(true);
        e.root = &o;
        return e;
    }
};

}  // namespace shooterrig
