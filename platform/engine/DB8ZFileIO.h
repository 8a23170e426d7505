// The one seam for the file I/O of the engine layer: every SQLite file of the
// engine (structure and data files, their WAL and shared-memory files) is
// opened through the SQLite VFS "db8z", which wraps the platform's default
// VFS and asks the installed file-I/O hook before each write, truncation and
// sync. The plain hook lets everything through; tests install one that
// fails, writes short, reports a full disk or stops the process.
//
// The same layer encrypts the files of a data file whose key is set: pages
// of the file and of its write-ahead log are AES-256 (XTS, keyed by their
// position) so that no record reaches the disk in the clear. The key is
// derived from a pass phrase with PBKDF2 (HMAC-SHA-256) and a random salt
// that the file's first 16 bytes hold in place of SQLite's header string;
// the pass phrase itself is never kept.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace ovak {

class VJSONObject;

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

// Encryption of a file as found on disk.
enum class DB8ZFileEncryption {
    kNone,        // missing or empty
    kPlain,       // an SQLite file in the clear
    kEncrypted,   // a file of this layer's encrypted form
};
DB8ZFileEncryption db8z_GetFileEncryption(const std::string& inPath);
// The encryption status of a data file as the language sees it (a new
// object, counted): {"isEncrypted": its pages are encrypted, "keyProvided":
// this process holds the key that opens it}. A file in the clear, or none,
// gives both false.
VJSONObject* db8z_NewEncryptionStatus(const std::string& inDataPath);

// Derives the key of a file from a pass phrase and sets it for every
// connection that opens the file (and its write-ahead log) from now on in
// this process. An encrypted file gives its salt, and a pass phrase that
// does not open it is refused with DB8Z_ERR_DATA_KEY; a missing or empty
// file gets a new random salt, written with its first page. A file in the
// clear needs no key: nothing is set and VE_OK answered. An empty pass
// phrase is refused with DB8Z_ERR_DATA_KEY. Errors are pushed.
// Thread rule: any task; the table of keys has its own lock.
[[nodiscard]] VError db8z_SetFileKey(const std::string& inPath, const VString& inPassPhrase);
// Forgets the key of a file (its open connections keep theirs).
void db8z_ForgetFileKey(const std::string& inPath);
bool db8z_HasFileKey(const std::string& inPath);

}  // namespace ovak
