// The one seam for the file I/O of the engine layer: every SQLite file of the
// engine (structure and data files, their WAL and shared-memory files) is
// opened through the SQLite VFS "db8z", which wraps the platform's default
// VFS and asks the installed file-I/O hook before each write, truncation and
// sync. The plain hook lets everything through; tests install one that
// fails, writes short, reports a full disk or stops the process.
#pragma once

#include <cstdint>

namespace ovak {

// What happens to one write (or truncation, or sync) of an engine file.
enum class DB8ZIOOutcome {
    kProceed,      // done as asked
    kIOError,      // nothing written, an I/O error answered
    kShortWrite,   // half of the bytes written, then an I/O error answered
    kDiskFull,     // nothing written, "disk full" answered
    kStop,         // half of the bytes written, then the process ends at once
};

// The replaceable hook. Thread rule: called from any task that writes an
// engine file, concurrently; an implementation guards its own state.
class IDB8ZFileIOHook {
public:
    virtual ~IDB8ZFileIOHook() = default;
    // inPath: the file's full path; inOffset and inAmount: the byte range
    // (inAmount 0 for a sync, the new size as inOffset for a truncation).
    enum Operation { kWrite, kTruncate, kSync };
    virtual DB8ZIOOutcome Before(Operation inOperation, const char* inPath, int64_t inOffset, int64_t inAmount) = 0;
};

// Installs a hook (not owned; null puts back the plain one) and answers the
// one it replaces. The manager installs the VFS itself on first use.
IDB8ZFileIOHook* db8z_SetFileIOHook(IDB8ZFileIOHook* inHook);
// The name of the engine's SQLite VFS, registered once per process.
const char* db8z_InstallFileIO();

}  // namespace ovak
