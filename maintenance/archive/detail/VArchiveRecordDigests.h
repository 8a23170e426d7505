// The MD5 digests of redundancy records, eight or sixteen records at a
// time: every record's message has the same length and layout, so they run
// side by side in the lanes of one vector loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovak {

// For each of the inCount records writes to outDigests[i] (16 bytes) the
// MD5 of the record's 2,024 payload bytes (at 8) followed by its 4-byte used
// count (at 4): the digest VChecksumMD5 gives of those two runs. A digest
// may go to the record's own last 16 bytes, which are not read. At most
// inMaxLanes records (8 or 16) run side by side; every width gives the
// same digests.
void DigestArchiveRecords(const uint8_t* const* inRecords, uint8_t* const* outDigests, size_t inCount,
                          size_t inMaxLanes = 16);

}   // namespace ovak
