// fuzz-libs: compiler platform_core toolbox
// Feeds the loader of compiled code hostile blocks: the input is a list of
// records (a tag byte, a 16-bit length, the bytes) that replace blocks of a
// well-formed set when the first byte's bit 0 is set, or make up the whole
// set otherwise. A tag below 0x80 names table "IX64" -(tag % 12), a higher
// one the method block "MX64" (tag & 0x7F); length 0xFFFF removes the
// block. Whatever loads has each of its methods mapped (never run): only
// checked code is ever placed in executable memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler/runtime/detail/VCodeSegment.h"
#include "compiler/runtime/detail/VCompiledCodeImage.h"
#include "tests/compiler/support/CompiledBlocks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ovak::VCompiledBlockSource_memory source;
    if ((data[0] & 1) != 0) {
        compiler_test::CompiledBlocks blocks;
        blocks.fMethods = {1, 2};
        blocks.Fill(source);
    }
    size_t at = 1;
    while (size - at >= 3) {
        const uint8_t tag = data[at];
        const size_t length = size_t(data[at + 1]) | (size_t(data[at + 2]) << 8);
        at += 3;
        const uint32_t kind = tag < 0x80 ? z8c_block::kTablesKind : z8c_block::kMethodKind;
        const int32_t number = tag < 0x80 ? -int32_t(tag % 12) : int32_t(tag & 0x7F);
        if (length == 0xFFFF) {
            source.RemoveBlock(kind, number);
            continue;
        }
        const size_t taken = length < size - at ? length : size - at;
        source.SetBlock(kind, number, std::vector<uint8_t>(data + at, data + at + taken));
        at += taken;
    }
    ovak::VCompiledCodeRefusal refusal;
    auto image = ovak::VCompiledCodeImage::Load(source, refusal);
    if (!image) {
        if (refusal.fReason.empty() || refusal.BlockName().size() < 6)
            __builtin_trap();
        return 0;
    }
    for (uint32_t n = 1; n <= image->GetHeader().fMethodCount; ++n) {
        const ovak::VCompiledMethodCode* code = image->GetMethod(n);
        if (code == nullptr || code->fCodeSize == 0 || code->fCodeSize > code->fBlock.size())
            __builtin_trap();
        std::string reason;
        (void)ovak::VCodeSegment::Map(*code, reason);
    }
    return 0;
}
