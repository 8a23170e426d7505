// The resource-map file store, read side: the header settles the byte order
// (definition 1 of the rules converts it), the page table and the map are
// read (definition 4 converts each type block with its entries), and data
// blocks are read on first use and converted by their type. A place the
// file gives is used only when it lies inside the file. The write side is
// in CPseudoResFileWrite.cpp.
#include "resources/CPseudoResFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResManager.h"
#include "resources/VSwapMgr.h"

namespace ovak {

namespace {

// GetResInfo hands out these two for a handle the store does not hold. The number -10000 also fits
// a real 16-bit ID, so only the method's return value settles whether the handle was found.
constexpr uint32_t kUnknownHandleType = 0x21212121;   // "!!!!"
constexpr int32_t kUnknownHandleID = -10000;

// The sixteen words and the two key derivations of the scrambling.
constexpr uint32_t kScrambleTable[16] = {
    0x5A17C3E9, 0x1B8D44F2, 0xC06E9A35, 0x7F2B18D4, 0x93E5067B, 0x2AD1FC80, 0xE849375C, 0x0C7AB2E1,
    0xB51F6D08, 0x46C3E29A, 0xD98A0F73, 0x6E24B5C7, 0x31F7884E, 0xA4096DB2, 0x5FC0217D, 0x887E93A6,
};

// Both keys depend on the resource ID alone, so data stored under one ID can only be unscrambled
// with that same ID. The first form for ID 128 (0x80) gives 0x00800000 | 0x3CDA = 0x00803CDA.
uint32_t ScrambleKey(int16_t inID, bool inSecond)
{
    // Going through uint16_t stops sign extension: ID -1 becomes 0x0000FFFF, not 0xFFFFFFFF, which
    // would spill into the upper half of the first key.
    const uint32_t id = uint16_t(inID);
    return inSecond ? (id * 0x9E3779B1u) ^ 0xA5A5A5A5u : (id << 16) | (id ^ 0x3C5Au);
}

// The values that say the file is in the platform's order.
bool IsAcceptedMagic(uint32_t inMagic) { return inMagic >= kResFileMagic_U && inMagic <= kResFileMagic_Y; }

uint32_t ReadNative32(const uint8_t* inBytes)
{
    // Copying instead of casting the pointer keeps the read valid at an unaligned address.
    uint32_t v;
    std::memcpy(&v, inBytes, 4);
    return v;
}

}   // namespace

namespace resfile {
uint32_t NowStamp()
{
    VTime now;
    VTime::Now(now);
    int32_t seconds = 0;
    (void)VResourceInfo::ConvertVTimeToTimeStamp(now, seconds);
    return uint32_t(seconds);
}

// XOR with a mask per 32-bit word, so a second call with the same ID and key flag restores the
// data. For ID 128 and the first key, word 0 has the mask 0x00803CDA ^ 0x5A17C3E9 = 0x5A97FF33,
// and its bytes are combined with 5A, 97, FF and 33 in that order.
void Scramble(void* ioData, size_t inSize, int16_t inID, uint16_t inAttributes)
{
    // The words are combined byte by byte from their most significant byte,
    // so the stored form does not depend on the file's byte order.
    const uint32_t key = ScrambleKey(inID, (inAttributes & kAttrSecondKey) != 0);
    auto* bytes = static_cast<uint8_t*>(ioData);
    // Only whole words are changed: of 10 bytes, the first 8 are scrambled and the last 2 stay as
    // they are. The stored form relies on this, so the tail must be left alone in both directions.
    for (size_t word = 0; (word + 1) * 4 <= inSize; ++word) {
        const uint32_t mask = key ^ kScrambleTable[word % 16];
        for (size_t b = 0; b < 4; ++b)
            bytes[word * 4 + b] ^= uint8_t(mask >> (24 - 8 * b));
    }
}
}   // namespace resfile

CPseudoResFile::CPseudoResFile(VFile* inFile, bool inReadOnly, CPseudoResManager* inManager)
    : CPseudoResContainer(inFile, inReadOnly, inManager)
{
    SetKind(0x4E6F6E65);   // "None"
}

// Nothing is written here: changes not saved before are dropped, and handles still held by the map
// are released, so callers must not use them after the store is gone.
CPseudoResFile::~CPseudoResFile()
{
    _ClearMap();
    _CloseFile();
}

// Also called with 0, to clear the last error and return success in one step.
int16_t CPseudoResFile::_Fail(int16_t inError)
{
    fLastError = inError;
    return inError;
}

// Setting the descriptor back to -1 makes a second call harmless, which matters because Init may
// close the file before the destructor does.
void CPseudoResFile::_CloseFile()
{
    if (fDescriptor >= 0)
        ::close(fDescriptor);
    fDescriptor = -1;
}

// Reads the whole range or reports failure. The limit is the size taken in Init, and comparing the
// remaining length instead of offset plus size avoids overflow: in a 100-byte file, offset 96 with
// 4 bytes passes and with 5 is refused.
bool CPseudoResFile::_ReadAt(int64_t inOffset, void* outData, size_t inSize)
{
    if (fDescriptor < 0 || inOffset < 0 || inOffset > fPhysicalSize || uint64_t(fPhysicalSize - inOffset) < inSize)
        return false;
    auto* out = static_cast<uint8_t*>(outData);
    size_t done = 0;
    while (done < inSize) {
        // pread may deliver less than asked, so the loop goes on from where it stopped. A result
        // of 0 means the file ended early, for instance because it shrank after Init, and counts
        // as failure.
        ssize_t n = ::pread(fDescriptor, out + done, inSize - done, off_t(inOffset + int64_t(done)));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The store joins the manager only after the map was read in full, so the manager's chain is not
// given a half-read store. On failure the map is emptied and the descriptor closed before the code
// is returned.
int16_t CPseudoResFile::Init(bool inRegister, bool)
{
    if (!fFile) {
        fLastError = kResFile_IOError;
        return kPseudoRes_Failed;
    }
    const std::string path = fFile->GetPath().GetPath().ToStdString();
    fDescriptor = ::open(path.c_str(), (IsReadOnly() ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    struct stat info {};
    // Only a regular file is accepted; a directory can be opened for reading too, and the bounds
    // checks need a meaningful size.
    if (fDescriptor < 0 || ::fstat(fDescriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        _CloseFile();
        fLastError = kResFile_IOError;
        return kPseudoRes_Failed;
    }
    fPhysicalSize = info.st_size;
    int16_t err = _ReadMap();
    if (err != 0) {
        _ClearMap();
        _CloseFile();
        return _Fail(err);
    }
    fLastError = 0;
    if (inRegister && GetManager() != nullptr)
        GetManager()->AddResFile(this);
    return 0;
}

// Needs the open descriptor and fPhysicalSize from Init. It may return with part of fMap filled;
// Init clears that. The order is fixed: the magic decides fSwap, the header gives the places, and
// the map comes last.
int16_t CPseudoResFile::_ReadMap()
{
    // A file too short for its header is not a store of this format.
    uint8_t header[resfile::kHeaderRead];
    if (!_ReadAt(0, header, sizeof header))
        return kPseudoRes_Failed;
    fMagic = ReadNative32(header);
    // A magic outside the known range is taken as a sign of the other byte order. "DDUX" from such
    // a file reads as 0x58554444, and converting the header turns it into 0x44445558. Bytes that
    // are no magic at all also take this path and are refused by the later test.
    fSwap = !IsAcceptedMagic(fMagic);
    if (fSwap) {
        (void)SwapBytes2(1, header, 0, nullptr, sizeof header);
        fMagic = ReadNative32(header);
    }
    // Tested after the conversion, so the old header gets its own code in either byte order.
    if (fMagic == kResFileMagic_U)
        return kResFile_OldHeader;
    if (fMagic != kResFileMagic_X && fMagic != kResFileMagic_Y && fMagic != kResFileMagic_V &&
        fMagic != kResFileMagic_W)
        return kPseudoRes_Failed;
    if (fMagic == kResFileMagic_W && !IsReadOnly()) {
        // The new magic is written in the file's own order, since the rest of the file stays in
        // that order. fMagic keeps the value that was read.
        uint32_t magic = fSwap ? __builtin_bswap32(kResFileMagic_X) : kResFileMagic_X;
        if (::pwrite(fDescriptor, &magic, 4, 0) != 4)
            return kResFile_IOError;
    }
    int32_t values[4];
    std::memcpy(values, header + 4, sizeof values);
    fEnd = values[0];
    fMapOffset = values[1];
    fPageTableOffset = values[2];
    fMapSize = values[3];
    // The map needs at least 2 bytes for its type count. The sum is made in 64 bits because two
    // large 32-bit values would overflow.
    if (fEnd < 0 || fMapOffset < 0 || fMapSize < 2 || int64_t(fMapOffset) + fMapSize > fPhysicalSize)
        return kResFile_Map;

    // Rounded up: an end of 262144 needs one page, 262145 needs two, and 0 needs none. As fEnd is
    // a positive 32-bit value, there are at most 8192 pages, which bounds the table at 32768 bytes
    // whatever the header says.
    const int64_t pages = (int64_t(fEnd) + resfile::kPageBytes - 1) / resfile::kPageBytes;
    fPageTable.assign(size_t(pages), 0);
    if (pages > 0 && (fPageTableOffset < 0 || !_ReadAt(fPageTableOffset, fPageTable.data(), size_t(pages) * 4)))
        return kResFile_IOError;
    if (fSwap)
        ASI_ByteSwapLONGS(fPageTable.data(), fPageTable.size() * 4);
    // Kept at the same length as fPageTable, as both are indexed by page number. No bit page is
    // read here; each starts as not loaded.
    fBitPages.assign(fPageTable.size(), bitpage{});
    fPageTableChanged = false;

    std::vector<uint8_t> map(static_cast<size_t>(fMapSize));
    if (!_ReadAt(fMapOffset, map.data(), map.size()))
        return kResFile_IOError;
    // Only the leading type count is converted here; each type block is converted in the loop,
    // just before its fields are used.
    if (fSwap)
        ASI_ByteSwapWORD(map.data());
    int16_t types = 0;
    std::memcpy(&types, map.data(), 2);
    if (types < 0)
        return kResFile_Map;
    const uint32_t opened = resfile::NowStamp();
    size_t at = 2;
    for (int16_t t = 0; t < types; ++t) {
        // The position never passes the end of the map, so this unsigned subtraction cannot wrap:
        // it starts at 2 in a map of at least 2 bytes, and each later step is checked before it is
        // taken.
        if (map.size() - at < resfile::kTypeHead)
            return kResFile_Map;
        if (fSwap) {
            int32_t consumed = 0;
            // Must come before the count is read, since the count is part of the block. The
            // remaining length is passed along because the count in the block has not been checked
            // yet.
            if (SwapBytes2(4, map.data() + at, 0, &consumed, map.size() - at) != kSwap_OK)
                return kResFile_Map;
        }
        int16_t count = 0;
        restype block;
        std::memcpy(&count, map.data() + at, 2);
        std::memcpy(&block.fType, map.data() + at + 2, 4);
        at += resfile::kTypeHead;
        // Dividing the remaining bytes avoids a multiplication by a count from the file. With 50
        // bytes left, 2 entries of 20 fit and a count of 3 is refused before anything is
        // allocated.
        if (count < 0 || (map.size() - at) / resfile::kEntrySize < size_t(count))
            return kResFile_Map;
        block.fEntries.resize(size_t(count));
        for (resrec& entry : block.fEntries) {
            const uint8_t* e = map.data() + at;
            // An entry holds the place at byte 4, the size at 8, the attributes at 12, the ID at
            // 14 and the stamp at 16. Its first 4 bytes are not used, and fData stays null until
            // the first request.
            std::memcpy(&entry.fOffset, e + 4, 4);
            std::memcpy(&entry.fSize, e + 8, 4);
            std::memcpy(&entry.fAttributes, e + 12, 2);
            std::memcpy(&entry.fID, e + 14, 2);
            std::memcpy(&entry.fStamp, e + 16, 4);
            // Keeps the changed, scrambled and second-key bits. Locked, purgeable and the use
            // counter describe data in memory, so they start at zero.
            entry.fAttributes &= resfile::kAttrKeptOnRead;
            // A stamp of all ones is replaced by the time of opening, taken once before the loop
            // so that such entries share one value.
            if (entry.fStamp == 0xFFFFFFFFu)
                entry.fStamp = opened;
            at += resfile::kEntrySize;
        }
        fMap.push_back(std::move(block));
    }
    return 0;
}

// Releases the loaded data as well as the entries, so handles given out earlier become invalid.
// Handles detached by action 5 of ActionRes are no longer in the map and survive.
void CPseudoResFile::_ClearMap()
{
    for (restype& type : fMap) {
        for (resrec& entry : type.fEntries) {
            if (entry.fData != nullptr)
                effhandle(entry.fData);
            entry.fData = nullptr;
        }
    }
    fMap.clear();
}

// Counts from 1 so that 0 can mean absent; callers subtract 1 before indexing fMap.
int32_t CPseudoResFile::FindType(uint32_t inType) const
{
    for (size_t i = 0; i < fMap.size(); ++i) {
        if (fMap[i].fType == inType)
            return int32_t(i + 1);
    }
    return 0;
}

// Searches from the end, so of two entries with the same ID in a block the later one is found. IDs
// beyond 16 bits are refused first, because fID could not hold them. The outputs are set only on
// success.
bool CPseudoResFile::_FindID(uint32_t inType, int32_t inID, size_t& outType, size_t& outEntry) const
{
    if (inID < -32768 || inID > 32767)
        return false;
    for (size_t t = fMap.size(); t-- > 0;) {
        if (fMap[t].fType != inType)
            continue;
        const auto& entries = fMap[t].fEntries;
        for (size_t e = entries.size(); e-- > 0;) {
            if (entries[e].fID == inID) {
                outType = t;
                outEntry = e;
                return true;
            }
        }
        return false;
    }
    return false;
}

int16_t CPseudoResFile::UniqueID(uint32_t inType, int16_t* outError)
{
    fLastError = 0;
    if (outError != nullptr)
        *outError = 0;
    // The IDs of the type in use; a type holding every positive ID has none
    // to give (trying random starts would never end).
    std::vector<bool> used(32768, false);
    size_t usedCount = 0;
    for (const auto& type : fMap)
        if (type.fType == inType)
            for (const auto& entry : type.fEntries)
                if (entry.fID > 0 && !used[size_t(entry.fID)]) {
                    // The test above counts an ID once even if it is present twice; otherwise
                    // usedCount could reach the limit while IDs were still free.
                    used[size_t(entry.fID)] = true;
                    ++usedCount;
                }
    if (usedCount >= 32767) {
        fLastError = kPseudoRes_NoFreeID;
        if (outError != nullptr)
            *outError = kPseudoRes_NoFreeID;
        return 0;
    }
    static thread_local std::minstd_rand sRandom{std::random_device{}()};
    for (;;) {
        // The start lies in 0..32767 and the search begins one above it. From 32766 only 32767 is
        // tried; if that is taken, a new start is drawn. The loop ends because at least one ID is
        // free and a start below it will come up.
        const int32_t start = int32_t(sRandom() & 0x7FFF);
        for (int32_t id = start + 1; id <= 32767; ++id)
            if (!used[size_t(id)])
                return int16_t(id);
    }
}

// Compares handle addresses over the whole map. Null is refused first, since it would otherwise
// match any entry whose data is not loaded.
bool CPseudoResFile::_FindRes(char** inHandle, size_t& outType, size_t& outEntry) const
{
    if (inHandle == nullptr)
        return false;
    for (size_t t = 0; t < fMap.size(); ++t) {
        for (size_t e = 0; e < fMap[t].fEntries.size(); ++e) {
            if (fMap[t].fEntries[e].fData == inHandle) {
                outType = t;
                outEntry = e;
                return true;
            }
        }
    }
    return false;
}

// Expects valid zero-based indexes. The handle returned stays in the entry, so the store still
// owns it; callers such as GetRes pass on fLastError as the outcome.
char** CPseudoResFile::_Load(size_t inType, size_t inEntry, bool inReloadEmpty)
{
    resrec& entry = fMap[inType].fEntries[inEntry];
    fLastError = 0;
    // With inReloadEmpty, an empty handle is released and read again, so a handle to a zero-length
    // resource from an earlier GetIndRes call is no longer valid after the next one.
    if (entry.fData != nullptr && inReloadEmpty && GetHandleSize(entry.fData) == 0) {
        effhandle(entry.fData);
        entry.fData = nullptr;
    }
    bool readNow = false;
    if (entry.fData == nullptr) {
        // The map's place must lie inside the file and hold at least the head.
        const bool placeOK = entry.fSize >= int32_t(resfile::kDataHead) && entry.fOffset >= 0 &&
                             int64_t(entry.fOffset) + entry.fSize <= fPhysicalSize;
        char** data = placeOK ? nouvhandle(entry.fSize - int32_t(resfile::kDataHead)) : nullptr;
        if (placeOK && data == nullptr) {
            fLastError = kPseudoRes_MemFull;
        } else if (data != nullptr &&
                   _ReadAt(int64_t(entry.fOffset) + int64_t(resfile::kDataHead), *data, size_t(GetHandleSize(data)))) {
            // Unscrambling comes before the byte swap below, as the scrambling was applied to the
            // bytes in file order. It needs the scrambled and second-key bits, which the next
            // assignment to the attributes keeps.
            if ((entry.fAttributes & resfile::kAttrScrambled) != 0)
                resfile::Scramble(*data, size_t(GetHandleSize(data)), entry.fID, entry.fAttributes);
            entry.fData = data;
            // Data just read matches the file, so the changed bit is dropped. The counter starts
            // at 0xFE and the purgeable bit is set; the step below then updates both.
            entry.fAttributes = uint16_t((entry.fAttributes & 0x1C00) | 0x40FE);
            readNow = true;
        } else {
            if (data != nullptr)
                effhandle(data);
            entry.fAttributes = uint16_t((entry.fAttributes & 0x1C00) | 0x00FE);
            fLastError = kResFile_IOError;
        }
    }
    // A resource handed out is no longer purgeable; 0x1000 remembers whether
    // it was, and the use counter goes up.
    const bool wasPurgeable = (entry.fAttributes & resfile::kAttrPurgeable) != 0;
    // Keeps the locked, changed and scrambling bits and lets the low byte wrap without carrying
    // into them. After a first read of a plain resource, 0x40FE becomes 0x10FF; the next request
    // turns that into 0x0000.
    entry.fAttributes = uint16_t((entry.fAttributes & 0xAC00) | ((entry.fAttributes + 1) & 0xFF) |
                                 (wasPurgeable ? resfile::kAttrWasPurgeable : 0));
    // Only data read in this call is converted; doing it again on a later request would turn the
    // bytes back into file order.
    if (readNow && fSwap)
        (void)_SwapResource(true, fMap[inType].fType, GetHandleSize(entry.fData), *entry.fData);
    if (entry.fData == nullptr && fLastError == 0)
        fLastError = kPseudoRes_NotFound;
    return entry.fData;
}

char** CPseudoResFile::GetRes(uint32_t inType, int32_t inID, int16_t* outError)
{
    size_t t = 0, e = 0;
    char** result = nullptr;
    if (_FindID(inType, inID, t, e))
        result = _Load(t, e, false);
    else
        fLastError = kPseudoRes_NotFound;
    if (outError != nullptr)
        *outError = fLastError;
    return result;
}

// Goes through GetRes, so it loads the resource, counts as a use and clears the purgeable bit. The
// blob is emptied first, and a zero-length resource gives an empty blob with result 0.
int16_t CPseudoResFile::GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outNeedsByteSwap)
{
    // The handle was converted to this machine's order as it was read.
    if (outNeedsByteSwap != nullptr)
        *outNeedsByteSwap = false;
    int16_t error = 0;
    char** handle = GetRes(inType, inID, &error);
    if (handle == nullptr)
        return error != 0 ? error : int16_t(kPseudoRes_NotFound);
    const int32_t size = GetHandleSize(handle);
    if (ioBlob.SetSize(0) != VE_OK || (size > 0 && *handle != nullptr && ioBlob.PutData(*handle, VSize(size)) != VE_OK))
        return kPseudoRes_MemFull;
    return 0;
}

char** CPseudoResFile::GetIndRes(uint32_t inType, int32_t inIndex)
{
    int32_t position = FindType(inType);
    if (position == 0 || inIndex < 1 || size_t(inIndex) > fMap[size_t(position) - 1].fEntries.size()) {
        fLastError = kPseudoRes_NotFound;
        return nullptr;
    }
    return _Load(size_t(position) - 1, size_t(inIndex) - 1, true);
}

// Gives the handle only if the data is already in memory, without reading it or changing the use
// counter. Null with a last error of 0 means the resource exists but is not loaded.
char** CPseudoResFile::GetResConnect(uint32_t inType, int32_t inID)
{
    size_t t = 0, e = 0;
    if (!_FindID(inType, inID, t, e)) {
        fLastError = kPseudoRes_NotFound;
        return nullptr;
    }
    fLastError = 0;
    return fMap[t].fEntries[e].fData;
}

// Answers from the map without loading: a block of 108 bytes gives 100, because the 8-byte head is
// not part of the data.
int32_t CPseudoResFile::GetResSize(uint32_t inType, int32_t inID)
{
    size_t t = 0, e = 0;
    if (!_FindID(inType, inID, t, e)) {
        fLastError = kPseudoRes_NotFound;
        return -1;
    }
    fLastError = 0;
    return fMap[t].fEntries[e].fSize - int32_t(resfile::kDataHead);
}

bool CPseudoResFile::GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType)
{
    size_t t = 0, e = 0;
    const bool found = _FindRes(inHandle, t, e);
    if (outID != nullptr)
        *outID = found ? fMap[t].fEntries[e].fID : kUnknownHandleID;
    if (outType != nullptr)
        *outType = found ? fMap[t].fType : kUnknownHandleType;
    fLastError = found ? 0 : kPseudoRes_NotFound;
    return found;
}

int16_t CPseudoResFile::GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp)
{
    size_t t = 0, e = 0;
    outStamp = 0;
    if (!_FindID(inType, inID, t, e))
        return _Fail(kPseudoRes_NotFound);
    outStamp = fMap[t].fEntries[e].fStamp;
    return _Fail(0);
}

bool CPseudoResFile::GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime)
{
    uint32_t stamp = 0;
    if (GetResStamp(inType, inID, stamp) != 0)
        return false;
    // Stamps are unsigned: times after 1972 do not fit a signed count.
    VResourceInfo::ConvertTimeStampToVTime(0, outTime, true);
    // The stamp is added to the time that stamp 0 stands for, so 86400 gives one day after it.
    outTime.AddSeconds(int64_t(stamp));
    return true;
}

int16_t CPseudoResFile::GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes)
{
    int32_t position = FindType(inType);
    if (position == 0 || inIndex < 1 || size_t(inIndex) > fMap[size_t(position) - 1].fEntries.size())
        return _Fail(kPseudoRes_Failed);
    if (outAttributes != nullptr)
        *outAttributes = fMap[size_t(position) - 1].fEntries[size_t(inIndex) - 1].fAttributes;
    return _Fail(0);
}

bool CPseudoResFile::FindID(uint32_t inType, int32_t inID)
{
    size_t t = 0, e = 0;
    return _FindID(inType, inID, t, e);
}

bool CPseudoResFile::FindRes(char** inHandle)
{
    size_t t = 0, e = 0;
    return _FindRes(inHandle, t, e);
}

int32_t CPseudoResFile::CountRes(uint32_t inType)
{
    int32_t position = FindType(inType);
    if (position == 0) {
        fLastError = kPseudoRes_NotFound;
        return 0;
    }
    fLastError = 0;
    return int32_t(fMap[size_t(position) - 1].fEntries.size());
}

int32_t CPseudoResFile::CountRes()
{
    int32_t count = 0;
    for (const restype& type : fMap)
        count += int32_t(type.fEntries.size());
    return count;
}

int16_t CPseudoResFile::CompteTypes() { return int16_t(fMap.size()); }

uint32_t CPseudoResFile::GetIndTyp(int16_t inIndex)
{
    if (inIndex < 1 || size_t(inIndex) > fMap.size())
        return kResType_Unknown;
    return fMap[size_t(inIndex) - 1].fType;
}

// The vector is new and the store keeps no pointer to it, so the caller has to delete it.
std::vector<uint32_t>* CPseudoResFile::GetTypeList()
{
    auto* list = new std::vector<uint32_t>;
    for (const restype& type : fMap)
        list->push_back(type.fType);
    return list;
}

// An absent type gives an empty list, not null; the caller owns the list.
std::vector<int32_t>* CPseudoResFile::GetResIDList(uint32_t inType)
{
    auto* list = new std::vector<int32_t>;
    int32_t position = FindType(inType);
    if (position != 0) {
        for (const resrec& entry : fMap[size_t(position) - 1].fEntries)
            list->push_back(entry.fID);
    }
    return list;
}

// Builds one block of five 32-bit values per resource: type, ID, data size without the head, place
// and stamp, in this machine's order. Three resources give 60 bytes. The handle is not entered in
// the map, so the caller owns it.
char** CPseudoResFile::GetResList()
{
    char** handle = nouvhandle(CountRes() * 20, 0);
    if (handle == nullptr)
        return nullptr;
    size_t at = 0;
    for (const restype& type : fMap) {
        for (const resrec& entry : type.fEntries) {
            const int32_t record[5] = {int32_t(type.fType), entry.fID, entry.fSize - int32_t(resfile::kDataHead),
                                       entry.fOffset, int32_t(entry.fStamp)};
            std::memcpy(*handle + at, record, sizeof record);
            at += sizeof record;
        }
    }
    return handle;
}

// Walks the names resource: a group count, then for each group a type, a record count and its
// records. A resource without a name is no error: the result is 0 and outName stays null.
int16_t CPseudoResFile::GetResName(uint32_t inType, int32_t inID, VString& outName)
{
    outName.SetNull(true);
    if (!FindID(inType, inID))
        return _Fail(kPseudoRes_NotFound);
    int16_t err = 0;
    char** names = GetRes(resfile::kNamesType, resfile::kNamesID, &err);
    // GetRes has set an error if there is no names resource; it is cleared because names are
    // optional.
    fLastError = 0;
    if (names == nullptr)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*names);
    const size_t size = size_t(GetHandleSize(names));
    if (size < 4)
        return 0;
    int32_t groups = 0;
    std::memcpy(&groups, bytes, 4);
    size_t at = 4;
    for (int32_t g = 0; g < groups && size - at >= 8; ++g) {
        uint32_t type = 0;
        int32_t records = 0;
        std::memcpy(&type, bytes + at, 4);
        std::memcpy(&records, bytes + at + 4, 4);
        at += 8;
        if (records < 0 || (size - at) / resfile::kNameRecord < size_t(records))
            return 0;   // a damaged names resource names nothing
        for (int32_t r = 0; type == inType && r < records; ++r) {
            // A record is a 2-byte ID, a length byte and up to 31 characters. The length is capped
            // at 31, so a stored length of 200 still ends at byte 34, inside the record.
            const uint8_t* record = bytes + at + size_t(r) * resfile::kNameRecord;
            int16_t id = 0;
            std::memcpy(&id, record, 2);
            if (id == inID) {
                (void)MacStringToVString(record + 3, std::min<int>(record[2], 31), outName);
                return 0;
            }
        }
        at += size_t(records) * resfile::kNameRecord;
    }
    return 0;
}

int16_t CPseudoResFile::ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor)
{
    size_t t = 0, e = 0;
    if (!_FindID(inType, inID, t, e))
        return _Fail(kPseudoRes_NotFound);
    // Must be saved before _Load, which clears the bit. It is put back after the functor ran, so
    // that applying a functor does not keep the resource from being released later.
    const uint16_t purgeable = fMap[t].fEntries[e].fAttributes & resfile::kAttrPurgeable;
    char** data = _Load(t, e, false);
    if (data != nullptr) {
        VBlobWithPtr blob(*data, size_t(GetHandleSize(data)));
        inFunctor.Do(this, inType, inID, blob);
    }
    // The functor may have changed the map: the entry is found again.
    if (t >= fMap.size() || e >= fMap[t].fEntries.size() || fMap[t].fType != inType ||
        fMap[t].fEntries[e].fID != inID) {
        // If the functor removed the resource, there is no entry left to restore the bit on.
        if (!_FindID(inType, inID, t, e))
            return fLastError;
    }
    resrec& entry = fMap[t].fEntries[e];
    entry.fAttributes = uint16_t((entry.fAttributes & ~resfile::kAttrPurgeable) | purgeable);
    return fLastError;
}

// The actions are 1 lock, 2 unlock, 3 make purgeable, 4 make not purgeable, 5 detach, 6 mark as
// changed and scrambled. An unknown action returns false with the last error at 0, unlike an
// unknown handle.
bool CPseudoResFile::ActionRes(char** inHandle, int16_t inAction)
{
    size_t t = 0, e = 0;
    if (!_FindRes(inHandle, t, e)) {
        fLastError = kPseudoRes_UnknownHandle;
        return false;
    }
    resrec& entry = fMap[t].fEntries[e];
    fLastError = 0;
    switch (inAction) {
        case 1:
            entry.fAttributes |= resfile::kAttrLocked;
            return true;
        case 2:
            entry.fAttributes &= uint16_t(~resfile::kAttrLocked);
            return true;
        case 3:
            entry.fAttributes |= resfile::kAttrPurgeable;
            return true;
        case 4:
            entry.fAttributes &= uint16_t(~resfile::kAttrPurgeable);
            return true;
        case 5:
            // The store forgets the handle without releasing it, so it now belongs to the caller.
            // The changed bit goes too, and the next request reads the data from the file again.
            entry.fData = nullptr;
            entry.fAttributes &= uint16_t(~(resfile::kAttrLocked | resfile::kAttrPurgeable | resfile::kAttrChanged));
            return true;
        case 6:
            // Only marks the entry; the data in memory stays readable.
            entry.fAttributes |= resfile::kAttrChanged | resfile::kAttrScrambled | resfile::kAttrSecondKey;
            return true;
        default:
            return false;
    }
}

// Reports the state before the latest request through _Load, which makes the resource not
// purgeable as it hands it out.
bool CPseudoResFile::WasPurgeable(char** inHandle)
{
    size_t t = 0, e = 0;
    if (!_FindRes(inHandle, t, e)) {
        fLastError = kPseudoRes_UnknownHandle;
        return false;
    }
    return (fMap[t].fEntries[e].fAttributes & resfile::kAttrWasPurgeable) != 0;
}

bool CPseudoResFile::IsCrypted(char** inHandle)
{
    size_t t = 0, e = 0;
    if (!_FindRes(inHandle, t, e)) {
        fLastError = kPseudoRes_UnknownHandle;
        return false;
    }
    return (fMap[t].fEntries[e].fAttributes & resfile::kAttrScrambled) != 0;
}

// Releases loaded, purgeable data whose low ten attribute bits do not exceed inLevel, and returns
// the bytes freed, which may be more than wanted. A resource read once and then made purgeable has
// a counter of 255, so it goes only at level 255 or above.
int32_t CPseudoResFile::LibereRes(int32_t inWanted, int32_t inLevel)
{
    if (inWanted <= 0)
        return 0;
    int32_t released = 0;
    for (restype& type : fMap) {
        for (resrec& entry : type.fEntries) {
            if (released > inWanted)
                break;
            // Changed data is kept, because memory holds its only copy. For the rest the entry
            // keeps its place, so a later request reads it again, but handles given out before are
            // invalid.
            if (entry.fData == nullptr || (entry.fAttributes & resfile::kAttrPurgeable) == 0 ||
                (entry.fAttributes & 0x3FF) > inLevel || (entry.fAttributes & resfile::kAttrChanged) != 0)
                continue;
            released += GetHandleSize(entry.fData);
            effhandle(entry.fData);
            entry.fData = nullptr;
        }
        if (released >= inWanted)
            break;
    }
    return released;
}

}   // namespace ovak
