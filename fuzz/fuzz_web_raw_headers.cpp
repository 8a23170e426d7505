// fuzz-libs: web platform_network database values prefs project platform_core toolbox
// Reads arbitrary bytes as the raw header lines a CGI-style program writes
// ahead of its body. The consumed count never passes the input, and a read
// that reports the end of a header block leaves a line-end pair right
// before the consumed count.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "web/detail/VHTTPHeaderConstants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* start = reinterpret_cast<const char*>(data);
    ovak::VHTTPHeaderMultimap headers;
    size_t consumed = 0;
    bool more = ovak::WEB_PopulateArraysFromHttpHeaders(start, start + size, headers, &consumed);
    if (consumed > size)
        std::abort();
    if (!more && consumed >= 2) {
        auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
        if (!isEnd(start[consumed - 1]) || !isEnd(start[consumed - 2]))
            std::abort();
    }
    return 0;
}
