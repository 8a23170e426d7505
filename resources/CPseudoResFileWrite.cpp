// The resource-map file store, write side: places come from the free-space
// bit pages (one bit per 64-byte granule, 4096 granules a page), data is
// written in the file's own byte order with its 8-byte head, and an update
// writes the changed data, the map, the header, the dirty bit pages and the
// page table, in that order, so that an update that fails part way leaves
// what it did not write marked for the next one.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResFile.h"
#include "resources/CPseudoResManager.h"

namespace ovak {

namespace {

using resfile::kNameRecord;
using resfile::kNamesID;
using resfile::kNamesType;
// A record in the names resource is a 2-byte ID and a 32-byte name field. One byte of that field
// holds the length, which leaves 31 for characters.
constexpr size_t kNameLength = 31;

// Integer division drops the remainder, so a value already on a step stays where it is: for step
// 64, 64 gives 64, 65 gives 128 and 0 gives 0. Values are expected to be zero or more.
int64_t RoundUp(int64_t inValue, int64_t inStep) { return (inValue + inStep - 1) / inStep * inStep; }

// Numbers put in the file's order.
class FileBytes {
public:
    // inSwap is true when the file's byte order differs from the platform's. Only Put16 and Put32
    // convert; Append copies bytes as given, so a number passed to it directly would land in the
    // platform's order.
    explicit FileBytes(bool inSwap) : fSwap(inSwap) {}
    void Put16(uint16_t inValue)
    {
        if (fSwap)
            inValue = __builtin_bswap16(inValue);
        Append(&inValue, 2);
    }
    void Put32(uint32_t inValue)
    {
        if (fSwap)
            inValue = __builtin_bswap32(inValue);
        Append(&inValue, 4);
    }
    void Append(const void* inBytes, size_t inSize)
    {
        const auto* b = static_cast<const uint8_t*>(inBytes);
        fOut.insert(fOut.end(), b, b + inSize);
    }
    // Handed out by reference so that a caller can also pad the result, as UpdateRes does when it
    // resizes the header.
    std::vector<uint8_t>& Out() { return fOut; }

private:
    bool fSwap;
    std::vector<uint8_t> fOut;
};

// The names resource's records in memory (the platform's order).
struct NameGroup {
    uint32_t fType = 0;
    std::vector<std::pair<int16_t, std::vector<uint8_t>>> fRecords;   // ID, the 32 name bytes
};

// Layout read here: a 4-byte group count, then for each group a 4-byte type, a 4-byte record count
// and that many records of kNameRecord bytes. A false result can leave the groups read so far in
// outGroups, so a caller must drop them. Bytes after the last group are ignored, and a negative
// group count reads as no groups.
bool ReadNames(const uint8_t* inBytes, size_t inSize, std::vector<NameGroup>& outGroups)
{
    outGroups.clear();
    if (inSize < 4)
        return false;
    int32_t groups = 0;
    std::memcpy(&groups, inBytes, 4);
    size_t at = 4;
    for (int32_t g = 0; g < groups; ++g) {
        // The position never passes inSize, because each advance is checked first; the unsigned
        // subtraction therefore can't wrap.
        if (inSize - at < 8)
            return false;
        NameGroup group;
        int32_t records = 0;
        std::memcpy(&group.fType, inBytes + at, 4);
        std::memcpy(&records, inBytes + at + 4, 4);
        at += 8;
        // Dividing the bytes left by the record size, instead of multiplying the count, keeps a
        // huge count from overflowing. With 100 bytes left and records of 34, 2 records pass and 3
        // are refused.
        if (records < 0 || (inSize - at) / kNameRecord < size_t(records))
            return false;
        for (int32_t r = 0; r < records; ++r, at += kNameRecord) {
            int16_t id = 0;
            std::memcpy(&id, inBytes + at, 2);
            group.fRecords.emplace_back(id, std::vector<uint8_t>(inBytes + at + 2, inBytes + at + kNameRecord));
        }
        outGroups.push_back(std::move(group));
    }
    return true;
}

// The exact reverse of ReadNames. Each name must be kNameRecord - 2 bytes long, as NameBytes makes
// it, or the fixed stride of the reader would slip. A group with no records left is still written,
// with a count of 0.
std::vector<uint8_t> WriteNames(const std::vector<NameGroup>& inGroups)
{
    std::vector<uint8_t> out;
    auto put = [&out](const void* inBytes, size_t inSize) {
        const auto* b = static_cast<const uint8_t*>(inBytes);
        out.insert(out.end(), b, b + inSize);
    };
    const int32_t groups = int32_t(inGroups.size());
    put(&groups, 4);
    for (const NameGroup& group : inGroups) {
        const int32_t records = int32_t(group.fRecords.size());
        put(&group.fType, 4);
        put(&records, 4);
        for (const auto& [id, name] : group.fRecords) {
            put(&id, 2);
            put(name.data(), name.size());
        }
    }
    return out;
}

// A name as its 32 stored bytes: a length byte and at most 31 characters
// in the Mac character set.
std::vector<uint8_t> NameBytes(const VString& inName)
{
    // A name that can't be converted to the Mac set is stored as an empty one, with length byte 0,
    // and the caller isn't told.
    std::string mac;
    if (!VStringToMacBytes(inName, mac))
        mac.clear();
    if (mac.size() > kNameLength)
        mac.resize(kNameLength);
    // The field is zeroed first, so the bytes after a short name are zeros: "Ab" becomes 2, 'A',
    // 'b' and 29 zeros.
    std::vector<uint8_t> bytes(kNameRecord - 2, 0);
    bytes[0] = uint8_t(mac.size());
    std::memcpy(bytes.data() + 1, mac.data(), mac.size());
    return bytes;
}

}   // namespace

// Reports a change only when the store belongs to a manager. The kinds sent from here are 1 from
// WriteResource, 3 from AddResHandle and 4 from _RmveRes. NotifyResChanged queues messages and
// calls no listener itself, so the map can't be changed by a callback in the middle of an edit.
void CPseudoResFile::_Notify(uint32_t inType, int32_t inID, int16_t inKind)
{
    if (GetManager() != nullptr)
        NotifyResChanged(inType, inID, inKind);
}

// The one way to the disk for the data, map, header, bit pages and page table. A false result may
// leave part of the bytes written, which is why callers clear their changed or dirty marks only
// after true.
bool CPseudoResFile::_WriteAt(int64_t inOffset, const void* inData, size_t inSize)
{
    // Nothing to write counts as success, even on a closed or read-only store; _WriteData relies
    // on this for a resource with no bytes.
    if (inSize == 0)
        return true;
    // Beyond the file the gap reads as zeros; no place lies 512 bytes or
    // more beyond the logical end.
    if (fDescriptor < 0 || IsReadOnly() || inOffset < 0 ||
        (inOffset > fPhysicalSize && inOffset >= int64_t(fEnd) + int64_t(resfile::kBitPageBytes)))
        return false;
    const auto* in = static_cast<const uint8_t*>(inData);
    size_t done = 0;
    // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped until all
    // are written.
    while (done < inSize) {
        const ssize_t n = ::pwrite(fDescriptor, in + done, inSize - done, off_t(inOffset + int64_t(done)));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    // Raised only after a full write, and never lowered here, since a write inside the file leaves
    // its size as it was.
    fPhysicalSize = std::max(fPhysicalSize, inOffset + int64_t(inSize));
    return true;
}

// Bit pages are read on first use and then kept in memory. The returned reference points into
// fBitPages, so it must not be used after _AddPage, which can move the vector's elements.
CPseudoResFile::bitpage& CPseudoResFile::_GetFreeBitsPage(size_t inPage)
{
    bitpage& page = fBitPages[inPage];
    if (page.fLoaded)
        return page;
    page.fBits.assign(resfile::kBitPageBytes, 0);
    // A bit page recorded at or beyond the logical end, or outside the
    // file, starts all clear.
    const int64_t at = fPageTable[inPage];
    // Place 0 is what _AddPage records until a place has been chosen, so it is never read as a bit
    // page.
    if (at > 0 && at + int64_t(resfile::kBitPageBytes) <= fEnd &&
        !_ReadAt(at, page.fBits.data(), resfile::kBitPageBytes))
        std::fill(page.fBits.begin(), page.fBits.end(), 0);
    page.fLoaded = true;
    return page;
}

// fPageTable and fBitPages grow together, so the same index means the same page in both. The new
// page counts as loaded, so its bits are never fetched from the file, and as dirty, so UpdateRes
// writes it. Its place stays 0 until _MarkGranules assigns one.
void CPseudoResFile::_AddPage()
{
    fPageTable.push_back(0);
    bitpage page;
    page.fBits.assign(resfile::kBitPageBytes, 0);
    page.fLoaded = page.fDirty = true;
    fBitPages.push_back(std::move(page));
    fPageTableChanged = true;
}

// A granule beyond the last page has no bit and counts as free. For example, granule 4106 is on
// page 1 at position 10, which is bit 2 of byte 1.
bool CPseudoResFile::_IsInUse(int64_t inGranule)
{
    const size_t page = size_t(inGranule / resfile::kGranulesPerPage);
    if (page >= fPageTable.size())
        return false;
    const int64_t g = inGranule % resfile::kGranulesPerPage;
    return (_GetFreeBitsPage(page).fBits[size_t(g / 8)] & (1u << (g % 8))) != 0;
}

// Both ends are included. Marking as in use adds the pages it needs; freeing never adds one. For
// new pages the order matters: the requested granules are marked first, and then the bit pages
// themselves are placed at fEnd, which FindPlace has already moved past the requested bytes.
void CPseudoResFile::_MarkGranules(int64_t inFirst, int64_t inLast, bool inInUse)
{
    std::vector<size_t> created;
    for (int64_t g = inFirst; g <= inLast; ++g) {
        size_t page = size_t(g / resfile::kGranulesPerPage);
        if (page >= fPageTable.size()) {
            if (!inInUse)
                return;   // nothing to free beyond the pages
            while (fPageTable.size() <= page) {
                _AddPage();
                created.push_back(fPageTable.size() - 1);
            }
        }
        // Fetched anew for each granule, because the pages added just above may have moved the
        // vector.
        bitpage& bits = _GetFreeBitsPage(page);
        const int64_t at = g % resfile::kGranulesPerPage;
        const uint8_t bit = uint8_t(1u << (at % 8));
        if (inInUse)
            bits.fBits[size_t(at / 8)] |= bit;
        else
            bits.fBits[size_t(at / 8)] &= uint8_t(~bit);
        // Set even if the bit already had this value; the page is then simply written again by the
        // next update.
        bits.fDirty = true;
    }
    // Each new page's own bit page goes at the end rounded up to 512; its
    // eight granules are in use (which may make one more page).
    for (size_t i = 0; i < created.size(); ++i) {
        // With fEnd at 1000 the page goes to 1024, fEnd becomes 1536 and granules 16 to 23 are the
        // ones to mark.
        const int32_t place = int32_t(RoundUp(fEnd, int64_t(resfile::kBitPageBytes)));
        fEnd = place + int32_t(resfile::kBitPageBytes);
        fPageTable[created[i]] = place;
        const int64_t first = place / resfile::kGranule;
        const int64_t last = first + int64_t(resfile::kBitPageBytes) / resfile::kGranule - 1;
        // The bit page may itself lie in granules that no page covers yet. The page added for them
        // joins the list and gets its own place in a later turn of the outer loop.
        while (fPageTable.size() <= size_t(last / resfile::kGranulesPerPage)) {
            _AddPage();
            created.push_back(fPageTable.size() - 1);
        }
        for (int64_t g = first; g <= last; ++g) {
            bitpage& bits = _GetFreeBitsPage(size_t(g / resfile::kGranulesPerPage));
            const int64_t at = g % resfile::kGranulesPerPage;
            bits.fBits[size_t(at / 8)] |= uint8_t(1u << (at % 8));
            bits.fDirty = true;
        }
    }
}

// Reserves room for inSize bytes and returns its offset, raising fEnd if the room passes it.
// Nothing is written to the file here: the marks and fEnd stay in memory until UpdateRes. For 200
// bytes, 4 granules are wanted; a free run starting at granule 10 gives offset 640 and marks
// granules 10 to 13. fMap isn't touched, so callers may hold a reference to an entry across the
// call.
int32_t CPseudoResFile::FindPlace(int32_t inSize)
{
    // At least one granule is looked for, even for size 0, so that the search has a run to find.
    const int64_t wanted = std::max<int64_t>(1, RoundUp(inSize, resfile::kGranule) / resfile::kGranule);
    const int64_t granules = int64_t(fPageTable.size()) * resfile::kGranulesPerPage;
    // The first free run long enough, in granule order; a run that reaches
    // the end of the last page is taken whatever its length.
    int64_t place = -1, runStart = 0, runLength = 0;
    for (int64_t g = 0; g < granules && place < 0; ++g) {
        if (_IsInUse(g)) {
            runLength = 0;
            runStart = g + 1;
            continue;
        }
        if (++runLength >= wanted)
            place = runStart;
    }
    // The granules after the last page are all free, so a short run at the very end can continue
    // into them; _MarkGranules adds the pages for the rest.
    if (place < 0 && runLength > 0)
        place = runStart;
    int64_t offset = place >= 0 ? place * resfile::kGranule : int64_t(fEnd);
    // This must come before the marking, since _MarkGranules puts new bit pages at fEnd and would
    // otherwise lay them over the place just chosen.
    if (offset + inSize > fEnd)
        fEnd = int32_t(RoundUp(offset + inSize, resfile::kGranule));
    // A size of 0 marks nothing, so the same place can be given out again.
    if (inSize > 0)
        _MarkGranules(offset / resfile::kGranule, (offset + inSize - 1) / resfile::kGranule, true);
    return int32_t(offset);
}

// Clears the bits only: the bytes stay in the file and fEnd isn't lowered.
void CPseudoResFile::FreePlace(int32_t inOffset, int32_t inSize)
{
    if (inOffset < 0)
        return;
    const int64_t first = inOffset / resfile::kGranule;
    // Even a size of 0 clears the granule at inOffset. That granule may belong to something else,
    // so the callers that free an entry's place first check that its fSize is above 0.
    const int64_t last = std::max(first, (int64_t(inOffset) + inSize - 1) / resfile::kGranule);
    _MarkGranules(first, last, false);
}

// Finds the entry or adds one at the end of its type; AddResData counts on that position when it
// takes a new entry back out. A new entry has only its ID set here, and the caller fills in the
// rest. The reference points into the map's vectors and holds only until entries or types are
// added or removed.
CPseudoResFile::resrec& CPseudoResFile::_EntryFor(uint32_t inType, int16_t inID, bool& outNew)
{
    size_t t = 0, e = 0;
    outNew = !_FindID(inType, inID, t, e);
    if (!outNew)
        return fMap[t].fEntries[e];
    // FindType gives a position counted from 1, with 0 for a type that isn't in the map; hence the
    // - 1 when indexing.
    int32_t position = FindType(inType);
    if (position == 0) {
        fMap.push_back(restype{inType, {}});
        position = int32_t(fMap.size());
    }
    auto& entries = fMap[size_t(position) - 1].fEntries;
    entries.push_back(resrec{});
    entries.back().fID = inID;
    return entries.back();
}

// Writes the 8-byte head (marker 2, type 4, ID 2) at the entry's place and the data right after
// it. ioData is converted in its own buffer and converted back before returning, so it must be
// writable and nobody else may read it meanwhile. The place and fSize have to be settled
// beforehand.
bool CPseudoResFile::_WriteData(uint32_t inType, resrec& ioEntry, void* ioData, int32_t inSize)
{
    FileBytes head(fSwap);
    head.Put16(resfile::kDataMarker);
    head.Put32(inType);
    head.Put16(uint16_t(ioEntry.fID));
    if (!_WriteAt(ioEntry.fOffset, head.Out().data(), head.Out().size()))
        return false;
    // To the file's order and scrambled for the write, then back.
    if (fSwap)
        (void)_SwapResourceEnvoi(true, inType, inSize, ioData);
    const bool scrambled = (ioEntry.fAttributes & resfile::kAttrScrambled) != 0;
    // Scrambling comes after the byte swap, so undoing goes the other way round: unscramble first,
    // then swap. The same Scramble call does both directions, which needs the ID and attributes to
    // be unchanged between the two.
    if (scrambled)
        resfile::Scramble(ioData, size_t(inSize), ioEntry.fID, ioEntry.fAttributes);
    // The result is kept, not returned at once, so that the buffer is put back in order after a
    // failed write too.
    const bool written = _WriteAt(int64_t(ioEntry.fOffset) + int64_t(resfile::kDataHead), ioData, size_t(inSize));
    if (scrambled)
        resfile::Scramble(ioData, size_t(inSize), ioEntry.fID, ioEntry.fAttributes);
    if (fSwap)
        (void)_SwapResource(true, inType, inSize, ioData);
    return written;
}

// Writes the data to the file straight away, unlike AddResHandle, and keeps no loaded copy in the
// entry. The map, header and bit pages still wait for UpdateRes.
int16_t CPseudoResFile::AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                   const VResourceInfo* inInfo, uint32_t* outStamp, bool)
{
    // Cleared first so that every failure leaves 0 here; the real stamp is given only after the
    // data is written.
    if (outStamp != nullptr)
        *outStamp = 0;
    if (IsReadOnly())
        return _Fail(kPseudoRes_ReadOnly);
    // IDs are stored in 16 bits, so anything outside that range is refused before the cast could
    // turn it into another ID. A null inData is accepted only with size 0.
    if (inID < -32768 || inID > 32767 || inSize < 0 || (inSize > 0 && inData == nullptr))
        return _Fail(kPseudoRes_Failed);
    bool isNew = false;
    resrec& entry = _EntryFor(inType, int16_t(inID), isNew);
    fMapChanged = true;
    uint16_t kept = 0;
    if (!isNew) {
        // One attribute bit outlives the replacement; the others of the old entry are dropped.
        kept = entry.fAttributes & resfile::kAttrWasPurgeable;
        // Freed before FindPlace is called, so the new data may get the old place again.
        if (entry.fSize > 0)
            FreePlace(entry.fOffset, entry.fSize);
        if (entry.fData != nullptr)
            effhandle(entry.fData);
        entry.fData = nullptr;
    }
    const uint32_t stamp = uint32_t(VResourceInfo::GetModificationTimeAsTimeStamp(inInfo));
    entry.fStamp = stamp;
    entry.fAttributes = uint16_t(kept | resfile::kAttrChanged);
    // Sizes in the map include the head, so a resource with no data has size 8 and still takes one
    // granule.
    entry.fSize = inSize + int32_t(resfile::kDataHead);
    entry.fOffset = FindPlace(entry.fSize);
    // The caller's bytes stay as they are: a copy is converted.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(inData), static_cast<const uint8_t*>(inData) + inSize);
    if (!_WriteData(inType, entry, copy.data(), inSize)) {
        // A new entry that could not be written is no entry; its place
        // stays marked in use. A replaced one waits for the next update,
        // which has no data to write for it.
        if (isNew) {
            // The new entry is the last of its type, so pop_back removes just that one. A type
            // left with no entries goes as well.
            const int32_t position = FindType(inType);
            auto& entries = fMap[size_t(position) - 1].fEntries;
            entries.pop_back();
            if (entries.empty())
                fMap.erase(fMap.begin() + (position - 1));
        }
        return _Fail(kResFile_IOError);
    }
    // The data is on disk now, so UpdateResNoMap has nothing to do for this entry.
    entry.fAttributes &= uint16_t(~resfile::kAttrChanged);
    if (outStamp != nullptr)
        *outStamp = stamp;
    return _Fail(0);
}

// Puts the handle itself into the entry; its data is written by the next update. On success the
// entry holds inHandle and the caller must not dispose of it. The early error returns leave it
// with the caller, as SetResName's handling of a failure shows.
int16_t CPseudoResFile::AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo, bool)
{
    if (IsReadOnly())
        return _Fail(kPseudoRes_ReadOnly);
    if (inID < -32768 || inID > 32767)
        return _Fail(kPseudoRes_Failed);
    _Notify(inType, inID, 3);
    bool isNew = false;
    resrec& entry = _EntryFor(inType, int16_t(inID), isNew);
    fMapChanged = true;
    entry.fStamp = uint32_t(VResourceInfo::GetModificationTimeAsTimeStamp(inInfo));
    // Without a handle a new entry gets size 0 and no place, so there is nothing to free later. An
    // existing entry keeps its data and place and is only marked changed.
    if (inHandle == nullptr) {
        if (isNew) {
            entry.fAttributes = 0;
            entry.fSize = 0;
        } else {
            entry.fAttributes |= resfile::kAttrChanged;
        }
        return _Fail(0);
    }
    if (!isNew) {
        // Passing the handle the entry already holds is allowed; it must not go to effhandle,
        // since it is stored again just below.
        if (entry.fData != nullptr && entry.fData != inHandle)
            effhandle(entry.fData);
        if (entry.fSize > 0)
            FreePlace(entry.fOffset, entry.fSize);
        entry.fAttributes |= resfile::kAttrChanged;
    } else {
        entry.fAttributes = resfile::kAttrChanged;
    }
    entry.fData = inHandle;
    // UpdateResNoMap takes the length from fSize, not from the handle. A caller that resizes the
    // handle later has to call WriteResource so that the two agree.
    entry.fSize = GetHandleSize(inHandle) + int32_t(resfile::kDataHead);
    entry.fOffset = FindPlace(entry.fSize);
    return _Fail(0);
}

// Despite the name, no data reaches the file here: the entry is marked changed, given a new place
// if it needs one, and written by the next update.
int16_t CPseudoResFile::WriteResource(char** inHandle)
{
    if (IsReadOnly())
        return _Fail(kPseudoRes_ReadOnly);
    size_t t = 0, e = 0;
    if (!_FindRes(inHandle, t, e))
        return _Fail(kPseudoRes_UnknownHandle);
    resrec& entry = fMap[t].fEntries[e];
    entry.fStamp = resfile::NowStamp();
    _Notify(fMap[t].fType, entry.fID, 1);
    const int32_t size = GetHandleSize(inHandle) + int32_t(resfile::kDataHead);
    // The place is kept while the size needs the same number of granules. Going from 100 to 120
    // bytes stays at 128 and keeps the place; going from 100 to 130 needs 192 and moves.
    if (RoundUp(size, resfile::kGranule) != RoundUp(entry.fSize, resfile::kGranule) || entry.fSize == 0) {
        if (entry.fSize > 0)
            FreePlace(entry.fOffset, entry.fSize);
        entry.fOffset = FindPlace(size);
        fMapChanged = true;
    } else if (size != entry.fSize) {
        // The place is the same, but the map stores the exact size and so has to be written again.
        fMapChanged = true;
    }
    entry.fAttributes |= resfile::kAttrChanged;
    entry.fSize = size;
    return _Fail(0);
}

// Writes the data of changed entries and leaves the map alone. It stops at the first failure:
// entries already written have lost their mark, while the failed one and those after it keep
// theirs for the next call.
int16_t CPseudoResFile::UpdateResNoMap()
{
    if (fDescriptor < 0 || IsReadOnly())
        return _Fail(kPseudoRes_NoCurrent);
    for (restype& type : fMap) {
        for (resrec& entry : type.fEntries) {
            if ((entry.fAttributes & resfile::kAttrChanged) == 0)
                continue;
            // The handle is dereferenced only now because its block can move whenever it is
            // resized. An entry with no loaded data has nothing to write and just loses its mark.
            if (entry.fData != nullptr &&
                !_WriteData(type.fType, entry, *entry.fData, entry.fSize - int32_t(resfile::kDataHead)))
                return _Fail(kResFile_IOError);
            entry.fAttributes &= uint16_t(~resfile::kAttrChanged);
        }
    }
    return _Fail(0);
}

// Must agree with what _WriteMap puts out: 2 bytes for the type count, 6 for each type and 20 for
// each entry. Two types with three entries in all take 2 + 12 + 60 = 74 bytes.
int32_t CPseudoResFile::_MapSize() const
{
    int32_t size = 2;
    for (const restype& type : fMap)
        size += int32_t(resfile::kTypeHead + resfile::kEntrySize * type.fEntries.size());
    return size;
}

// fMapOffset must already have room for the whole map. The changed mark is cleared only after a
// full write, so a failed map is tried again.
int16_t CPseudoResFile::_WriteMap()
{
    FileBytes map(fSwap);
    map.Put16(uint16_t(fMap.size()));
    for (const restype& type : fMap) {
        map.Put16(uint16_t(type.fEntries.size()));
        map.Put32(type.fType);
        for (const resrec& entry : type.fEntries) {
            map.Put32(0);
            map.Put32(uint32_t(entry.fOffset));
            map.Put32(uint32_t(entry.fSize));
            map.Put16(entry.fAttributes);
            map.Put16(uint16_t(entry.fID));
            map.Put32(entry.fStamp);
        }
    }
    if (!_WriteAt(fMapOffset, map.Out().data(), map.Out().size()))
        return kResFile_IOError;
    fMapChanged = false;
    return 0;
}

bool CPseudoResFile::UpdateRes()
{
    if (IsReadOnly())
        return false;
    if (UpdateResNoMap() != 0)
        return false;
    if (fMapChanged) {
        const int32_t newSize = _MapSize();
        // Room for the map is reserved in steps of kMapReserve, so a map that still fits the same
        // number of steps is written over the old one.
        if (RoundUp(newSize, resfile::kMapReserve) == RoundUp(fMapSize, resfile::kMapReserve)) {
            fMapSize = newSize;
            if (_WriteMap() != 0)
                return _Fail(kResFile_IOError), false;
        } else {
            // A new place first; the old one is freed once the map is there.
            const int32_t oldOffset = fMapOffset, oldSize = fMapSize;
            // The whole rounded size is reserved, which lets the map grow inside it without moving
            // again.
            const int32_t place = FindPlace(int32_t(RoundUp(newSize, resfile::kMapReserve)));
            fMapOffset = place;
            fMapSize = newSize;
            if (_WriteMap() != 0) {
                // Back to the old place and size, so that the fields again describe the map that
                // is still in the file.
                fMapOffset = oldOffset;
                fMapSize = oldSize;
                return _Fail(kResFile_IOError), false;
            }
            FreePlace(oldOffset, int32_t(RoundUp(oldSize, resfile::kMapReserve)));
        }
    }
    // The first page table holds 1023 entries; past them it moves.
    if (fPageTableChanged && fPageTableOffset == resfile::kFirstPageTable && fPageTable.size() >= 1023) {
        // The new place is taken before the old table's room is freed, so the two can't overlap.
        const int32_t place = FindPlace(resfile::kMovedPageTableBytes);
        FreePlace(resfile::kFirstPageTable, resfile::kFirstPageTableBytes);
        fPageTableOffset = place;
    }
    // The header comes after every FindPlace call of the update, because each of them can raise
    // fEnd, and it also records the final places of the map and the page table.
    FileBytes header(fSwap);
    header.Put32(fMagic == kResFileMagic_W ? kResFileMagic_X : fMagic);
    header.Put32(uint32_t(fEnd));
    header.Put32(uint32_t(fMapOffset));
    header.Put32(uint32_t(fPageTableOffset));
    header.Put32(uint32_t(fMapSize));
    header.Out().resize(resfile::kHeaderWritten, 0);
    if (!_WriteAt(0, header.Out().data(), header.Out().size()))
        return _Fail(kResFile_IOError), false;
    for (size_t n = 0; n < fBitPages.size(); ++n) {
        bitpage& page = fBitPages[n];
        // A page that was never loaded can't have been changed. Bit pages are plain bytes, so they
        // need no conversion to the file's order.
        if (!page.fLoaded || !page.fDirty)
            continue;
        if (!_WriteAt(fPageTable[n], page.fBits.data(), page.fBits.size()))
            return _Fail(kResFile_IOError), false;
        // Cleared page by page, so after a failure only the pages not yet written are tried again.
        page.fDirty = false;
    }
    if (fPageTableChanged) {
        FileBytes table(fSwap);
        for (int32_t offset : fPageTable)
            table.Put32(uint32_t(offset));
        if (!_WriteAt(fPageTableOffset, table.Out().data(), table.Out().size()))
            return _Fail(kResFile_IOError), false;
        fPageTableChanged = false;
    }
    return _Fail(0) == 0;
}

// Takes the entry index first and the type index second. Removes the entry from the map, frees its
// place, then takes its name out of the names resource. The type and ID are copied at the start
// because the erase makes the indexes meaningless.
int16_t CPseudoResFile::_RmveRes(size_t inEntry, size_t inType)
{
    const uint32_t type = fMap[inType].fType;
    const int16_t id = fMap[inType].fEntries[inEntry].fID;
    _Notify(type, id, 4);
    // The loaded data stays with whoever holds it.
    const resrec entry = fMap[inType].fEntries[inEntry];
    auto& entries = fMap[inType].fEntries;
    entries.erase(entries.begin() + std::ptrdiff_t(inEntry));
    // The map keeps no type without entries; RemoveResources depends on this to end its loop.
    if (entries.empty())
        fMap.erase(fMap.begin() + std::ptrdiff_t(inType));
    if (entry.fSize > 0)
        FreePlace(entry.fOffset, entry.fSize);
    fMapChanged = true;
    // Its name goes too.
    if (type == kNamesType && id == kNamesID)
        return _Fail(0);
    int16_t err = 0;
    char** names = GetRes(kNamesType, kNamesID, &err);
    if (names == nullptr)
        return _Fail(0);
    std::vector<NameGroup> groups;
    // A names resource that can't be read is left as it is, and the removal still counts as done.
    if (!ReadNames(reinterpret_cast<const uint8_t*>(*names), size_t(GetHandleSize(names)), groups))
        return _Fail(0);
    bool removed = false;
    for (NameGroup& group : groups) {
        if (group.fType != type)
            continue;
        for (auto it = group.fRecords.begin(); it != group.fRecords.end(); ++it)
            if (it->first == id) {
                // The erase ends the validity of the iterator, so the loop must stop here.
                group.fRecords.erase(it);
                removed = true;
                break;
            }
        break;
    }
    if (!removed)
        return _Fail(0);
    const std::vector<uint8_t> bytes = WriteNames(groups);
    // Resizing can move the block, so *names is read again for the copy below and no earlier
    // pointer into it may be used.
    if (sethsize(names, int32_t(bytes.size())) != 0)
        return _Fail(kPseudoRes_MemFull);
    std::memcpy(*names, bytes.data(), bytes.size());
    return WriteResource(names);
}

int16_t CPseudoResFile::RemoveResource(uint32_t inType, int32_t inID)
{
    if (IsReadOnly())
        return _Fail(kPseudoRes_ReadOnly);
    size_t t = 0, e = 0;
    if (!_FindID(inType, inID, t, e))
        return _Fail(kPseudoRes_UnknownHandle);
    return _RmveRes(e, t);
}

int16_t CPseudoResFile::RemoveResources(uint32_t inType)
{
    if (IsReadOnly())
        return _Fail(kPseudoRes_ReadOnly);
    int16_t err = 0;
    // Looks the type up afresh each time, since removing an entry can shift positions in the map.
    // Entries go from the last one back, and the loop ends when the type itself has disappeared.
    for (int32_t position = FindType(inType); position != 0; position = FindType(inType)) {
        const size_t t = size_t(position) - 1;
        err = _RmveRes(fMap[t].fEntries.size() - 1, t);
        if (err != 0)
            break;
    }
    return _Fail(err);
}

// The names of all types live in one resource of type kNamesType, which is read whole, changed in
// memory and written back whole. Only a resource that is present in this store can be given a
// name.
int16_t CPseudoResFile::SetResName(uint32_t inType, int32_t inID, const VString& inName)
{
    if (IsReadOnly())
        return _Fail(kPseudoRes_ReadOnly);
    if (!FindID(inType, inID))
        return _Fail(kPseudoRes_NotFound);
    const std::vector<uint8_t> name = NameBytes(inName);
    int16_t err = 0;
    char** names = GetRes(kNamesType, kNamesID, &err);
    std::vector<NameGroup> groups;
    if (names != nullptr && !ReadNames(reinterpret_cast<const uint8_t*>(*names), size_t(GetHandleSize(names)), groups))
        groups.clear();   // a damaged names resource starts again
    auto group = std::find_if(groups.begin(), groups.end(), [&](const NameGroup& g) { return g.fType == inType; });
    if (group == groups.end()) {
        groups.push_back(NameGroup{inType, {}});
        group = groups.end() - 1;
    }
    auto record = std::find_if(group->fRecords.begin(), group->fRecords.end(),
                               [&](const auto& r) { return r.first == int16_t(inID); });
    if (record != group->fRecords.end())
        record->second = name;
    else
        group->fRecords.insert(group->fRecords.begin(), {int16_t(inID), name});
    const std::vector<uint8_t> bytes = WriteNames(groups);
    if (names == nullptr) {
        // The first name in a store creates the names resource. Once AddResHandle succeeds, the
        // entry holds the handle; if it fails, the handle is still ours and goes to effhandle.
        char** made = nouvhandle(int32_t(bytes.size()));
        if (made == nullptr)
            return _Fail(kPseudoRes_MemFull);
        std::memcpy(*made, bytes.data(), bytes.size());
        err = AddResHandle(made, kNamesType, kNamesID, nullptr, true);
        if (err != 0)
            effhandle(made);
        return _Fail(err);
    }
    if (sethsize(names, int32_t(bytes.size())) != 0)
        return _Fail(kPseudoRes_MemFull);
    std::memcpy(*names, bytes.data(), bytes.size());
    return WriteResource(names);
}

void CPseudoResFile::Close(bool inUpdate)
{
    // The update has to run while the descriptor is open and the map and pages are still in
    // memory; everything after it throws them away.
    if (inUpdate && !IsReadOnly())
        (void)UpdateRes();   // what fails stays unwritten; the store goes all the same
    _CloseFile();
    _ClearMap();
    fPageTable.clear();
    fBitPages.clear();
    CPseudoResContainer::Close(false);
}

}   // namespace ovak
