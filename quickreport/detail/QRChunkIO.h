// Typed reads of the current chunk shared by the report file's readers: each
// returns the chunk routines' code (kIFFShortChunk when the chunk holds too
// few bytes, nothing read then) and values in this machine's order.
#pragma once

#include <cstdint>

#include "formeditor/iff/CIFF_File.h"

namespace qr_detail {

inline int32_t Remaining(CIFF_File& ioFile)
{
    return ioFile.GetCurrent() != nullptr ? ioFile.GetCurrent()->Remaining() : 0;
}

[[nodiscard]] inline int32_t ReadLong(CIFF_File& ioFile, int32_t& outValue)
{
    return ioFile.IFFReadLongs(&outValue, 4);
}

[[nodiscard]] inline int32_t ReadWord(CIFF_File& ioFile, int16_t& outValue)
{
    return ioFile.IFFReadWords(&outValue, 2);
}

[[nodiscard]] inline int32_t ReadByte(CIFF_File& ioFile, uint8_t& outValue)
{
    return ioFile.IFFReadBytes(&outValue, 1);
}

[[nodiscard]] inline int32_t ReadBool(CIFF_File& ioFile, bool& outValue)
{
    uint8_t b = 0;
    int32_t err = ioFile.IFFReadBytes(&b, 1);
    if (err == kIFFOkay)
        outValue = b != 0;
    return err;
}

// A 32-bit value read into a 16-bit field (the file keeps margins, tables
// and fields as longs).
[[nodiscard]] inline int32_t ReadLongAsWord(CIFF_File& ioFile, int16_t& outValue)
{
    int32_t v = 0;
    int32_t err = ReadLong(ioFile, v);
    if (err == kIFFOkay)
        outValue = int16_t(v);
    return err;
}

}   // namespace qr_detail
