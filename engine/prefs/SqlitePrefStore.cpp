#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite";
constexpr int kBusyTimeoutMs = 2000;
// Files SQLite may keep beside the database; a stale one must never meet a fresh store.
constexpr const char* kSiblingSuffixes[] = {"-wal", "-shm", "-journal"};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind TEXT NOT NULL CHECK(kind IN ('int','float','string')), "
    "value NOT NULL)";
constexpr const char* kSelectOne = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

using Value = std::variant<int, float, std::string>;

// Why an open failed: some failures mean the file itself is bad and must go,
// others (locked, no permission, I/O) say nothing against the data in it.
enum class Failure { None, BadFile, Unavailable };

struct OpenError {
    Failure failure = Failure::None;
    std::string reason;
};

// How a store file is opened. ReadOnly reads through the WAL when its side
// files can be made; Immutable reads the main file alone, for a folder where
// they cannot (a clean close leaves no WAL to miss).
enum class Access { ReadWrite, ReadOnly, Immutable };

// SQLite's reports may span lines (an integrity check's "*** in database main
// ***" header); a log entry is one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// The file as an SQLite URI: every byte outside the unreserved set and '/' escaped.
std::string fileUri(const fs::path& file, Access access) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += access == Access::Immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

Failure classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return Failure::BadFile;
        default:
            return Failure::Unavailable;
    }
}

OpenError sqliteError(sqlite3* db, int rc, std::string_view what) {
    std::string reason(what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {classify(rc), std::move(reason)};
}

// Runs one statement and collects the first column of every row as text.
int queryRows(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        rows->emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Checks that an existing "prefs" table has exactly the columns the store
// uses, with a case-sensitive primary key on `key`.
std::optional<std::string> schemaProblem(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &stmt, nullptr) != SQLITE_OK)
        return std::string("cannot read the table layout: ") + sqlite3_errmsg(db);
    std::set<std::string> columns;
    bool keyIsPrimary = false;
    int primaryColumns = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        const std::string column = name ? name : "";
        const bool primary = sqlite3_column_int(stmt, 5) != 0;
        primaryColumns += primary ? 1 : 0;
        if (column == "key" && primary) keyIsPrimary = true;
        columns.insert(column);
    }
    sqlite3_finalize(stmt);
    if (columns != std::set<std::string>{"key", "kind", "value"} || !keyIsPrimary ||
        primaryColumns != 1)
        return std::string("table prefs has an unexpected layout");

    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", "prefs", "key", nullptr, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK ||
        !collation || std::strcmp(collation, "BINARY") != 0)
        return std::string("table prefs does not compare keys case-sensitively");
    return std::nullopt;
}

std::string_view columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

// A row whose kind or value does not make sense is treated as absent.
std::optional<Value> decodeRow(sqlite3_stmt* stmt, int kindColumn, int valueColumn) {
    const std::string_view kind = columnText(stmt, kindColumn);
    const int type = sqlite3_column_type(stmt, valueColumn);
    if (kind == "int" && type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, valueColumn);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return std::nullopt;
        return Value(static_cast<int>(v));
    }
    if (kind == "float" && type == SQLITE_FLOAT) {
        const double v = sqlite3_column_double(stmt, valueColumn);
        // Out-of-range narrowing is undefined, so a value no float can hold is rejected.
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
            return std::nullopt;
        return Value(static_cast<float>(v));
    }
    if (kind == "float" && type == SQLITE_BLOB &&
        sqlite3_column_bytes(stmt, valueColumn) == sizeof(float)) {
        float v;
        std::memcpy(&v, sqlite3_column_blob(stmt, valueColumn), sizeof v);
        return Value(v);
    }
    if (kind == "string" && type == SQLITE_TEXT)
        return Value(std::string(columnText(stmt, valueColumn)));
    return std::nullopt;
}

// sqlite3_bind_text64 binds NULL for a null pointer, which an empty
// string_view may carry; every text here must bind as text.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

// Leaves a kept statement ready for its next use and releases its read lock,
// which would otherwise hold back WAL checkpoints.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* stmt_;
};

class SqlitePrefStore final : public PrefStore {
public:
    static std::unique_ptr<SqlitePrefStore> open(const fs::path& file, Access access, Log& log,
                                                 OpenError* error) {
        auto store = std::unique_ptr<SqlitePrefStore>(new SqlitePrefStore(log));
        *error =
            access == Access::ReadWrite ? store->init(file) : store->initReadOnly(file, access);
        if (error->failure != Failure::None) return nullptr;
        return store;
    }

    ~SqlitePrefStore() override {
        sqlite3_finalize(selectOne_);
        sqlite3_finalize(selectAll_);
        sqlite3_finalize(upsert_);
        sqlite3_close_v2(db_);
    }

    int getInt(std::string_view key, int defaultValue) override {
        return get<int>(key, defaultValue);
    }
    float getFloat(std::string_view key, float defaultValue) override {
        return get<float>(key, defaultValue);
    }
    std::string getString(std::string_view key, std::string_view defaultValue) override {
        return get<std::string>(key, std::string(defaultValue));
    }

    void setInt(std::string_view key, int value) override {
        write(key, "int", Value(value), [&] { return sqlite3_bind_int(upsert_, 3, value); });
    }
    void setFloat(std::string_view key, float value) override {
        write(key, "float", Value(value), [&] {
            // SQLite stores NaN as NULL, so NaN keeps its exact bits in a blob.
            if (std::isnan(value))
                return sqlite3_bind_blob(upsert_, 3, &value, sizeof value, SQLITE_TRANSIENT);
            return sqlite3_bind_double(upsert_, 3, static_cast<double>(value));
        });
    }
    void setString(std::string_view key, std::string_view value) override {
        write(key, "string", Value(std::string(value)),
              [&] { return bindText(upsert_, 3, value); });
    }

    bool hasKey(std::string_view key) override { return read(key).has_value(); }

    nlohmann::json toJson() override {
        nlohmann::json out = nlohmann::json::object();
        if (selectAll_) {
            StatementUse use(selectAll_);
            while (sqlite3_step(selectAll_) == SQLITE_ROW) {
                const std::optional<Value> value = decodeRow(selectAll_, 1, 2);
                if (!value) continue;
                const std::string key(columnText(selectAll_, 0));
                std::visit([&](const auto& v) { out[key] = v; }, *value);
            }
        }
        for (const auto& entry : unsaved_)
            std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
        return out;
    }

private:
    explicit SqlitePrefStore(Log& log) : log_(log) {}

    OpenError init(const fs::path& file) {
        int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (rc != SQLITE_OK) return sqliteError(db_, rc, "cannot open");
        // The OS gave a file it will not let us write: read it instead.
        if (sqlite3_db_readonly(db_, "main") == 1)
            return {Failure::Unavailable, "the file is read-only"};
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // SQLite deletes the WAL when it closes even a bad file; keep it until the
        // file has passed, so a store set aside keeps all of its data.
        setPersistWal(true);

        // The first read of the file happens here, so this is where a file
        // that is not a database shows up.
        std::vector<std::string> rows;
        rc = queryRows(db_, "PRAGMA journal_mode=WAL", &rows);
        if (rc != SQLITE_OK)
            return sqliteError(
                db_, rc,
                classify(rc) == Failure::BadFile ? "cannot read it" : "cannot start its journal");
        // WAL with NORMAL: a commit is in the OS before set* returns, so it survives a
        // process kill (not a power loss) without an fsync stall on every write.
        rc = queryRows(db_, "PRAGMA synchronous=NORMAL", nullptr);
        if (rc != SQLITE_OK) return sqliteError(db_, rc, "cannot set synchronous mode");

        if (OpenError e = quickCheck(); e.failure != Failure::None) return e;

        rc = queryRows(db_, kSchema, nullptr);
        if (rc != SQLITE_OK) {
            // A plain error here is a name clash with something else called prefs.
            OpenError error = sqliteError(db_, rc, "cannot create table prefs");
            if ((rc & 0xff) == SQLITE_ERROR) error.failure = Failure::BadFile;
            return error;
        }
        if (auto problem = schemaProblem(db_)) return {Failure::BadFile, *problem};

        for (auto [sql, stmt] :
             {std::pair{kSelectOne, &selectOne_}, std::pair{kSelectAll, &selectAll_},
              std::pair{kUpsert, &upsert_}}) {
            rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc == SQLITE_OK) continue;
            // The table is there but does not take our statements: a layout we do not know.
            OpenError error = sqliteError(db_, rc, "table prefs is unusable");
            if ((rc & 0xff) == SQLITE_ERROR) error.failure = Failure::BadFile;
            return error;
        }
        setPersistWal(false);
        return {};
    }

    // Reads a store that cannot be written: nothing in the file is changed,
    // not even its journal mode, and every write stays in memory.
    OpenError initReadOnly(const fs::path& file, Access access) {
        readOnly_ = true;
        int rc = sqlite3_open_v2(fileUri(file, access).c_str(), &db_,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) return sqliteError(db_, rc, "cannot open it to read");
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);

        if (OpenError e = quickCheck(); e.failure != Failure::None) return e;

        std::vector<std::string> rows;
        rc = queryRows(
            db_, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &rows);
        if (rc != SQLITE_OK) return sqliteError(db_, rc, "cannot read it");
        if (rows.empty()) return {};  // a database with no values yet
        if (auto problem = schemaProblem(db_)) return {Failure::BadFile, *problem};
        for (auto [sql, stmt] :
             {std::pair{kSelectOne, &selectOne_}, std::pair{kSelectAll, &selectAll_}}) {
            rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return sqliteError(db_, rc, "table prefs is unusable");
        }
        return {};
    }

    OpenError quickCheck() {
        std::vector<std::string> rows;
        const int rc = queryRows(db_, "PRAGMA quick_check", &rows);
        if (rc != SQLITE_OK) return sqliteError(db_, rc, "integrity check failed");
        // Newer SQLite also reports rows breaking a CHECK or NOT NULL rule; such rows
        // read as absent, so they are no reason to give up the whole store.
        std::erase_if(rows, [](const std::string& row) {
            return row.starts_with("CHECK constraint failed") || row.starts_with("NULL value in");
        });
        if (!rows.empty() && rows != std::vector<std::string>{"ok"})
            return {Failure::BadFile, "integrity check failed: " + rows.front()};
        return {};
    }

    void setPersistWal(bool on) {
        int flag = on ? 1 : 0;
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
    }

    std::optional<Value> read(std::string_view key) {
        if (const auto it = unsaved_.find(key); it != unsaved_.end()) return it->second;
        if (!selectOne_) return std::nullopt;
        StatementUse use(selectOne_);
        if (bindText(selectOne_, 1, key) != SQLITE_OK) return std::nullopt;
        if (sqlite3_step(selectOne_) != SQLITE_ROW) return std::nullopt;
        return decodeRow(selectOne_, 0, 1);
    }

    template <typename T>
    T get(std::string_view key, T defaultValue) {
        std::optional<Value> value = read(key);
        if (!value) return defaultValue;
        T* v = std::get_if<T>(&*value);
        return v ? std::move(*v) : defaultValue;
    }

    // One autocommit statement per write: it is committed when step returns. A
    // value that does not reach the file is kept in memory, so this run still
    // reads what it wrote.
    template <typename BindValue>
    void write(std::string_view key, const char* kind, Value value, BindValue bindValue) {
        if (readOnly_) {
            remember(key, std::move(value));
            return;  // said once when the store was opened
        }
        int rc;
        {
            StatementUse use(upsert_);
            rc = bindText(upsert_, 1, key);
            if (rc == SQLITE_OK) rc = sqlite3_bind_text(upsert_, 2, kind, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = bindValue();
            if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
        }
        if (rc == SQLITE_DONE) {
            if (const auto it = unsaved_.find(key); it != unsaved_.end()) unsaved_.erase(it);
            return;
        }
        remember(key, std::move(value));
        if (writeFailureReported_) return;
        // Once per store, so a full disk does not flood the log.
        writeFailureReported_ = true;
        log_.write(oneLine(std::string("prefs: saving to ") + sqlite3_db_filename(db_, "main") +
                           " failed (" + sqlite3_errmsg(db_) +
                           "); progress that cannot be saved is kept for this run only"));
    }

    void remember(std::string_view key, Value value) {
        if (const auto it = unsaved_.find(key); it != unsaved_.end())
            it->second = std::move(value);
        else
            unsaved_.emplace(std::string(key), std::move(value));
    }

    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* selectOne_ = nullptr;
    sqlite3_stmt* selectAll_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool writeFailureReported_ = false;
    bool readOnly_ = false;
    // Values written this run that the file does not hold; they win over it.
    std::map<std::string, Value, std::less<>> unsaved_;
};

std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

bool anyExists(const fs::path& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) return true;
    for (const char* suffix : kSiblingSuffixes)
        if (fs::exists(fs::symlink_status(fs::path(base.string() + suffix), ec))) return true;
    return false;
}

// Renames the store and its sibling files to an unused "<file>.corrupt-<time>"
// name. Fails (and the store must not be recreated) if anything stays behind.
bool moveAside(const fs::path& file, fs::path* aside, std::string* problem) {
    const std::string base = file.string() + ".corrupt-" + timestamp();
    fs::path target = base;
    for (int n = 2; anyExists(target); ++n) {
        if (n > 1000) {
            *problem = "no free name beside it";
            return false;
        }
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        *problem = ec.message();
        return false;
    }
    *aside = target;
    for (const char* suffix : kSiblingSuffixes) {
        const fs::path sibling = file.string() + suffix;
        if (!fs::exists(fs::symlink_status(sibling, ec))) continue;
        fs::rename(sibling, target.string() + suffix, ec);
        if (ec) fs::remove(sibling, ec);
        if (ec) {
            *problem = "moved the file to " + target.string() + " but cannot clear " +
                       sibling.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

std::unique_ptr<PrefStore> openOrFallBack(const fs::path& dataDir, Log& log) {
    const std::string memoryNote = "; keeping preferences in memory for this run";
    auto report = [&](const std::string& line) { log.write(oneLine(line)); };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        report("prefs: cannot create data directory " + dataDir.string() + " (" + ec.message() +
               ")" + memoryNote);
        return makeMemoryPrefStore();
    }

    const fs::path file = dataDir / kFileName;
    OpenError error;
    if (auto store = SqlitePrefStore::open(file, Access::ReadWrite, log, &error)) return store;

    if (error.failure != Failure::BadFile) {
        // Nothing against the data: read what is saved, and keep this run's changes in memory.
        if (fs::exists(file, ec)) {
            OpenError readError;
            for (Access access : {Access::ReadOnly, Access::Immutable}) {
                auto store = SqlitePrefStore::open(file, access, log, &readError);
                if (!store) continue;
                report("prefs: cannot write to " + file.string() + " (" + error.reason +
                       "); the saved progress is read, but progress made now will not be saved");
                return store;
            }
            error.reason += "; reading it: " + readError.reason;
        }
        report("prefs: cannot use " + file.string() + " (" + error.reason + ")" + memoryNote);
        return makeMemoryPrefStore();
    }

    const std::string bad = "prefs: store " + file.string() + " is unusable (" + error.reason + ")";
    fs::path aside;
    std::string problem;
    if (!moveAside(file, &aside, &problem)) {
        report(bad + " and could not be moved aside (" + problem + ")" + memoryNote);
        return makeMemoryPrefStore();
    }
    const std::string moved = bad + "; moved it to " + aside.string();
    OpenError freshError;
    if (auto store = SqlitePrefStore::open(file, Access::ReadWrite, log, &freshError)) {
        report(moved + " and started a fresh store");
        return store;
    }
    report(moved + ", but a fresh store failed too (" + freshError.reason + ")" + memoryNote);
    return makeMemoryPrefStore();
}

}  // namespace

std::unique_ptr<PrefStore> openSqlitePrefStore(const fs::path& dataDir, Log& log) {
    try {
        return openOrFallBack(dataDir, log);
    } catch (const std::exception& e) {
        // Only allocation can throw here; the game must still start.
        log.write(oneLine(std::string("prefs: cannot open the store (") + e.what() + ")" +
                          "; keeping preferences in memory for this run"));
        return makeMemoryPrefStore();
    }
}

bool checkSqliteIntegrity(const fs::path& file, std::string* message) {
    auto report = [&](std::string text) {
        if (message) *message = std::move(text);
        return false;
    };
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return report("no such file: " + file.string());

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::vector<std::string> rows;
    if (rc == SQLITE_OK) rc = queryRows(db, "PRAGMA integrity_check", &rows);
    const std::string error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) return report(error);
    if (rows != std::vector<std::string>{"ok"})
        return report(rows.empty() ? std::string("no result") : rows.front());
    if (message) message->clear();
    return true;
}

}  // namespace engine
