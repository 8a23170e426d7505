// The engine's SQLite VFS: a thin wrapper of the default VFS whose files
// forward every method, after asking the installed file-I/O hook about
// writes, truncations and syncs. A fault the hook asks for is answered with
// the SQLite code a real disk would give (SQLITE_IOERR_*, SQLITE_FULL).
//
// Encrypted files. A data file is cut in units of 512 bytes (every page
// size is a multiple), each encrypted with AES-256-XTS under a tweak made
// of its number; the first unit keeps its first 16 bytes for the salt, so
// its encrypted part is 496 bytes. A write-ahead log keeps its header and
// its frame headers (page numbers, sizes, salts and checksums, no data) in
// the clear and encrypts each frame's page as one unit numbered by the
// frame. A rollback journal (a new file's first transaction, a copy made by
// VACUUM INTO) is cut in units of 512 bytes from its start. A read or write
// that covers a unit in part reads the whole unit.
//
// Two derivations of a file's key, told apart by the file's first 16
// bytes (its header):
// - version 1 (files written before data keys existed): 16 random bytes;
//   the file key is PBKDF2-HMAC-SHA-256(pass phrase, those bytes, 100000
//   rounds, 64 bytes). Such a file opens with its pass phrase only.
// - version 2: "8ZK", the byte 2, then 12 random bytes. The pass phrase
//   gives the data key, PBKDF2-HMAC-SHA-256(pass phrase, kDataKeySalt,
//   100000 rounds, 32 bytes), the same for every file; the file key is
//   HKDF-SHA-256(data key, salt: the 16 header bytes, info: kFileKeyInfo,
//   64 bytes). Such a file opens with its pass phrase or its data key.
// Every file made from now on is of version 2. A version 1 header that
// happens to begin as version 2 does still opens by its pass phrase: a
// pass phrase that fails as version 2 is tried as version 1.
#include "platform/engine/DB8ZFileIO.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/engine/DB8ZTypes.h"

namespace ovak {

namespace {

std::atomic<IDB8ZFileIOHook*> sHook{nullptr};
sqlite3_vfs sVFS;
sqlite3_vfs* sBase = nullptr;
std::once_flag sOnce;

// The layout of the encrypted form (named once, read by every function).
constexpr int64_t kUnit = 512;            // unit of a data file
constexpr int64_t kSaltSize = 16;         // in front of the first unit
constexpr int64_t kWalHeader = 32;        // write-ahead log header, clear
constexpr int64_t kWalFrameHeader = 24;   // each frame's header, clear
constexpr int kKeySize = 64;              // two AES-256 keys for XTS
constexpr int kIterations = 100000;       // PBKDF2 rounds
const char kSQLiteMagic[kSaltSize] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};
// The header of a file whose key comes from a data key: marker, version.
const unsigned char kDataKeyHeader[4] = {'8', 'Z', 'K', 2};
// The fixed salt of data keys (this system's own, the same everywhere: a
// data key must open every file made with its pass phrase) and the HKDF
// label of a file key drawn from one.
const unsigned char kDataKeySalt[16] = {'8', 'Z', ' ', 'd', 'a', 't', 'a', ' ', 'k', 'e', 'y', ' ', 's', 'a', 'l', 't'};
const char kFileKeyInfo[] = "8Z data file pages";

// A derived key and the salt it came from; wiped when the last holder goes.
struct FileKey {
    unsigned char fSalt[kSaltSize];
    unsigned char fKey[kKeySize];
    ~FileKey() { OPENSSL_cleanse(fKey, sizeof fKey); }
};

std::mutex sKeysMutex;
std::map<std::string, std::shared_ptr<const FileKey>> sKeys;   // by full path, guarded by sKeysMutex

std::shared_ptr<const FileKey> FindKey(const std::string& inFullPath)
{
    std::lock_guard<std::mutex> lock(sKeysMutex);
    auto found = sKeys.find(inFullPath);
    return found != sKeys.end() ? found->second : nullptr;
}

bool IsDataKeyHeader(const unsigned char* inHeader)
{
    return std::memcmp(inHeader, kDataKeyHeader, sizeof kDataKeyHeader) == 0;
}

// The key of a version 1 file: from the pass phrase and the header.
bool DeriveVersion1(const std::string& inPhrase, FileKey& ioKey)
{
    return PKCS5_PBKDF2_HMAC(inPhrase.data(), int(inPhrase.size()), ioKey.fSalt, kSaltSize, kIterations, EVP_sha256(),
                             kKeySize, ioKey.fKey) == 1;
}

// The key of a version 2 file: from the data key and the header.
bool DeriveVersion2(const DB8ZDataKey& inDataKey, FileKey& ioKey)
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    size_t length = kKeySize;
    const bool done = ctx != nullptr && EVP_PKEY_derive_init(ctx) == 1 &&
                      EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) == 1 &&
                      EVP_PKEY_CTX_set1_hkdf_salt(ctx, ioKey.fSalt, int(kSaltSize)) == 1 &&
                      EVP_PKEY_CTX_set1_hkdf_key(ctx, inDataKey.Bytes(), int(DB8ZDataKey::kSize)) == 1 &&
                      EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(kFileKeyInfo),
                                                  int(sizeof kFileKeyInfo - 1)) == 1 &&
                      EVP_PKEY_derive(ctx, ioKey.fKey, &length) == 1 && length == size_t(kKeySize);
    EVP_PKEY_CTX_free(ctx);
    return done;
}

// The encryption state of one open file: its key, one cipher context per
// direction (a file is used by one connection at a time) and, for a
// write-ahead log, the page size its header gives.
struct Cipher {
    enum EKind : uint8_t { kData = 0, kWal = 1, kJournal = 2 };   // also the tweak's domain
    std::shared_ptr<const FileKey> fKey;
    EKind fKind = kData;
    EVP_CIPHER_CTX* fEncrypt = nullptr;
    EVP_CIPHER_CTX* fDecrypt = nullptr;
    bool fWal = false;
    int64_t fWalPageSize = 0;
    ~Cipher()
    {
        EVP_CIPHER_CTX_free(fEncrypt);
        EVP_CIPHER_CTX_free(fDecrypt);
    }
};

// Encrypts or decrypts one unit in place; false when the library fails.
bool Transform(EVP_CIPHER_CTX* inCtx, bool inEncrypt, uint8_t inDomain, int64_t inUnit, unsigned char* ioData,
               int64_t inSize)
{
    unsigned char tweak[16] = {};
    for (int i = 0; i < 8; ++i)
        tweak[i] = static_cast<unsigned char>(uint64_t(inUnit) >> (8 * i));
    tweak[8] = inDomain;
    int outLength = 0;
    if (EVP_CipherInit_ex(inCtx, nullptr, nullptr, nullptr, tweak, inEncrypt ? 1 : 0) != 1)
        return false;
    return EVP_CipherUpdate(inCtx, ioData, &outLength, ioData, int(inSize)) == 1 && outLength == int(inSize);
}

// A new pair of contexts keyed for XTS.
bool InitCipher(Cipher& ioCipher)
{
    ioCipher.fEncrypt = EVP_CIPHER_CTX_new();
    ioCipher.fDecrypt = EVP_CIPHER_CTX_new();
    if (ioCipher.fEncrypt == nullptr || ioCipher.fDecrypt == nullptr)
        return false;
    return EVP_CipherInit_ex(ioCipher.fEncrypt, EVP_aes_256_xts(), nullptr, ioCipher.fKey->fKey, nullptr, 1) == 1 &&
           EVP_CipherInit_ex(ioCipher.fDecrypt, EVP_aes_256_xts(), nullptr, ioCipher.fKey->fKey, nullptr, 0) == 1;
}

// One piece of a file's layout: bytes in the clear, the salt, or a unit.
struct Segment {
    enum Kind { kClear, kSalt, kUnit } fKind;
    int64_t fStart;
    int64_t fSize;
    int64_t fNumber;   // of the unit
};

// The segment that holds a byte of an encrypted file (the page size of a
// write-ahead log must be known).
Segment SegmentAt(const Cipher& inCipher, int64_t inOffset)
{
    if (inCipher.fKind == Cipher::kJournal)
        return {Segment::kUnit, inOffset / kUnit * kUnit, kUnit, inOffset / kUnit};
    if (!inCipher.fWal) {
        if (inOffset < kSaltSize)
            return {Segment::kSalt, 0, kSaltSize, 0};
        const int64_t unit = inOffset / kUnit;
        if (unit == 0)
            return {Segment::kUnit, kSaltSize, kUnit - kSaltSize, 0};
        return {Segment::kUnit, unit * kUnit, kUnit, unit};
    }
    if (inOffset < kWalHeader)
        return {Segment::kClear, 0, kWalHeader, 0};
    const int64_t frameSize = kWalFrameHeader + inCipher.fWalPageSize;
    const int64_t frame = (inOffset - kWalHeader) / frameSize;
    const int64_t frameStart = kWalHeader + frame * frameSize;
    if (inOffset < frameStart + kWalFrameHeader)
        return {Segment::kClear, frameStart, kWalFrameHeader, frame};
    return {Segment::kUnit, frameStart + kWalFrameHeader, inCipher.fWalPageSize, frame};
}

// The page size of a write-ahead log header (0 when it gives none).
int64_t WalPageSize(const unsigned char* inHeader)
{
    const uint32_t value = (uint32_t(inHeader[8]) << 24) | (uint32_t(inHeader[9]) << 16) |
                           (uint32_t(inHeader[10]) << 8) | uint32_t(inHeader[11]);
    const int64_t size = int64_t(value & 0xFE00) + (int64_t(value & 1) << 16);
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

// What this process knows of one file on disk (by device and inode),
// shared by every handle of the process that has it open: how many writes
// and truncations went through them, how many of those the last successful
// sync covered, and whether the file's folder entry is known durable. A
// sync that finds nothing changed since the last one is answered at once:
// the file on disk already holds every byte written through it (two
// connections of one WAL each ask for a sync of what the first one synced,
// a checkpoint asks again for the WAL its commits synced).
// Syncs of one file are grouped: while one handle syncs it, the others
// that ask wait for that sync, and then need none of their own when it
// began after their changes (the commits of several connections that
// arrive together share one sync of their log).
struct DiskState {
    static constexpr uint64_t kNever = ~uint64_t(0);
    // Counted after each change is done, read before a sync starts: a
    // sync covers every change counted before it began.
    std::atomic<uint64_t> fChanges{0};
    std::atomic<uint64_t> fSynced{kNever};
    // Set once a handle opened to create a log or journal has synced it:
    // the base VFS syncs the folder at that handle's first sync.
    std::atomic<bool> fEntryDurable{false};
    // Whether a handle is syncing the file now; the others wait for it on
    // fSyncEnded.
    std::mutex fSyncMutex;
    std::condition_variable fSyncEnded;
    bool fSyncing = false;   // guarded by fSyncMutex
    int fOpens = 0;   // guarded by sDiskStatesMutex
    std::pair<uint64_t, uint64_t> fKey;
};
using DiskKey = std::pair<uint64_t, uint64_t>;
std::mutex sDiskStatesMutex;
std::map<DiskKey, DiskState*> sDiskStates;

bool DiskKeyOf(const char* inPath, DiskKey& outKey)
{
    struct stat info;
    if (inPath == nullptr || ::stat(inPath, &info) != 0)
        return false;
    outKey = {uint64_t(info.st_dev), uint64_t(info.st_ino)};
    return true;
}

// The state of a file one more handle now holds (null when it cannot be
// told: such a handle syncs whenever asked).
DiskState* HoldDiskState(const char* inPath)
{
    DiskKey key;
    if (!DiskKeyOf(inPath, key))
        return nullptr;
    std::lock_guard<std::mutex> lock(sDiskStatesMutex);
    DiskState*& state = sDiskStates[key];
    if (state == nullptr) {
        state = new DiskState;
        state->fKey = key;
    }
    ++state->fOpens;
    return state;
}

void ReleaseDiskState(DiskState* inState)
{
    if (inState == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sDiskStatesMutex);
    if (--inState->fOpens > 0)
        return;
    sDiskStates.erase(inState->fKey);
    delete inState;
}

// Whether the folder entry of an existing file at inPath is known durable.
bool IsEntryDurable(const char* inPath)
{
    DiskKey key;
    if (!DiskKeyOf(inPath, key))
        return false;
    std::lock_guard<std::mutex> lock(sDiskStatesMutex);
    auto it = sDiskStates.find(key);
    return it != sDiskStates.end() && it->second->fEntryDurable.load();
}

// Our file object: the base VFS's file follows it in the same allocation.
struct WrappedFile {
    sqlite3_file fBase;   // must come first: SQLite sees this
    std::string* fPath;
    Cipher* fCipher;   // null for a file in the clear
    DiskState* fDisk;    // null for a file that is not tracked
    bool fSyncsFolder;   // opened to create a log or journal
    void Changed()
    {
        if (fDisk != nullptr)
            fDisk->fChanges.fetch_add(1, std::memory_order_acq_rel);
    }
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
    delete W(f)->fCipher;
    W(f)->fCipher = nullptr;
    ReleaseDiskState(W(f)->fDisk);
    W(f)->fDisk = nullptr;
    return rc;
}

// The page size of an encrypted write-ahead log, from its header on disk
// when no read or write has shown it yet.
bool KnowWalPageSize(WrappedFile* w)
{
    Cipher& c = *w->fCipher;
    if (!c.fWal || c.fWalPageSize != 0)
        return true;
    unsigned char header[kWalHeader];
    sqlite3_file* in = w->Inner();
    if (in->pMethods->xRead(in, header, int(kWalHeader), 0) != SQLITE_OK)
        return false;
    c.fWalPageSize = WalPageSize(header);
    return c.fWalPageSize != 0;
}

// Reads and decrypts a range: parts of the file missing read as zeros
// (with SQLITE_IOERR_SHORT_READ, as the base VFS answers).
int CipherRead(WrappedFile* w, unsigned char* p, int64_t n, int64_t o)
{
    Cipher& c = *w->fCipher;
    sqlite3_file* in = w->Inner();
    sqlite3_int64 size = 0;
    int rc = in->pMethods->xFileSize(in, &size);
    if (rc != SQLITE_OK)
        return rc;
    rc = in->pMethods->xRead(in, p, int(n), o);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
        return rc;
    if (c.fWal && o == 0 && n >= kWalHeader && rc == SQLITE_OK)
        c.fWalPageSize = WalPageSize(p);
    // A read of the header alone needs no page size: a header that gives
    // none is a log SQLite ignores.
    if (c.fWal && o + n > kWalHeader && size > kWalHeader && !KnowWalPageSize(w))
        return SQLITE_IOERR_READ;
    for (int64_t at = o; at < o + n;) {
        if (c.fWal && size <= kWalHeader)
            break;   // a header at most: all in the clear
        const Segment seg = SegmentAt(c, at);
        const int64_t from = std::max(seg.fStart, o);
        const int64_t to = std::min(seg.fStart + seg.fSize, o + n);
        unsigned char* slice = p + (from - o);
        at = seg.fStart + seg.fSize;
        if (seg.fKind == Segment::kClear)
            continue;
        if (seg.fStart + seg.fSize > size) {
            std::memset(slice, 0, size_t(to - from));   // a unit cut short holds nothing readable
            continue;
        }
        if (seg.fKind == Segment::kSalt) {
            std::memcpy(slice, kSQLiteMagic + (from - seg.fStart), size_t(to - from));
            continue;
        }
        if (from == seg.fStart && to == seg.fStart + seg.fSize) {
            if (!Transform(c.fDecrypt, false, c.fKind, seg.fNumber, slice, seg.fSize))
                return SQLITE_IOERR_READ;
            continue;
        }
        std::vector<unsigned char> unit(size_t(seg.fSize));
        if (int urc = in->pMethods->xRead(in, unit.data(), int(seg.fSize), seg.fStart); urc != SQLITE_OK)
            return urc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : urc;
        if (!Transform(c.fDecrypt, false, c.fKind, seg.fNumber, unit.data(), seg.fSize))
            return SQLITE_IOERR_READ;
        std::memcpy(slice, unit.data() + (from - seg.fStart), size_t(to - from));
    }
    return rc;
}

// Encrypts a range for writing: the range grows to whole units, whose other
// bytes are read back first. outStart receives where the bytes go.
int CipherPrepareWrite(WrappedFile* w, const unsigned char* p, int64_t n, int64_t o,
                       std::vector<unsigned char>& outBytes, int64_t& outStart)
{
    Cipher& c = *w->fCipher;
    if (c.fWal && o == 0 && n >= kWalHeader)
        c.fWalPageSize = WalPageSize(p);
    if (c.fWal && o + n > kWalHeader && !KnowWalPageSize(w))
        return SQLITE_IOERR_WRITE;
    int64_t start = o;
    int64_t end = o + n;
    if (!(c.fWal && end <= kWalHeader)) {
        const Segment first = SegmentAt(c, o);
        const Segment last = SegmentAt(c, o + n - 1);
        if (first.fKind == Segment::kUnit)
            start = first.fStart;
        if (last.fKind == Segment::kUnit)
            end = last.fStart + last.fSize;
        if (c.fKind == Cipher::kData && start == kSaltSize)
            start = 0;   // the first unit is written with its salt
    }
    outStart = start;
    outBytes.assign(size_t(end - start), 0);
    if (start != o || end != o + n) {
        const int rc = CipherRead(w, outBytes.data(), end - start, start);
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)
            return rc;
    }
    std::memcpy(outBytes.data() + (o - start), p, size_t(n));
    for (int64_t at = start; at < end;) {
        if (c.fWal && end <= kWalHeader)
            break;
        const Segment seg = SegmentAt(c, at);
        at = seg.fStart + seg.fSize;
        unsigned char* bytes = outBytes.data() + (seg.fStart - start);
        if (seg.fKind == Segment::kSalt)
            std::memcpy(bytes, c.fKey->fSalt, kSaltSize);
        else if (seg.fKind == Segment::kUnit && !Transform(c.fEncrypt, true, c.fKind, seg.fNumber, bytes, seg.fSize))
            return SQLITE_IOERR_WRITE;
    }
    return SQLITE_OK;
}

int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o)
{
    if (W(f)->fCipher != nullptr)
        return CipherRead(W(f), static_cast<unsigned char*>(p), n, o);
    return W(f)->Inner()->pMethods->xRead(W(f)->Inner(), p, n, o);
}

int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    sqlite3_file* in = W(f)->Inner();
    std::vector<unsigned char> encrypted;
    if (W(f)->fCipher != nullptr && n > 0) {
        int64_t start = o;
        if (int rc = CipherPrepareWrite(W(f), static_cast<const unsigned char*>(p), n, o, encrypted, start);
            rc != SQLITE_OK)
            return rc;
        p = encrypted.data();
        n = int(encrypted.size());
        o = start;
    }
    int rc = SQLITE_IOERR_WRITE;
    switch (Ask(IDB8ZFileIOHook::kWrite, f, o, n)) {
        case DB8ZIOOutcome::kProceed:
            rc = in->pMethods->xWrite(in, p, n, o);
            break;
        case DB8ZIOOutcome::kIOError: return SQLITE_IOERR_WRITE;
        case DB8ZIOOutcome::kDiskFull: return SQLITE_FULL;
        case DB8ZIOOutcome::kShortWrite:
            if (n / 2 > 0)
                (void)in->pMethods->xWrite(in, p, n / 2, o);
            break;
        case DB8ZIOOutcome::kStop:
            if (n / 2 > 0)
                (void)in->pMethods->xWrite(in, p, n / 2, o);
            ::_exit(86);
    }
    W(f)->Changed();
    return rc;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    sqlite3_file* in = W(f)->Inner();
    switch (Ask(IDB8ZFileIOHook::kTruncate, f, size, 0)) {
        case DB8ZIOOutcome::kProceed: {
            const int rc = in->pMethods->xTruncate(in, size);
            W(f)->Changed();
            return rc;
        }
        case DB8ZIOOutcome::kDiskFull: return SQLITE_FULL;
        case DB8ZIOOutcome::kStop: ::_exit(86);
        default: return SQLITE_IOERR_TRUNCATE;
    }
}

// Whether every change counted up to inChanges is on the disk (and, for a
// handle that must still sync its folder, the folder entry too).
bool IsSynced(const WrappedFile* w, uint64_t inChanges)
{
    const uint64_t synced = w->fDisk->fSynced.load(std::memory_order_acquire);
    return synced != DiskState::kNever && synced >= inChanges && (!w->fSyncsFolder || w->fDisk->fEntryDurable.load());
}

int SyncNow(sqlite3_file* f, int flags)
{
    switch (Ask(IDB8ZFileIOHook::kSync, f, 0, 0)) {
        case DB8ZIOOutcome::kProceed:
            break;
        case DB8ZIOOutcome::kDiskFull: return SQLITE_FULL;
        case DB8ZIOOutcome::kStop: ::_exit(86);
        default: return SQLITE_IOERR_FSYNC;
    }
    sqlite3_file* in = W(f)->Inner();
    return in->pMethods->xSync(in, flags);
}

int xSync(sqlite3_file* f, int flags)
{
    WrappedFile* w = W(f);
    DiskState* disk = w->fDisk;
    if (disk == nullptr)
        return SyncNow(f, flags);
    // The changes this sync must cover: those counted when it was asked.
    const uint64_t wanted = disk->fChanges.load(std::memory_order_acquire);
    // Nothing changed since a sync that succeeded: the disk holds it all.
    if (IsSynced(w, wanted))
        return SQLITE_OK;
    {
        // Another handle's sync under way may cover these changes: wait for
        // it, then sync only what it left.
        std::unique_lock<std::mutex> lock(disk->fSyncMutex);
        for (;;) {
            if (IsSynced(w, wanted))
                return SQLITE_OK;
            if (!disk->fSyncing)
                break;
            disk->fSyncEnded.wait(lock);
        }
        disk->fSyncing = true;
    }
    // This sync covers every change counted before it begins, those of the
    // handles now waiting for it too.
    const uint64_t changes = disk->fChanges.load(std::memory_order_acquire);
    const int rc = SyncNow(f, flags);
    if (rc == SQLITE_OK) {
        // Only ever forward: a sync that began earlier covers less.
        uint64_t was = disk->fSynced.load(std::memory_order_acquire);
        while ((was == DiskState::kNever || was < changes) &&
               !disk->fSynced.compare_exchange_weak(was, changes, std::memory_order_acq_rel)) {
        }
        if (w->fSyncsFolder)
            disk->fEntryDurable.store(true);
    }
    {
        std::lock_guard<std::mutex> lock(disk->fSyncMutex);
        disk->fSyncing = false;
    }
    disk->fSyncEnded.notify_all();
    return rc;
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
// An encrypted file is never mapped: its bytes on disk are not its pages.
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** pp)
{
    if (W(f)->fCipher != nullptr) {
        *pp = nullptr;
        return SQLITE_OK;
    }
    return W(f)->Inner()->pMethods->xFetch(W(f)->Inner(), o, n, pp);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p)
{
    if (W(f)->fCipher != nullptr)
        return SQLITE_OK;
    return W(f)->Inner()->pMethods->xUnfetch(W(f)->Inner(), o, p);
}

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
    w->fCipher = nullptr;
    w->fDisk = nullptr;
    w->fSyncsFolder = false;
    // The key of a data file serves its write-ahead log and its rollback
    // journal (used while a new file is made and switched to the log).
    std::shared_ptr<const FileKey> key;
    Cipher::EKind kind = Cipher::kData;
    if (name != nullptr && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0) {
        std::string owner = name;
        const char* suffix = (flags & SQLITE_OPEN_WAL) != 0            ? "-wal"
                             : (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 ? "-journal"
                                                                       : "";
        const size_t length = std::strlen(suffix);
        if (length > 0 && owner.size() > length && owner.compare(owner.size() - length, length, suffix) == 0)
            owner.resize(owner.size() - length);
        key = FindKey(owner);
        kind = (flags & SQLITE_OPEN_WAL) != 0            ? Cipher::kWal
               : (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 ? Cipher::kJournal
                                                         : Cipher::kData;
    }
    // A log that another handle of this process made and synced has a
    // durable folder entry: opened without creating, the base VFS does not
    // sync the folder again at this handle's first commit (if the log went
    // in between, it is created as asked).
    const int kCreates = SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL;
    int rc = SQLITE_CANTOPEN;
    bool created = (flags & SQLITE_OPEN_CREATE) != 0 && (flags & kCreates) != 0;
    if ((flags & SQLITE_OPEN_WAL) != 0 && created && IsEntryDurable(name)) {
        rc = sBase->xOpen(sBase, name, w->Inner(), flags & ~SQLITE_OPEN_CREATE, outFlags);
        created = rc != SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        rc = sBase->xOpen(sBase, name, w->Inner(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    // Files that live beyond their handle are tracked; temporary ones sync
    // whenever asked.
    if ((flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0 &&
        (flags & SQLITE_OPEN_DELETEONCLOSE) == 0) {
        w->fDisk = HoldDiskState(name);
        w->fSyncsFolder = created;
    }
    try {
        w->fPath = new std::string(name != nullptr ? name : "");
        if (key) {
            w->fCipher = new Cipher;
            w->fCipher->fKey = key;
            w->fCipher->fKind = kind;
            w->fCipher->fWal = kind == Cipher::kWal;
            if (!InitCipher(*w->fCipher))
                throw std::bad_alloc();
        }
    } catch (...) {
        if (w->Inner()->pMethods != nullptr)
            w->Inner()->pMethods->xClose(w->Inner());
        delete w->fPath;
        w->fPath = nullptr;
        delete w->fCipher;
        w->fCipher = nullptr;
        ReleaseDiskState(w->fDisk);
        w->fDisk = nullptr;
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

namespace {

// The full path SQLite will give the file (symbolic links resolved as the
// base VFS resolves them), so that the table of keys finds it.
std::string FullPath(const std::string& inPath)
{
    if (db8z_InstallFileIO() == nullptr)
        return inPath;
    std::vector<char> out(size_t(sBase->mxPathname) + 1, 0);
    if (sBase->xFullPathname(sBase, inPath.c_str(), sBase->mxPathname + 1, out.data()) != SQLITE_OK)
        return inPath;
    return out.data();
}

// The first unit of a file as stored (false when the file has less).
bool ReadFirstUnit(const std::string& inPath, unsigned char* outUnit)
{
    const int fd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t got = ::pread(fd, outUnit, size_t(kUnit), 0);
    ::close(fd);
    return got == kUnit;
}

VError KeyError(const char* inDetail)
{
    VString detail(inDetail);
    return db8z_ThrowError(DB8Z_ERR_DATA_KEY, &detail);
}

}   // namespace

DB8ZFileEncryption db8z_GetFileEncryption(const std::string& inPath)
{
    struct stat st;
    if (::stat(inPath.c_str(), &st) != 0 || st.st_size == 0)
        return DB8ZFileEncryption::kNone;
    unsigned char unit[kUnit];
    if (!ReadFirstUnit(inPath, unit) || std::memcmp(unit, kSQLiteMagic, kSaltSize) == 0)
        return DB8ZFileEncryption::kPlain;
    // A file in the clear whose first bytes were damaged still carries the
    // fixed payload fractions of SQLite's header (64, 32, 32), which an
    // encrypted first unit holds with a chance of one in sixteen million:
    // it is a damaged plain file, to be reported as damaged, not as one
    // whose pass phrase is missing.
    if (unit[21] == 64 && unit[22] == 32 && unit[23] == 32)
        return DB8ZFileEncryption::kPlain;
    return DB8ZFileEncryption::kEncrypted;
}

VJSONObject* db8z_NewEncryptionStatus(const std::string& inDataPath)
{
    const bool encrypted = db8z_GetFileEncryption(inDataPath) == DB8ZFileEncryption::kEncrypted;
    VJSONObject* status = new VJSONObject;
    (void)status->SetProperty(VString("isEncrypted"), VJSONValue::Bool(encrypted));
    const bool provided = encrypted && (db8z_HasFileKey(inDataPath) || db8z_KeyChainOpensFile(inDataPath));
    (void)status->SetProperty(VString("keyProvided"), VJSONValue::Bool(provided));
    return status;
}

DB8ZDataKey::~DB8ZDataKey() { OPENSSL_cleanse(fBytes, sizeof fBytes); }

bool DB8ZDataKey::SameAs(const DB8ZDataKey& inOther) const { return CRYPTO_memcmp(fBytes, inOther.fBytes, kSize) == 0; }

DB8ZDataKeyRef db8z_NewDataKey(const VString& inPassPhrase)
{
    if (inPassPhrase.IsEmpty())
        return nullptr;
    auto key = std::make_shared<DB8ZDataKey>();
    std::string phrase = inPassPhrase.ToStdString();
    const int derived = PKCS5_PBKDF2_HMAC(phrase.data(), int(phrase.size()), kDataKeySalt, int(sizeof kDataKeySalt),
                                          kIterations, EVP_sha256(), int(DB8ZDataKey::kSize), key->fBytes);
    OPENSSL_cleanse(phrase.data(), phrase.size());
    return derived == 1 ? key : nullptr;
}

namespace {

// Whether a key decrypts the first unit of a file (as stored) into
// SQLite's header: its fixed payload fractions (64, 32, 32) and its 20
// reserved bytes, which are zero.
bool OpensFirstUnit(const std::shared_ptr<FileKey>& inKey, const unsigned char* inUnit)
{
    unsigned char unit[kUnit];
    std::memcpy(unit, inUnit, sizeof unit);
    Cipher check;
    check.fKey = inKey;
    bool opens =
        InitCipher(check) && Transform(check.fDecrypt, false, Cipher::kData, 0, unit + kSaltSize, kUnit - kSaltSize);
    static const unsigned char kZeros[20] = {};
    opens = opens && unit[21] == 64 && unit[22] == 32 && unit[23] == 32 && std::memcmp(unit + 72, kZeros, 20) == 0;
    OPENSSL_cleanse(unit, sizeof unit);
    return opens;
}

// Where a key for a file starts: the header of an encrypted file (its
// first unit in outUnit), or a new version 2 header for a file still
// missing or empty. False (error pushed) when neither can be had.
VError StartKey(const std::string& inPath, DB8ZFileEncryption inState, FileKey& outKey, unsigned char* outUnit)
{
    if (inState == DB8ZFileEncryption::kEncrypted) {
        if (!ReadFirstUnit(inPath, outUnit))
            return KeyError("The data file cannot be read.");
        std::memcpy(outKey.fSalt, outUnit, kSaltSize);
        return VE_OK;
    }
    std::memcpy(outKey.fSalt, kDataKeyHeader, sizeof kDataKeyHeader);
    if (RAND_bytes(outKey.fSalt + sizeof kDataKeyHeader, int(kSaltSize - sizeof kDataKeyHeader)) != 1)
        return KeyError("No random salt could be made.");
    return VE_OK;
}

VError HoldKey(const std::string& inPath, std::shared_ptr<FileKey> inKey)
{
    std::lock_guard<std::mutex> lock(sKeysMutex);
    sKeys[FullPath(inPath)] = std::move(inKey);
    return VE_OK;
}

// The file key a data key gives for a file (null when it does not open it).
std::shared_ptr<FileKey> KeyFromDataKey(const std::string& inPath, const DB8ZDataKey& inDataKey, VError& outError)
{
    outError = VE_OK;
    const DB8ZFileEncryption state = db8z_GetFileEncryption(inPath);
    auto key = std::make_shared<FileKey>();
    unsigned char unit[kUnit];
    if (outError = StartKey(inPath, state, *key, unit); outError != VE_OK)
        return nullptr;
    if (!IsDataKeyHeader(key->fSalt)) {
        outError = KeyError("This data file opens with its pass phrase only.");
        return nullptr;
    }
    if (!DeriveVersion2(inDataKey, *key)) {
        outError = KeyError("The key could not be derived.");
        return nullptr;
    }
    const bool opens = state != DB8ZFileEncryption::kEncrypted || OpensFirstUnit(key, unit);
    OPENSSL_cleanse(unit, sizeof unit);
    if (!opens) {
        outError = KeyError("The key does not open the data file.");
        return nullptr;
    }
    return key;
}

}   // namespace

VError db8z_SetFileKey(const std::string& inPath, const VString& inPassPhrase)
{
    const DB8ZFileEncryption state = db8z_GetFileEncryption(inPath);
    if (state == DB8ZFileEncryption::kPlain)
        return VE_OK;
    if (inPassPhrase.IsEmpty())
        return KeyError("An empty pass phrase cannot be a key.");
    auto key = std::make_shared<FileKey>();
    unsigned char unit[kUnit];
    if (VError err = StartKey(inPath, state, *key, unit); err != VE_OK)
        return err;
    bool opens = false;
    if (IsDataKeyHeader(key->fSalt)) {
        DB8ZDataKeyRef dataKey = db8z_NewDataKey(inPassPhrase);
        if (!dataKey || !DeriveVersion2(*dataKey, *key))
            return KeyError("The key could not be derived.");
        opens = state != DB8ZFileEncryption::kEncrypted || OpensFirstUnit(key, unit);
    }
    if (!opens && state == DB8ZFileEncryption::kEncrypted) {
        std::string phrase = inPassPhrase.ToStdString();
        const bool derived = DeriveVersion1(phrase, *key);
        OPENSSL_cleanse(phrase.data(), phrase.size());
        if (!derived)
            return KeyError("The key could not be derived.");
        opens = OpensFirstUnit(key, unit);
    }
    OPENSSL_cleanse(unit, sizeof unit);
    if (!opens)
        return KeyError("The pass phrase does not open the data file.");
    return HoldKey(inPath, std::move(key));
}

VError db8z_SetFileKey(const std::string& inPath, const DB8ZDataKey& inDataKey)
{
    if (db8z_GetFileEncryption(inPath) == DB8ZFileEncryption::kPlain)
        return VE_OK;
    VError err;
    std::shared_ptr<FileKey> key = KeyFromDataKey(inPath, inDataKey, err);
    return key ? HoldKey(inPath, std::move(key)) : err;
}

bool db8z_DataKeyOpensFile(const std::string& inPath, const DB8ZDataKey& inDataKey)
{
    if (db8z_GetFileEncryption(inPath) != DB8ZFileEncryption::kEncrypted)
        return false;
    StErrorDrop drop;
    VError err;
    return KeyFromDataKey(inPath, inDataKey, err) != nullptr;
}

void db8z_ForgetFileKey(const std::string& inPath)
{
    const std::string full = FullPath(inPath);
    std::lock_guard<std::mutex> lock(sKeysMutex);
    sKeys.erase(full);
}

bool db8z_HasFileKey(const std::string& inPath)
{
    // With no key held there is nothing to find: the path is not resolved
    // (a look-up of each of its folders) for a file that cannot have one.
    {
        std::lock_guard<std::mutex> lock(sKeysMutex);
        if (sKeys.empty())
            return false;
    }
    return FindKey(FullPath(inPath)) != nullptr;
}

IDB8ZFileIOHook* db8z_SetFileIOHook(IDB8ZFileIOHook* inHook)
{
    return sHook.exchange(inHook, std::memory_order_acq_rel);
}

void db8z_BeginLogWriteBack(sqlite3_file* inLog)
{
#if defined(SYNC_FILE_RANGE_WRITE)
    if (inLog == nullptr || inLog->pMethods != &kMethods || W(inLog)->fPath == nullptr)
        return;
    const std::string& path = *W(inLog)->fPath;
    const std::string suffix = "-wal";
    if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return;
    // A handle of its own: SQLite takes no lock on a log (its locks are on
    // the shared memory), so closing this one gives none of them away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    (void)::close(fd);
#else
    (void)inLog;
#endif
}

int db8z_WriteNewFile(const std::string& inPath, const void* inBytes, size_t inSize)
{
    if (db8z_InstallFileIO() == nullptr || inSize > size_t(INT32_MAX))
        return SQLITE_ERROR;
    const std::string path = FullPath(inPath);
    std::unique_ptr<char[]> handle(new char[size_t(sVFS.szOsFile)]());
    sqlite3_file* file = reinterpret_cast<sqlite3_file*>(handle.get());
    int out = 0;
    int rc = xOpen(&sVFS, path.c_str(), file,
                   SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, &out);
    if (rc != SQLITE_OK)
        return rc;
    rc = xWrite(file, inBytes, int(inSize), 0);
    if (const int closed = xClose(file); rc == SQLITE_OK)
        rc = closed;
    if (rc != SQLITE_OK)
        (void)::unlink(path.c_str());
    return rc;
}

}  // namespace ovak
