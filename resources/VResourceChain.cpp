// The legacy resource file manager and chain. A resource file starts with a
// 16-byte header (data offset, map offset, data length, map length, all
// big-endian) whose data and map must lie inside the file; the map starts
// with a copy of the header and holds at least its 30 fixed bytes.
#include "resources/VResourceChain.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "resources/VClassicResourceFile.h"

namespace ovak {

namespace {

std::mutex sMgrLock;
VMacResourceMgr* sMgr = nullptr;

uint32_t ReadBE32(const unsigned char* inBytes)
{
    return (uint32_t(inBytes[0]) << 24) | (uint32_t(inBytes[1]) << 16) | (uint32_t(inBytes[2]) << 8) | inBytes[3];
}

constexpr uint32_t kChainMapFixedSize = 30;

}  // namespace

void VMacResourceMgr::Init(const VFilePath& inExecutablePath)
{
    VMacResourceMgr* mgr = Get();
    std::lock_guard<std::mutex> guard(mgr->fLock);
    mgr->fExecutable = inExecutablePath;
}

VMacResourceMgr* VMacResourceMgr::Get()
{
    std::lock_guard<std::mutex> guard(sMgrLock);
    if (sMgr == nullptr)
        sMgr = new VMacResourceMgr();   // lives as long as the process
    return sMgr;
}

int16_t VMacResourceMgr::CurResFile() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fCurrent;
}

void VMacResourceMgr::UseResFile(int16_t inRef)
{
    std::lock_guard<std::mutex> guard(fLock);
    // An unknown reference is ignored and the current file stays; -1 selects none.
    if (inRef == -1 || fFiles.count(inRef) != 0)
        fCurrent = inRef;
}

int16_t VMacResourceMgr::Register(const VFilePath& inPath)
{
    std::lock_guard<std::mutex> guard(fLock);
    // References are positive 16-bit numbers; a freed one may come back.
    for (int tries = 0; tries < 0x7FFF; ++tries) {
        int16_t ref = fNext;
        // After 32767 the numbering starts again at 1, so a full round of tries has passed over
        // every number before -1 is answered.
        fNext = fNext == 0x7FFF ? 1 : int16_t(fNext + 1);
        if (fFiles.count(ref) == 0) {
            fFiles[ref] = inPath;
            return ref;
        }
    }
    return -1;
}

void VMacResourceMgr::Close(int16_t inRef)
{
    std::lock_guard<std::mutex> guard(fLock);
    fFiles.erase(inRef);
    // Drops the manager's share only: a reader that got the contents earlier keeps the file object
    // alive. Handles made from this file keep their entries in fHandles and must still be
    // released.
    fContents.erase(inRef);
    if (fCurrent == inRef)
        fCurrent = -1;
}

bool VMacResourceMgr::GetPath(int16_t inRef, VFilePath& outPath) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto it = fFiles.find(inRef);
    if (it == fFiles.end())
        return false;
    outPath = it->second;
    return true;
}

int16_t VMacResourceMgr::FindOpen(const VFilePath& inPath) const
{
    std::lock_guard<std::mutex> guard(fLock);
    for (const auto& [ref, path] : fFiles)
        if (path.GetPath() == inPath.GetPath())
            return ref;
    return -1;
}

size_t VMacResourceMgr::CountOpen() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fFiles.size();
}

// Checks the header here, has VClassicResourceFile parse the whole map, and takes a reference
// number last, so a file that fails leaves nothing registered. *outRef is set to -1 on entry and
// keeps that value on failure.
VError OpenVFileResourceFork(const VFile& inFile, int16_t inPermission, int16_t* outRef, bool* outAlreadyOpen)
{
    if (outRef != nullptr)
        *outRef = -1;
    if (outAlreadyOpen != nullptr)
        *outAlreadyOpen = false;
    if (inPermission != 1)
        return vThrowError(VE_UNIMPLEMENTED, VString("Resource files open read-only"));
    // A caller that passes outAlreadyOpen shares a reference opened earlier and learns so from the
    // flag; one that passes null gets a new reference even for the same path.
    if (outAlreadyOpen != nullptr) {
        const int16_t open = VMacResourceMgr::Get()->FindOpen(inFile.GetPath());
        if (open != -1) {
            *outAlreadyOpen = true;
            if (outRef != nullptr)
                *outRef = open;
            return VE_OK;
        }
    }
    int64_t size = 0;
    if (!inFile.Exists() || inFile.GetSize(size) != VE_OK)
        return vThrowError(VE_FILE_NOT_FOUND, inFile.GetPath().GetPath());
    std::ifstream in(inFile.GetPath().GetPath().ToStdString(), std::ios::binary);
    unsigned char header[16] = {};
    unsigned char mapHeader[16] = {};
    bool ok = size >= 16 && in.read(reinterpret_cast<char*>(header), 16).good();
    uint64_t dataOffset = 0, mapOffset = 0, dataLength = 0, mapLength = 0;
    if (ok) {
        dataOffset = ReadBE32(header);
        mapOffset = ReadBE32(header + 4);
        dataLength = ReadBE32(header + 8);
        mapLength = ReadBE32(header + 12);
        ok = dataOffset >= 16 && dataOffset + dataLength <= uint64_t(size) && mapOffset >= 16 &&
             mapLength >= kChainMapFixedSize && mapOffset + mapLength <= uint64_t(size);
    }
    if (ok) {
        in.seekg(std::streamoff(mapOffset));
        ok = in.read(reinterpret_cast<char*>(mapHeader), 16).good();
        // An empty map header (all zero) is what most writers leave; any
        // other must repeat the file header.
        bool zero = true;
        for (unsigned char c : mapHeader)
            zero = zero && c == 0;
        for (int i = 0; ok && !zero && i < 16; ++i)
            ok = mapHeader[i] == header[i];
    }
    if (!ok) {
        VString message("Not a resource file: ");
        message += inFile.GetPath().GetPath();
        return vThrowError(VE_FILE_CANNOT_OPEN, message);
    }
    int16_t mapError = 0;
    std::shared_ptr<VClassicResourceFile> contents = VClassicResourceFile::Open(inFile.GetPath(), mapError);
    if (!contents) {
        VString message("Damaged resource map: ");
        message += inFile.GetPath().GetPath();
        return vThrowError(VE_FILE_CANNOT_OPEN, message);
    }
    int16_t ref = VMacResourceMgr::Get()->Register(inFile.GetPath());
    if (ref == -1)
        return vThrowError(VE_FILE_CANNOT_OPEN, VString("Too many open resource files"));
    VMacResourceMgr::Get()->SetContents(ref, std::move(contents));
    if (outRef != nullptr)
        *outRef = ref;
    return VE_OK;
}

VResourceChain::~VResourceChain()
{
    for (int16_t ref : fOwned)
        VMacResourceMgr::Get()->Close(ref);
}

void VResourceChain::AddRef(int16_t inRef, bool inOwned)
{
    // A reference already in the chain keeps its place and its first ownership: adding it again
    // with inOwned true does not make the chain close it.
    if (inRef == -1 || GoodRef(inRef, nullptr))
        return;
    // The end of fRefs is searched first by GetResource, so the file added last hides the same
    // type and ID in earlier ones.
    fRefs.push_back(inRef);
    if (inOwned)
        fOwned.push_back(inRef);
}

// ---- the resources of open files

namespace {
// One value per thread, so a failure on one thread does not change what ResError answers on
// another; setting it takes no lock, which lets it be done with fLock held.
thread_local int16_t tResError = 0;
}

void VMacResourceMgr::SetContents(int16_t inRef, std::shared_ptr<VClassicResourceFile> inFile)
{
    std::lock_guard<std::mutex> guard(fLock);
    if (fFiles.count(inRef) != 0)
        fContents[inRef] = std::move(inFile);
}

std::shared_ptr<VClassicResourceFile> VMacResourceMgr::GetContents(int16_t inRef) const
{
    // The shared pointer is copied under the lock, so the caller can search and read the file
    // after the lock is gone, even when another task closes it.
    std::lock_guard<std::mutex> guard(fLock);
    auto it = fContents.find(inRef);
    return it != fContents.end() ? it->second : nullptr;
}

int16_t VMacResourceMgr::ResError() const { return tResError; }
void VMacResourceMgr::SetResError(int16_t inError) const { tResError = inError; }

// Makes a fresh handle with a converted copy of the bytes at each call, so two requests for one
// resource do not share memory. The handle goes into fHandles, by which GetResInfo and
// ReleaseResource know it; the caller gives it back through ReleaseResource. Null leaves the
// reason in ResError.
char** VMacResourceMgr::MakeResourceHandle(int16_t inRef, uint32_t inType, int16_t inID, const std::string& inName)
{
    std::shared_ptr<VClassicResourceFile> file = GetContents(inRef);
    const VClassicResourceFile::Reference* reference = file ? file->Find(inType, inID) : nullptr;
    std::vector<uint8_t> data;
    if (reference == nullptr) {
        SetResError(kResError_NotFound);
        return nullptr;
    }
    if (!file->ReadData(inType, *reference, data)) {
        SetResError(kResError_Map);
        return nullptr;
    }
    char** handle = nouvhandle(int32_t(data.size()));
    if (handle == nullptr) {
        SetResError(-108);
        return nullptr;
    }
    if (!data.empty())
        std::memcpy(*handle, data.data(), data.size());
    // Locked this late because GetContents takes fLock itself, and a std::mutex must not be locked
    // twice by one thread.
    std::lock_guard<std::mutex> guard(fLock);
    fHandles[handle] = HandleInfo{inRef, inType, inID, inName};
    SetResError(0);
    return handle;
}

char** VMacResourceMgr::Get1Resource(uint32_t inType, int16_t inID)
{
    // Looks in the current file alone, not in a chain; with no current file GetContents gives null
    // and the answer is not found.
    const int16_t ref = CurResFile();
    std::shared_ptr<VClassicResourceFile> file = GetContents(ref);
    const VClassicResourceFile::Reference* reference = file ? file->Find(inType, inID) : nullptr;
    if (reference == nullptr) {
        SetResError(kResError_NotFound);
        return nullptr;
    }
    return MakeResourceHandle(ref, inType, inID, reference->fName);
}

bool VMacResourceMgr::GetResInfo(char** inHandle, int16_t* outID, uint32_t* outType, std::string* outName) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto it = fHandles.find(inHandle);
    if (it == fHandles.end()) {
        SetResError(kResError_NotFound);
        return false;
    }
    if (outID != nullptr)
        *outID = it->second.fID;
    if (outType != nullptr)
        *outType = it->second.fType;
    if (outName != nullptr)
        *outName = it->second.fName;
    SetResError(0);
    return true;
}

void VMacResourceMgr::ReleaseResource(char** inHandle)
{
    if (inHandle == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(fLock);
        // Erasing the entry decides who frees: a handle that is not in the table is left alone,
        // and two threads releasing the same one cannot both reach effhandle.
        if (fHandles.erase(inHandle) == 0)
            return;   // not one of ours
    }
    effhandle(inHandle);
}

// ---- the chain's searches

bool VResourceChain::GoodRef(int16_t inRef, bool* outOwned) const
{
    // A null outOwned asks for membership alone. An owned reference is in both fRefs and fOwned,
    // which CloseResFile relies on when it erases from each.
    const bool in = std::find(fRefs.begin(), fRefs.end(), inRef) != fRefs.end();
    if (outOwned != nullptr)
        *outOwned = in && std::find(fOwned.begin(), fOwned.end(), inRef) != fOwned.end();
    return in;
}

void VResourceChain::CloseResFile(int16_t inRef)
{
    bool owned = false;
    if (!GoodRef(inRef, &owned))
        return;
    fRefs.erase(std::find(fRefs.begin(), fRefs.end(), inRef));
    if (owned) {
        fOwned.erase(std::find(fOwned.begin(), fOwned.end(), inRef));
        VMacResourceMgr::Get()->Close(inRef);
    }
}

int16_t VResourceChain::CountTypes() const
{
    // A type present in two files counts twice, matching the indexes of GetIndType. The sum is
    // kept in 32 bits and capped at 32767 to fit the result.
    int32_t count = 0;
    for (int16_t ref : fRefs) {
        if (auto file = VMacResourceMgr::Get()->GetContents(ref))
            count += file->CountTypes();
    }
    return int16_t(std::min<int32_t>(count, 0x7FFF));
}

bool VResourceChain::GetIndType(uint32_t* outType, int16_t inIndex) const
{
    int32_t before = 0;
    for (int16_t ref : fRefs) {
        auto file = VMacResourceMgr::Get()->GetContents(ref);
        if (!file)
            continue;
        // Indexes run through the files in the order added, and before holds the types already
        // passed. With files of 3 and 2 types, index 4 is beyond the first and becomes 4 - 3 = 1
        // in the second.
        if (inIndex >= 1 && inIndex <= before + file->CountTypes()) {
            *outType = file->GetIndType(int16_t(inIndex - before));
            return true;
        }
        before += file->CountTypes();
    }
    *outType = 0;
    return false;
}

int16_t VResourceChain::CountResources(uint32_t inType) const
{
    int32_t count = 0;
    for (int16_t ref : fRefs) {
        if (auto file = VMacResourceMgr::Get()->GetContents(ref))
            count += file->CountResources(inType);
    }
    return int16_t(std::min<int32_t>(count, 0x7FFF));
}

char** VResourceChain::GetResource(uint32_t inType, int16_t inID) const
{
    for (auto it = fRefs.rbegin(); it != fRefs.rend(); ++it) {
        auto file = VMacResourceMgr::Get()->GetContents(*it);
        // The first file that lists the resource settles it: if its bytes cannot be read, the
        // answer is null with the error of MakeResourceHandle, and earlier files are not tried.
        if (const VClassicResourceFile::Reference* r = file ? file->Find(inType, inID) : nullptr)
            return VMacResourceMgr::Get()->MakeResourceHandle(*it, inType, inID, r->fName);
    }
    VMacResourceMgr::Get()->SetResError(kResError_NotFound);
    return nullptr;
}

char** VResourceChain::GetIndResource(uint32_t inType, int16_t inIndex) const
{
    int32_t before = 0;
    for (auto it = fRefs.rbegin(); it != fRefs.rend(); ++it) {
        auto file = VMacResourceMgr::Get()->GetContents(*it);
        if (!file)
            continue;
        const int32_t here = file->CountResources(inType);
        // Counts from the file added last, the reverse of GetIndType. If that file has 2 resources
        // of the type and the one before it 3, index 4 becomes index 2 of the latter. A resource
        // that GetResource would hide still has its own index here.
        if (inIndex >= 1 && inIndex <= before + here) {
            const VClassicResourceFile::Reference* r = file->FindIndex(inType, int16_t(inIndex - before));
            return r != nullptr ? VMacResourceMgr::Get()->MakeResourceHandle(*it, inType, r->fID, r->fName) : nullptr;
        }
        before += here;
    }
    VMacResourceMgr::Get()->SetResError(kResError_NotFound);
    return nullptr;
}

char** VResourceChain::GetNamedResource(uint32_t inType, const std::string& inName) const
{
    for (auto it = fRefs.rbegin(); it != fRefs.rend(); ++it) {
        auto file = VMacResourceMgr::Get()->GetContents(*it);
        if (const VClassicResourceFile::Reference* r = file ? file->FindNamed(inType, inName) : nullptr)
            return VMacResourceMgr::Get()->MakeResourceHandle(*it, inType, r->fID, r->fName);
    }
    VMacResourceMgr::Get()->SetResError(kResError_NotFound);
    return nullptr;
}

// Copies a Pascal string with its length byte, so outBuffer needs up to 256 bytes. A missing list,
// a bad index or a cut-off string leaves the empty string set on entry.
void VResourceChain::GetIndString(unsigned char* outBuffer, int16_t inListID, int16_t inIndex) const
{
    outBuffer[0] = 0;
    char** list = GetResource(0x53545223, inListID);   // "STR#"
    if (list == nullptr)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    const size_t size = size_t(GetHandleSize(list));
    // String lists are not converted by type: the count stays big-endian.
    const int16_t count = size >= 2 ? int16_t((bytes[0] << 8) | bytes[1]) : int16_t(0);
    size_t at = 2;
    // Walks from string to string, as the list holds no offsets. In the bytes 00 02 03 'a' 'b' 'c'
    // 01 'x', string 1 is at 2 and string 2 at 2 + 3 + 1 = 6. An index outside 1 to count skips
    // the loop.
    for (int16_t i = 1; inIndex >= 1 && inIndex <= count && at < size; ++i) {
        const size_t length = bytes[at];
        if (length + 1 > size - at)
            break;
        if (i == inIndex) {
            std::memcpy(outBuffer, bytes + at, length + 1);
            break;
        }
        at += length + 1;
    }
    VMacResourceMgr::Get()->ReleaseResource(list);
}

// ---- identification

namespace {

constexpr uint32_t kSignatureType = 0x385A5347;   // "8ZSG"
constexpr uint32_t kVersionType = 0x385A4944;     // "8ZID"

// Takes over inHandle: it is released on success and failure alike, so the caller must not use it
// afterwards. The two bytes are copied as they are because ReadData has already converted both
// types to platform order.
int16_t ValueOf(char** inHandle, uint32_t inType, uint16_t* outValue)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(*inHandle);
    const size_t size = size_t(GetHandleSize(inHandle));
    // For "8ZID" the value follows a Pascal string: a length byte of 5 puts it at offset 6 and
    // needs 8 bytes in all. An empty resource gives offset 0 with size 0 and fails the test below.
    const size_t at = inType == kVersionType ? (size > 0 ? size_t(1) + bytes[0] : size) : 0;
    int16_t result = 0;
    if (at + 2 <= size)
        std::memcpy(outValue, bytes + at, 2);
    else
        result = kResError_NotFound;
    VMacResourceMgr::Get()->ReleaseResource(inHandle);
    return result;
}

// Works in two steps: resource 0 of "8ZSG" gives the family, and that number is the ID under which
// "8ZID" holds the version, so a family of 12 leads to "8ZID" 12. When the first step fails,
// outVersion is not written.
template <typename Source>
int16_t Identify(const Source& inSource, uint16_t* outFamily, uint16_t* outVersion)
{
    int16_t err = getIDFromResFile(inSource, kSignatureType, 0, outFamily);
    if (err == 0)
        err = getIDFromResFile(inSource, kVersionType, int16_t(*outFamily), outVersion);
    return err;
}

}   // namespace

int16_t getIDFromResFile(int16_t inRef, uint32_t inType, int16_t inID, uint16_t* outValue)
{
    VMacResourceMgr* mgr = VMacResourceMgr::Get();
    auto file = mgr->GetContents(inRef);
    const VClassicResourceFile::Reference* r = file ? file->Find(inType, inID) : nullptr;
    char** handle = r != nullptr ? mgr->MakeResourceHandle(inRef, inType, inID, r->fName) : nullptr;
    // Tells a resource that is absent from one that is listed but could not be read or given a
    // handle, for which MakeResourceHandle left its error.
    if (handle == nullptr)
        return r == nullptr ? kResError_NotFound : mgr->ResError();
    return ValueOf(handle, inType, outValue);
}

int16_t getIDFromResFile(const VResourceChain& inChain, uint32_t inType, int16_t inID, uint16_t* outValue)
{
    char** handle = inChain.GetResource(inType, inID);
    if (handle == nullptr)
        return VMacResourceMgr::Get()->ResError() != 0 ? VMacResourceMgr::Get()->ResError() : kResError_NotFound;
    return ValueOf(handle, inType, outValue);
}

int16_t c8ZIdentify(int16_t inRef, uint16_t* outFamily, uint16_t* outVersion)
{
    return Identify(inRef, outFamily, outVersion);
}

int16_t c8ZIdentify(const VResourceChain& inChain, uint16_t* outFamily, uint16_t* outVersion)
{
    return Identify(inChain, outFamily, outVersion);
}

// Each side holds, under the other's family number, the lowest version of the other it accepts.
// Say the file is family 10 version 3 and the chain family 20 version 5: "8ZID" 20 in the file
// holding 6 gives -2, as 6 > 5; "8ZID" 10 in the chain holding 4 gives -3, as 4 > 3. Equal
// families give -1.
int16_t checkVersions(int16_t inRef, const VResourceChain& inChain)
{
    uint16_t fileFamily = 0, fileVersion = 0, chainFamily = 0, chainVersion = 0;
    if (c8ZIdentify(inRef, &fileFamily, &fileVersion) != 0)
        return -4;
    if (c8ZIdentify(inChain, &chainFamily, &chainVersion) != 0)
        return -5;
    if (fileFamily == chainFamily)
        return -1;
    uint16_t needsChain = 0;
    int16_t err = getIDFromResFile(inRef, kVersionType, int16_t(chainFamily), &needsChain);
    if (err != 0)
        return err;
    if (needsChain > chainVersion)
        return -2;
    uint16_t needsFile = 0;
    err = getIDFromResFile(inChain, kVersionType, int16_t(fileFamily), &needsFile);
    // The two sides differ: a chain without an entry for the file's family is accepted, while a
    // file without one for the chain's family has already returned the not-found error above.
    if (err == kResError_NotFound)
        return 0;
    if (err != 0)
        return err;
    return needsFile > fileVersion ? -3 : 0;
}

}  // namespace ovak
