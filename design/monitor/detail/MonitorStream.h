// Helpers the readers of the monitor data stream share: the errors of a
// missing stream and the check that a count read from the stream fits in
// the bytes that remain, made before anything is allocated for it.
#pragma once

#include <cstdint>

#include "platform/core/VStream.h"

namespace ovak::monitor_detail {

// A record read from or written to no stream at all.
constexpr VError kReadNoStream = VE_STREAM_NOT_OPENED;
constexpr VError kWriteNoStream = VE_STREAM_BAD_DATA;

// Whether inCount items of at least inBytesEach bytes can still be in the
// stream: a negative count, or one the remaining bytes cannot hold, is a
// lie of the input.
inline bool Fits(const VStream* inStream, int64_t inCount, int64_t inBytesEach)
{
    if (inCount < 0 || inBytesEach <= 0)
        return false;
    return inCount <= inStream->GetRemaining() / inBytesEach;
}

}   // namespace ovak::monitor_detail
