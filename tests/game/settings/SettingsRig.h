#pragma once
// A world for the settings components: a memory store, a captured log, a
// mixer made in code (Master, SFX, Music; "Paused" muffles), and a hand on
// the frames and the Escape key.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "game/GameTypes.h"

namespace settingsrig {

struct SettingsRig {
    explicit SettingsRig(std::unique_ptr<engine::PrefStore> store = nullptr)
        : prefs(store ? std::move(store) : engine::makeMemoryPrefStore()) {
        game::registerGameTypes();
        log.setCapture(true);
        engine::WorldConfig c;
        c.prefs = prefs.get();
        c.log = &log;
        world = std::make_unique<engine::World>(c);
        mixer = engine::AudioMixer::fromJson(nlohmann::json::parse(R"({
            "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master"},
                       {"name": "Music", "parent": "Master"}],
            "exposed": {"sfxVol": "SFX", "musicVol": "Music"},
            "snapshots": {"Unpaused": {}, "Paused": {"Master": {"lowpass": 600}}},
            "defaultSnapshot": "Unpaused"})"),
                                             "audio/Test.mixer.json");
    }
    engine::MixerSnapshotRef snapshot(const char* name) const {
        return {mixer.get(), mixer->file(), name};
    }
    engine::MixerInstance& mix() { return engine::audioOf(*world).mixer(*mixer); }
    float param(const char* name) {
        float v = 1234;
        mix().getFloat(name, &v);
        return v;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world->input().beginFrame();
            world->step(1.0 / 60);
        }
    }
    // One frame with Escape going down, one with it coming up.
    void escape() {
        world->input().beginFrame();
        world->input().keyDown(engine::Key::Escape);
        world->step(1.0 / 60);
        world->input().beginFrame();
        world->input().keyUp(engine::Key::Escape);
        world->step(1.0 / 60);
    }

    std::unique_ptr<engine::PrefStore> prefs;
    engine::Log log;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::AudioMixer> mixer;
};

}  // namespace settingsrig
