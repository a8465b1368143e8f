#include "engine/app/App.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/app/CommandLine.h"
#include "engine/app/Harness.h"
#include "engine/app/Screenshot.h"
#include "engine/app/SdlWindow.h"
#include "engine/audio/Audio.h"
#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/GlProgramCache.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiOverlay.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "engine/services/HouseAdService.h"

namespace engine {

namespace {

// Log lines go to standard error and to lanerunner.log in the data directory.
class LogFile {
public:
    explicit LogFile(const std::filesystem::path& dir) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        out_.open(dir / "lanerunner.log", std::ios::trunc);
        appLog().setSink([this](std::string_view line) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
            if (out_) {
                out_ << line << '\n';
                out_.flush();
            }
        });
    }
    ~LogFile() { appLog().setSink({}); }

private:
    std::ofstream out_;
};

struct Session {
    AppOptions options;
    std::filesystem::path dataDir;
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<Assets> assets;
    std::unique_ptr<World> world;
    std::optional<InputScript> script;
    std::unique_ptr<Watcher> watcher;
};

void beginFrameInput(Session& s, int64_t frame, ScriptHost* host = nullptr) {
    if (s.script) s.script->apply(frame, *s.world, host);
}

// A script's app lines in the window: pauses go through the window's own
// event queue, so they take the path a real focus change takes; pictures are
// read once the frame is drawn.
class WindowScriptHost final : public ScriptHost {
public:
    explicit WindowScriptHost(SdlWindow& window) : window_(window) {}
    void appPause(bool paused) override { window_.simulateFocus(paused); }
    void screenshot(const std::string& file) override { pending_.push_back(file); }

    // Writes the pictures asked for this frame (call before the swap).
    void writePending(World& world) {
        if (pending_.empty()) return;
        int w = 0, h = 0;
        const std::vector<uint8_t> pixels = window_.readPixels(&w, &h);
        for (const std::string& file : pending_)
            if (!writePng(file, pixels, w, h))
                world.log().write("cannot write the screenshot " + file);
        pending_.clear();
    }

private:
    SdlWindow& window_;
    std::vector<std::string> pending_;
};

int runHeadless(Session& s) {
    World& world = *s.world;
    for (int64_t frame = 1; frame <= s.options.frames && !world.quitRequested(); ++frame) {
        world.input().beginFrame();
        beginFrameInput(s, frame);
        world.step(s.options.dt);
        if (s.watcher) s.watcher->sample(world);
    }
    world.broadcastAppQuit();
    return kExitOk;
}

int runWindow(Session& s) {
    if (std::string why = noDisplayReason(); !why.empty()) {
        std::fprintf(stderr, "lanerunner: %s\n", why.c_str());
        return kExitNoDisplay;
    }
    WindowOptions wo;
    wo.fullscreen = s.options.fullscreen;
    // --size as given, and then nothing remembered; without it the window
    // fits the display, or opens where it was last closed.
    if (s.options.sizeGiven) {
        wo.width = s.options.windowWidth;
        wo.height = s.options.windowHeight;
    } else {
        wo.geometryFile = (s.dataDir / "window.txt").string();
    }
    wo.gles = s.options.gles;
    wo.vsync = !s.options.fixedDt;
    std::string error;
    std::unique_ptr<SdlWindow> window = SdlWindow::open(wo, &error);
    if (!window) {
        std::fprintf(stderr, "lanerunner: cannot open a window: %s\n", error.c_str());
        return kExitNoDisplay;
    }
    SdlWindow::keepDriverLoadedUntilExit();
    // Linked programs kept in the data folder: a start after the first skips
    // the driver's GLSL compiler and the memory it keeps.
    GlProgramCache programs(s.dataDir / "programs");
    // Declared after the window: it goes first, while the GL context is current.
    RendererOptions ro;
    ro.programs = &programs;
    ro.quality = qualitySetting(*s.world);
    ro.swapWaits = window->onDisplay();
    std::unique_ptr<Renderer> renderer = Renderer::create(&error, ro);
    if (!renderer) {
        std::fprintf(stderr, "lanerunner: cannot draw: %s\n", error.c_str());
        return kExitNoDisplay;
    }
    appLog().write(std::string("renderer: quality ") + qualityName(renderer->tier()) + " (" +
                   (ro.quality == RenderQuality::Auto ? "Auto" : "asked") + ", on " +
                   renderer->glRenderer() + ")");
    // After the renderer, so it is freed first, while the context is current.
    UiOverlay overlay;
    overlay.setProgramCache(&programs);
    renderer->setOverlay(&overlay);
    World& world = *s.world;
    // The window is heard through the sound device (silent, with one log line,
    // when there is none); headless runs keep the silent recording backend.
    useRealAudioDevice(world);
    // The window shows our own ads; headless runs keep the silent service, so
    // a script or a bot is never stopped by a card it cannot see. With a fixed
    // frame time the ads' clock is the frames' own, so such a run repeats.
    HouseAdOptions ads;
    ads.noAds = s.options.noAds;
    if (s.options.fixedDt) ads.clock = [&world] { return world.time().unscaledTime; };
    installAdvertising(world, std::make_unique<HouseAdService>(world, ads));
    WindowScriptHost host(*window);
    double last = window->seconds();
    bool paused = false;
    bool unpaced = false;
    for (int64_t frame = 1; s.options.frames < 0 || frame <= s.options.frames; ++frame) {
        world.input().beginFrame();
        const WindowEvents ev = window->poll(world.input());
        if (ev.paused && !paused) {
            paused = true;
            world.broadcastAppPause(true);
            advertisingOf(world).onAppPause(true);
        }
        if (ev.resumed && paused) {
            paused = false;
            world.broadcastAppPause(false);
            advertisingOf(world).onAppPause(false);
        }
        if (ev.quit) break;
        beginFrameInput(s, frame, &host);
        const double now = window->seconds();
        // A fixed frame time makes the frames repeatable, whatever the machine's speed.
        world.step(s.options.fixedDt ? s.options.dt : now - last);
        last = now;
        if (s.watcher) s.watcher->sample(world);
        window->beginFrame(0.53f, 0.75f, 0.92f);
        renderer->render(world, window->drawableWidth(), window->drawableHeight());
        if (!s.options.screenshotFile.empty() &&
            (s.options.frames < 0 || frame == s.options.frames)) {
            // Read before the swap: the back buffer holds the frame just drawn.
            int w = 0, h = 0;
            std::vector<uint8_t> pixels = window->readPixels(&w, &h);
            if (!writePng(s.options.screenshotFile, pixels, w, h))
                world.log().write("cannot write the screenshot " + s.options.screenshotFile);
        }
        host.writePending(world);
        window->present();
        if (world.quitRequested()) break;
        // Frames under a screen that hides the view (the loading panel) are
        // cheap, and the track loads one object a frame: they need not wait
        // for the display. Nor do frames under a negative target frame rate.
        const bool free = renderer->stats().viewHidden || world.time().targetFrameRate < 0;
        if (wo.vsync && free != unpaced) window->setVsync(!free);
        unpaced = free;
        if (!s.options.fixedDt && !unpaced) window->pace(world.time().targetFrameRate);
    }
    world.broadcastAppQuit();
    return kExitOk;
}

}  // namespace

int runApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<AppOptions> parsed = parseCommandLine(args, &error);
    if (!parsed) {
        std::fprintf(stderr, "lanerunner: %s\n%s", error.c_str(), usageText());
        return kExitBadInput;
    }
    Session s;
    s.options = *parsed;
    if (s.options.help) {
        std::fputs(usageText(), stdout);
        return kExitOk;
    }
    const std::filesystem::path dataDir =
        s.options.dataDir.empty() ? defaultDataDir() : s.options.dataDir;
    LogFile logFile(dataDir);
    s.dataDir = dataDir;

    s.prefs = openSqlitePrefStore(dataDir, appLog());
    if (s.options.printPrefs) {
        // Stored strings may hold any bytes; bad UTF-8 is shown replaced, not fatal.
        std::cout << s.prefs->toJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << std::endl;
        return kExitOk;
    }

    try {
        s.assets = std::make_unique<Assets>(s.options.assetsDir.empty() ? Assets::defaultRoot()
                                                                        : s.options.assetsDir);
        WorldConfig wc;
        wc.prefs = s.prefs.get();
        wc.assets = s.assets.get();
        // Headless runs and a fixed frame time repeat exactly: the seed is fixed too.
        wc.seed = s.options.seed.value_or(
            s.options.headless || s.options.fixedDt
                ? 1
                : static_cast<uint64_t>(
                      std::chrono::steady_clock::now().time_since_epoch().count()));
        s.world = std::make_unique<World>(wc);
        // Made up front, so no system is first created from inside another's hook.
        renderWorldOf(*s.world).setQuality(
            s.options.quality ? *s.options.quality : loadQualitySetting(*s.prefs, appLog()));
        if (!s.options.inputFile.empty())
            s.script = InputScript::load(s.options.inputFile, s.assets.get());
        if (!s.options.dumpFile.empty()) {
            s.watcher = std::make_unique<Watcher>(s.options.watches, s.options.dumpFile);
            if (!s.watcher->ok()) {
                std::fprintf(stderr, "lanerunner: cannot write %s\n", s.options.dumpFile.c_str());
                return kExitBadInput;
            }
        }
        // Every scene and template is read and checked before anything runs.
        checkAllContent(*s.world, s.options.scene);
        s.world->loadSceneNow(s.options.scene);
        return s.options.headless ? runHeadless(s) : runWindow(s);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "lanerunner: %s\n", e.what());
        return kExitBadInput;
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "lanerunner: %s\n", e.what());
        return kExitBadInput;
    } catch (const std::exception& e) {
        // Not the user's input: a fault of the program, said as such.
        std::fprintf(stderr, "lanerunner: internal error: %s\n", e.what());
        return kExitInternal;
    }
}

}  // namespace engine
