// Kills a process that writes preferences at random moments, again and again
// on the same store, and checks that every write it confirmed is still there
// and the file is intact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kIterations = 300;
constexpr int kMaxLifetimeUs = 30'000;
// Every so often all keys are checked, not only those of the last run.
constexpr int kFullCheckEvery = 50;
const char* const kWriter = LR_BINARY_DIR "/prefs_writer";

// The write scheme of tests/helpers/prefs_writer.cpp; the two must stay equal.
uint32_t mix(uint64_t n) {
    n += 0x9E3779B97F4A7C15ull;
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9ull;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(n ^ (n >> 31));
}
std::string keyFor(uint64_t n) {
    return "k" + std::to_string(n % 16 == 0 ? n : 16 * (mix(n) % 256 + 1));
}
int kindFor(uint64_t n) {
    return static_cast<int>(n % 3);
}
int intFor(uint64_t n) {
    return std::bit_cast<int32_t>(mix(n));
}
float floatFor(uint64_t n) {
    return std::bit_cast<float>(mix(n));
}
std::string stringFor(uint64_t n) {
    return "v" + std::to_string(n) + " it's \"q\" \xC3\xBC\xE2\x9C\x93" +
           std::string(mix(n) % 64, 'x');
}

// Whether the store holds exactly what write n wrote. Each getter is given a
// default that differs from the expected value, so absent or another kind fails.
bool holdsWrite(engine::PrefStore& store, uint64_t n) {
    const std::string key = keyFor(n);
    switch (kindFor(n)) {
        case 0:
            return store.getInt(key, intFor(n) ^ 1) == intFor(n);
        case 1: {
            const uint32_t expected = std::bit_cast<uint32_t>(floatFor(n));
            const float other = std::bit_cast<float>(expected ^ 1);
            return std::bit_cast<uint32_t>(store.getFloat(key, other)) == expected;
        }
        default:
            return store.getString(key, stringFor(n) + "#") == stringFor(n);
    }
}

class TempDir {
public:
    TempDir()
        : path_(fs::temp_directory_path() / ("lr-prefs-durability-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct WriterRun {
    std::vector<uint64_t> confirmed;
    std::string error;  // empty when the writer ran and died of the kill
};

void readAvailable(int fd, std::string* out) {
    char buf[4096];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(got));
}

// Starts the writer at sequence `first`, reads its confirmations while it
// lives for `lifetime`, kills it and collects the rest from the pipe. With
// `afterFirstWrite` the lifetime counts from its first confirmed write: a slow
// start (a sanitizer build on a busy machine) must not leave most runs without
// a single write.
WriterRun runAndKill(const fs::path& dataDir, uint64_t first, std::chrono::microseconds lifetime,
                     bool afterFirstWrite) {
    WriterRun run;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {{}, "pipe failed"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string dirArg = dataDir.string(), firstArg = std::to_string(first);
    std::string writer = kWriter;
    char* argv[] = {writer.data(), dirArg.data(), firstArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kWriter, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return {{}, std::string("cannot start ") + kWriter};
    }

    // Read while it runs, so a full pipe never holds the writer back.
    std::string out;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    if (afterFirstWrite) {
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        while (out.find('\n') == std::string::npos && Clock::now() < giveUp) {
            pollfd pfd{fds[0], POLLIN, 0};
            if (poll(&pfd, 1, 100) > 0) readAvailable(fds[0], &out);
        }
    }
    const auto deadline = Clock::now() + lifetime;
    for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
        const timespec timeout{static_cast<time_t>(left.count() / 1'000'000'000),
                               static_cast<long>(left.count() % 1'000'000'000)};
        pollfd pfd{fds[0], POLLIN, 0};
        if (ppoll(&pfd, 1, &timeout, nullptr) > 0) readAvailable(fds[0], &out);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    fcntl(fds[0], F_SETFL, 0);
    readAvailable(fds[0], &out);
    close(fds[0]);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return {{}, "the writer ended on its own, status " + std::to_string(status)};

    // A line is a confirmation only once complete; numbers must follow on.
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const uint64_t n = std::stoull(out.substr(start, end - start));
        if (n != first + run.confirmed.size())
            return {{}, "confirmation out of order: " + std::to_string(n)};
        run.confirmed.push_back(n);
    }
    return run;
}

TEST(PrefsDurabilityTest, ConfirmedWritesSurviveKillsAtRandomMoments) {
    ASSERT_TRUE(fs::exists(kWriter)) << kWriter << " is not built";
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";

    // Every write below `next` is confirmed; `next` itself may have been
    // written just before a kill, so a key may hold it instead of its last
    // confirmed write.
    uint64_t next = 1;
    int runsWithWrites = 0;
    std::map<std::string, uint64_t> lastConfirmed;
    auto holdsConfirmed = [&](engine::PrefStore& store, const std::string& key) {
        return holdsWrite(store, lastConfirmed.at(key)) ||
               (keyFor(next) == key && holdsWrite(store, next));
    };
    auto expectIntact = [&] {
        std::string message;
        EXPECT_TRUE(engine::checkSqliteIntegrity(file, &message)) << message;
    };

    for (int iteration = 0; iteration < kIterations; ++iteration) {
        std::mt19937 rng(static_cast<uint32_t>(iteration));
        const std::chrono::microseconds lifetime(
            std::uniform_int_distribution<int>(0, kMaxLifetimeUs)(rng));
        SCOPED_TRACE("iteration " + std::to_string(iteration) + ", killed after " +
                     std::to_string(lifetime.count()) + " us");

        const WriterRun run = runAndKill(dir.path(), next, lifetime, iteration % 2 == 0);
        ASSERT_EQ(run.error, "");
        std::set<std::string> touched;
        for (uint64_t n : run.confirmed) {
            lastConfirmed[keyFor(n)] = n;
            touched.insert(keyFor(n));
        }
        next += run.confirmed.size();
        runsWithWrites += run.confirmed.empty() ? 0 : 1;

        // Alternate which sees the file first after the kill: the store's own
        // recovery or SQLite's full check.
        const bool checkFileFirst = iteration % 2 == 1;
        if (checkFileFirst) expectIntact();
        {
            engine::Log log;
            log.setCapture(true);
            auto store = engine::openSqlitePrefStore(dir.path(), log);
            ASSERT_TRUE(log.captured().empty()) << log.captured().front();
            const bool full =
                (iteration + 1) % kFullCheckEvery == 0 || iteration + 1 == kIterations;
            for (const auto& [key, n] : lastConfirmed) {
                if (full || touched.contains(key)) {
                    ASSERT_TRUE(holdsConfirmed(*store, key)) << key << ", last confirmed " << n;
                }
            }
        }
        if (!checkFileFirst) expectIntact();
        if (testing::Test::HasFailure()) return;
    }
    // Kills that always came before the first write would prove little. Many
    // land while the writer starts (more so under sanitizers or load), so
    // the bar is low.
    EXPECT_GE(runsWithWrites, kIterations / 2);
}

}  // namespace
