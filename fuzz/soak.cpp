// The soak: a long headless run of the real run scene under a bot that presses
// random moves, pauses and resumes (the pause button and the app leaving the
// foreground), restarts after each game over and now and then leaves for the
// menu and comes back. It prints the resident memory at intervals and fails
// when, after the warm-up, it grows past the bound: a run that plays on must
// not keep what it makes.
//
//   lr_soak [--frames N] [--seed K] [--every N] [--warmup N] [--bound-mb M]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "engine/app/EngineTypes.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"
#include "game/run/GameAttribute.h"
#include "game/ui/run/GUIManager_Scrip.h"

namespace {

struct Options {
    int64_t frames = 1'000'000;
    uint64_t seed = 1;
    int64_t every = 50'000;
    int64_t warmup = 100'000;
    // Growth allowed after the warm-up. The pools and the world's lists take
    // their room up front, so a run that plays on allocates nothing for good;
    // measured, a million frames settle within about 1 MB of the warm-up's
    // size. A leak of 8 bytes a frame, or of a scene's objects at each trip to
    // the menu, breaks this.
    double boundMb = 4;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (a == "--frames")
            o.frames = std::atoll(v);
        else if (a == "--seed")
            o.seed = std::strtoull(v, nullptr, 10);
        else if (a == "--every")
            o.every = std::atoll(v);
        else if (a == "--warmup")
            o.warmup = std::atoll(v);
        else if (a == "--bound-mb")
            o.boundMb = std::atof(v);
        else
            return false;
    }
    return o.frames > 0 && o.every > 0 && o.warmup >= 0 && o.boundMb > 0;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Random play: one decision a few frames, keys held for a frame or two, as a
// quick player's presses; the menus through their buttons' operations.
class Bot {
public:
    explicit Bot(uint64_t seed) : rng_(seed) {}

    void frame(engine::World& world, int64_t frame) {
        engine::Input& input = world.input();
        if (held_ != engine::Key::None && frame >= releaseAt_) {
            input.keyUp(held_);
            held_ = engine::Key::None;
        }
        if (world.sceneName() != "GamePlay") {
            // Back from the menu after a while, as a player pressing play.
            if (++framesAway_ > 120 && !world.sceneLoadPending()) world.loadScene("GamePlay");
            return;
        }
        framesAway_ = 0;
        game::GameAttribute* run = game::GameAttribute::gameAttribute.get();
        game::GUIManager_Scrip* gui = game::GUIManager_Scrip::instance.get();
        if (!run || !gui) return;

        if (appPaused_) {
            if (--resumeIn_ <= 0) {
                world.broadcastAppPause(false);
                appPaused_ = false;
            }
            return;
        }
        if (run->life <= 0) {
            // The game-over panel: look at it a second, then play again (or,
            // one time in eight, leave for the menu).
            if (++framesOver_ == 60) {
                ++gamesOver_;
                if (roll(8) == 0) {
                    ++stats_.menuTrips;
                    gui->clickExit();
                } else {
                    gui->clickRestart();
                }
            }
            return;
        }
        framesOver_ = 0;
        stats_.furthest = std::max(stats_.furthest, static_cast<double>(run->distance));
        if (run->pause) {
            if (--resumeIn_ <= 0) gui->clickResume();
            return;
        }
        if (frame < nextMoveAt_) return;
        nextMoveAt_ = frame + 5 + roll(40);
        const int pick = roll(100);
        if (pick < 80) {
            static constexpr engine::Key kMoves[] = {engine::Key::Left, engine::Key::Right,
                                                     engine::Key::Up, engine::Key::Down};
            held_ = kMoves[roll(4)];
            input.keyDown(held_);
            ++stats_.moves;
            releaseAt_ = frame + 1 + roll(2);
        } else if (pick < 90) {
            gui->clickPause();
            ++stats_.pauses;
            resumeIn_ = 10 + roll(120);
        } else if (pick < 95) {
            world.broadcastAppPause(true);
            ++stats_.appPauses;
            appPaused_ = true;
            resumeIn_ = 10 + roll(120);
        }
    }
    struct Stats {
        int64_t moves = 0, pauses = 0, appPauses = 0, menuTrips = 0;
        double furthest = 0;  // the longest run's distance, units
    };
    int64_t gamesOver() const { return gamesOver_; }
    const Stats& stats() const { return stats_; }

private:
    int roll(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

    std::mt19937_64 rng_;
    engine::Key held_ = engine::Key::None;
    int64_t releaseAt_ = 0;
    int64_t nextMoveAt_ = 0;
    int resumeIn_ = 0;
    bool appPaused_ = false;
    int framesOver_ = 0;
    int framesAway_ = 0;
    int64_t gamesOver_ = 0;
    Stats stats_;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: lr_soak [--frames N] [--seed K] [--every N] [--warmup N] "
                     "[--bound-mb M]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    engine::registerEngineTypes();
    game::registerGameTypes();
    // The game's own log lines would fill the terminal over a million frames.
    engine::Log quiet;
    quiet.setSink([](std::string_view) {});
    engine::appLog().setSink([](std::string_view) {});

    engine::Assets assets(engine::Assets::defaultRoot());
    engine::WorldConfig wc;
    wc.assets = &assets;
    wc.seed = o.seed;
    wc.log = &quiet;
    engine::World world(wc);
    engine::renderWorldOf(world);
    world.loadSceneNow("GamePlay");

    Bot bot(o.seed);
    const auto begin = std::chrono::steady_clock::now();
    double baseline = -1, peak = 0;
    std::printf("%10s %10s %8s %10s\n", "frame", "rss_mb", "seconds", "games_over");
    for (int64_t frame = 1; frame <= o.frames; ++frame) {
        world.input().beginFrame();
        bot.frame(world, frame);
        world.step(1.0 / 60);
        if (frame % o.every != 0 && frame != o.frames && frame != o.warmup) continue;
        const double rss = residentMb();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("%10lld %10.1f %8.1f %10lld\n", static_cast<long long>(frame), rss, seconds,
                    static_cast<long long>(bot.gamesOver()));
        std::fflush(stdout);
        if (frame == o.warmup) baseline = rss;
        if (frame > o.warmup) peak = std::max(peak, rss);
    }
    world.broadcastAppQuit();
    const Bot::Stats& st = bot.stats();
    std::printf(
        "soak: %lld moves, %lld pauses, %lld app pauses, %lld games over, %lld trips to "
        "the menu; longest run %.0f units\n",
        static_cast<long long>(st.moves), static_cast<long long>(st.pauses),
        static_cast<long long>(st.appPauses), static_cast<long long>(bot.gamesOver()),
        static_cast<long long>(st.menuTrips), st.furthest);
    if (baseline < 0) {
        std::printf("soak: no memory check (the run ended inside the warm-up)\n");
        return 0;
    }
    const double growth = peak - baseline;
    std::printf("soak: %.1f MB after the warm-up, peak %.1f MB after it (+%.1f MB, bound %.1f)\n",
                baseline, peak, growth, o.boundMb);
    if (growth > o.boundMb) {
        std::printf("soak: FAILED: resident memory grew past the bound\n");
        return 1;
    }
    return 0;
}
