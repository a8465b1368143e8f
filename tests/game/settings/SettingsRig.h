#pragma once
// A world for the settings components: a memory store, a captured log, a
// mixer made in code (Master, SFX, Music; "Paused" muffles), and a hand on
// the frames and the Escape key; and a store that counts its writes.
#include <map>
#include <memory>
#include <string>
#include <string_view>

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

// Counts the writes of each key, over a memory store.
class CountingStore : public engine::PrefStore {
public:
    int getInt(std::string_view k, int d) override { return inner_->getInt(k, d); }
    float getFloat(std::string_view k, float d) override { return inner_->getFloat(k, d); }
    std::string getString(std::string_view k, std::string_view d) override {
        return inner_->getString(k, d);
    }
    void setInt(std::string_view k, int v) override {
        ++writes[std::string(k)];
        inner_->setInt(k, v);
    }
    void setFloat(std::string_view k, float v) override {
        ++writes[std::string(k)];
        inner_->setFloat(k, v);
    }
    void setString(std::string_view k, std::string_view v) override {
        ++writes[std::string(k)];
        inner_->setString(k, v);
    }
    bool hasKey(std::string_view k) override { return inner_->hasKey(k); }
    nlohmann::json toJson() override { return inner_->toJson(); }

    std::map<std::string, int> writes;

private:
    std::unique_ptr<engine::PrefStore> inner_ = engine::makeMemoryPrefStore();
};

}  // namespace settingsrig
