/*
 * Reads the blocks of a compiled database from a block source, checks them and builds the image
 * the runtime works from. The loader takes the header first, because its counts and offsets bound
 * the tables read after it, and the methods last, by the numbers one of those tables lists. The
 * first check that fails fills the refusal with the block, a link error and a reason; loading
 * stops there and the half-filled image is dropped. Later code relies on these checks instead of
 * repeating them: the code segment, for one, applies relocations at offsets accepted here.
 */
#include "compiler/runtime/detail/VCompiledCodeImage.h"

#include <algorithm>
#include <cstring>

#include "compiler/runtime/detail/VCompiledRuntime.h"
#include "compiler/sdk/Z8CCodeBlock.h"
#include "values/ChampVar.h"

namespace ovak {

namespace {

using namespace z8c_block;

// The space one variable or constant takes in a globals block; storage offsets are checked against
// it so that the whole cell fits, not just its first byte.
constexpr uint64_t kCellSize = sizeof(champvar_template<256>);
// Limits on what a header may claim before anything is allocated for it.
constexpr uint32_t kMostRoutineSlots = 1024;
// 1,048,576 methods.
constexpr uint32_t kMostMethods = 1u << 20;
// 268,435,456 bytes, applied separately to the process block, the interprocess block and the
// runtime block.
constexpr uint64_t kMostGlobalsBytes = uint64_t(256) << 20;
// The capacity word that marks a constant holding the single ":".
constexpr uint32_t kColonConstantMark = 0x18000C;
constexpr uint8_t kUnicodeTextKind = 33;

// Bounded reads of one block: every read says whether it fits.
class cci_Bytes {
public:
    // Keeps only a pointer and a size, so the vector must outlive the reader and must not be
    // resized while it is in use.
    explicit cci_Bytes(const std::vector<uint8_t>& inBytes) : fData(inBytes.data()), fSize(inBytes.size()) {}
    size_t Size() const { return fSize; }
    // Compares with what is left after inAt instead of adding, since a sum of two large values
    // could wrap and seem to fit. With 10 bytes, a read of 3 at 8 fails because only 2 are left.
    bool Fits(uint64_t inAt, uint64_t inLength) const { return inAt <= fSize && inLength <= fSize - inAt; }
    bool U8(uint64_t inAt, uint8_t& out) const
    {
        if (!Fits(inAt, 1))
            return false;
        out = fData[inAt];
        return true;
    }
    // U16 and U32 read in the machine's own byte order; the BigU16 and BigU32 forms are for fields
    // stored high byte first.
    bool U16(uint64_t inAt, uint16_t& out) const { return Native(inAt, out); }
    bool U32(uint64_t inAt, uint32_t& out) const { return Native(inAt, out); }
    bool BigU16(uint64_t inAt, uint16_t& out) const
    {
        if (!Fits(inAt, 2))
            return false;
        // High byte first: the bytes 0x01 0x02 give 0x0102, which is 258.
        out = uint16_t((fData[inAt] << 8) | fData[inAt + 1]);
        return true;
    }
    bool BigU32(uint64_t inAt, uint32_t& out) const
    {
        if (!Fits(inAt, 4))
            return false;
        out = (uint32_t(fData[inAt]) << 24) | (uint32_t(fData[inAt + 1]) << 16) | (uint32_t(fData[inAt + 2]) << 8) |
              fData[inAt + 3];
        return true;
    }
    // A length-prefixed name lying wholly in [inAt, inEnd).
    bool PString(uint64_t inAt, uint64_t inEnd, std::string& out) const
    {
        uint8_t length = 0;
        // The inAt >= inEnd test must come before the subtraction, which would otherwise wrap.
        // With inAt 10 and inEnd 14, three bytes are left after the length byte, so a length of 4
        // is refused.
        if (inEnd > fSize || inAt >= inEnd || !U8(inAt, length) || uint64_t(length) > inEnd - inAt - 1)
            return false;
        out.assign(reinterpret_cast<const char*>(fData + inAt + 1), length);
        return true;
    }
    const uint8_t* Data() const { return fData; }

private:
    template <typename T>
    bool Native(uint64_t inAt, T& out) const
    {
        if (!Fits(inAt, sizeof(T)))
            return false;
        // Copied rather than read through a cast pointer, because an offset in a block need not be
        // aligned for T.
        std::memcpy(&out, fData + inAt, sizeof(T));
        return true;
    }
    const uint8_t* fData;
    size_t fSize;
};

}   // namespace

// Spells the kind as its four bytes, highest first, then the number: kind 0x41424344 with number 7
// gives "ABCD 7".
std::string VCompiledCodeRefusal::BlockName() const
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8)
        name.push_back(char((fKind >> shift) & 0xFF));
    return name + " " + std::to_string(fNumber);
}

bool VCompiledHeader::WithUnicodeText() const { return (fFlags & kFlag_UnicodeText) != 0; }
bool VCompiledHeader::WithLogFrames() const { return (fFlags & kFlag_LogFrames) != 0; }

uint64_t VCompiledHeader::RuntimeBlockSize() const
{
    // Ten bytes for each entry follow the runtime offset, then room for a header. The sum is done
    // in 64 bits so that large header values cannot wrap before LoadHeader compares it with its
    // limit: offset 1000 with 50 entries and a 92-byte header gives 1592.
    return uint64_t(fRuntimeOffset) + uint64_t(EntryCount()) * 10 + kHeaderSize;
}

void VCompiledBlockSource_memory::SetBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t> inBytes)
{
    // A block already stored under the same kind and number is replaced.
    fBlocks[{inKind, inNumber}] = std::move(inBytes);
}

void VCompiledBlockSource_memory::RemoveBlock(uint32_t inKind, int32_t inNumber) { fBlocks.erase({inKind, inNumber}); }

// Returns false both for an absent block and for one over the size limit; outTooBig tells them
// apart. In both cases outBytes is left as it was.
bool VCompiledBlockSource_memory::ReadBlock(uint32_t inKind, int32_t inNumber, std::vector<uint8_t>& outBytes,
                                            bool& outTooBig) const
{
    outTooBig = false;
    auto found = fBlocks.find({inKind, inNumber});
    if (found == fBlocks.end())
        return false;
    if (found->second.size() > kMaxBlockSize) {
        outTooBig = true;
        return false;
    }
    outBytes = found->second;
    return true;
}

// Works backwards from the end of the block, which holds in order: the code, the method
// information, a link to that information, the relocations of four bytes each, and the trailer.
// Each step finds the position the next one needs, so the checks cannot be reordered. Success
// moves the block into outCode.
bool CheckCompiledMethodBlock(std::vector<uint8_t> inBlock, int32_t inID, VCompiledMethodCode& outCode,
                              std::string& outReason)
{
    const cci_Bytes bytes(inBlock);
    const uint64_t size = bytes.Size();
    uint32_t trailer = 0;
    // Passing this also keeps the subtraction of both sizes from the block size, further down,
    // from going below zero.
    if (size < kTrailerSize + kInfoLinkSize || !bytes.U32(size - kTrailerSize, trailer)) {
        outReason = "the block is too short for its trailer";
        return false;
    }
    // The low half of the trailer is the mark and the high half the relocation count: with the
    // unrelocated mark, a high half of 0x0003 means three relocations.
    const uint16_t mark = uint16_t(trailer & 0xFFFF);
    if (mark == kTrailer_Relocated) {
        // Addresses of another run were written into it: running it would
        // jump through them.
        outReason = "the block is marked relocated";
        return false;
    }
    // Under a mark other than the unrelocated one, the high half is ignored and the block has no
    // relocations.
    const uint64_t relocationCount = mark == kTrailer_Unrelocated ? (trailer >> 16) : 0;
    // May wrap when the count is too large for the block, for instance 65535 relocations in 100
    // bytes; the value is not used until the next test has ruled that out.
    const uint64_t relocationsAt = size - kTrailerSize - relocationCount * 4;
    if (relocationCount * 4 > size - kTrailerSize - kInfoLinkSize) {
        outReason = "the relocation count passes the block";
        return false;
    }
    uint16_t link = 0;
    (void)bytes.U16(relocationsAt - kInfoLinkSize, link);
    // The link is a signed 16-bit distance from the start of the relocations, and must point
    // backwards: 0xFFF0 is -16, so with relocations at 200 the information starts at 184.
    const int64_t back = int16_t(link);
    const int64_t infoAt = int64_t(relocationsAt) + back;
    if (back >= 0 || infoAt < 0) {
        outReason = "the method information offset lies outside the block";
        return false;
    }
    uint16_t declared = 0;
    const uint64_t infoEnd = relocationsAt - kInfoLinkSize;
    // The first word of the information says how many words follow its fixed part. The whole must
    // end before the link, which also means that the word reads below cannot fail.
    if (!bytes.U16(uint64_t(infoAt), declared) ||
        uint64_t(infoAt) + (uint64_t(kMethodInfoFixedWords) + declared) * 2 > infoEnd) {
        outReason = "the method information passes its place";
        return false;
    }
    // The code is what precedes the information, so information at 0 leaves none.
    if (infoAt == 0) {
        outReason = "the block holds no code";
        return false;
    }
    // Refusals before this point leave outCode as the caller passed it; from here on its old
    // content is gone, even if a relocation is then refused.
    outCode = VCompiledMethodCode();
    outCode.fID = inID;
    outCode.fCodeSize = uint32_t(infoAt);
    for (uint32_t w = 0; w < kMethodInfoFixedWords + declared; ++w) {
        uint16_t word = 0;
        (void)bytes.U16(uint64_t(infoAt) + w * 2, word);
        outCode.fInfo.push_back(word);
    }
    for (uint64_t r = 0; r < relocationCount; ++r) {
        uint32_t at = 0;
        (void)bytes.U32(relocationsAt + r * 4, at);
        // Covers both ends of what VCodeSegment::Map touches for a relocation: the base that lies
        // kRelocationBaseBack before it, and the 8-byte word that starts kRelocationValueOffset
        // after it. The sum is in 64 bits, so an offset near the top of 32 bits cannot wrap into
        // range.
        if (at < kRelocationBaseBack || uint64_t(at) + kRelocationValueOffset + 8 > outCode.fCodeSize) {
            outReason = "relocation " + std::to_string(r) + " lies outside the code";
            return false;
        }
        outCode.fRelocations.push_back(at);
    }
    // Moved only once everything has passed; the code stays at the front of the block, where Map
    // copies fCodeSize bytes from.
    outCode.fBlock = std::move(inBlock);
    return true;
}

class VCompiledCodeImage::Loader {
public:
    Loader(const ICompiledBlockSource& inSource, VCompiledCodeImage& ioImage, VCompiledCodeRefusal& outRefusal)
        : fSource(inSource), fImage(ioImage), fRefusal(outRefusal)
    {}

    // The order matters: LoadConstants checks cells against the variables already loaded,
    // LoadMethods walks the numbers from LoadMethodNumbers, and every step after the first uses
    // the header or what was built from it. The first step that fails ends the chain.
    bool Run()
    {
        return LoadHeader() && LoadMethodNumbers() && LoadVariables() && LoadConstants() && LoadLinkTables() &&
               LoadPlugins() && LoadFormulas() && LoadMethods();
    }

private:
    // Returns false every time, so a check can record its refusal and leave in one return
    // statement.
    bool Refuse(uint32_t inKind, int32_t inNumber, int32_t inError, std::string inReason)
    {
        fRefusal.fKind = inKind;
        fRefusal.fNumber = inNumber;
        fRefusal.fLinkError = inError;
        fRefusal.fReason = std::move(inReason);
        return false;
    }
    // For faults in a numbered table, which are reported with link error 6.
    bool RefuseTable(int32_t inNumber, std::string inReason)
    {
        return Refuse(kTablesKind, inNumber, 6, std::move(inReason));
    }

    // A block: false without refusing when it is absent and not required.
    bool Read(uint32_t inKind, int32_t inNumber, bool inRequired, std::vector<uint8_t>& outBytes, bool& outPresent)
    {
        bool tooBig = false;
        outPresent = fSource.ReadBlock(inKind, inNumber, outBytes, tooBig);
        // Tested before presence, since an oversized block also reads as not present; it is
        // refused even where the block is optional.
        if (tooBig)
            return Refuse(inKind, inNumber, 6, "the block is too large");
        if (!outPresent && inRequired)
            return Refuse(inKind, inNumber, 6, "the block is missing");
        // An optional block that is absent also ends here, with true and outPresent false, so
        // callers must look at outPresent before using the bytes.
        return true;
    }

    bool LoadHeader()
    {
        std::vector<uint8_t> block;
        bool present = false;
        if (!Read(kTablesKind, kTable_Header, true, block, present))
            return false;
        // With the size fixed, the field reads below have their bytes, which is why their results
        // are dropped.
        if (block.size() != kHeaderSize)
            return RefuseTable(kTable_Header, "the header holds " + std::to_string(block.size()) + " bytes, not 92");
        const cci_Bytes bytes(block);
        VCompiledHeader& h = fImage.fHeader;
        uint32_t versionWord = 0;
        (void)bytes.U32(kHeaderRoutineSlotsOffset, h.fRoutineSlots);
        (void)bytes.U32(kHeaderMethodCountOffset, h.fMethodCount);
        (void)bytes.U32(kHeaderProcessVariableCountOffset, h.fProcessVariableCount);
        (void)bytes.U32(kHeaderProcessSizeOffset, h.fProcessSize);
        (void)bytes.U32(kHeaderProcessOffsetOffset, h.fProcessOffset);
        (void)bytes.U32(kHeaderInterprocessVariableCountOffset, h.fInterprocessVariableCount);
        (void)bytes.U32(kHeaderInterprocessSizeOffset, h.fInterprocessSize);
        (void)bytes.U32(kHeaderRuntimeOffsetOffset, h.fRuntimeOffset);
        (void)bytes.U32(kHeaderVersionOffset, versionWord);
        (void)bytes.U32(kHeaderFlagsOffset, h.fFlags);
        // The version and the range checking bit share one header word.
        h.fVersion = HeaderVersion(versionWord);
        h.fRangeChecking = (versionWord & kHeaderRangeCheckingBit) != 0;
        // Keeps the header as it was read, before the sizes given as 0 are filled in below.
        h.fBytes = block;
        // A version or flag this runtime does not take is link error 9, while a header whose
        // figures do not hold together is 6.
        if (h.fVersion < kOldestVersion || h.fVersion > kNewestVersion)
            return Refuse(kTablesKind, kTable_Header, 9, "format version " + std::to_string(h.fVersion));
        if ((h.fFlags & kFlag_Required) == 0)
            return Refuse(kTablesKind, kTable_Header, 9, "the required flag is clear");
        // The upper limit also bounds the slot loop that follows.
        if (h.fRoutineSlots < kLeastRoutineSlots || h.fRoutineSlots > kMostRoutineSlots)
            return RefuseTable(kTable_Header, "routine slot count " + std::to_string(h.fRoutineSlots));
        // Code compiled against more routines than this runtime has would
        // call through an entry left 0: every slot from the first optional
        // one up to the count must have its routine.
        for (uint32_t slot = kLeastRoutineSlots; slot < h.fRoutineSlots; ++slot)
            if (GetRoutineForSlot(slot, h.WithUnicodeText(), h.fRoutineSlots) == nullptr)
                return RefuseTable(kTable_Header, "routine slot count " + std::to_string(h.fRoutineSlots) +
                                                      ": the code refers to routine " + std::to_string(slot) +
                                                      ", past the runtime's routine table");
        if (h.fMethodCount > kMostMethods)
            return RefuseTable(kTable_Header, "method count " + std::to_string(h.fMethodCount));
        // A size of 0 stands for the smallest block that holds the variables and the globals after
        // them. Should the sum pass 32 bits it is held at UINT32_MAX, which the limit test below
        // then refuses.
        if (h.fProcessSize == 0)
            h.fProcessSize = uint32_t(std::min<uint64_t>(uint64_t(h.fProcessOffset) + kProcessGlobalsSize, UINT32_MAX));
        if (h.fInterprocessSize == 0)
            h.fInterprocessSize = uint32_t(std::min<uint64_t>(uint64_t(h.fRuntimeOffset) + kHeaderSize, UINT32_MAX));
        // Variables lie before the process offset and the globals from it on, so the block must
        // reach at least the offset plus the globals' size. The interprocess block is tested the
        // same way around its runtime offset.
        if (uint64_t(h.fProcessOffset) + kProcessGlobalsSize > h.fProcessSize || h.fProcessSize > kMostGlobalsBytes)
            return RefuseTable(kTable_Header, "the process block size does not hold its globals");
        // The process globals hold words that other threads store whole
        // while the code runs (the stack limit): they start on a word.
        if (h.fProcessOffset % 8 != 0)
            return RefuseTable(kTable_Header, "process offset " + std::to_string(h.fProcessOffset) +
                                                  ": the process globals do not start on an 8-byte boundary");
        if (uint64_t(h.fRuntimeOffset) + kHeaderSize > h.fInterprocessSize || h.fInterprocessSize > kMostGlobalsBytes ||
            h.RuntimeBlockSize() > kMostGlobalsBytes)
            return RefuseTable(kTable_Header, "the interprocess block size does not hold its globals");
        return true;
    }

    bool LoadMethodNumbers()
    {
        std::vector<uint8_t> block;
        bool present = false;
        if (!Read(kTablesKind, kTable_MethodNumbers, true, block, present))
            return false;
        // The size must match exactly, neither short nor with bytes left over, so each read in the
        // loop fits.
        if (block.size() != uint64_t(fImage.fHeader.fMethodCount) * 4)
            return RefuseTable(kTable_MethodNumbers, "the table holds " + std::to_string(block.size() / 4) +
                                                         " methods, the header " +
                                                         std::to_string(fImage.fHeader.fMethodCount));
        const cci_Bytes bytes(block);
        for (uint32_t n = 0; n < fImage.fHeader.fMethodCount; ++n) {
            uint32_t id = 0;
            (void)bytes.U32(uint64_t(n) * 4, id);
            // The order of this table is the numbering of the methods: entry n becomes
            // fMethods[n], which GetMethod returns for number n + 1.
            fImage.fMethodNumbers.push_back(int32_t(id));
        }
        return true;
    }

    // A variable table: entries within the block, names within the pool,
    // names in order, each value cell wholly inside the area before the
    // globals (inArea bytes).
    bool LoadVariableTable(int32_t inNumber, uint32_t inCount, uint32_t inArea, std::vector<VCompiledVariable>& out)
    {
        std::vector<uint8_t> block;
        bool present = false;
        // The table may be missing only when the header counts no variables.
        if (!Read(kTablesKind, inNumber, inCount > 0, block, present))
            return false;
        if (!present)
            return true;
        const cci_Bytes bytes(block);
        // From version 39 the entries hold an offset into a pool of names placed after them; in
        // older records the name lies inside the record itself.
        const bool modern = fImage.fHeader.fVersion >= 39;
        const uint64_t record = modern ? kVarInfoEntrySize : kOldVarInfoRecordSize;
        const uint64_t poolAt = uint64_t(inCount) * record;
        // Once all records are known to fit, the fixed fields in the loop can be read without
        // testing each one.
        if (poolAt > bytes.Size())
            return RefuseTable(inNumber, std::to_string(inCount) + " variables pass the block");
        for (uint64_t v = 0; v < inCount; ++v) {
            const uint64_t at = v * record;
            VCompiledVariable var;
            uint32_t storage = 0;
            uint16_t extent = 0;
            uint8_t header = 0;
            bool named = false;
            if (modern) {
                uint32_t nameAt = 0;
                (void)bytes.U32(at + kVarInfoNameOffset, nameAt);
                // The name's offset counts from the start of the pool, which runs to the end of
                // the block.
                named = bytes.PString(poolAt + uint64_t(nameAt), bytes.Size(), var.fName);
                (void)bytes.BigU32(at + kVarInfoStorageOffset, storage);
                (void)bytes.U8(at + kVarInfoKindOffset, var.fKind);
                (void)bytes.U8(at + kVarInfoHeaderFlagOffset, header);
                (void)bytes.BigU16(at + kVarInfoExtentOffset, extent);
            } else {
                // The name must end before the storage field of its own record, so a wrong length
                // cannot take in the fields after it.
                named = bytes.PString(at, at + kOldVarInfoStorageOffset, var.fName);
                (void)bytes.BigU32(at + kOldVarInfoStorageOffset, storage);
                (void)bytes.U8(at + kOldVarInfoKindOffset, var.fKind);
                (void)bytes.U8(at + kOldVarInfoHeaderFlagOffset, header);
                (void)bytes.BigU16(at + kOldVarInfoExtentOffset, extent);
            }
            if (!named)
                return RefuseTable(inNumber, "the name of variable " + std::to_string(v) + " passes its pool");
            // Stored as 32 unsigned bits but meant as signed: 0xFFFFFFC0 is -64, a cell that
            // starts 64 bytes before the globals.
            var.fStorage = int32_t(storage);
            var.fHasHeader = header != 0;
            var.fExtent = extent;
            const int64_t offset = var.fStorage;
            // Storage counts backwards from the globals. With inArea 1000, -1000 is the first byte
            // of the block and -1001 lies before it; at the other end the distance must be at
            // least one cell, or the value would run into the globals.
            if (offset >= 0 || -offset > int64_t(inArea) || uint64_t(-offset) < kCellSize)
                return RefuseTable(inNumber, "variable " + var.fName + " lies outside its block");
            // The order is strict, so two variables of the same name are refused too.
            if (!out.empty() && !(out.back().fName < var.fName))
                return RefuseTable(inNumber, "the variables are not in name order");
            out.push_back(std::move(var));
        }
        return true;
    }

    bool LoadVariables()
    {
        const VCompiledHeader& h = fImage.fHeader;
        // Each kind of variable fills the space before its own globals, hence the process offset
        // for one table and the runtime offset for the other.
        return LoadVariableTable(kTable_ProcessVariables, h.fProcessVariableCount, h.fProcessOffset,
                                 fImage.fProcessVariables) &&
               LoadVariableTable(kTable_InterprocessVariables, h.fInterprocessVariableCount, h.fRuntimeOffset,
                                 fImage.fInterprocessVariables);
    }

    bool LoadConstants()
    {
        const uint32_t area = fImage.fHeader.fRuntimeOffset;
        std::vector<uint8_t> image, slots, pool;
        bool withImage = false, withSlots = false, withPool = false;
        if (!Read(kTablesKind, kTable_InterprocessImage, false, image, withImage) ||
            !Read(kTablesKind, kTable_ConstantSlots, false, slots, withSlots) ||
            !Read(kTablesKind, kTable_StringPool, false, pool, withPool))
            return false;
        if (withPool) {
            // The pool is made of 16-bit units, so 10 bytes give 5 of them.
            if (pool.size() % 2 != 0)
                return RefuseTable(kTable_StringPool, "the pool holds an odd number of bytes");
            fImage.fStringPool.resize(pool.size() / 2);
            if (!pool.empty())   // an empty vector's data may be null, which memcpy never takes
                std::memcpy(fImage.fStringPool.data(), pool.data(), pool.size());
        }
        if (!withImage || !withSlots)
            return true;   // the image is used only with its constant slots
        // The image may be shorter than the area; the cells past its end are then skipped by the
        // checks below.
        if (image.size() > area)
            return RefuseTable(kTable_InterprocessImage, "the image is larger than the interprocess variables");
        if (slots.size() % 4 != 0)
            return RefuseTable(kTable_ConstantSlots, "the slots are not whole 32-bit offsets");
        const cci_Bytes cells(image);
        for (uint64_t at = 0; at < slots.size(); at += 4) {
            uint32_t offset = 0;
            std::memcpy(&offset, slots.data() + at, 4);
            // The slot's cell must lie in the interprocess area, though not necessarily in the
            // image: past the image the reads below fail and the text check is passed over.
            if (uint64_t(offset) + kCellSize > area)
                return RefuseTable(kTable_ConstantSlots, "constant slot " + std::to_string(at / 4) +
                                                             " lies outside the interprocess variables");
            uint8_t kind = 0;
            uint32_t length = 0, capacity = 0, first = 0;
            // For a text constant, the length, the capacity and the first unit are read from the
            // cell, and the text must end inside the pool: first 10 with length 5 needs 15 units,
            // so a pool of 14 is refused. Empty texts and cells with the colon mark are not tested
            // against the pool.
            if (cells.U8(offset, kind) && kind == kUnicodeTextKind && cells.U32(uint64_t(offset) + 2, length) &&
                cells.U32(uint64_t(offset) + 14, capacity) && cells.U32(uint64_t(offset) + 18, first) &&
                capacity != kColonConstantMark && length > 0 && uint64_t(first) + length > fImage.fStringPool.size())
                return RefuseTable(kTable_ConstantSlots,
                                   "constant slot " + std::to_string(at / 4) + " passes the string pool");
            fImage.fConstantSlots.push_back(offset);
        }
        // Stored before the next check, which reads the image from fImage.
        fImage.fInterprocessImage = std::move(image);
        return CheckInterprocessCells();
    }

    // The interprocess variables' cells as the image sets them: a cell of
    // an array kind must be of its variable's kind, and empty (its count
    // and elements' handle 0: an address read from the file would be
    // followed); a cell left 0 or undefined is set by the code.
    bool CheckInterprocessCells()
    {
        const std::vector<uint8_t>& image = fImage.fInterprocessImage;
        const cci_Bytes cells(image);
        for (const VCompiledVariable& var : fImage.fInterprocessVariables) {
            // Turns the backwards offset into a position in the image: runtime offset 1000 and
            // storage -64 give 936. LoadVariableTable has already made sure that the result is not
            // negative.
            const uint64_t at = uint64_t(int64_t(fImage.fHeader.fRuntimeOffset) + var.fStorage);
            uint8_t kind = 0;
            if (!cells.U8(at, kind) || kind == 0 || kind == CV_Undefined)
                continue;   // past the image or unset: the code sets it
            // Two different kinds are accepted as long as neither is an array.
            if (kind != var.fKind && (IsArrayKind(kind) || IsArrayKind(var.fKind)))
                return RefuseTable(kTable_InterprocessImage, "variable " + var.fName + " is of kind " +
                                                                 std::to_string(var.fKind) +
                                                                 " but its cell holds one of kind " +
                                                                 std::to_string(kind) + ", an array of another kind");
            if (!IsArrayKind(kind))
                continue;
            // The 12 bytes after the first two of the cell hold the array's count and handle; all
            // of them must be in the image before they can be looked at.
            constexpr uint64_t kArrayWordsAt = 2, kArrayWordsSize = 12;
            if (!cells.Fits(at + kArrayWordsAt, kArrayWordsSize))
                return RefuseTable(kTable_InterprocessImage,
                                   "the array cell of variable " + var.fName + " passes the image");
            const uint8_t* words = cells.Data() + at + kArrayWordsAt;
            if (std::any_of(words, words + kArrayWordsSize, [](uint8_t b) { return b != 0; }))
                return RefuseTable(kTable_InterprocessImage,
                                   "the array of variable " + var.fName + " is not empty in the image");
        }
        return true;
    }

    // Reads the imports or the exports, which share one layout: three counts, n entries, m
    // signature words of 16 bits and s bytes of names.
    bool LoadLinkTable(int32_t inNumber, std::vector<VCompiledLinkEntry>& out)
    {
        std::vector<uint8_t> block;
        bool present = false;
        if (!Read(kTablesKind, inNumber, true, block, present))
            return false;
        const cci_Bytes bytes(block);
        uint32_t n = 0, m = 0, s = 0;
        if (!bytes.U32(0, n) || !bytes.U32(4, m) || !bytes.U32(8, s))
            return RefuseTable(inNumber, "the table is too short for its counts");
        const uint64_t signaturesAt = kLinkBlockHeaderSize + uint64_t(n) * kLinkEntrySize;
        const uint64_t namesAt = signaturesAt + uint64_t(m) * 2;
        // The three counts must account for every byte. They are 32-bit values summed in 64 bits,
        // so no choice of counts can wrap round to the right size.
        if (namesAt + s != bytes.Size())
            return RefuseTable(inNumber, "the counts do not match the block's size");
        for (uint64_t e = 0; e < n; ++e) {
            const uint64_t at = kLinkBlockHeaderSize + e * kLinkEntrySize;
            VCompiledLinkEntry entry;
            uint32_t value = 0, nameAt = 0, signature = 0;
            (void)bytes.U32(at + kLinkEntrySlotOffset, entry.fSlot);
            (void)bytes.U32(at + kLinkEntryValueOffset, value);
            (void)bytes.U32(at + kLinkEntryNameOffset, nameAt);
            (void)bytes.U32(at + kLinkEntrySignatureOffset, signature);
            entry.fValue = int32_t(value);
            if (!bytes.PString(namesAt + nameAt, namesAt + s, entry.fName))
                return RefuseTable(inNumber, "the name of entry " + std::to_string(e) + " passes its pool");
            uint16_t declared = 0;
            // The signature starts one word after the index the entry gives: index 4 means that
            // the words are taken from 5 on.
            const uint64_t first = uint64_t(signature) + 1;
            // The fixed words are tested first, so that the count of declared words is read from
            // inside the signature area; the second test then adds that count.
            if (first + kSignatureFixedWords > m || !bytes.U16(signaturesAt + first * 2, declared) ||
                first + kSignatureFixedWords + declared > m)
                return RefuseTable(inNumber, "the signature of " + entry.fName + " passes the signature words");
            for (uint64_t w = 0; w < kSignatureFixedWords + declared; ++w) {
                uint16_t word = 0;
                (void)bytes.U16(signaturesAt + (first + w) * 2, word);
                entry.fSignature.push_back(word);
            }
            out.push_back(std::move(entry));
        }
        return true;
    }

    // Laid out like the link tables but with two counts, and without signatures.
    bool LoadComponents()
    {
        std::vector<uint8_t> block;
        bool present = false;
        if (!Read(kTablesKind, kTable_Components, true, block, present))
            return false;
        const cci_Bytes bytes(block);
        uint32_t n = 0, s = 0;
        if (!bytes.U32(0, n) || !bytes.U32(4, s))
            return RefuseTable(kTable_Components, "the table is too short for its counts");
        const uint64_t namesAt = kComponentBlockHeaderSize + uint64_t(n) * kComponentEntrySize;
        if (namesAt + s != bytes.Size())
            return RefuseTable(kTable_Components, "the counts do not match the block's size");
        // Only version 38 puts a byte after each component's name, giving its routine slots.
        const bool withSlotByte = fImage.fHeader.fVersion == 38;
        for (uint64_t e = 0; e < n; ++e) {
            const uint64_t at = kComponentBlockHeaderSize + e * kComponentEntrySize;
            VCompiledComponent component;
            uint32_t nameAt = 0;
            (void)bytes.U32(at, component.fSlot);
            (void)bytes.U32(at + 4, nameAt);
            const uint64_t nameEnd = namesAt + s;
            // The name must be read first, because its length places the extra byte: a 3-letter
            // name at 10 has its length at 10, its letters at 11 to 13 and the byte at 14.
            if (!bytes.PString(namesAt + nameAt, nameEnd, component.fName) ||
                (withSlotByte && !bytes.U8(namesAt + nameAt + 1 + component.fName.size(), component.fRoutineSlots)))
                return RefuseTable(kTable_Components,
                                   "the name of component " + std::to_string(e) + " passes its pool");
            // Slot 0 in a link entry means the database itself, so no component may claim it.
            if (component.fSlot == 0)
                return RefuseTable(kTable_Components, "component " + component.fName + " takes the database's slot");
            fImage.fComponents.push_back(std::move(component));
        }
        return true;
    }

    // All three tables are loaded before the checks, since an import may name any component.
    bool LoadLinkTables()
    {
        if (!LoadLinkTable(kTable_Imports, fImage.fImports) || !LoadLinkTable(kTable_Exports, fImage.fExports) ||
            !LoadComponents())
            return false;
        const VCompiledHeader& h = fImage.fHeader;
        // An export must belong to the database and name an entry after the runtime's routines:
        // with 300 routine slots and 350 entries, the values 300 to 349 pass.
        for (const VCompiledLinkEntry& e : fImage.fExports)
            if (e.fSlot != 0 || e.fValue < int32_t(h.fRoutineSlots) || e.fValue >= int32_t(h.EntryCount()))
                return RefuseTable(kTable_Exports, "export " + e.fName + " names routine " + std::to_string(e.fValue) +
                                                       ", past the table");
        // Places count from 0, so with three imports the values 0 to 2 are accepted.
        for (const VCompiledLinkEntry& e : fImage.fImports) {
            // Each import fills one place of the method link map.
            if (e.fValue < 0 || uint64_t(e.fValue) >= fImage.fImports.size())
                return RefuseTable(kTable_Imports, "import " + e.fName + " fills place " + std::to_string(e.fValue) +
                                                       ", past the link map");
            const bool known =
                e.fSlot == 0 || std::any_of(fImage.fComponents.begin(), fImage.fComponents.end(),
                                            [&e](const VCompiledComponent& c) { return c.fSlot == e.fSlot; });
            if (!known)
                return RefuseTable(kTable_Imports, "import " + e.fName + " names no component");
        }
        return true;
    }

    bool LoadPlugins()
    {
        std::vector<uint8_t> block;
        bool present = false;
        if (!Read(kTablesKind, kTable_Plugins, false, block, present))
            return false;
        if (!present)
            return true;
        const cci_Bytes bytes(block);
        uint32_t n = 0;
        if (!bytes.U32(0, n))
            return RefuseTable(kTable_Plugins, "the list is too short for its count");
        // Four bytes of identifier and one skipped byte for each plug-in follow the count: with
        // three plug-ins the names start at 19.
        uint64_t at = 4 + uint64_t(n) * 5;   // the identifiers, then the skipped bytes
        if (at > bytes.Size())
            return RefuseTable(kTable_Plugins, std::to_string(n) + " plug-ins pass the block");
        for (uint64_t p = 0; p < n; ++p) {
            VCompiledPlugin plugin;
            uint32_t id = 0;
            uint16_t units = 0;
            (void)bytes.U32(4 + p * 4, id);
            plugin.fID = int32_t(id);
            // Each name is a count of 16-bit units followed by the units. Names have no table of
            // offsets, so each one's place is known only after the one before it has been read.
            if (!bytes.U16(at, units) || !bytes.Fits(at + 2, uint64_t(units) * 2))
                return RefuseTable(kTable_Plugins, "the name of plug-in " + std::to_string(p) + " passes the block");
            plugin.fName.resize(units);
            // Copied as bytes because the units may start at an odd offset.
            std::memcpy(plugin.fName.data(), bytes.Data() + at + 2, size_t(units) * 2);
            // A name of 6 units moves the position on by 14 bytes.
            at += 2 + uint64_t(units) * 2;
            fImage.fPlugins.push_back(std::move(plugin));
        }
        return true;
    }

    bool LoadFormulas()
    {
        bool present = false;
        // Read straight into the image; a database without formulas has no such block and leaves
        // the stream empty.
        if (!Read(kTablesKind, kTable_Formulas, false, fImage.fFormulas, present))
            return false;
        // A stream that is present but too short is refused with link error 0, unlike the other
        // tables.
        if (present && fImage.fFormulas.size() < 10)
            return Refuse(kTablesKind, kTable_Formulas, 0, "the formula stream is shorter than 10 bytes");
        return true;
    }

    bool LoadMethods()
    {
        for (int32_t id : fImage.fMethodNumbers) {
            std::vector<uint8_t> block;
            bool present = false;
            // A number listed in the table without its code block refuses the whole image.
            if (!Read(kMethodKind, id, true, block, present))
                return false;
            VCompiledMethodCode code;
            std::string reason;
            if (!CheckCompiledMethodBlock(std::move(block), id, code, reason))
                return Refuse(kMethodKind, id, 6, reason);
            // The index is taken before the method is added, so it is the position the method is
            // about to get. If a number is listed twice, the index keeps the first while both stay
            // in fMethods, which keeps the numbering of GetMethod in step with the table.
            fImage.fMethodIndex.emplace(id, fImage.fMethods.size());
            fImage.fMethods.push_back(std::move(code));
        }
        return true;
    }

    const ICompiledBlockSource& fSource;
    VCompiledCodeImage& fImage;
    VCompiledCodeRefusal& fRefusal;
};

std::unique_ptr<VCompiledCodeImage> VCompiledCodeImage::Load(const ICompiledBlockSource& inSource,
                                                             VCompiledCodeRefusal& outRefusal)
{
    // Cleared first, so that after a success the refusal holds nothing from an earlier load.
    outRefusal = VCompiledCodeRefusal();
    auto image = std::unique_ptr<VCompiledCodeImage>(new VCompiledCodeImage());
    Loader loader(inSource, *image, outRefusal);
    // The image is freed on return, with whatever had been loaded into it.
    if (!loader.Run())
        return nullptr;
    return image;
}

// Numbers count from 1, so 0 and numbers past the last method give null. The pointer leads into
// the image and lasts no longer than it does.
const VCompiledMethodCode* VCompiledCodeImage::GetMethod(uint32_t inNumber) const
{
    if (inNumber == 0 || inNumber > fMethods.size())
        return nullptr;
    return &fMethods[inNumber - 1];
}

// Looks up by the method's own identifier instead of its place in the table; an identifier that
// was not loaded gives null.
const VCompiledMethodCode* VCompiledCodeImage::GetMethodByID(int32_t inID) const
{
    auto found = fMethodIndex.find(inID);
    return found != fMethodIndex.end() ? &fMethods[found->second] : nullptr;
}

}   // namespace ovak
