// Fuzzes the --input script: the bytes are parsed as a script file and, when
// the parser takes them, applied frame by frame to the real run scene,
// headless, as `lanerunner --headless --input FILE` would. A refusal
// (std::runtime_error naming the line) and a clean run are the two answers;
// anything else is a finding.
//
// A script runs to its last line but no further than kMaxFrames: the track
// finishes loading near frame 400 and the runner sets off then, so a script
// can reach three seconds of play. Lines after the cap are parsed, not
// applied. Short scripts cost a twentieth of a second, the longest a third.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/app/Harness.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Assets.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr int64_t kMaxFrames = 600;
constexpr double kFrameSeconds = 1.0 / 60;

engine::Assets& assets() {
    // Read-only here, so the real folder; kept across inputs, as a run keeps it.
    static engine::Assets a(engine::Assets::defaultRoot());
    return a;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    assets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<engine::InputScript> script;
    try {
        script = engine::InputScript::parse(text, "fuzz.txt");
    } catch (const std::runtime_error& e) {
        // Refused, with the line named.
        if (fuzz::verbose()) std::fprintf(stderr, "refused: %s\n", e.what());
        return 0;
    } catch (...) {
        fuzz::escaped("parse", std::current_exception());
        return 0;
    }

    try {
        engine::WorldConfig wc;
        wc.assets = &assets();
        wc.log = &fuzz::quietLog();
        engine::World world(wc);
        engine::renderWorldOf(world);
        world.loadSceneNow("GamePlay");
        const int64_t frames = std::min(script->lastFrame(), kMaxFrames);
        for (int64_t frame = 1; frame <= frames && !world.quitRequested(); ++frame) {
            world.input().beginFrame();
            script->apply(frame, world);
            world.step(kFrameSeconds);
        }
        world.broadcastAppQuit();
    } catch (...) {
        fuzz::escaped("apply", std::current_exception());
    }
    return 0;
}
