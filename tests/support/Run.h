#pragma once
// Runs the lanerunner binary (or a test helper) as a child process.
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error together
};

// Runs `program` with `args`; `env` entries are set (empty value: unset).
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env = {});

std::string lanerunnerPath();

// A fresh directory under the system temp folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& rel) const { return path_ + "/" + rel; }
    // Writes a file (parent folders made as needed).
    void write(const std::string& rel, const std::string& text) const;

private:
    std::string path_;
};

std::vector<std::string> readLines(const std::string& file);

}  // namespace testing_support
