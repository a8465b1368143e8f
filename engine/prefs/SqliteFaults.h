#pragma once
// Storage faults for tests of the SQLite store: a file layer slipped under
// SQLite that refuses what a read-only folder or a full disk would refuse, so
// the store meets them where it meets the real ones. Tests need it because
// they run as root, whom permissions do not stop, and no test can fill a disk.
// The game never makes one.
#include <filesystem>

namespace engine {

class SqliteFaults {
public:
    // Every store opened while this lives goes through the layer; destroy
    // those stores first. One at a time.
    SqliteFaults();
    ~SqliteFaults();
    SqliteFaults(const SqliteFaults&) = delete;
    SqliteFaults& operator=(const SqliteFaults&) = delete;

    // Files in `dir` can be read but not written, created or deleted: an
    // existing one opens read-only, as the OS hands out a file one may not write.
    void readOnly(const std::filesystem::path& dir);
    // From now on every write to any file fails as on a full disk.
    void diskFull(bool full);
};

}  // namespace engine
