#pragma once
// Fixtures of the animation tests: an assets folder of clip and controller
// files in a temp dir, a world on it with the frame time 1/64 s (exact in
// binary, so playing times land on key times exactly), a small rig
// (Runner > Body > ArmL) and a component that records the animation events
// it receives through its operations.
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"

namespace animtest {

inline constexpr double kFrame = 1.0 / 64;

// "AnimEvent" takes the event's text, "Ping" takes none, "Hold" true or false.
struct EventLog : engine::Component {
    std::vector<std::string> got;
    void AnimEvent(const std::string& text) { got.push_back(text); }
    void Ping() { got.push_back("Ping"); }
    void Hold(bool on) { got.push_back(on ? "hold" : "let go"); }
    static void reflect(engine::TypeBuilder<EventLog>& b) {
        b.op("AnimEvent", &EventLog::AnimEvent);
        b.op("Ping", &EventLog::Ping);
        b.op("Hold", &EventLog::Hold);
    }
};

// Another type with an "AnimEvent" of its own.
struct OtherListener : engine::Component {
    int calls = 0;
    void AnimEvent() { ++calls; }
    static void reflect(engine::TypeBuilder<OtherListener>& b) {
        b.op("AnimEvent", &OtherListener::AnimEvent);
    }
};

// Opened by an event of its box's opening clip.
struct LootBox : engine::Component {
    int opened = 0;
    void openLootBox() { ++opened; }
    static void reflect(engine::TypeBuilder<LootBox>& b) {
        b.op("openLootBox", &LootBox::openLootBox);
    }
};

inline void registerFixtureTypes() {
    engine::registerAnimTypes();
    engine::registerType<EventLog>("AnimTestEventLog");
    engine::registerType<OtherListener>("AnimTestOtherListener");
    engine::registerType<LootBox>("AnimTestLootBox");
}

// A clip file: one curve of localPosition on `path` from x = 0 at 0 to x =
// length at the end (so x reads the clip time), plus the given events.
inline std::string rampClip(float length, const std::string& wrap, const std::string& events = "[]",
                            const std::string& path = "Body") {
    const std::string l = std::to_string(length);
    return R"({"length": )" + l + R"(, "wrapMode": ")" + wrap + R"(", "curves": [{"path": ")" +
           path +
           R"(", "property": "localPosition", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": )" +
           l + R"(, "value": [)" + l + R"(, 0, 0]}]}], "events": )" + events + "}";
}

class AnimWorld {
public:
    AnimWorld() { registerFixtureTypes(); }

    void write(const std::string& rel, const std::string& text) const { dir_.write(rel, text); }
    engine::Assets& assets() {
        if (!assets_) assets_.emplace(dir_.path());
        return *assets_;
    }
    engine::World& world() {
        if (!world_) {
            world_.emplace(engine::WorldConfig{.assets = &assets(), .log = &log_});
            log_.setSink([](std::string_view) {});
            log_.setCapture(true);
        }
        return *world_;
    }
    engine::Log& log() { return log_; }

    engine::AssetRef<engine::AnimationClip> clip(const std::string& path) {
        return {&assets().get<engine::AnimationClip>(path), path};
    }
    engine::AssetRef<engine::AnimatorController> controller(const std::string& path) {
        return {&assets().get<engine::AnimatorController>(path), path};
    }

    // Runner > Body > ArmL, with an event log on the runner.
    engine::Object& rig() {
        engine::Object& runner = world().createObject("Runner");
        engine::Object& body = world().createObject("Body", &runner);
        world().createObject("ArmL", &body);
        runner.addComponent<EventLog>();
        return runner;
    }
    static engine::Object& body(engine::Object& runner) { return *runner.findChild("Body"); }
    static engine::Object& arm(engine::Object& runner) { return *runner.findChild("Body/ArmL"); }
    static std::vector<std::string>& events(engine::Object& runner) {
        return runner.getComponent<EventLog>()->got;
    }

    void steps(int frames, double frameSeconds = kFrame) {
        for (int i = 0; i < frames; ++i) world().step(frameSeconds);
    }

private:
    testing_support::TempDir dir_;
    std::optional<engine::Assets> assets_;
    engine::Log log_;
    std::optional<engine::World> world_;
};

}  // namespace animtest
