// The archive file on disk: the writer and reader of the logical archive
// over the filter stack (compression, redundancy, interlacing, segment
// cutter). The writer records its four settings in the first segment
// file's header; the reader builds the same stack from that header.
#pragma once

#include <memory>
#include <vector>

#include "maintenance/archive/VArchiveFilters.h"
#include "maintenance/archive/VArchiveStream.h"

namespace ovak {

class VArchiveStreamWrapper : public VArchiveStream {
public:
    VArchiveStreamWrapper();
    ~VArchiveStreamWrapper() override;

    // 1 LZ3A, 2 the sliding-dictionary codec, anything else none.
    void SetCompressionMode(int32_t inMode) { fCompression = inMode; }
    // Data records per parity record; 0 for none.
    void SetRedundancy(uint32_t inRecords) { fRedundancy = inRecords; }
    // Interlacing step; 0 for none.
    void SetInterlacing(uint32_t inStep) { fInterlacing = inStep; }
    // Bytes per segment file; 0 for one file of any size.
    void SetSegmentSize(uint64_t inSize) { fSegmentSize = inSize; }

    // Needs the destination file: the segment files go beside it.
    [[nodiscard]] VError Proceed() override;

private:
    int32_t fCompression = 0;
    uint32_t fRedundancy = 0;
    uint32_t fInterlacing = 0;
    uint64_t fSegmentSize = 0;
    std::vector<std::unique_ptr<VStream>> fFilters;   // in the order built
};

class VArchiveUnStreamWrapper : public VArchiveUnStream {
public:
    VArchiveUnStreamWrapper();
    ~VArchiveUnStreamWrapper() override;

    [[nodiscard]] VError Proceed() override;
    [[nodiscard]] VError ProceedCatalog() override;
    [[nodiscard]] VError ProceedFile() override;
    // The segment file read last (the archive file itself before any read):
    // where a damaged archive stopped the read.
    VFilePath GetCurrentSegmentPath() const;

private:
    void _Release();

    bool fCatalogRead = false;
    std::vector<std::unique_ptr<VStream>> fFilters;   // in the order built; the last is the top
};

}   // namespace ovak
