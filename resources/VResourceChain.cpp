// The legacy resource file manager and chain. A resource file starts with a
// 16-byte header (data offset, map offset, data length, map length, all
// big-endian) whose data and map must lie inside the file; the map starts
// with a copy of the header and holds at least its 30 fixed bytes.
#include "resources/VResourceChain.h"

#include <fstream>

#include "platform/core/VError.h"

namespace ovak {

namespace {

std::mutex sMgrLock;
VMacResourceMgr* sMgr = nullptr;

uint32_t ReadBE32(const unsigned char* inBytes)
{
    return (uint32_t(inBytes[0]) << 24) | (uint32_t(inBytes[1]) << 16) | (uint32_t(inBytes[2]) << 8) | inBytes[3];
}

constexpr uint32_t kMapFixedSize = 30;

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
    if (inRef == -1 || fFiles.count(inRef) != 0)
        fCurrent = inRef;
}

int16_t VMacResourceMgr::Register(const VFilePath& inPath)
{
    std::lock_guard<std::mutex> guard(fLock);
    // References are positive 16-bit numbers; a freed one may come back.
    for (int tries = 0; tries < 0x7FFF; ++tries) {
        int16_t ref = fNext;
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

size_t VMacResourceMgr::CountOpen() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fFiles.size();
}

VError OpenVFileResourceFork(const VFile& inFile, int16_t inPermission, int16_t* outRef)
{
    if (outRef != nullptr)
        *outRef = -1;
    if (inPermission != 1)
        return vThrowError(VE_UNIMPLEMENTED, VString("Resource files open read-only"));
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
             mapLength >= kMapFixedSize && mapOffset + mapLength <= uint64_t(size);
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
    int16_t ref = VMacResourceMgr::Get()->Register(inFile.GetPath());
    if (ref == -1)
        return vThrowError(VE_FILE_CANNOT_OPEN, VString("Too many open resource files"));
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
    if (inRef == -1)
        return;
    fRefs.push_back(inRef);
    if (inOwned)
        fOwned.push_back(inRef);
}

}  // namespace ovak
