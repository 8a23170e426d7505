/*
 * Lays out compiled methods as the binary blocks the runtime reads. MethodBlock extends a copy of
 * a method's machine code with the data needed to describe and relocate it, and DatabaseBlocksOf
 * calls it per method while building the tables that describe the whole set. The inputs stay
 * unchanged and no state is kept between calls.
 */
#include "compiler/z8c/Z8CBlocks.h"

#include <algorithm>
#include <cstring>

#include "compiler/sdk/Z8CCodeBlock.h"

namespace z8c {

namespace {

void blk_Put32(Block& ioBlock, size_t inAt, uint32_t inValue) { std::memcpy(ioBlock.data() + inAt, &inValue, 4); }

void blk_Append16(Block& ioBlock, uint16_t inValue)
{
    ioBlock.push_back(uint8_t(inValue & 0xFF));
    ioBlock.push_back(uint8_t(inValue >> 8));
}

void blk_Append32(Block& ioBlock, uint32_t inValue)
{
    ioBlock.resize(ioBlock.size() + 4);
    blk_Put32(ioBlock, ioBlock.size() - 4, inValue);
}

// An empty link table: no entries, no signature words, no names.
Block blk_EmptyLinkTable() { return Block(z8c_block::kLinkBlockHeaderSize, 0); }

}   // namespace

Block MethodBlock(const MethodCode& inCode)
{
    Block block = inCode.fCode;
    for (uint16_t word : inCode.fInfo)
        blk_Append16(block, word);
    // Leads back from just after itself to the first information word: three words give -(6 + 2) =
    // -8, stored as 0xFFF8.
    blk_Append16(block, uint16_t(-int32_t(inCode.fInfo.size() * 2 + z8c_block::kInfoLinkSize)));
    for (uint32_t at : inCode.fRelocations)
        blk_Append32(block, at);
    blk_Append32(block, (uint32_t(inCode.fRelocations.size()) << 16) | z8c_block::kTrailer_Unrelocated);
    return block;
}

DatabaseBlocks DatabaseBlocksOf(const std::vector<CompiledMethod>& inMethods, uint32_t inRoutineSlots,
                                bool inRangeChecking)
{
    using namespace z8c_block;
    DatabaseBlocks blocks;
    // Fields left at zero count: a process size of 0 makes the runtime derive it from the process
    // offset.
    Block header(kHeaderSize, 0);
    blk_Put32(header, kHeaderRoutineSlotsOffset, inRoutineSlots);
    blk_Put32(header, kHeaderMethodCountOffset, uint32_t(inMethods.size()));
    blk_Put32(header, kHeaderVersionOffset, kNewestVersion | (inRangeChecking ? kHeaderRangeCheckingBit : 0));
    blk_Put32(header, kHeaderFlagsOffset, kFlag_UnicodeText | kFlag_Required | kFlag_LogFrames);
    // The variable sites lie before the process globals.
    uint64_t sites = 0;
    // The area must reach the highest site end, not the sum of counts: first site 4 with 3 sites
    // needs 7, so 7 * 32 = 224 bytes.
    for (const CompiledMethod& m : inMethods)
        sites = std::max<uint64_t>(sites, uint64_t(m.fCode.fFirstVariableSite) + m.fCode.fVariableSites);
    blk_Put32(header, kHeaderProcessOffsetOffset, uint32_t(sites * kVariableSiteSize));
    blocks.fTables.emplace_back(kTable_Header, std::move(header));
    Block numbers;
    for (const CompiledMethod& m : inMethods) {
        // Numbers follow the order of inMethods, as the code blocks do.
        blk_Append32(numbers, uint32_t(m.fID));
        blocks.fMethods.emplace_back(m.fID, MethodBlock(m.fCode));
    }
    blocks.fTables.emplace_back(kTable_MethodNumbers, std::move(numbers));
    blocks.fTables.emplace_back(kTable_Imports, blk_EmptyLinkTable());
    blocks.fTables.emplace_back(kTable_Exports, blk_EmptyLinkTable());
    blocks.fTables.emplace_back(kTable_Components, Block(kComponentBlockHeaderSize, 0));
    return blocks;
}

}   // namespace z8c
