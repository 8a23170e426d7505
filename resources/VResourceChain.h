// The legacy resource files of the application: VMacResourceMgr numbers the
// open files and keeps the current one, OpenVFileResourceFork opens one file
// (read-only: its header and whole map are checked; data is read when asked
// for) and VResourceChain keeps the open files in order, the last added
// searched first. Resources are handed out as new handles in the platform's
// byte order; ReleaseResource frees them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class VClassicResourceFile;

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
    // The reference of an open file, -1 when it is not open.
    int16_t FindOpen(const VFilePath& inPath) const;
    size_t CountOpen() const;

    // The resources of an open file (null when it is not open).
    void SetContents(int16_t inRef, std::shared_ptr<VClassicResourceFile> inFile);
    std::shared_ptr<VClassicResourceFile> GetContents(int16_t inRef) const;
    // A resource of the current file, as a new handle (null, ResError -192,
    // when absent).
    char** Get1Resource(uint32_t inType, int16_t inID);
    // A handle for the bytes of a resource of a file, remembered for
    // GetResInfo until it is released.
    char** MakeResourceHandle(int16_t inRef, uint32_t inType, int16_t inID, const std::string& inName);
    bool GetResInfo(char** inHandle, int16_t* outID, uint32_t* outType, std::string* outName) const;
    void ReleaseResource(char** inHandle);
    // The last error of a resource call of this task (0, -192, -199).
    int16_t ResError() const;
    void SetResError(int16_t inError) const;

private:
    struct HandleInfo {
        int16_t fRef;
        uint32_t fType;
        int16_t fID;
        std::string fName;
    };
    mutable std::mutex fLock;
    VFilePath fExecutable;
    std::map<int16_t, VFilePath> fFiles;
    std::map<int16_t, std::shared_ptr<VClassicResourceFile>> fContents;
    std::map<char**, HandleInfo> fHandles;
    int16_t fCurrent = -1;
    int16_t fNext = 1;
};

// Opens a file's resources. Only the read-only permission (1) is supported;
// a file that is not a resource file, or whose header points outside it, is
// refused. *outRef stays -1 on failure. With outAlreadyOpen, a file that is
// open already gives its reference again (and true) instead of a new one.
[[nodiscard]] VError OpenVFileResourceFork(const VFile& inFile, int16_t inPermission, int16_t* outRef,
                                           bool* outAlreadyOpen = nullptr);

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

    // Whether the file is in the chain, with its owned flag.
    bool GoodRef(int16_t inRef, bool* outOwned) const;
    // Leaves the file out of the chain (closing it when owned).
    void CloseResFile(int16_t inRef);
    // Counts and positions over all files; types from the first added,
    // resources from the last added.
    int16_t CountTypes() const;
    bool GetIndType(uint32_t* outType, int16_t inIndex) const;
    int16_t CountResources(uint32_t inType) const;
    // New handles (release them with VMacResourceMgr::ReleaseResource); the
    // last added file that has the resource gives it.
    char** GetResource(uint32_t inType, int16_t inID) const;
    char** GetIndResource(uint32_t inType, int16_t inIndex) const;
    char** GetNamedResource(uint32_t inType, const std::string& inName) const;
    // The n-th string of a string list ('STR#') as a length-prefixed string
    // into a buffer of 256 bytes; an empty string when absent.
    void GetIndString(unsigned char* outBuffer, int16_t inListID, int16_t inIndex) const;

private:
    std::vector<int16_t> fRefs;
    std::vector<int16_t> fOwned;
};

// File identification of legacy plug-ins: the family signature ('8ZSG' 0)
// and the versions ('8ZID' by family) of a file or of a chain. The
// Resource Manager's codes, -192 for an absent resource.
[[nodiscard]] int16_t getIDFromResFile(int16_t inRef, uint32_t inType, int16_t inID, uint16_t* outValue);
[[nodiscard]] int16_t getIDFromResFile(const VResourceChain& inChain, uint32_t inType, int16_t inID,
                                       uint16_t* outValue);
[[nodiscard]] int16_t c8ZIdentify(int16_t inRef, uint16_t* outFamily, uint16_t* outVersion);
[[nodiscard]] int16_t c8ZIdentify(const VResourceChain& inChain, uint16_t* outFamily, uint16_t* outVersion);
// 0 when the file and the chain fit each other; -1 same family, -2 the
// chain is too old for the file, -3 the file too old for the chain, -4 and
// -5 when the file or the chain cannot be identified.
[[nodiscard]] int16_t checkVersions(int16_t inRef, const VResourceChain& inChain);

}  // namespace ovak
