// The engine's SQLite VFS: a thin wrapper of the default VFS whose files
// forward every method, after asking the installed file-I/O hook about
// writes, truncations and syncs. A fault the hook asks for is answered with
// the SQLite code a real disk would give (SQLITE_IOERR_*, SQLITE_FULL).
#include "platform/engine/DB8ZFileIO.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace ovak {

namespace {

std::atomic<IDB8ZFileIOHook*> sHook{nullptr};
sqlite3_vfs sVFS;
sqlite3_vfs* sBase = nullptr;
std::once_flag sOnce;

// Our file object: the base VFS's file follows it in the same allocation.
struct WrappedFile {
    sqlite3_file fBase;   // must come first: SQLite sees this
    std::string* fPath;
    sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + sizeof(WrappedFile)); }
};

WrappedFile* W(sqlite3_file* f) { return reinterpret_cast<WrappedFile*>(f); }

DB8ZIOOutcome Ask(IDB8ZFileIOHook::Operation inOp, sqlite3_file* f, int64_t inOffset, int64_t inAmount)
{
    IDB8ZFileIOHook* hook = sHook.load(std::memory_order_acquire);
    if (hook == nullptr)
        return DB8ZIOOutcome::kProceed;
    const std::string* path = W(f)->fPath;
    return hook->Before(inOp, path != nullptr ? path->c_str() : "", inOffset, inAmount);
}

int xClose(sqlite3_file* f)
{
    int rc = W(f)->Inner()->pMethods != nullptr ? W(f)->Inner()->pMethods->xClose(W(f)->Inner()) : SQLITE_OK;
    delete W(f)->fPath;
    W(f)->fPath = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return W(f)->Inner()->pMethods->xRead(W(f)->Inner(), p, n, o); }

int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    sqlite3_file* in = W(f)->Inner();
    switch (Ask(IDB8ZFileIOHook::kWrite, f, o, n)) {
        case DB8ZIOOutcome::kProceed: return in->pMethods->xWrite(in, p, n, o);
        case DB8ZIOOutcome::kIOError: return SQLITE_IOERR_WRITE;
        case DB8ZIOOutcome::kDiskFull: return SQLITE_FULL;
        case DB8ZIOOutcome::kShortWrite:
            if (n / 2 > 0)
                (void)in->pMethods->xWrite(in, p, n / 2, o);
            return SQLITE_IOERR_WRITE;
        case DB8ZIOOutcome::kStop:
            if (n / 2 > 0)
                (void)in->pMethods->xWrite(in, p, n / 2, o);
            ::_exit(86);
    }
    return SQLITE_IOERR_WRITE;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    sqlite3_file* in = W(f)->Inner();
    switch (Ask(IDB8ZFileIOHook::kTruncate, f, size, 0)) {
        case DB8ZIOOutcome::kProceed: return in->pMethods->xTruncate(in, size);
        case DB8ZIOOutcome::kDiskFull: return SQLITE_FULL;
        case DB8ZIOOutcome::kStop: ::_exit(86);
        default: return SQLITE_IOERR_TRUNCATE;
    }
}

int xSync(sqlite3_file* f, int flags)
{
    sqlite3_file* in = W(f)->Inner();
    switch (Ask(IDB8ZFileIOHook::kSync, f, 0, 0)) {
        case DB8ZIOOutcome::kProceed: return in->pMethods->xSync(in, flags);
        case DB8ZIOOutcome::kDiskFull: return SQLITE_FULL;
        case DB8ZIOOutcome::kStop: ::_exit(86);
        default: return SQLITE_IOERR_FSYNC;
    }
}

int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return W(f)->Inner()->pMethods->xFileSize(W(f)->Inner(), s); }
int xLock(sqlite3_file* f, int l) { return W(f)->Inner()->pMethods->xLock(W(f)->Inner(), l); }
int xUnlock(sqlite3_file* f, int l) { return W(f)->Inner()->pMethods->xUnlock(W(f)->Inner(), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) { return W(f)->Inner()->pMethods->xCheckReservedLock(W(f)->Inner(), r); }
int xFileControl(sqlite3_file* f, int op, void* a) { return W(f)->Inner()->pMethods->xFileControl(W(f)->Inner(), op, a); }
int xSectorSize(sqlite3_file* f) { return W(f)->Inner()->pMethods->xSectorSize(W(f)->Inner()); }
int xDeviceCharacteristics(sqlite3_file* f) { return W(f)->Inner()->pMethods->xDeviceCharacteristics(W(f)->Inner()); }
int xShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** pp) { return W(f)->Inner()->pMethods->xShmMap(W(f)->Inner(), pg, sz, ext, pp); }
int xShmLock(sqlite3_file* f, int o, int n, int fl) { return W(f)->Inner()->pMethods->xShmLock(W(f)->Inner(), o, n, fl); }
void xShmBarrier(sqlite3_file* f) { W(f)->Inner()->pMethods->xShmBarrier(W(f)->Inner()); }
int xShmUnmap(sqlite3_file* f, int d) { return W(f)->Inner()->pMethods->xShmUnmap(W(f)->Inner(), d); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** pp) { return W(f)->Inner()->pMethods->xFetch(W(f)->Inner(), o, n, pp); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return W(f)->Inner()->pMethods->xUnfetch(W(f)->Inner(), o, p); }

// Memory-mapped reads would bypass xRead only, never xWrite: they stay on.
const sqlite3_io_methods kMethods = {
    3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    WrappedFile* w = W(f);
    w->fBase.pMethods = nullptr;
    w->fPath = nullptr;
    int rc = sBase->xOpen(sBase, name, w->Inner(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    try {
        w->fPath = new std::string(name != nullptr ? name : "");
    } catch (...) {
        if (w->Inner()->pMethods != nullptr)
            w->Inner()->pMethods->xClose(w->Inner());
        return SQLITE_NOMEM;
    }
    w->fBase.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* n, int s) { return sBase->xDelete(sBase, n, s); }
int xAccess(sqlite3_vfs*, const char* n, int fl, int* r) { return sBase->xAccess(sBase, n, fl, r); }
int xFullPathname(sqlite3_vfs*, const char* n, int sz, char* out) { return sBase->xFullPathname(sBase, n, sz, out); }
void* xDlOpen(sqlite3_vfs*, const char* n) { return sBase->xDlOpen(sBase, n); }
void xDlError(sqlite3_vfs*, int n, char* m) { sBase->xDlError(sBase, n, m); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return sBase->xDlSym(sBase, h, s); }
void xDlClose(sqlite3_vfs*, void* h) { sBase->xDlClose(sBase, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return sBase->xRandomness(sBase, n, out); }
int xSleep(sqlite3_vfs*, int us) { return sBase->xSleep(sBase, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return sBase->xCurrentTime(sBase, t); }
int xGetLastError(sqlite3_vfs*, int n, char* m) { return sBase->xGetLastError ? sBase->xGetLastError(sBase, n, m) : 0; }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return sBase->xCurrentTimeInt64(sBase, t); }

}  // namespace

const char* db8z_InstallFileIO()
{
    std::call_once(sOnce, [] {
        sBase = sqlite3_vfs_find(nullptr);
        if (sBase == nullptr)
            return;
        std::memset(&sVFS, 0, sizeof sVFS);
        sVFS.iVersion = 2;
        sVFS.szOsFile = int(sizeof(WrappedFile)) + sBase->szOsFile;
        sVFS.mxPathname = sBase->mxPathname;
        sVFS.zName = "db8z";
        sVFS.xOpen = xOpen;
        sVFS.xDelete = xDelete;
        sVFS.xAccess = xAccess;
        sVFS.xFullPathname = xFullPathname;
        sVFS.xDlOpen = xDlOpen;
        sVFS.xDlError = xDlError;
        sVFS.xDlSym = xDlSym;
        sVFS.xDlClose = xDlClose;
        sVFS.xRandomness = xRandomness;
        sVFS.xSleep = xSleep;
        sVFS.xCurrentTime = xCurrentTime;
        sVFS.xGetLastError = xGetLastError;
        sVFS.xCurrentTimeInt64 = xCurrentTimeInt64;
        if (sqlite3_vfs_register(&sVFS, 0) != SQLITE_OK)
            sBase = nullptr;
    });
    return sBase != nullptr ? "db8z" : nullptr;
}

IDB8ZFileIOHook* db8z_SetFileIOHook(IDB8ZFileIOHook* inHook)
{
    return sHook.exchange(inHook, std::memory_order_acq_rel);
}

}  // namespace ovak
