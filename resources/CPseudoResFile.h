// The resource-map file store: pseudo-resources kept in one plain file of
// their own format (a 48-byte header, a map of types and 20-byte entries,
// data blocks with an 8-byte head, free-space bit pages), in either byte
// order. The manager opens such files read-only (older object libraries
// and structure files); a store built writable writes in the file's own
// order, taking places from the free-space bits. Every offset, count and
// length the file gives is checked against the file before anything is
// read or converted.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/CPseudoResContainer.h"

namespace ovak {

// Header magics.
constexpr uint32_t kResFileMagic_X = 0x44445558;   // "DDUX"
constexpr uint32_t kResFileMagic_Y = 0x44445559;   // "DDUY"
constexpr uint32_t kResFileMagic_V = 0x44445556;   // "DDUV"
constexpr uint32_t kResFileMagic_W = 0x44445557;   // "DDUW", rewritten as "DDUX" when writable
constexpr uint32_t kResFileMagic_U = 0x44445555;   // "DDUU", refused with kResFile_OldHeader

// Codes of this store besides the containers' own.
enum : int16_t {
    kResFile_Map = -2,        // the map could not be read
    kResFile_IOError = -36,   // reading or positioning failed, or the file lies about a place
    kResFile_OldHeader = 4,   // the old "DDUU" header
};

// Layout of the file, named once.
namespace resfile {
constexpr size_t kHeaderRead = 36;
constexpr size_t kHeaderWritten = 48;
constexpr size_t kEntrySize = 20;
constexpr size_t kTypeHead = 6;
constexpr size_t kDataHead = 8;
constexpr uint16_t kDataMarker = 0x4446;   // "DF"
constexpr int64_t kPageBytes = 262144;
constexpr int32_t kGranule = 64;
constexpr int32_t kGranulesPerPage = 4096;
constexpr size_t kBitPageBytes = 512;
constexpr int32_t kFirstPageTable = 64, kFirstPageTableBytes = 4096, kMovedPageTableBytes = 32768;
constexpr int32_t kMapReserve = 1024;
// The names resource: 'NAM#' 128, records of a 16-bit ID and 32 name bytes.
constexpr uint32_t kNamesType = 0x4E414D23;
constexpr int32_t kNamesID = 128;
constexpr size_t kNameRecord = 34;
// Now, as seconds since 1904-01-01 00:00 local time.
uint32_t NowStamp();
constexpr uint16_t kAttrLocked = 0x8000;
constexpr uint16_t kAttrPurgeable = 0x4000;
constexpr uint16_t kAttrChanged = 0x2000;
constexpr uint16_t kAttrWasPurgeable = 0x1000;
constexpr uint16_t kAttrScrambled = 0x0800;
constexpr uint16_t kAttrSecondKey = 0x0400;
constexpr uint16_t kAttrKeptOnRead = 0x2C00;
// Scrambles (or unscrambles: the same) data stored with kAttrScrambled.
void Scramble(void* ioData, size_t inSize, int16_t inID, uint16_t inAttributes);
}   // namespace resfile

// Thread rule: no lock of its own; reached through the manager, whose lock
// covers each call.
class CPseudoResFile : public CPseudoResContainer {
public:
    struct resrec {
        char** fData = nullptr;
        int32_t fOffset = 0;
        int32_t fSize = 0;   // the whole block, head included
        uint16_t fAttributes = 0;
        int16_t fID = 0;
        uint32_t fStamp = 0;
    };
    struct restype {
        uint32_t fType = 0;
        std::vector<resrec> fEntries;
    };

    CPseudoResFile(VFile* inFile, bool inReadOnly, CPseudoResManager* inManager);
    ~CPseudoResFile() override;

    // Opens and reads the file; with inRegister the store joins its
    // manager's chain. 0 or a code (the file is closed again).
    [[nodiscard]] int16_t Init(bool inRegister, bool inIgnored);

    // Reading.
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override;
    // A copy of the resource's bytes, already in this machine's order.
    [[nodiscard]] int16_t GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob,
                                     bool* outNeedsByteSwap) override;
    char** GetIndRes(uint32_t inType, int32_t inIndex) override;
    char** GetResConnect(uint32_t inType, int32_t inID) override;
    int32_t GetResSize(uint32_t inType, int32_t inID) override;
    bool GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType) override;
    [[nodiscard]] int16_t GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp) override;
    bool GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime) override;
    [[nodiscard]] int16_t GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes) override;
    bool FindID(uint32_t inType, int32_t inID) override;
    bool FindRes(char** inHandle) override;
    int32_t CountRes(uint32_t inType) override;
    int32_t CountRes() override;
    int16_t CompteTypes() override;
    uint32_t GetIndTyp(int16_t inIndex) override;
    std::vector<uint32_t>* GetTypeList() override;
    std::vector<int32_t>* GetResIDList(uint32_t inType) override;
    char** GetResList() override;
    [[nodiscard]] int16_t GetResName(uint32_t inType, int32_t inID, VString& outName) override;
    [[nodiscard]] int16_t ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor) override;
    bool ActionRes(char** inHandle, int16_t inAction) override;
    bool WasPurgeable(char** inHandle) override;
    bool IsCrypted(char** inHandle) override;
    int32_t LibereRes(int32_t inWanted, int32_t inLevel) override;
    bool RemoveAll() override { return false; }
    bool ReloadRes(char**) override { return true; }
    // A free ID of the type in 1..32767, tried upwards from a random start
    // (hidden entries count as taken); 0 with kPseudoRes_NoFreeID when every
    // one is taken.
    int16_t UniqueID(uint32_t inType, int16_t* outError) override;
    int32_t UniqueID32(uint32_t inType, int16_t* outError) override { return UniqueID(inType, outError); }
    void Close(bool inUpdate) override;

    // Writing: a read-only store answers kPseudoRes_ReadOnly. AddResData
    // writes its data at once; the others mark what changed, written by
    // UpdateRes (or Close(true)). An ID beyond 16 bits is refused.
    [[nodiscard]] int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                     const VResourceInfo* inInfo, uint32_t* outStamp, bool inChanged) override;
    [[nodiscard]] int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                                       bool inChanged) override;
    [[nodiscard]] int16_t WriteResource(char** inHandle) override;
    [[nodiscard]] int16_t RemoveResource(uint32_t inType, int32_t inID) override;
    [[nodiscard]] int16_t RemoveResources(uint32_t inType) override;
    [[nodiscard]] int16_t SetResName(uint32_t inType, int32_t inID, const VString& inName) override;

    // Writes what changed: the changed data, the map (moved when it
    // outgrows its kilobytes), the page table, the header and the dirty bit
    // pages. True when nothing failed; what failed stays marked changed.
    bool UpdateRes();
    // Writes the changed data only: kPseudoRes_NoCurrent without an open,
    // writable file, else the first failure.
    int16_t UpdateResNoMap();
    // A place of inSize bytes (granules marked in use; the end and the
    // pages grow as needed), and its release.
    int32_t FindPlace(int32_t inSize);
    void FreePlace(int32_t inOffset, int32_t inSize);

    int16_t GetLastError() const { return fLastError; }
    int32_t GetLogicalEnd() const { return fEnd; }
    uint32_t GetMagic() const { return fMagic; }
    bool IsSwapped() const { return fSwap; }
    // Position of the type from 1, 0 when absent.
    int32_t FindType(uint32_t inType) const;

private:
    int16_t _Fail(int16_t inError);
    void _CloseFile();
    bool _ReadAt(int64_t inOffset, void* outData, size_t inSize);
    int16_t _ReadMap();
    bool _FindID(uint32_t inType, int32_t inID, size_t& outType, size_t& outEntry) const;
    bool _FindRes(char** inHandle, size_t& outType, size_t& outEntry) const;
    char** _Load(size_t inType, size_t inEntry, bool inReloadEmpty);
    void _ClearMap();
    // Writing.
    struct bitpage {
        std::vector<uint8_t> fBits;
        bool fLoaded = false, fDirty = false;
    };
    bool _WriteAt(int64_t inOffset, const void* inData, size_t inSize);
    bitpage& _GetFreeBitsPage(size_t inPage);
    void _AddPage();
    bool _IsInUse(int64_t inGranule);
    void _MarkGranules(int64_t inFirst, int64_t inLast, bool inInUse);
    resrec& _EntryFor(uint32_t inType, int16_t inID, bool& outNew);
    bool _WriteData(uint32_t inType, resrec& ioEntry, void* ioData, int32_t inSize);
    int16_t _WriteMap();
    int16_t _RmveRes(size_t inEntry, size_t inType);
    int32_t _MapSize() const;
    void _Notify(uint32_t inType, int32_t inID, int16_t inKind);

    int fDescriptor = -1;
    int64_t fPhysicalSize = 0;
    int32_t fEnd = 0, fMapOffset = 0, fPageTableOffset = 0, fMapSize = 0;
    bool fSwap = false;
    uint32_t fMagic = 0;
    std::vector<int32_t> fPageTable;
    std::vector<bitpage> fBitPages;   // one per page table entry
    bool fPageTableChanged = false, fMapChanged = false;
    std::vector<restype> fMap;
    int16_t fLastError = 0;
};

}   // namespace ovak
