/*
 * Turns a method's compiled code into memory the processor can run. Map copies the code into fresh
 * pages, adjusts its relocated words to the address it landed at, and only then makes the pages
 * executable. The segment it returns owns the pages, and its destructor unmaps them. A failure
 * returns null with the reason in outReason and leaves nothing mapped.
 */
#include "compiler/runtime/detail/VCodeSegment.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "compiler/runtime/detail/VCompiledCodeImage.h"
#include "compiler/sdk/Z8CCodeBlock.h"

namespace ovak {

VCodeSegment::~VCodeSegment()
{
    if (fCode != nullptr)
        (void)::munmap(fCode, fMappedSize);
}

std::unique_ptr<VCodeSegment> VCodeSegment::Map(const VCompiledMethodCode& inCode, std::string& outReason)
{
    const size_t codeSize = inCode.fCodeSize;
    if (codeSize == 0 || codeSize > inCode.fBlock.size()) {
        outReason = "the method holds no code";
        return nullptr;
    }
    const long page = ::sysconf(_SC_PAGESIZE);
    const size_t pageSize = page > 0 ? size_t(page) : 4096;
    // Rounds up to whole pages: 5000 bytes of code with 4096-byte pages take 8192. The destructor
    // unmaps by this size, not by the code's.
    const size_t mapped = (codeSize + pageSize - 1) / pageSize * pageSize;
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        outReason = std::string("no memory for the code: ") + std::strerror(errno);
        return nullptr;
    }
    auto* code = static_cast<uint8_t*>(memory);
    std::memcpy(code, inCode.fBlock.data(), codeSize);
    // The loader checked that each value lies inside the code. Applied last
    // first, as the compiler lists them.
    for (auto r = inCode.fRelocations.rbegin(); r != inCode.fRelocations.rend(); ++r) {
        uint8_t* value = code + *r + z8c_block::kRelocationValueOffset;
        uint64_t word = 0;
        std::memcpy(&word, value, sizeof word);
        // The stored value counts from the place kRelocationBaseBack before the relocation; adding
        // that place's address makes it absolute.
        word += reinterpret_cast<uintptr_t>(code + *r - z8c_block::kRelocationBaseBack);
        std::memcpy(value, &word, sizeof word);
    }
    // The pages stop being writable here, so the copy and the relocations must come before.
    if (::mprotect(memory, mapped, PROT_READ | PROT_EXEC) != 0) {
        outReason = std::string("the code cannot be made executable: ") + std::strerror(errno);
        (void)::munmap(memory, mapped);
        return nullptr;
    }
    // x86_64 keeps its instruction cache coherent with stores; the builtin
    // costs nothing there and keeps the rule visible.
    __builtin___clear_cache(reinterpret_cast<char*>(code), reinterpret_cast<char*>(code + codeSize));
    return std::unique_ptr<VCodeSegment>(new VCodeSegment(code, codeSize, mapped));
}

}   // namespace ovak
