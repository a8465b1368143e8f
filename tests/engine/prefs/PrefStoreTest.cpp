/*
 * Runs one set of checks against both PrefStore backends, then puts the SQLite one through
 * reopening, damaged files, unwritable paths and a full disk. Values mostly come from one shared
 * table, go in through a kind-dispatching writer and come back through a check that also probes
 * the getters of the other kinds. The SQLite fixtures share a private folder and a capturing log,
 * and their open helper empties that log, so message counts refer to the latest open. A store has
 * to be closed before its file is read, patched or reopened.
 */
#include "engine/prefs/PrefStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/SqliteFaults.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;
using Value = std::variant<int, float, std::string>;

// Process id plus a per-process counter keep the folders of parallel test processes and of
// fixtures within one process apart.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("lr-prefs-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // A killed process with the same id may have left this folder behind, and its files would
        // look like saved data to the test.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overloads keep cleanup from throwing, which in a destructor would end the
        // whole test run.
        std::error_code ec;
        // Restores owner rights on the top folder alone. An empty subfolder left unwritable can
        // still be removed, since that takes write access to its parent.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Returns an empty string if the file cannot be opened, so tests that patch bytes check the size
// or the found position first.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are on file before the next open. Parent folders are not created here.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes on each run and
// platform. Each byte is the low eight bits of one draw.
std::string randomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// Floats are compared by bit pattern because == would accept 0.0f for -0.0f (0x80000000) and would
// reject a NaN that came back intact.
uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// A variant holds one alternative, so exactly one of the three branches runs and its setter
// decides the stored kind.
void set(PrefStore& store, const std::string& key, const Value& value) {
    if (auto* i = std::get_if<int>(&value)) store.setInt(key, *i);
    if (auto* f = std::get_if<float>(&value)) store.setFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&value)) store.setString(key, *s);
}

// The key reads back exactly as `value` with its own getter and as the
// caller's default with the getters of the other kinds.
void expectHolds(PrefStore& store, const std::string& key, const Value& value) {
    SCOPED_TRACE("key " + key);
    // These defaults must differ from the values the tests store; otherwise a getter that found
    // nothing would pass as one that read the value.
    const int intDefault = 12345;
    const float floatDefault = 6.5f;
    const std::string stringDefault = "default";
    const int* i = std::get_if<int>(&value);
    const float* f = std::get_if<float>(&value);
    const std::string* s = std::get_if<std::string>(&value);
    EXPECT_TRUE(store.hasKey(key));
    EXPECT_EQ(store.getInt(key, intDefault), i ? *i : intDefault);
    EXPECT_EQ(bits(store.getFloat(key, floatDefault)), bits(f ? *f : floatDefault));
    EXPECT_EQ(store.getString(key, stringDefault), s ? *s : stringDefault);
}

// The key doubles as the label that expectHolds puts in its trace.
struct ValueCase {
    std::string key;
    Value value;
};

// Ordered ints, floats, strings, so writing the list to a single key also crosses from one kind to
// the next, as from intMax to fraction. The string with a NUL inside needs its explicit length 3,
// since the plain constructor would stop after "a".
const std::vector<ValueCase>& valueCases() {
    static const std::vector<ValueCase> cases = {
        {"zero", 0},
        {"negative", -1},
        {"intMin", std::numeric_limits<int>::min()},
        {"intMax", std::numeric_limits<int>::max()},
        {"fraction", 42.9f},
        {"tiny", 1e-7f},
        {"negativeZero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"floatMax", std::numeric_limits<float>::max()},
        {"minusInfinity", -std::numeric_limits<float>::infinity()},
        {"nanWithPayload", std::bit_cast<float>(0x7fc12345u)},
        {"emptyString", std::string()},
        {"quotes", std::string("it's \"quoted\"'); DROP TABLE prefs;--")},
        {"unicode",
         std::string("L\xC3\xA4ufer \xE2\x9C\x93 \xE8\xB5\xB0\xE3\x82\x8B \xF0\x9F\x8F\x83")},
        {"embeddedNul", std::string("a\0b", 3)},
        {"notUtf8", std::string("\xFF\xFE")},
    };
    return cases;
}

// ---- both backends ------------------------------------------------------------

struct MemoryBackend {
    // Takes the same arguments as the SQLite backend and ignores them, so that the fixture can
    // open either one with the same call.
    static std::unique_ptr<PrefStore> open(const fs::path&, engine::Log&) {
        return engine::makeMemoryPrefStore();
    }
};

struct SqliteBackend {
    static std::unique_ptr<PrefStore> open(const fs::path& dir, engine::Log& log) {
        // The "data" folder does not exist yet, so opening has to create it. A fallback to memory
        // would log a line and fail SetUp.
        return engine::openSqlitePrefStore(dir / "data", log);
    }
};

template <typename Backend>
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Capture has to be on before the store opens, or messages from opening would be missed.
        log_.setCapture(true);
        store_ = Backend::open(dir_.path(), log_);
        ASSERT_TRUE(store_);
        // The streamed front() is evaluated only when the check fails, which means there is at
        // least one message to show.
        ASSERT_EQ(log_.captured().size(), 0u) << log_.captured().front();
    }

    // Members are destroyed in reverse order: the store closes first, while the log it was given
    // and the folder it writes to still exist.
    TempDir dir_;
    engine::Log log_;
    std::unique_ptr<PrefStore> store_;
};

// Supplies the suffix of the typed suites' names, so results read Memory or Sqlite in place of a
// type index.
struct BackendNames {
    template <typename T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryBackend> ? "Memory" : "Sqlite";
    }
};
using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PrefStoreTest, Backends, BackendNames);

TYPED_TEST(PrefStoreTest, AbsentKeysReadAsDefaults) {
    PrefStore& store = *this->store_;
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_EQ(store.getInt("missing"), 0);
    EXPECT_EQ(bits(store.getFloat("missing")), bits(0.0f));
    EXPECT_EQ(store.getString("missing"), "");
    EXPECT_EQ(store.getInt("missing", -7), -7);
    EXPECT_EQ(store.getFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store.getString("missing", "fallback"), "fallback");
    // Comes last so that it also shows that reading an absent key with a default does not create
    // it.
    EXPECT_EQ(store.toJson(), nlohmann::json::object());
}

// Writes the whole table before reading any of it, so a write that disturbed another key would
// show up.
TYPED_TEST(PrefStoreTest, EveryKindRoundTripsExactly) {
    for (const auto& c : valueCases()) set(*this->store_, c.key, c.value);
    for (const auto& c : valueCases()) expectHolds(*this->store_, c.key, c.value);
}

TYPED_TEST(PrefStoreTest, KeysAreCaseSensitive) {
    PrefStore& store = *this->store_;
    store.setInt("Coin", 1);
    store.setInt("coin", 2);
    store.setString("COIN", "three");
    expectHolds(store, "Coin", 1);
    expectHolds(store, "coin", 2);
    expectHolds(store, "COIN", std::string("three"));
    // This spelling was never written, so a lookup that ignored case would find one of the other
    // three.
    EXPECT_FALSE(store.hasKey("cOin"));
}

TYPED_TEST(PrefStoreTest, WriteReplacesValueAndKind) {
    for (const auto& c : valueCases()) {
        set(*this->store_, "slot", c.value);
        expectHolds(*this->store_, "slot", c.value);
    }
    // Sixteen writes to one key must leave one entry. Only the size is looked at: the last value
    // is not valid UTF-8, and nlohmann::json throws by default when asked to dump such a string.
    EXPECT_EQ(this->store_->toJson().size(), 1u);
}

TYPED_TEST(PrefStoreTest, ToJsonListsEveryKeyWithItsValue) {
    PrefStore& store = *this->store_;
    store.setInt("coins", 120);
    store.setFloat("volume", 0.75f);
    store.setString("name", "Ann \"A\"");
    // Changes the kind of an existing key, so the listing must show the string and no trace of the
    // integer 120.
    store.setString("coins", "overwritten");
    store.setInt("best", -3);

    // 0.75 is exact in binary, so the stored float equals the double literal here. A value such as
    // 0.1 would differ after widening.
    const nlohmann::json expected = {
        {"best", -3}, {"coins", "overwritten"}, {"volume", 0.75}, {"name", "Ann \"A\""}};
    const nlohmann::json json = store.toJson();
    EXPECT_EQ(json, expected);
    // JSON equality treats -3 and -3.0 as equal, so the number types need checks of their own.
    EXPECT_TRUE(json["best"].is_number_integer());
    EXPECT_TRUE(json["volume"].is_number_float());
}

// ---- SQLite only ----------------------------------------------------------------

class SqlitePrefStoreTest : public ::testing::Test {
protected:
    // The fixture does not create this folder. Tests that place a file in it before the first open
    // have to create it themselves.
    fs::path dataDir() const { return dir_.path() / "data"; }
    fs::path file() const { return dataDir() / "prefs.sqlite"; }

    std::unique_ptr<PrefStore> open() {
        // Drops earlier messages, so a following count covers this open and whatever the store
        // does afterwards.
        log_.clearCaptured();
        return engine::openSqlitePrefStore(dataDir(), log_);
    }

    // Files the store set aside, without their -wal/-shm companions.
    std::vector<fs::path> setAside() const {
        std::vector<fs::path> found;
        // regex_match must cover the full name, which leaves out the companions with their -wal or
        // -shm ending. The optional last group admits a number added after the time stamp.
        const std::regex name(R"(prefs\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)");
        for (const auto& entry : fs::directory_iterator(dataDir()))
            if (std::regex_match(entry.path().filename().string(), name))
                found.push_back(entry.path());
        // Directory iteration has no defined order, so sorting makes the result repeatable.
        std::sort(found.begin(), found.end());
        return found;
    }

    // A store that went to memory instead: one line naming where it tried,
    // working reads and writes, and nothing kept for the next open.
    void expectMemoryFallback(const fs::path& dataDir, const std::string& namedPath) {
        // Opens directly because the folder varies by case. Unlike open(), this does not clear the
        // log, so the caller must start with an empty one.
        auto store = engine::openSqlitePrefStore(dataDir, log_);
        ASSERT_TRUE(store);
        ASSERT_EQ(log_.captured().size(), 1u);
        EXPECT_NE(log_.captured()[0].find(namedPath), std::string::npos) << log_.captured()[0];
        store->setInt("coins", 5);
        EXPECT_EQ(store->getInt("coins"), 5);
        // Runs after the message count because it opens again with the same log. The first store
        // is still alive, so this also shows that two fallback stores share no data.
        EXPECT_FALSE(engine::openSqlitePrefStore(dataDir, log_)->hasKey("coins"));
    }

    SqlitePrefStoreTest() { log_.setCapture(true); }

    TempDir dir_;
    engine::Log log_;
};

TEST_F(SqlitePrefStoreTest, ValuesPersistAcrossReopen) {
    {
        // The inner scope closes this store before the second open, so the values below have to
        // come from disk.
        auto store = open();
        for (const auto& c : valueCases()) set(*store, c.key, c.value);
        store->setInt("overwritten", 1);
        store->setString("overwritten", "last");
    }
    auto store = open();
    EXPECT_TRUE(log_.captured().empty());
    for (const auto& c : valueCases()) expectHolds(*store, c.key, c.value);
    expectHolds(*store, "overwritten", std::string("last"));
    // The extra one is "overwritten": two writes to it must have left a single entry, giving 17 in
    // total.
    EXPECT_EQ(store->toJson().size(), valueCases().size() + 1);
}

// For each kind of damage the old file must survive byte for byte under a new name, one log line
// must name both paths, and the empty replacement must work and reopen quietly.
TEST_F(SqlitePrefStoreTest, UnusableFileIsSetAsideAndAFreshStoreStarted) {
    // The store closes when the lambda returns, so the callers can read and patch a finished file.
    auto writeValidStore = [this] {
        auto store = open();
        for (int i = 0; i < 50; ++i) store->setInt("key" + std::to_string(i), i);
    };
    struct Damage {
        const char* name;
        // Says whether the damage includes a -wal file, which then has to move along with the main
        // file.
        bool hasWal;
        std::function<void()> apply;
    };
    const Damage damages[] = {
        {"random bytes", true,
         [&] {
             fs::create_directories(dataDir());
             writeBytes(file(), randomBytes(8192, 1));
             writeBytes(file().string() + "-wal", randomBytes(100, 2));
         }},
        {"corrupt table page", false,
         [&] {
             writeValidStore();
             std::string bytes = readBytes(file());
             // With 4096-byte pages, bytes 4096 to 8191 are page 2. Page 1, with the file header
             // and schema, stays intact, so the file still starts like a valid database.
             ASSERT_GE(bytes.size(), 8192u);
             bytes.replace(4096, 4096, randomBytes(4096, 3));  // page 2 holds the table
             writeBytes(file(), bytes);
         }},
        {"a cell pointer off in the key index", false,
         [&] {
             writeValidStore();
             std::string bytes = readBytes(file());
             ASSERT_GE(bytes.size(), 3 * 4096u);
             // Byte 8200 is offset 8 of page 3, just past the 8-byte header of a leaf page. It is
             // the high byte of a big-endian cell pointer, so flipping its lowest bit shifts that
             // pointer by 256.
             bytes[2 * 4096 + 8] ^= 1;  // page 3's first cell: its check report spans lines
             writeBytes(file(), bytes);
         }},
        {"table with another layout", false,
         [&] {
             writeValidStore();
             std::string bytes = readBytes(file());
             // SQLite keeps the CREATE TABLE text verbatim in the file. Swapping "value" for the
             // equally long "other" moves no other byte, which leaves a well-formed database with
             // a differently named column.
             const size_t at = bytes.find("value NOT NULL");
             ASSERT_NE(at, std::string::npos);
             bytes.replace(at, 5, "other");
             writeBytes(file(), bytes);
         }},
    };

    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Clears what the previous case set aside, so exactly one such file is expected below.
        fs::remove_all(dataDir());
        damage.apply();
        // Has to be read before opening, because opening moves the file away.
        const std::string damaged = readBytes(file());

        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_EQ(log_.captured().size(), 1u);
        const std::vector<fs::path> aside = setAside();
        ASSERT_EQ(aside.size(), 1u);
        const std::string& line = log_.captured()[0];
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "one line: " << line;
        // The set-aside path begins with the store's own path, so the trailing space makes sure
        // that the original is named in its own right.
        EXPECT_NE(line.find(file().string() + " "), std::string::npos) << line;
        EXPECT_NE(line.find(aside[0].string()), std::string::npos) << line;
        EXPECT_EQ(readBytes(aside[0]), damaged);
        if (damage.hasWal) {
            EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
        }

        EXPECT_EQ(store->toJson(), nlohmann::json::object());
        store->setInt("coins", 3);
        // Closes the store so that the next open reads the value from disk.
        store.reset();
        EXPECT_EQ(open()->getInt("coins"), 3);
        EXPECT_TRUE(log_.captured().empty());
    }
}

TEST_F(SqlitePrefStoreTest, ASecondSetAsideKeepsTheFirst) {
    fs::create_directories(dataDir());
    const std::string first = randomBytes(5000, 4), second = randomBytes(5000, 5);
    writeBytes(file(), first);
    // The returned store is discarded and closed at once. The next write then replaces the fresh
    // file it left with a second unreadable one.
    open();
    writeBytes(file(), second);
    open();

    const std::vector<fs::path> aside = setAside();
    ASSERT_EQ(aside.size(), 2u);
    // The two opens may fall within the same second, so their names must not collide. Contents are
    // sorted before comparing, so the test does not depend on which name went to which file.
    std::vector<std::string> contents = {readBytes(aside[0]), readBytes(aside[1])};
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents, expected);
}

TEST_F(SqlitePrefStoreTest, RowWithUnknownKindReadsAsAbsent) {
    {
        auto store = open();
        store->setInt("good", 7);
        store->setString("bad", "x");
    }
    // Rewrite the kind of the one string row, after the schema text that also names it.
    std::string bytes = readBytes(file());
    // The 8 is the length of 'string' with its quotes. Searching from there skips the mention in
    // the schema and lands on the kind stored in the row.
    const size_t at = bytes.find("string", bytes.find("'string'") + 8);
    ASSERT_NE(at, std::string::npos);
    // The replacement has the same length, so the record's size fields and the page layout remain
    // valid.
    bytes.replace(at, 6, "strinq");
    writeBytes(file(), bytes);

    auto store = open();
    EXPECT_TRUE(log_.captured().empty());
    EXPECT_FALSE(store->hasKey("bad"));
    EXPECT_EQ(store->getString("bad", "d"), "d");
    EXPECT_EQ(store->toJson(), nlohmann::json({{"good", 7}}));
    // Writing to the key must replace the unreadable row, after which it behaves like any other.
    store->setString("bad", "repaired");
    expectHolds(*store, "bad", std::string("repaired"));
}

TEST_F(SqlitePrefStoreTest, StoreThatCannotBeMadeFallsBackToMemory) {
    struct Case {
        const char* name;
        fs::path dataDir;
        // The path the log line must contain: the folder when that cannot be created, the file
        // when the folder is fine but the file cannot be opened.
        fs::path named;
        std::function<void()> prepare;
    };
    // A regular file where a parent folder is needed; no folder can be created beneath it, even by
    // root.
    const fs::path blocker = dir_.path() / "blocker";
    const Case cases[] = {
        {"data directory under a file", blocker / "data", blocker / "data",
         [&] { writeBytes(blocker, "x"); }},
        {"store path is a directory", dataDir(), file(), [&] { fs::create_directories(file()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // expectMemoryFallback counts messages without clearing them, so the line from the
        // previous case has to go first.
        log_.clearCaptured();
        c.prepare();
        expectMemoryFallback(c.dataDir, c.named.string());
    }
}

// ---- stores that cannot be written

const nlohmann::json kSaved = {{"Coin", 120}, {"record", 42.5}, {"Player_1", "True"}};

// The store as a finished session left it.
void writeSaved(PrefStore& store) {
    // These values must match kSaved. 42.5 is exact as a float, so it equals the double in the
    // JSON.
    store.setInt("Coin", 120);
    store.setFloat("record", 42.5f);
    store.setString("Player_1", "True");
}

// Makes a folder and the files in it unwritable for real, for as long as it
// lives: the immutable flag for root (whom permissions do not stop), the
// permissions for anyone else.
class Unwritable {
public:
    explicit Unwritable(std::vector<fs::path> paths) : paths_(std::move(paths)) {
        for (const fs::path& p : paths_) set(p, true);
    }
    ~Unwritable() {
        // Undone in reverse, so a file listed after its folder is released before the folder. This
        // has to happen before the temporary folder is deleted, as the immutable flag stops root
        // from deleting too.
        for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) set(*it, false);
    }
    // Opens without O_CREAT or O_TRUNC, so probing leaves the file unchanged. The file must exist,
    // because a missing one also counts as refused.
    static bool refusesWrites(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_WRONLY);
        if (fd < 0) return true;
        ::close(fd);
        return false;
    }
    // Whether the OS refuses a new file in `dir` now.
    static bool refusesNewFiles(const fs::path& dir) {
        // Tries a real create, which covers permissions and the immutable flag alike, and removes
        // the probe file if that succeeded.
        const fs::path probe = dir / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0) return true;
        ::close(fd);
        fs::remove(probe);
        return false;
    }

private:
    void set(const fs::path& p, bool on) {
        if (geteuid() != 0) {
            // Folders keep their execute bits (0555, not 0444); without them the files inside
            // could not be reached even for reading.
            const bool dir = fs::is_directory(p);
            fs::permissions(p, on ? (dir ? fs::perms(0555) : fs::perms(0444))
                                  : (dir ? fs::perms(0755) : fs::perms(0644)));
            return;
        }
        const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        int flags = 0;
        // Not every filesystem supports these flags and setting them takes a privilege. Failure is
        // silent here, so callers probe afterwards to learn whether writes are really refused.
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            // Changes one bit of the flags just read, so other attributes of the file are kept.
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    std::vector<fs::path> paths_;
};

class ReadOnlyStoreTest : public SqlitePrefStoreTest {
protected:
    // With the store unwritable as `makeUnwritable` leaves it until it
    // returns: the saved values read, one line that says so, this run's
    // writes read back, and the file untouched.
    void expectReadOnlyStore(const std::function<std::shared_ptr<void>()>& makeUnwritable) {
        // The temporary store closes at the end of this statement, so the snapshot on the next
        // line is of a finished file.
        writeSaved(*open());
        const std::string saved = readBytes(file());
        {
            // Declared before the store and so destroyed after it: the store also closes while
            // writing is still refused.
            const std::shared_ptr<void> unwritable = makeUnwritable();
            // A null guard means the block did not take effect. GTEST_SKIP returns from this
            // helper only, so a caller that loops has to check for it.
            if (!unwritable) GTEST_SKIP() << "the OS here lets us write anyway";
            auto store = open();
            ASSERT_TRUE(store);
            ASSERT_EQ(log_.captured().size(), 1u);
            const std::string& line = log_.captured()[0];
            EXPECT_NE(line.find(file().string()), std::string::npos) << line;
            EXPECT_NE(line.find("will not be saved"), std::string::npos) << line;
            EXPECT_EQ(store->toJson(), kSaved);
            EXPECT_EQ(store->getInt("Coin"), 120);

            store->setInt("Coin", 200);
            store->setString("Player_2", "True");
            store->setFloat("record", 50.5f);
            store->setInt("record", 7);  // a later write of another kind wins
            expectHolds(*store, "Coin", 200);
            expectHolds(*store, "Player_2", std::string("True"));
            expectHolds(*store, "record", 7);
            EXPECT_EQ(
                store->toJson(),
                nlohmann::json(
                    {{"Coin", 200}, {"record", 7}, {"Player_1", "True"}, {"Player_2", "True"}}));
            EXPECT_EQ(log_.captured().size(), 1u) << "told once: " << log_.captured().back();
        }
        // The guard is gone by now, so the reopen below is an ordinary one. It must show the old
        // values, without this run's writes and without a message.
        EXPECT_EQ(readBytes(file()), saved);
        EXPECT_TRUE(setAside().empty());
        EXPECT_EQ(open()->toJson(), kSaved);
        EXPECT_TRUE(log_.captured().empty());
    }
};

TEST_F(ReadOnlyStoreTest, AFolderTheFileLayerRefusesToWriteIsRead) {
    // The shared_ptr<void> still destroys the concrete object, so releasing it at the end of the
    // helper's scope ends the simulated refusal.
    expectReadOnlyStore([&] {
        auto faults = std::make_shared<engine::SqliteFaults>();
        faults->readOnly(dataDir());
        return faults;
    });
}

TEST_F(ReadOnlyStoreTest, AFolderAndFileTheOsRefusesToWriteAreRead) {
    struct Case {
        const char* what;
        bool folder, file;
    } cases[] = {{"folder and file", true, true}, {"file", false, true}, {"folder", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dataDir());
        expectReadOnlyStore([&]() -> std::shared_ptr<void> {
            // The folder comes before the file, so the guard releases them the other way round.
            std::vector<fs::path> paths;
            if (c.folder) paths.push_back(dataDir());
            if (c.file) paths.push_back(file());
            auto unwritable = std::make_shared<Unwritable>(paths);
            const bool refused = c.folder ? Unwritable::refusesNewFiles(dataDir())
                                          : Unwritable::refusesWrites(file());
            // Returning null drops the last reference to the guard, which undoes whatever it had
            // managed to set.
            return refused ? unwritable : nullptr;
        });
        // A failure or skip inside the helper ends only the helper, so the loop has to stop here
        // itself.
        if (HasFatalFailure() || IsSkipped()) return;
    }
}

TEST_F(SqlitePrefStoreTest, AFullDiskKeepsThisRunsWritesInMemoryAndSaysSoOnce) {
    // Declared outside the scope so that it outlives the store, which therefore closes with the
    // faults object still in place.
    engine::SqliteFaults faults;
    {
        auto store = open();
        writeSaved(*store);
        // Switched on after the three saved values are written, so those are on disk and the
        // writes that follow fail.
        faults.diskFull(true);
        store->setInt("Coin", 200);
        ASSERT_EQ(log_.captured().size(), 1u);
        const std::string& line = log_.captured()[0];
        EXPECT_NE(line.find(file().string()), std::string::npos) << line;
        EXPECT_NE(line.find("full"), std::string::npos) << line;
        store->setString("Player_2", "True");
        store->setFloat("record", 50.5f);
        EXPECT_EQ(log_.captured().size(), 1u) << "told once";
        expectHolds(*store, "Coin", 200);
        expectHolds(*store, "Player_2", std::string("True"));
        EXPECT_EQ(
            store->toJson(),
            nlohmann::json(
                {{"Coin", 200}, {"record", 50.5}, {"Player_1", "True"}, {"Player_2", "True"}}));

        // Room again: later writes are saved; one that failed counts as saved once written again.
        faults.diskFull(false);
        store->setInt("lootbox", 3);
        store->setFloat("record", 60.5f);
        // The 50.5 held in memory since the failed write must not hide the newer 60.5 that was
        // saved.
        expectHolds(*store, "record", 60.5f);
        EXPECT_EQ(log_.captured().size(), 1u);
    }
    // Checked before the reopen, since opening a damaged file would set it aside and put a fresh
    // one in its place.
    EXPECT_TRUE(engine::checkSqliteIntegrity(file()));
    // Coin is back to 120 and Player_2 is absent because their failed writes were not repeated.
    // The record was written again once there was room, so 60.5 survives.
    EXPECT_EQ(
        open()->toJson(),
        nlohmann::json({{"Coin", 120}, {"record", 60.5}, {"Player_1", "True"}, {"lootbox", 3}}));
    EXPECT_TRUE(setAside().empty());
}

TEST_F(SqlitePrefStoreTest, UnwritableDirectoryFallsBackToMemory) {
    if (geteuid() == 0) GTEST_SKIP() << "root can write to any directory";
    fs::create_directories(dataDir());
    // The folder can be listed and entered, but no file can be created in it. There is no saved
    // store to read either, so memory is what remains.
    fs::permissions(dataDir(), fs::perms::owner_read | fs::perms::owner_exec);
    expectMemoryFallback(dataDir(), file().string());
}

}  // namespace
