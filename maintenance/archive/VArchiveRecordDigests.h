// The MD5 digests of redundancy records, eight records at a time: every
// record's message has the same length and layout, so the eight run side
// by side in the lanes of one vector loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovak {

// For each of the inCount records writes to outDigests[i] (16 bytes) the
// MD5 of the record's 2,024 payload bytes (at 8) followed by its 4-byte used
// count (at 4): the digest VChecksumMD5 gives of those two runs. A digest
// may go to the record's own last 16 bytes, which are not read.
void DigestArchiveRecords(const uint8_t* const* inRecords, uint8_t* const* outDigests, size_t inCount);

}   // namespace ovak
