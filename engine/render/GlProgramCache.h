#pragma once
#include <cstdint>
#include <filesystem>
#include <utility>

namespace engine {

// Linked programs kept in a folder between runs, as the driver gives them
// (glGetProgramBinary), so that a start after the first hands them back to the
// driver and never runs its GLSL compiler: on Mesa the compiler's start-up and
// what it keeps of each program stay in memory for the life of the process
// (about 7 MB for the renderer's first programs on llvmpipe). A file is named
// by a hash of the driver's strings and the program's sources. One that the
// driver refuses (another driver or version), or that is cut short or damaged,
// is said in one log line, compiled again and written anew. A folder that
// cannot be written is said once, and the programs are compiled as before.
class GlProgramCache {
public:
    explicit GlProgramCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    const std::filesystem::path& dir() const { return dir_; }
    // Programs handed back from files, and programs written to files (tests).
    int loaded() const { return loaded_; }
    int stored() const { return stored_; }
    // `key` has a file (refused or not).
    bool has(uint64_t key) const;

    // The current context's program from `key`'s file; 0 when there is none
    // or it is refused (logged).
    unsigned load(uint64_t key, const char* what);
    // Writes a linked program of the current context to `key`'s file.
    void store(uint64_t key, unsigned program);
    // The driver gives program binaries (asked once, of the current context).
    bool usable();
    // Programs can be kept: usable, and no file has failed to be written.
    bool keeping() { return usable() && !unwritable_; }
    // The file of a key (tests damage it).
    std::filesystem::path fileOf(uint64_t key) const;
    // The key of a program's sources on the current context's driver.
    static uint64_t keyOf(bool es, const char* defines, const char* vertex, const char* fragment);

private:
    std::filesystem::path dir_;
    int usable_ = -1;  // not asked yet
    bool unwritable_ = false;
    int loaded_ = 0, stored_ = 0;
};

}  // namespace engine
