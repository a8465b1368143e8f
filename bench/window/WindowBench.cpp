// The window's benchmark: runs the game's run scene in its window on Mesa's
// software renderer, offscreen and under Xvfb, and prints the frame rate, the
// frame times, the start-up, the loading and the peak memory next to their
// goals. The game runs as shipped: FrameClock (preloaded) stamps its frames,
// and the harness's --watch dump says which frames were still loading and,
// in a run of its own, how many objects each loading frame made.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------- goals

constexpr double kGoalFps = 120;     // the tier asked (Auto: Fast on llvmpipe)
constexpr double kGoalHighFps = 60;  // the High tier, a reference for GPUs
constexpr double kGoalP99OverMedian = 1.5;
constexpr double kGoalPeakMb = 150;
constexpr double kGoalFirstFrameMs = 400;
constexpr double kGoalLoadingSeconds = 2.5;

// ---------------------------------------------------------------- options

struct Options {
    std::string game, shim, assets, scene = "GamePlay", keep;
    std::string quality = "Auto";  // the tier the goals are measured on
    bool highReference = true;     // and a run of the High tier, offscreen
    int frames = 600;              // running frames measured after loading, at most
    double seconds = 20;           // and at most this long, for a slow renderer
    int settle = 30;               // frames skipped after loadingComplete (the runner spawns)
    int firstFrameRuns = 3;
    bool offscreen = true, xvfb = true;
    double timeoutSeconds = 240;
};

const char* kUsage =
    "usage: window_bench --game LANERUNNER --shim LIBFRAMECLOCK.so [--assets DIR]\n"
    "                    [--scene NAME] [--frames N] [--seconds S] [--settle N]\n"
    "                    [--first-frame-runs N] [--only offscreen|xvfb] [--timeout SECONDS]\n"
    "                    [--keep DIR] [--quality Auto|Fast|High] [--no-high]\n";

std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if ((a == "--game" || a == "--shim" || a == "--assets" || a == "--scene" || a == "--keep" ||
             a == "--only" || a == "--frames" || a == "--settle" || a == "--first-frame-runs" ||
             a == "--timeout" || a == "--seconds" || a == "--quality") &&
            !(v = value()))
            return std::nullopt;
        if (a == "--game")
            o.game = v;
        else if (a == "--shim")
            o.shim = v;
        else if (a == "--assets")
            o.assets = v;
        else if (a == "--scene")
            o.scene = v;
        else if (a == "--keep")
            o.keep = v;
        else if (a == "--quality")
            o.quality = v;
        else if (a == "--no-high")
            o.highReference = false;
        else if (a == "--frames")
            o.frames = std::atoi(v);
        else if (a == "--settle")
            o.settle = std::atoi(v);
        else if (a == "--first-frame-runs")
            o.firstFrameRuns = std::atoi(v);
        else if (a == "--timeout")
            o.timeoutSeconds = std::atof(v);
        else if (a == "--seconds")
            o.seconds = std::atof(v);
        else if (a == "--only") {
            o.offscreen = std::strcmp(v, "offscreen") == 0;
            o.xvfb = std::strcmp(v, "xvfb") == 0;
            if (!o.offscreen && !o.xvfb) return std::nullopt;
        } else
            return std::nullopt;
    }
    if (o.game.empty() || o.shim.empty() || o.frames < 10 || !(o.seconds > 0) || o.settle < 0 ||
        o.firstFrameRuns < 1)
        return std::nullopt;
    return o;
}

// ---------------------------------------------------------------- helpers

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The machine's one-minute load average (NAN if unknown).
double loadAverage() {
    double load = NAN;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = NAN;
        std::fclose(f);
    }
    return load;
}

// Nearest-rank percentile of unsorted values.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? NAN : s / static_cast<double>(v.size());
}

std::string fmt(const char* f, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// The end of a log, indented, for a failure message.
std::string lastLines(const fs::path& file, size_t count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        out += "\n      " + lines[i];
    return out;
}

// ---------------------------------------------------------------- a run

enum class Mode { Offscreen, Xvfb };

const char* modeName(Mode m) {
    return m == Mode::Offscreen ? "offscreen" : "Xvfb";
}

struct Stamp {
    double pollStart = 0, pollEnd = 0, drawStart = 0, swapStart = 0, swapEnd = 0;
};

struct Clock {
    double loaded = 0, windowOpening = 0, contextMade = 0;
    long peakKb = -1;
    int swapAsked = -100, swapAnswer = -100;
    std::string renderer;
    std::vector<Stamp> frames;
};

std::optional<Clock> readClock(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    Clock c;
    size_t count = 0;
    if (!(in >> word) || word != "frameclock" || !(in >> word)) return std::nullopt;
    if (!(in >> word >> c.loaded) || word != "loaded") return std::nullopt;
    if (!(in >> word >> c.windowOpening >> c.contextMade) || word != "window") return std::nullopt;
    if (!(in >> word >> c.peakKb) || word != "peak_rss_kb") return std::nullopt;
    if (!(in >> word >> c.swapAsked >> c.swapAnswer) || word != "swap_interval")
        return std::nullopt;
    if (!(in >> word) || word != "renderer") return std::nullopt;
    std::getline(in, c.renderer);
    if (!c.renderer.empty() && c.renderer.front() == ' ') c.renderer.erase(0, 1);
    if (!(in >> word >> count) || word != "frames") return std::nullopt;
    c.frames.resize(count);
    for (Stamp& s : c.frames)
        if (!(in >> s.pollStart >> s.pollEnd >> s.drawStart >> s.swapStart >> s.swapEnd))
            return std::nullopt;
    return c;
}

struct Run {
    std::string failure;  // empty when the run worked
    double launch = 0;    // when the driver spawned it
    Clock clock;
    std::vector<json> dump;  // one watcher line a frame
};

// The runner copy, by the name the engine gives a copy of the runner template.
const char* const kRunnerPosition = "@Runner(Clone).position";

std::vector<std::string> runningWatches() {
    return {"PatternystemScrip.loadingComplete", "GameAttribute.isPlaying", kRunnerPosition};
}

// Keeps the runner alive through the measurement (obstacles take no life,
// though a block's body still stops it: the dump says how far it ran) and
// switches lanes now and then, so the run looks like play.
// The script reaches frame 20,000, well past loading and the measured frames
// at any speed the time limit lets through; a longer one would only weigh on
// the game's memory (every line is held from the start).
void writeInputScript(const fs::path& file) {
    constexpr int kLastFrame = 20000;
    std::ofstream out(file);
    out << "# written by window_bench\n";
    for (int f = 1; f <= kLastFrame; f += 10) out << f << " set GameAttribute.ageless true\n";
    const char* keys[] = {"Left", "Right", "Right", "Left"};
    for (int f = 60, k = 0; f <= kLastFrame; f += 90, ++k) {
        out << f << " key_down " << keys[k % 4] << "\n";
        out << f + 2 << " key_up " << keys[k % 4] << "\n";
    }
}

std::vector<std::string> environmentFor(Mode mode, const std::map<std::string, std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string key = kv.substr(0, kv.find('='));
        if (set.count(key) || key == "SDL_VIDEODRIVER" || key == "LD_PRELOAD") continue;
        if (mode == Mode::Xvfb && (key == "DISPLAY" || key == "WAYLAND_DISPLAY")) continue;
        env.push_back(kv);
    }
    for (const auto& [k, v] : set) env.push_back(k + "=" + v);
    return env;
}

// Runs the game once. With `watched` fields, dumps them every frame and stops
// it `framesAfterLoaded` frames (or `seconds`) after the dump shows
// loadingComplete; otherwise it runs its --frames.
Run runGame(const Options& o, Mode mode, const fs::path& dir, const std::string& name,
            std::vector<std::string> gameArgs, const std::vector<std::string>& watched = {},
            long framesAfterLoaded = 0) {
    const bool untilRunning = !watched.empty();
    Run run;
    const fs::path clockFile = dir / (name + ".frames"), stopFile = dir / (name + ".stop"),
                   dumpFile = dir / (name + ".jsonl"), logFile = dir / (name + ".log");
    fs::remove(clockFile);
    fs::remove(stopFile);
    fs::remove(dumpFile);
    std::vector<std::string> game = {o.game,
                                     "--assets",
                                     o.assets,
                                     "--data-dir",
                                     (dir / ("data-" + std::string(modeName(mode)))).string(),
                                     "--scene",
                                     o.scene,
                                     "--size",
                                     "540x960",
                                     "--seed",
                                     "1",  // the same patterns in every run
                                     "--quality",
                                     o.quality};
    game.insert(game.end(), gameArgs.begin(), gameArgs.end());
    if (untilRunning) {
        for (const std::string& w : watched) game.insert(game.end(), {"--watch", w});
        game.insert(game.end(), {"--dump", dumpFile.string()});
    }

    // The preload reaches the game only, not xvfb-run's shell or the X server.
    const std::map<std::string, std::string> gameEnv = {
        {"LD_PRELOAD", fs::absolute(o.shim).string()},
        {"LR_FRAMECLOCK_OUT", clockFile.string()},
        {"LR_FRAMECLOCK_STOP", stopFile.string()}};
    std::map<std::string, std::string> common = {{"ALSOFT_DRIVERS", "null"},
                                                 {"LP_NUM_THREADS", "2"},
                                                 {"GALLIUM_DRIVER", "llvmpipe"},
                                                 {"LIBGL_ALWAYS_SOFTWARE", "1"}};
    std::vector<std::string> argv;
    if (mode == Mode::Offscreen) {
        common["SDL_VIDEODRIVER"] = "offscreen";
        common.insert(gameEnv.begin(), gameEnv.end());
        argv = game;
    } else {
        argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "env"};
        for (const auto& [k, v] : gameEnv) argv.push_back(k + "=" + v);
        argv.insert(argv.end(), game.begin(), game.end());
    }
    const std::vector<std::string> env = environmentFor(mode, common);

    std::vector<char*> cargv, cenv;
    for (const auto& s : argv) cargv.push_back(const_cast<char*>(s.c_str()));
    for (const auto& s : env) cenv.push_back(const_cast<char*>(s.c_str()));
    cargv.push_back(nullptr);
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    run.launch = now();
    const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.failure = std::string("cannot start ") + cargv[0] + ": " + std::strerror(spawned);
        return run;
    }

    std::ifstream dump;
    std::string partial;
    long loadedAtLine = -1;
    double loadedSeenAt = 0;
    bool stopAsked = false, terminated = false;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (untilRunning) {
            if (!dump.is_open()) dump.open(dumpFile);
            if (dump.is_open()) {
                // The game's dump is buffered: lines arrive in bursts, a few
                // dozen frames late, which the frame budget absorbs.
                std::string chunk(1 << 16, '\0');
                dump.clear();
                dump.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                partial.append(chunk.data(), static_cast<size_t>(dump.gcount()));
                size_t nl;
                while ((nl = partial.find('\n')) != std::string::npos) {
                    json line = json::parse(partial.substr(0, nl), nullptr, false);
                    partial.erase(0, nl + 1);
                    if (line.is_discarded()) continue;
                    run.dump.push_back(std::move(line));
                    const json& back = run.dump.back();
                    if (loadedAtLine < 0 &&
                        back.value("PatternystemScrip.loadingComplete", json()) == true) {
                        loadedAtLine = static_cast<long>(run.dump.size());
                        loadedSeenAt = now();
                    }
                }
            }
            if (!stopAsked && loadedAtLine >= 0 &&
                (static_cast<long>(run.dump.size()) >= loadedAtLine + framesAfterLoaded ||
                 now() - loadedSeenAt > o.seconds)) {
                std::ofstream(stopFile) << "stop\n";
                stopAsked = true;
            }
        }
        const double elapsed = now() - run.launch;
        if (!stopAsked && elapsed > o.timeoutSeconds) {
            std::ofstream(stopFile) << "stop\n";
            stopAsked = true;
            run.failure = "stopped after " + fmt("%.0f", o.timeoutSeconds) + " s";
        }
        if (!terminated && elapsed > o.timeoutSeconds + 20) {
            kill(pid, SIGTERM);
            terminated = true;
            run.failure = "did not end; terminated";
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.failure = "the game failed (" +
                      (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                         : "signal " + std::to_string(WTERMSIG(status))) +
                      "):" + lastLines(logFile, 5);
        return run;
    }
    // Whatever the burst reading missed at the end.
    if (untilRunning) {
        run.dump.clear();
        std::ifstream all(dumpFile);
        for (std::string line; std::getline(all, line);) {
            json j = json::parse(line, nullptr, false);
            if (!j.is_discarded()) run.dump.push_back(std::move(j));
        }
    }
    std::optional<Clock> clock = readClock(clockFile);
    if (!clock) {
        run.failure = "no frame stamps in " + clockFile.string() + " (is " + o.shim + " loadable?)";
        return run;
    }
    run.clock = std::move(*clock);
    if (run.clock.frames.empty()) run.failure = "no frame was drawn; see " + logFile.string();
    return run;
}

// ---------------------------------------------------------------- results

struct Phases {
    double events = 0, update = 0, draw = 0, swap = 0, pace = 0;  // mean ms a frame
};

// Frames [from, to) of the clock; pace is the sleep before each frame.
Phases phasesOf(const Clock& c, size_t from, size_t to) {
    Phases p;
    if (to <= from) return p;
    for (size_t i = from; i < to; ++i) {
        const Stamp& s = c.frames[i];
        p.events += s.pollEnd - s.pollStart;
        p.update += s.drawStart - s.pollEnd;
        p.draw += s.swapStart - s.drawStart;
        p.swap += s.swapEnd - s.swapStart;
        if (i > 0) p.pace += s.pollStart - c.frames[i - 1].swapEnd;
    }
    const double k = 1000.0 / static_cast<double>(to - from);
    p.events *= k;
    p.update *= k;
    p.draw *= k;
    p.swap *= k;
    p.pace *= k;
    return p;
}

std::string phasesText(const Phases& p) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "events %.2f, update %.2f, draw %.2f, swap %.2f, pacing sleep %.2f ms", p.events,
                  p.update, p.draw, p.swap, p.pace);
    return buf;
}

struct ModeResult {
    Mode mode;
    std::string quality;  // the tier asked of the game
    bool full = true;     // start-up, counting and memory measured too (else frames only)
    double loadBefore = NAN, loadAfter = NAN;  // the machine's load around the measured run
    std::string failure, renderer;
    std::vector<double> firstFrameMs;  // launch to the first swap, one a run
    double execToFirstMs = NAN;        // the game's own start to the first swap (median)
    // Medians: launch->exec, exec->window opening (prefs, content check, scene
    // load), ->GL context, ->first poll (renderer, sound device), first frame.
    double startupMs[5] = {NAN, NAN, NAN, NAN, NAN};
    double fps = NAN, medianMs = NAN, p99Ms = NAN, worstMs = NAN;
    size_t runningFrames = 0, playingFrames = 0;
    // How far the runner got over the measured frames, and in how many of
    // them it did not move forward (stuck against a block, say).
    double unitsRun = NAN;
    size_t standingFrames = 0;
    double loadingSeconds = NAN, launchToLoadedSeconds = NAN;
    long loadingFrames = -1;
    // Of the counting run: objects the track generator made while loading,
    // the most in one frame, and the first frame that made that many.
    long objectsMade = -1, mostObjectsInFrame = -1, mostObjectsFrame = -1, countedFrames = -1;
    Phases loading, running;
    double peakMb = NAN;
    int swapAsked = -100, swapAnswer = -100;
};

// The lists the track generator keeps of the copies it has made (one entry a
// copy, in creation order) and its spawn marker, watched every frame; the
// dump of ~300 names a frame would slow the frames measured, so they are
// watched in a run of their own.
const char* const kMadeLists[] = {"PatternystemScrip.building_Obj", "PatternystemScrip.item_Obj",
                                  "PatternystemScrip.floor_Obj"};
const char* const kMarker = "PatternystemScrip.spawnObj_Obj";

std::vector<std::string> countingWatches() {
    std::vector<std::string> w = {"PatternystemScrip.loadingComplete", kMarker};
    w.insert(w.end(), std::begin(kMadeLists), std::end(kMadeLists));
    return w;
}

// Objects made so far, as one dump line shows them.
long objectsMadeBy(const json& line) {
    long n = 0;
    for (const char* list : kMadeLists)
        if (const json& v = line.value(list, json()); v.is_array())
            n += static_cast<long>(v.size());
    if (!line.value(kMarker, json()).is_null()) ++n;
    return n;
}

// The index of the first line with loadingComplete, or the line count.
size_t loadedLine(const std::vector<json>& dump, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (dump[i].value("PatternystemScrip.loadingComplete", json()) == true) return i;
    return n;
}

ModeResult measure(const Options& o, Mode mode, const fs::path& dir, bool full = true) {
    ModeResult r;
    r.mode = mode;
    r.quality = o.quality;
    r.full = full;
    // ---- start-up: launch to the first drawn frame
    std::vector<double> execToFirst, phase[5];
    for (int i = 0; i < (full ? o.firstFrameRuns : 0); ++i) {
        Run run = runGame(o, mode, dir, std::string(modeName(mode)) + "-first-" + std::to_string(i),
                          {"--frames", "1"});
        if (!run.failure.empty()) {
            r.failure = run.failure;
            return r;
        }
        const Stamp& f = run.clock.frames.front();
        r.firstFrameMs.push_back((f.swapEnd - run.launch) * 1000);
        execToFirst.push_back((f.swapEnd - run.clock.loaded) * 1000);
        const Clock& c = run.clock;
        const double marks[6] = {run.launch,    c.loaded,    c.windowOpening,
                                 c.contextMade, f.pollStart, f.swapEnd};
        for (int k = 0; k < 5; ++k)
            phase[k].push_back(marks[k] > 0 && marks[k + 1] > 0 ? (marks[k + 1] - marks[k]) * 1000
                                                                : NAN);
    }
    r.execToFirstMs = percentile(execToFirst, 50);
    for (int k = 0; k < 5; ++k) r.startupMs[k] = percentile(phase[k], 50);

    // ---- objects made in each loading frame
    if (full) {
        Run count = runGame(o, mode, dir, std::string(modeName(mode)) + "-count",
                            {"--frames", "1000000"}, countingWatches(), 1);
        if (!count.failure.empty()) {
            r.failure = "counting run: " + count.failure;
            return r;
        }
        const size_t loaded = loadedLine(count.dump, count.dump.size());
        if (loaded == count.dump.size()) {
            r.failure = "counting run: loadingComplete never came";
            return r;
        }
        long before = 0;
        r.mostObjectsInFrame = 0;
        for (size_t i = 0; i <= loaded; ++i) {
            const long now = objectsMadeBy(count.dump[i]);
            if (now - before > r.mostObjectsInFrame) {
                r.mostObjectsInFrame = now - before;
                r.mostObjectsFrame = static_cast<long>(i);
            }
            before = now;
        }
        r.objectsMade = before;
        r.countedFrames = static_cast<long>(loaded) + 1;
    }

    // ---- loading and the running scene
    const fs::path script = dir / "input.txt";
    writeInputScript(script);
    r.loadBefore = loadAverage();
    Run run = runGame(o, mode, dir, std::string(modeName(mode)) + "-run-" + o.quality,
                      {"--frames", "1000000", "--input", script.string()}, runningWatches(),
                      o.settle + o.frames);
    if (!run.failure.empty()) {
        r.failure = run.failure;
        return r;
    }
    r.loadAfter = loadAverage();
    const Clock& c = run.clock;
    r.renderer = c.renderer;
    r.peakMb = static_cast<double>(c.peakKb) * 1024 / 1e6;
    r.swapAsked = c.swapAsked;
    r.swapAnswer = c.swapAnswer;
    const size_t n = std::min(c.frames.size(), run.dump.size());
    const size_t loaded = loadedLine(run.dump, n);
    if (loaded == n) {
        r.failure = "loadingComplete never came in " + std::to_string(n) + " frames";
        return r;
    }
    r.loadingFrames = static_cast<long>(loaded) + 1;
    r.loadingSeconds = c.frames[loaded].swapEnd - c.frames[0].pollStart;
    r.launchToLoadedSeconds = c.frames[loaded].swapEnd - run.launch;
    r.loading = phasesOf(c, 0, loaded + 1);

    const size_t from = std::max<size_t>(loaded + 1 + static_cast<size_t>(o.settle), 1);
    const size_t to = std::min(n, from + static_cast<size_t>(o.frames));
    if (to <= from + 1) {
        r.failure = "too few frames after loading";
        return r;
    }
    std::vector<double> ms;
    for (size_t i = from; i < to; ++i) {
        ms.push_back((c.frames[i].swapEnd - c.frames[i - 1].swapEnd) * 1000);
        if (run.dump[i].value("GameAttribute.isPlaying", json()) == true) ++r.playingFrames;
        const json& was = run.dump[i - 1].value(kRunnerPosition, json());
        const json& is = run.dump[i].value(kRunnerPosition, json());
        if (!was.is_array() || !is.is_array()) continue;
        const double step = is[2].get<double>() - was[2].get<double>();
        r.unitsRun = (std::isnan(r.unitsRun) ? 0 : r.unitsRun) + step;
        if (step < 1e-4) ++r.standingFrames;
    }
    r.runningFrames = ms.size();
    r.fps = 1000.0 / mean(ms);
    r.medianMs = percentile(ms, 50);
    r.p99Ms = percentile(ms, 99);
    r.worstMs = percentile(ms, 100);
    r.running = phasesOf(c, from, to);
    return r;
}

const char* verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

void print(const Options& o, const std::vector<ModeResult>& results) {
    std::printf("\n== Window benchmark: scene %s, 540 x 960, Mesa llvmpipe, LP_NUM_THREADS=2 ==\n",
                o.scene.c_str());
    double load[3] = {NAN, NAN, NAN};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = NAN;
        std::fclose(f);
    }
    std::printf("machine: %ld cores, load average %.1f (other work running here skews these)\n",
                sysconf(_SC_NPROCESSORS_ONLN), load[0]);
    for (const ModeResult& r : results) {
        std::printf("\n-- %s%s, --quality %s\n", modeName(r.mode),
                    r.mode == Mode::Xvfb ? " (xvfb-run -a -s \"-screen 0 1280x1024x24\")"
                                         : " (SDL_VIDEODRIVER=offscreen)",
                    r.quality.c_str());
        if (!r.failure.empty()) {
            std::printf("   FAILED: %s\n", r.failure.c_str());
            continue;
        }
        std::printf("   load average %.1f before the measured run, %.1f after\n", r.loadBefore,
                    r.loadAfter);
        std::printf("   GL renderer: %s%s\n", r.renderer.c_str(),
                    r.renderer.find("llvmpipe") == std::string::npos ? "  (NOT llvmpipe)" : "");
        std::printf("   %-44s %10s   %-26s %s\n", "measure", "value", "goal", "");
        auto row = [](const char* what, const std::string& value, const std::string& goal,
                      const char* v) {
            std::printf("   %-44s %10s   %-26s %s\n", what, value.c_str(), goal.c_str(), v);
        };
        if (!r.full) {
            // The reference run: its frame rate, and what the rest costs it.
            row("frames per second, running (High tier)", fmt("%.1f", r.fps), ">= 60",
                verdict(r.fps >= kGoalHighFps));
            row("frame time median (ms)", fmt("%.2f", r.medianMs), "", "");
            row("frame time p99 (ms)", fmt("%.2f", r.p99Ms), "", "");
            row("peak resident memory (MB)", fmt("%.1f", r.peakMb), "", "");
            std::printf("   running frame, mean: %s\n", phasesText(r.running).c_str());
            continue;
        }
        row("frames per second, running", fmt("%.1f", r.fps), ">= 120", verdict(r.fps >= kGoalFps));
        row("frame time median (ms)", fmt("%.2f", r.medianMs), "", "");
        row("frame time p99 (ms)", fmt("%.2f", r.p99Ms),
            "< 1.5 x median = " + fmt("%.2f", kGoalP99OverMedian * r.medianMs),
            verdict(r.p99Ms < kGoalP99OverMedian * r.medianMs));
        row("frame time worst (ms)", fmt("%.2f", r.worstMs), "", "");
        row("launch -> first drawn frame (ms, median)", fmt("%.0f", percentile(r.firstFrameMs, 50)),
            "<= 400", verdict(percentile(r.firstFrameMs, 50) <= kGoalFirstFrameMs));
        row("run scene start -> loadingComplete (s)", fmt("%.2f", r.loadingSeconds), "<= 2.5",
            verdict(r.loadingSeconds <= kGoalLoadingSeconds));
        row("most objects made in one loading frame", std::to_string(r.mostObjectsInFrame),
            "<= 1 (one object a frame)", verdict(r.mostObjectsInFrame <= 1));
        row("peak resident memory (MB)", fmt("%.1f", r.peakMb), "<= 150",
            verdict(r.peakMb <= kGoalPeakMb));
        std::printf("   first frame, %d runs (ms):", static_cast<int>(r.firstFrameMs.size()));
        for (double v : r.firstFrameMs) std::printf(" %.0f", v);
        std::printf(
            "\n   start-up, median ms: launch->exec %.0f, prefs+content check+scene load "
            "%.0f, SDL+window+GL context %.0f, renderer+sound device %.0f, first frame "
            "(incl. shader JIT) %.0f\n",
            r.startupMs[0], r.startupMs[1], r.startupMs[2], r.startupMs[3], r.startupMs[4]);
        if (r.mode == Mode::Xvfb)
            std::printf("   (launch includes starting Xvfb; from the game's own start: %.0f ms)\n",
                        r.execToFirstMs);
        std::printf(
            "   objects made while loading: %ld track copies (floors, buildings, items, spawn "
            "marker: the generator's building_Obj, item_Obj, floor_Obj, spawnObj_Obj) in %ld "
            "frames of a counting run; the most, %ld, in frame %ld\n",
            r.objectsMade, r.countedFrames, r.mostObjectsInFrame, r.mostObjectsFrame);
        std::printf("   loading: %ld frames, %.1f fps; launch -> loadingComplete %.2f s\n",
                    r.loadingFrames, static_cast<double>(r.loadingFrames) / r.loadingSeconds,
                    r.launchToLoadedSeconds);
        std::printf("   loading frame, mean: %s\n", phasesText(r.loading).c_str());
        std::printf("   running frame, mean: %s\n", phasesText(r.running).c_str());
        std::printf("   measured %zu running frames (%zu with a run in play)\n", r.runningFrames,
                    r.playingFrames);
        std::printf("   the runner ran %.1f units in them; %zu frames without forward motion\n",
                    r.unitsRun, r.standingFrames);
        // How the window paces: SdlWindow asks for swap interval 1; if SDL
        // takes it on a real display, swaps wait for the refresh.
        const bool vsyncTaken = r.swapAsked > 0 && r.swapAnswer == 0;
        std::printf(
            "   pacing: swap interval %d %s%s; pacing sleep during loading %.2f ms a frame\n",
            r.swapAsked, vsyncTaken ? "taken" : "refused",
            vsyncTaken && r.mode == Mode::Xvfb ? " (swaps may wait for the refresh)" : "",
            r.loading.pace);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> parsed = parseOptions(argc, argv);
    if (!parsed) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Options o = *parsed;
    if (o.assets.empty()) o.assets = "assets";
    o.assets = fs::absolute(o.assets).string();
    o.game = fs::absolute(o.game).string();
    fs::path dir;
    if (!o.keep.empty()) {
        dir = fs::absolute(o.keep);
        fs::create_directories(dir);
    } else {
        std::string tmpl = (fs::temp_directory_path() / "lr-window-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("window_bench: mkdtemp");
            return 1;
        }
        dir = tmpl;
    }

    std::vector<ModeResult> results;
    if (o.offscreen) results.push_back(measure(o, Mode::Offscreen, dir));
    if (o.xvfb) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
            results.push_back(measure(o, Mode::Xvfb, dir));
        } else {
            ModeResult r;
            r.mode = Mode::Xvfb;
            r.failure = "xvfb-run is not installed";
            results.push_back(r);
        }
    }
    if (o.highReference && o.quality != "High") {
        Options high = o;
        high.quality = "High";
        results.push_back(measure(high, o.offscreen ? Mode::Offscreen : Mode::Xvfb, dir, false));
    }
    print(o, results);
    if (o.keep.empty())
        fs::remove_all(dir);
    else
        std::printf("runs kept in %s\n", dir.c_str());
    bool failed = false;
    for (const ModeResult& r : results) failed = failed || !r.failure.empty();
    return failed ? 1 : 0;
}
