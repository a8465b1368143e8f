#pragma once
// The preference store: typed values (32-bit integer, 32-bit float, string)
// by case-sensitive key, each read with a default. The only state the game
// keeps between sessions. A read of a key that holds another kind of value
// returns the default, as for an absent key.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Log;

class PrefStore {
public:
    virtual ~PrefStore() = default;

    virtual int getInt(std::string_view key, int defaultValue = 0) = 0;
    virtual float getFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue = "") = 0;

    // Writes go through to storage at once; a write replaces the key's kind too.
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    virtual bool hasKey(std::string_view key) = 0;

    // Every key with its value (numbers as numbers, strings as strings).
    virtual nlohmann::json toJson() = 0;
};

// Keeps values in memory only: for tests and for a run with no data directory.
std::unique_ptr<PrefStore> makeMemoryPrefStore();

// Opens (or creates) the SQLite store "prefs.sqlite" in `dataDir`, creating the
// directory when needed. Every trouble below is reported with one line in `log`
// (which must outlive the store), and the game goes on:
// - a corrupt store is moved aside under a new name and a fresh one is used;
// - a store that can be read but not written (a read-only file or folder, a
//   lock held elsewhere) is read, and this run's writes are kept in memory;
// - a write that fails later (a full disk) is kept in memory for this run,
//   reported the first time only;
// - with no store at all to use, values are kept in memory.
std::unique_ptr<PrefStore> openSqlitePrefStore(const std::filesystem::path& dataDir, Log& log);

// Runs SQLite's full integrity check on an existing store file. True when it
// reports no problem; otherwise `message` (if given) receives the first problem.
bool checkSqliteIntegrity(const std::filesystem::path& file, std::string* message = nullptr);

}  // namespace engine
