#pragma once
// A small run scene built in code for the runner, item, driver and screen
// tests: a throwaway assets folder (animation controllers, a roll clip that
// raises "EndRoll", a runner template), the run state, a track generator that
// never starts (only its loading flag matters), the follow camera tagged
// MainCamera, the sound list with one silent clip per game sound, and a
// runner with its character mover, animation controller, magnet zone and
// forward trigger over a solid ground. Frames are stepped by hand at 1/60 s.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Assets.h"
#include "game/audio/Soundbug.h"
#include "game/run/GameAttribute.h"
#include "game/run/GameControllerScrip.h"
#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/runner/MagnetScrip.h"
#include "game/runner/RotationScripCoin.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"
#include "support/Run.h"

namespace game {

// The runner's working state, for the checks that need it.
struct ControlleScripAccess {
    using P = ControlleScrip::Position;
    using D = ControlleScrip::DirectionInput;
    static engine::Vec3& moveDir(ControlleScrip& c) { return c.moveDir; }
    static engine::Vec3& direction(ControlleScrip& c) { return c.direction; }
    static bool& activeInput(ControlleScrip& c) { return c.activeInput; }
    static bool& jumpSecond(ControlleScrip& c) { return c.jumpSecond; }
    static bool& checkSideCollision(ControlleScrip& c) { return c.checkSideCollision; }
    static float& countDeleyInput(ControlleScrip& c) { return c.countDeleyInput; }
    static P& positionStand(ControlleScrip& c) { return c.positionStand; }
    static D& directInput(ControlleScrip& c) { return c.directInput; }
    static float initialRunSpeed(const ControlleScrip& c) { return c.initialRunSpeed; }
};

}  // namespace game

namespace runrig {

using engine::Key;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using game::ControlleScrip;
using Pos = ControlleScrip::Position;
using Dir = ControlleScrip::DirectionInput;
using Access = game::ControlleScripAccess;

inline constexpr double kDt = 1.0 / 60;
inline const char* const kSounds[] = {"Jump", "Step", "Roll", "GetCoin", "HitOBJ", "GetItem"};

inline std::string parameters() {
    return R"("parameters": [
        {"name": "isDead", "type": "bool"}, {"name": "isGrounded", "type": "bool"},
        {"name": "onRoll", "type": "trigger"}, {"name": "onJump", "type": "trigger"},
        {"name": "onTurnRight", "type": "trigger"}, {"name": "onTurnLeft", "type": "trigger"},
        {"name": "runSpeed", "type": "float", "default": 1}])";
}

struct RigOptions {
    bool ground = true;  // a solid floor under the runner at y = 0
    bool runner = true;  // make the runner
    bool loaded = true;  // the track reports loading complete
    bool keyInput = true;
    bool touchInput = false;
    float gravity = 20;
    float jumpValue = 8;
    // "anim/Params.controller.json": parameters only, one state, no transitions,
    // so a fired trigger stays set until the test clears it.
    // "anim/Roll.controller.json": Run and Roll, the roll clip raises "EndRoll" at 0.5 s.
    std::string controller = "anim/Params.controller.json";
    engine::PrefStore* prefs = nullptr;
};

class RunRig {
public:
    explicit RunRig(RigOptions o = {}) : opt(o) {
        writeAssets();
        assets.emplace(dir.path());
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        world.emplace(engine::WorldConfig{1, opt.prefs, &*assets, &log});
        build();
    }

    // ---- the scene
    RigOptions opt;
    testing_support::TempDir dir;
    std::vector<std::unique_ptr<engine::AudioClip>> clips;  // outlive the world
    std::optional<engine::Assets> assets;
    engine::Log log;
    std::optional<engine::World> world;
    game::GameAttribute* state = nullptr;
    game::PatternystemScrip* track = nullptr;
    game::Camera* camera = nullptr;
    game::Soundbug* sounds = nullptr;
    Object* runnerObj = nullptr;
    ControlleScrip* runner = nullptr;
    engine::Animator* animator = nullptr;
    Object* magnetZone = nullptr;
    Object* forward = nullptr;

    engine::World& w() { return *world; }
    engine::Input& input() { return world->input(); }

    // ---- frames
    void frame(const std::function<void(engine::Input&)>& feed = {}, double dt = kDt) {
        input().beginFrame();
        if (feed) feed(input());
        world->step(dt);
    }
    void frames(int n, double dt = kDt) {
        for (int i = 0; i < n; ++i) frame({}, dt);
    }
    void press(Key k) {
        frame([k](engine::Input& in) { in.keyDown(k); });
    }
    // Releases the key in a frame of its own.
    void tap(Key k) {
        press(k);
        frame([k](engine::Input& in) { in.keyUp(k); });
    }
    // Steps until the runner's per-frame routine has begun (0.2 s after its start).
    void startRunning() {
        const float z0 = runnerObj->position().z;
        for (int i = 0; i < 60 && runnerObj->position().z == z0; ++i) frame();
        if (runnerObj->position().z == z0) throw std::runtime_error("the runner never started");
    }
    // Steps until the mover stands on the ground.
    void land() {
        for (int i = 0; i < 300 && !grounded(); ++i) frame();
        if (!grounded()) throw std::runtime_error("the runner never landed");
    }
    bool grounded() const { return runner->characterController->isGrounded(); }

    // ---- what happened
    engine::RecordingAudioBackend& recording() { return *engine::audioOf(*world).recording(); }
    size_t played(const char* name) { return recording().countPlayed(name); }
    size_t playedTotal() { return recording().played().size(); }
    bool trigger(const char* name) const { return animator->getTrigger(name); }
    void clearTriggers() {
        for (const char* t : {"onRoll", "onJump", "onTurnRight", "onTurnLeft"})
            animator->resetTrigger(t);
    }
    size_t logged(std::string_view line) const {
        size_t n = 0;
        for (const std::string& l : log.captured()) n += l == line;
        return n;
    }
    bool shaking() const {
        const engine::TypeInfo& t = camera->type();
        return t.field("shake")->dump(t.self(*camera)).get<bool>();
    }
    Pos lane() const { return runner->positionStandNow(); }
    Dir command() const { return runner->directInputNow(); }
    float x() const { return runnerObj->position().x; }

    // ---- pieces tests add
    // The run driver, with no track or runner template of its own: the sprint's
    // end reads its speedAdd and countAddSpeed.
    game::GameControllerScrip& addDriver() {
        auto& d = world->createObject("Driver").addComponent<game::GameControllerScrip>();
        return d;
    }
    // An item of a kind with a trigger sphere, tagged "Item", at a world position.
    game::Item& addItem(game::Item::TypeItem kind, Vec3 at, const char* tag = "Item") {
        Object& o = world->createObject("Item");
        o.setTag(tag);
        o.setPosition(at);
        auto& col = o.addComponent<engine::SphereCollider>();
        col.isTrigger = true;
        col.radius = 0.3f;
        auto& item = o.addComponent<game::Item>();
        item.typeItem = kind;
        item.itemActive = true;
        return item;
    }
    engine::TemplateRef templ(const std::string& name) { return {&assets->templ(*world, name)}; }

private:
    void writeAssets() {
        dir.write("project.json", R"({"tags": ["Untagged", "MainCamera", "Player", "Item"]})");
        dir.write("anim/Still.clip.json", R"({"length": 1, "wrapMode": "loop"})");
        dir.write("anim/CoinAnimation.clip.json", R"({"length": 1, "wrapMode": "loop"})");
        dir.write(
            "anim/Roll.clip.json",
            R"({"length": 0.5, "events": [{"time": 0.5, "function": "AnimEvent", "stringParameter": "EndRoll"}]})");
        dir.write("anim/Params.controller.json",
                  "{" + parameters() +
                      R"(, "states": [{"name": "Run", "clip": "anim/Still.clip.json"}]})");
        dir.write("anim/Roll.controller.json", "{" + parameters() + R"(,
            "states": [{"name": "Run", "clip": "anim/Still.clip.json"},
                       {"name": "Roll", "clip": "anim/Roll.clip.json"}],
            "transitions": [
                {"from": "Run", "to": "Roll", "conditions": [{"parameter": "onRoll", "mode": "If"}]},
                {"from": "Roll", "to": "Run", "hasExitTime": true, "exitTime": 1}]})");
        dir.write("templates/Runner.json", R"({
            "name": "Runner",
            "components": [{"type": "CharacterController"},
                           {"type": "Animator", "controller": "anim/Params.controller.json"},
                           {"type": "ControlleScrip", "magnet": {"ref": "magnet"}}],
            "children": [{"id": "magnet", "name": "Magnet",
                          "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2},
                                         {"type": "MagnetScrip"}]}]})");
        dir.write("templates/Effect.json", R"({"name": "Effect"})");
    }

    void build() {
        engine::World& wd = *world;
        state = &wd.createObject("RunState").addComponent<game::GameAttribute>();

        // A generator that never starts: only its loading flag matters here.
        Object& idle = wd.createObject("Track");
        idle.setActive(false);
        track = &idle.addComponent<game::PatternystemScrip>();
        track->loadingComplete = opt.loaded;
        game::PatternystemScrip::instance = track;

        Object& cam = wd.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 2.5f, -4});
        camera = &cam.addComponent<game::Camera>();

        sounds = &wd.createObject("Sounds").addComponent<game::Soundbug>();
        for (const char* name : kSounds) {
            clips.push_back(
                engine::AudioClip::fromSamples(name, 8000, 1, std::vector<int16_t>(80, 0)));
            sounds->sound_List.push_back(
                {{clips.back().get(), std::string("audio/") + name + ".wav"}, name});
        }

        if (opt.ground) {
            Object& g = wd.createObject("Ground");
            g.setPosition({0, -0.5f, 480});
            g.addComponent<engine::BoxCollider>().size = Vec3(40, 1, 1000);
        }
        if (opt.runner) makeRunner();
        frame();  // everything starts
    }

    void makeRunner() {
        engine::World& wd = *world;
        runnerObj = &wd.createObject("Runner");
        runnerObj->setTag("Player");
        runnerObj->setPosition({0, opt.ground ? 1.0f : 3.0f, 0});
        runnerObj->addComponent<engine::CharacterController>();
        animator = &runnerObj->addComponent<engine::Animator>();
        animator->controller = {&assets->get<engine::AnimatorController>(opt.controller),
                                opt.controller};

        magnetZone = &wd.createObject("Magnet", runnerObj);
        auto& zone = magnetZone->addComponent<engine::SphereCollider>();
        zone.isTrigger = true;
        zone.radius = 2;
        magnetZone->addComponent<game::MagnetScrip>();

        forward = &wd.createObject("Forward", runnerObj);
        forward->setLocalPosition({0, 0, 6});
        auto& box = forward->addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        box.size = Vec3(6, 3, 1);
        auto& spin = forward->addComponent<game::RotationScripCoin>();

        runner = &runnerObj->addComponent<ControlleScrip>();
        runner->magnet = magnetZone;
        runner->coinRotate = &spin;
        runner->gravity = opt.gravity;
        runner->jumpValue = opt.jumpValue;
        runner->keyInput = opt.keyInput;
        runner->touchInput = opt.touchInput;
    }
};

}  // namespace runrig
