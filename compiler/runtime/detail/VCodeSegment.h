// The machine code of one compiled method, placed in memory of its own to
// run: the code is copied into anonymous writable memory, its relocations
// are applied there, and the memory is then made readable and executable.
// It is never writable and executable at once. The memory is released with
// the segment.
// Thread rule: a segment is made by one thread (under the loader's lock)
// and then only read and run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ovak {

struct VCompiledMethodCode;

class VCodeSegment {
public:
    ~VCodeSegment();
    VCodeSegment(const VCodeSegment&) = delete;
    VCodeSegment& operator=(const VCodeSegment&) = delete;

    // The code of a checked method block, relocated to where it now lies;
    // null with a reason when memory cannot be had or protected.
    static std::unique_ptr<VCodeSegment> Map(const VCompiledMethodCode& inCode, std::string& outReason);

    const uint8_t* GetCode() const { return fCode; }
    size_t GetCodeSize() const { return fCodeSize; }
    // Bytes reserved (whole pages).
    size_t GetMappedSize() const { return fMappedSize; }

private:
    VCodeSegment(uint8_t* inCode, size_t inCodeSize, size_t inMappedSize)
        : fCode(inCode), fCodeSize(inCodeSize), fMappedSize(inMappedSize)
    {}
    uint8_t* fCode;
    size_t fCodeSize;
    size_t fMappedSize;
};

}   // namespace ovak
