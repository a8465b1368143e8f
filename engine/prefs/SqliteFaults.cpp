/*
 * Registers an SQLite VFS in front of the default one that passes calls on to it, except for those
 * it refuses in order to imitate a read-only folder or a full disk. SQLite opens a file through
 * layerOpen, which opens the base file and installs kFileMethods; after that the file functions
 * forward to the base file stored behind the header. The settings in gLayer are read at each call,
 * so diskFull also reaches files already open, while readOnly acts on opens, deletes and access
 * checks.
 */
#include "engine/prefs/SqliteFaults.h"

#include <sqlite3.h>

#include <cassert>
#include <string>
#include <string_view>

namespace engine {
namespace {

// The layer's state; SQLite's file layer is process-wide, and so is this.
struct Layer {
    // The VFS that was the default before this one; non-null means a layer is in place, which the
    // constructor asserts against.
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    std::string readOnlyPrefix;  // "" = none; else the folder with a trailing '/'
    bool full = false;
};
Layer gLayer;

// A null name, which SQLite passes for temporary files, does not match. Because the prefix ends in
// '/', "/d/" matches "/d/x" but not "/d2/x".
bool readOnlyPath(const char* name) {
    return name && !gLayer.readOnlyPrefix.empty() &&
           std::string_view(name).starts_with(gLayer.readOnlyPrefix);
}

// A file of the layer: its own header, then the base layer's file.
struct File {
    // Must stay first: SQLite holds only a sqlite3_file*, and real() casts that pointer back to
    // File.
    sqlite3_file header;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real();
}
const sqlite3_io_methods& of(sqlite3_file* f) {
    return *real(f)->pMethods;
}

int fileClose(sqlite3_file* f) {
    return of(f).xClose(real(f));
}
int fileRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
    return of(f).xRead(real(f), out, n, at);
}
int fileWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    // Refused before the base layer sees it, so the file keeps its old bytes.
    if (gLayer.full) return SQLITE_FULL;
    return of(f).xWrite(real(f), data, n, at);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return of(f).xTruncate(real(f), size);
}
int fileSync(sqlite3_file* f, int flags) {
    return of(f).xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return of(f).xFileSize(real(f), size);
}
int fileLock(sqlite3_file* f, int level) {
    return of(f).xLock(real(f), level);
}
int fileUnlock(sqlite3_file* f, int level) {
    return of(f).xUnlock(real(f), level);
}
int fileCheckReservedLock(sqlite3_file* f, int* out) {
    return of(f).xCheckReservedLock(real(f), out);
}
int fileControl(sqlite3_file* f, int op, void* arg) {
    return of(f).xFileControl(real(f), op, arg);
}
int fileSectorSize(sqlite3_file* f) {
    return of(f).xSectorSize(real(f));
}
int fileDeviceCharacteristics(sqlite3_file* f) {
    return of(f).xDeviceCharacteristics(real(f));
}
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return of(f).xShmMap(real(f), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return of(f).xShmLock(real(f), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* f) {
    of(f).xShmBarrier(real(f));
}
int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    return of(f).xShmUnmap(real(f), deleteFlag);
}
int fileFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return of(f).xFetch(real(f), at, n, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
    return of(f).xUnfetch(real(f), at, p);
}

// Filled by position, so the order must follow sqlite3_io_methods; version 3 is the one that
// includes the shared-memory and fetch entries.
const sqlite3_io_methods kFileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int layerOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    // SQLite closes a file whose pMethods is set even when the open failed, so this stays null
    // until the base open succeeds.
    f->pMethods = nullptr;
    sqlite3_file* r = real(f);
    r->pMethods = nullptr;
    if (readOnlyPath(name) && (flags & SQLITE_OPEN_READWRITE)) {
        // What the OS does for a file one may not write: it cannot be made,
        // and an existing one opens for reading only.
        int exists = 0;
        gLayer.base->xAccess(gLayer.base, name, SQLITE_ACCESS_EXISTS, &exists);
        if (!exists) return SQLITE_CANTOPEN;
        // READWRITE | CREATE | MAIN_DB becomes READONLY | MAIN_DB. CREATE has to go too, as it is
        // only valid together with READWRITE.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = gLayer.base->xOpen(gLayer.base, name, r, flags, outFlags);
    if (rc != SQLITE_OK) {
        // A base layer may set its methods and still fail; SQLite sees no methods on f and will
        // not call close, so it is done here.
        if (r->pMethods) r->pMethods->xClose(r);
        return rc;
    }
    f->pMethods = &kFileMethods;
    return SQLITE_OK;
}

int layerDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (readOnlyPath(name)) return SQLITE_IOERR_DELETE;
    return gLayer.base->xDelete(gLayer.base, name, syncDir);
}

int layerAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    // Only the question about writing is answered here; existence checks go to the base layer, so
    // files in the folder are still found.
    if (flags == SQLITE_ACCESS_READWRITE && readOnlyPath(name)) {
        *out = 0;
        return SQLITE_OK;
    }
    return gLayer.base->xAccess(gLayer.base, name, flags, out);
}

int layerFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gLayer.base->xFullPathname(gLayer.base, name, n, out);
}
void* layerDlOpen(sqlite3_vfs*, const char* name) {
    return gLayer.base->xDlOpen(gLayer.base, name);
}
void layerDlError(sqlite3_vfs*, int n, char* out) {
    gLayer.base->xDlError(gLayer.base, n, out);
}
void (*layerDlSym(sqlite3_vfs*, void* lib, const char* symbol))(void) {
    return gLayer.base->xDlSym(gLayer.base, lib, symbol);
}
void layerDlClose(sqlite3_vfs*, void* lib) {
    gLayer.base->xDlClose(gLayer.base, lib);
}
int layerRandomness(sqlite3_vfs*, int n, char* out) {
    return gLayer.base->xRandomness(gLayer.base, n, out);
}
int layerSleep(sqlite3_vfs*, int micros) {
    return gLayer.base->xSleep(gLayer.base, micros);
}
int layerCurrentTime(sqlite3_vfs*, double* out) {
    return gLayer.base->xCurrentTime(gLayer.base, out);
}
int layerGetLastError(sqlite3_vfs*, int n, char* out) {
    return gLayer.base->xGetLastError(gLayer.base, n, out);
}
int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return gLayer.base->xCurrentTimeInt64(gLayer.base, out);
}

}  // namespace

SqliteFaults::SqliteFaults() {
    assert(!gLayer.base && "one SqliteFaults at a time");
    sqlite3_initialize();
    // Null asks for the default VFS, so this must come before the layer registers itself, or it
    // would find itself and forward in a loop.
    gLayer.base = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& v = gLayer.vfs;
    v = sqlite3_vfs{};
    v.iVersion = 2;
    // SQLite allocates this many bytes for each file: with a header of 8 and a base file of 120 it
    // is 128, and real() points at byte 8.
    v.szOsFile = static_cast<int>(sizeof(File)) + gLayer.base->szOsFile;
    v.mxPathname = gLayer.base->mxPathname;
    v.zName = "lr-faults";
    v.xOpen = layerOpen;
    v.xDelete = layerDelete;
    v.xAccess = layerAccess;
    v.xFullPathname = layerFullPathname;
    v.xDlOpen = layerDlOpen;
    v.xDlError = layerDlError;
    v.xDlSym = layerDlSym;
    v.xDlClose = layerDlClose;
    v.xRandomness = layerRandomness;
    v.xSleep = layerSleep;
    v.xCurrentTime = layerCurrentTime;
    v.xGetLastError = layerGetLastError;
    v.xCurrentTimeInt64 = layerCurrentTimeInt64;
    // The 1 makes the layer the default, so stores that name no VFS use it.
    sqlite3_vfs_register(&v, 1);
}

SqliteFaults::~SqliteFaults() {
    sqlite3_vfs_unregister(&gLayer.vfs);
    // Clears the base pointer, so a file still open would forward through null; it also drops both
    // faults and lets another SqliteFaults be made.
    gLayer = Layer{};
}

void SqliteFaults::readOnly(const std::filesystem::path& dir) {
    // SQLite hands the layer full paths, so the folder is made absolute with its links resolved;
    // it need not exist yet. A second call replaces the first folder.
    std::string prefix = std::filesystem::weakly_canonical(dir).string();
    if (!prefix.ends_with('/')) prefix += '/';
    gLayer.readOnlyPrefix = prefix;
}

void SqliteFaults::diskFull(bool full) {
    gLayer.full = full;
}

}  // namespace engine
