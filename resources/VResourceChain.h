// The legacy resource files of the application: VMacResourceMgr numbers the
// open files and keeps the current one, OpenVFileResourceFork opens one file
// (read-only: its header and map are checked and nothing is loaded yet) and
// VResourceChain keeps the open files in order, the last added searched first.
#pragma once

#include <cstdint>
#include <mutex>
#include <map>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

// Thread rule: every member takes the manager's lock.
class VMacResourceMgr {
public:
    // Creates the manager on first use; the executable path is kept for the
    // application's own resources.
    static void Init(const VFilePath& inExecutablePath);
    static VMacResourceMgr* Get();

    // The current resource file reference, -1 when none.
    int16_t CurResFile() const;
    void UseResFile(int16_t inRef);

    // A new reference for an opened file; -1 when every reference is taken.
    int16_t Register(const VFilePath& inPath);
    // Forgets a reference (the current one becomes -1 when it was that one).
    void Close(int16_t inRef);
    // The file a reference stands for; false when it is not open.
    bool GetPath(int16_t inRef, VFilePath& outPath) const;
    size_t CountOpen() const;

private:
    mutable std::mutex fLock;
    VFilePath fExecutable;
    std::map<int16_t, VFilePath> fFiles;
    int16_t fCurrent = -1;
    int16_t fNext = 1;
};

// Opens a file's resources. Only the read-only permission (1) is supported;
// a file that is not a resource file, or whose header points outside it, is
// refused. *outRef stays -1 on failure.
[[nodiscard]] VError OpenVFileResourceFork(const VFile& inFile, int16_t inPermission, int16_t* outRef);

// Thread rule: built and filled by one task at start-up, read afterwards.
class VResourceChain {
public:
    VResourceChain() = default;
    ~VResourceChain();
    VResourceChain(const VResourceChain&) = delete;
    VResourceChain& operator=(const VResourceChain&) = delete;

    // Adds an open file on top of the chain; an owned file is closed with
    // the chain.
    void AddRef(int16_t inRef, bool inOwned);
    // The files in the order they were added (the last is searched first).
    const std::vector<int16_t>& GetRefs() const { return fRefs; }
    bool IsEmpty() const { return fRefs.empty(); }

private:
    std::vector<int16_t> fRefs;
    std::vector<int16_t> fOwned;
};

}  // namespace ovak
