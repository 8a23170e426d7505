// The one seam for the file I/O of the engine layer: every SQLite file of the
// engine (structure and data files, their WAL and shared-memory files) is
// opened through the SQLite VFS "db8z", which wraps the platform's default
// VFS and asks the installed file-I/O hook before each write, truncation and
// sync. The plain hook lets everything through; tests install one that
// fails, writes short, reports a full disk or stops the process.
//
// The same layer encrypts the files of a data file whose key is set: pages
// of the file and of its write-ahead log are AES-256 (XTS, keyed by their
// position) so that no record reaches the disk in the clear. The file's
// first 16 bytes hold, in place of SQLite's header string, a header that
// says how its key is derived (DB8ZFileIO.cpp): from the pass phrase and a
// random salt (files made before data keys), or from the data key of the
// pass phrase and a random salt (every file made now). A data key is the
// same for every file of one pass phrase, so a key chain of data keys
// opens files without their pass phrases; the pass phrase itself is never
// kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

struct sqlite3_file;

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
// Starts writing the pages of a log (a file of the engine's VFS named
// "<file>-wal") to the disk, without waiting for them and without making
// them durable, which only its sync does: a sync of another file made next
// commits the file system's metadata of both, and the log's own sync then
// finds its blocks allocated. Anything else is left alone.
void db8z_BeginLogWriteBack(sqlite3_file* inLog);
// Makes a new engine file holding the bytes (never over a file already
// there), through the engine's VFS so that the hook sees the write; nothing
// is synced. Answers an SQLite result code; a failure leaves no file.
int db8z_WriteNewFile(const std::string& inPath, const void* inBytes, size_t inSize);

// Encryption of a file as found on disk.
enum class DB8ZFileEncryption {
    kNone,        // missing or empty
    kPlain,       // an SQLite file in the clear (its first 16 bytes possibly damaged)
    kEncrypted,   // a file of this layer's encrypted form
};
DB8ZFileEncryption db8z_GetFileEncryption(const std::string& inPath);
// The encryption status of a data file as the language sees it (a new
// object, counted): {"isEncrypted": its pages are encrypted, "keyProvided":
// this process holds the key that opens it, set or in its key chain}. A
// file in the clear, or none,
// gives both false.
VJSONObject* db8z_NewEncryptionStatus(const std::string& inDataPath);

// A data key: 32 bytes derived from a pass phrase by PBKDF2-HMAC-SHA-256
// with this system's fixed salt "8Z data key salt" and the rounds of file
// keys (100000). It opens every file made with that pass phrase since data
// keys exist. Immutable; wiped when the last holder lets it go; its bytes
// are never written, logged or shown.
class DB8ZDataKey {
public:
    static constexpr size_t kSize = 32;
    DB8ZDataKey() = default;
    DB8ZDataKey(const DB8ZDataKey&) = delete;
    DB8ZDataKey& operator=(const DB8ZDataKey&) = delete;
    ~DB8ZDataKey();
    const unsigned char* Bytes() const { return fBytes; }
    // Compares in constant time.
    bool SameAs(const DB8ZDataKey& inOther) const;

private:
    unsigned char fBytes[kSize] = {};
    friend std::shared_ptr<const DB8ZDataKey> db8z_NewDataKey(const VString& inPassPhrase);
};
using DB8ZDataKeyRef = std::shared_ptr<const DB8ZDataKey>;
// The data key of a pass phrase; null for an empty one (or when the
// library fails).
DB8ZDataKeyRef db8z_NewDataKey(const VString& inPassPhrase);

// Derives the key of a file from a pass phrase and sets it for every
// connection that opens the file (and its write-ahead log) from now on in
// this process. An encrypted file gives its header, and a pass phrase that
// does not open it is refused with DB8Z_ERR_DATA_KEY; a missing or empty
// file gets a new header (data key form, random salt), written with its
// first page. A file in the clear needs no key: nothing is set and VE_OK
// answered. An empty pass phrase is refused with DB8Z_ERR_DATA_KEY. Errors
// are pushed.
// Thread rule: any task; the table of keys has its own lock.
[[nodiscard]] VError db8z_SetFileKey(const std::string& inPath, const VString& inPassPhrase);
// The same with a data key: a file made before data keys is refused (its
// pass phrase opens it), as is a file the key does not open.
[[nodiscard]] VError db8z_SetFileKey(const std::string& inPath, const DB8ZDataKey& inDataKey);
// Whether the data key opens the encrypted file (nothing set, no error).
bool db8z_DataKeyOpensFile(const std::string& inPath, const DB8ZDataKey& inDataKey);
// Forgets the key of a file (its open connections keep theirs).
void db8z_ForgetFileKey(const std::string& inPath);
bool db8z_HasFileKey(const std::string& inPath);

// The key chain: data keys this process was given, in memory only, shared
// by every task (its own lock). An encrypted file opened without its key
// tries them.
// Adds a key (null refused); true when the chain holds it afterwards (a
// key already there is not added twice).
bool db8z_AddToKeyChain(DB8ZDataKeyRef inKey);
// Sets the file's key from the first key of the chain that opens it; true
// when the file's key is held afterwards (it was already, or a key opened
// it). False for a file that is not encrypted.
bool db8z_SetFileKeyFromKeyChain(const std::string& inPath);
// Whether a key of the chain opens the encrypted file (nothing set).
bool db8z_KeyChainOpensFile(const std::string& inPath);
// Forgets and wipes every key of the chain.
void db8z_ClearKeyChain();

// Key files: a file whose name ends with "." kDB8ZKeyFileExtension holds a
// pass phrase on its first line (at most 4096 bytes are read). The first
// line of a key file, or false when it cannot be read; the bytes read are
// wiped.
extern const char* const kDB8ZKeyFileExtension;   // "8ZKey"
bool db8z_ReadKeyFileLine(const std::string& inPath, VString& outPassPhrase);
// The folders scanned for key files: the top folders of the removable
// devices mounted for this user ("/media/<user>/*", "/run/media/<user>/*",
// and "/media/*" or "/mnt/*" where they are mount points). A non-empty list
// replaces them (an installation whose devices are elsewhere).
void db8z_SetKeyDeviceFolders(const std::vector<std::string>& inFolders);
std::vector<std::string> db8z_GetKeyDeviceFolders();
// Reads the key files at the top of each device folder (at most 64 a
// folder) into the key chain; true when at least one key was read.
bool db8z_ScanDevicesForKeys();

}  // namespace ovak
