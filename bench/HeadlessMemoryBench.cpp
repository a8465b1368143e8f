// The peak memory of the game run headless as `lanerunner --headless` runs it:
// the run scene for 12,000 frames, the runner kept alive by `ageless` and
// changing lane, jumping and rolling by script. The game is a process of its
// own (found beside this benchmark), so the peak is its alone, not that of
// the GL contexts the other benchmarks make.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Goals.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 12000;
constexpr double kGoalPeakMb = 40;

// VmHWM of a live process, in kB; 0 once it is gone.
long highWaterKb(const std::string& statusFile) {
    std::ifstream in(statusFile);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void BM_HeadlessPeakMemory(benchmark::State& state) {
    const fs::path game = fs::read_symlink("/proc/self/exe").parent_path() / "lanerunner";
    if (!fs::exists(game)) {
        state.SkipWithError(("no game at " + game.string()).c_str());
        return;
    }
    char folder[] = "/tmp/lr-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = folder, script = dir / "run.input";
    {
        std::ofstream out(script);
        for (int f = 1; f <= kFrames; f += 10) out << f << " set GameAttribute.ageless true\n";
        const char* keys[] = {"Left", "Up", "Right", "Down"};
        for (int f = 200, k = 0; f < kFrames; f += 45, ++k)
            out << f << " key_down " << keys[k % 4] << "\n"
                << f + 1 << " key_up " << keys[k % 4] << "\n";
    }
    const std::string frames = std::to_string(kFrames);
    std::vector<std::string> args = {game.string(), "--headless", "--scene", "GamePlay",
                                     "--frames",    frames,       "--input", script.string(),
                                     "--data-dir",  dir.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    long peakKb = 0;
    int status = 0;
    // Its log lines would run into the benchmarks' table.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        // Not wait4's ru_maxrss: a child spawned from this process counts this
        // process's size until its exec, which after the drawing benchmarks is
        // far above the game's own. The game's own high-water mark is read
        // while it runs instead; it only grows, so the last read holds all but
        // the final few milliseconds.
        peakKb = 0;
        const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
        while (waitpid(pid, &status, WNOHANG) == 0) {
            peakKb = std::max(peakKb, highWaterKb(statusFile));
            usleep(2000);
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    fs::remove_all(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the game did not end normally");
        return;
    }
    const double mb = static_cast<double>(peakKb) / 1024;
    state.counters["peak_mb"] = mb;
    bench::recordGoal("peak memory, headless run of " + frames + " frames", mb, "MB", kGoalPeakMb);
}
BENCHMARK(BM_HeadlessPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
