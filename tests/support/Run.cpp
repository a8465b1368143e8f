/*
 * Starts a child process with an adjusted environment, collects what it prints and turns its end
 * into one exit number. Both output streams share one pipe, which is drained before the child is
 * reaped. The temporary directories and the line reader beside it serve tests that prepare or
 * inspect files.
 */
#include "support/Run.h"
#include <algorithm>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

extern char** environ;

namespace testing_support {

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env) {
    RunResult result;
    int pipefd[2];
    // A failed pipe leaves the result at its defaults: exit code -1 and empty output.
    if (pipe(pipefd) != 0) return result;

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        // Overridden keys are dropped here, so the loop below cannot create duplicates, and an
        // empty override simply stays absent.
        if (!env.count(key)) envStrings.push_back(entry);
    }
    for (const auto& [k, v] : env)
        if (!v.empty()) envStrings.push_back(k + "=" + v);
    // LeakSanitizer's exit-time check can crash its own tracer while Mesa's
    // rasteriser threads wind down, failing a window run that did nothing
    // wrong; windowed children skip it (headless ones and the tests keep it).
    const bool windowed = std::find(args.begin(), args.end(), "--headless") == args.end();
    if (windowed)
        for (std::string& e : envStrings)
            if (e.rfind("ASAN_OPTIONS=", 0) == 0) e += ":detect_leaks=0";
    // Holds pointers into envStrings, so the strings must be final by now; a later append could
    // move their text.
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read loop below would never see end of file.
    close(pipefd[1]);
    if (rc != 0) {
        close(pipefd[0]);
        result.output = "cannot start " + program;
        return result;
    }
    char buf[4096];
    ssize_t n;
    // Read to the end before waiting: a child that fills the pipe blocks until someone reads.
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        result.output.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal maps to 128 plus its number, so signal 9 gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string lanerunnerPath() {
    return std::string(LR_BINARY_DIR) + "/lanerunner";
}

TempDir::TempDir() {
    // The counter separates directories within a process, the pid those of parallel processes.
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() /
             ("lr-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
              std::to_string(rd())))
                .string();
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& rel, const std::string& text) const {
    const std::filesystem::path p = std::filesystem::path(path_) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> readLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace testing_support
