// Basic types of the toolbox core: code units, four-character codes, error
// codes and comparison results shared by every layer above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ovak {

using UniChar = uint16_t;          // one UTF-16 code unit
using VIndex = int32_t;            // positions and counts of toolbox containers
using VSize = size_t;
using OsType = uint32_t;           // four-character code, first char most significant
using VError = uint64_t;           // component signature (high 32 bits) and number (low 32)

constexpr VError VE_OK = 0;

// Builds a four-character code from a literal of exactly four characters.
constexpr OsType FourCC(const char (&s)[5])
{
    return (OsType(uint8_t(s[0])) << 24) | (OsType(uint8_t(s[1])) << 16) | (OsType(uint8_t(s[2])) << 8) |
           OsType(uint8_t(s[3]));
}

[[nodiscard]] constexpr VError MakeError(OsType component, uint32_t number)
{
    return (VError(component) << 32) | VError(number);
}
constexpr OsType ErrorComponent(VError e) { return OsType(e >> 32); }
constexpr uint32_t ErrorNumber(VError e) { return uint32_t(e & 0xFFFFFFFFu); }

// The toolbox core's own component signature and its common error numbers.
constexpr OsType kCOMPONENT_TOOLBOX = FourCC("ovak");
constexpr VError VE_MEMORY_FULL = MakeError(kCOMPONENT_TOOLBOX, 100);
constexpr VError VE_UNKNOWN_ERROR = MakeError(kCOMPONENT_TOOLBOX, 1);
constexpr VError VE_INVALID_PARAMETER = MakeError(kCOMPONENT_TOOLBOX, 2);
constexpr VError VE_UNIMPLEMENTED = MakeError(kCOMPONENT_TOOLBOX, 3);
// Streams
constexpr VError VE_STREAM_EOF = MakeError(kCOMPONENT_TOOLBOX, 200);
constexpr VError VE_STREAM_CANNOT_READ = MakeError(kCOMPONENT_TOOLBOX, 201);
constexpr VError VE_STREAM_CANNOT_WRITE = MakeError(kCOMPONENT_TOOLBOX, 202);
constexpr VError VE_STREAM_NOT_OPENED = MakeError(kCOMPONENT_TOOLBOX, 203);
constexpr VError VE_STREAM_BAD_DATA = MakeError(kCOMPONENT_TOOLBOX, 204);   // bytes that do not fit together
constexpr VError VE_STREAM_READ_ONLY = MakeError(kCOMPONENT_TOOLBOX, 205);
// Files and folders
constexpr VError VE_FILE_NOT_FOUND = MakeError(kCOMPONENT_TOOLBOX, 300);
constexpr VError VE_FILE_CANNOT_OPEN = MakeError(kCOMPONENT_TOOLBOX, 301);
constexpr VError VE_FILE_CANNOT_READ = MakeError(kCOMPONENT_TOOLBOX, 302);
constexpr VError VE_FILE_CANNOT_WRITE = MakeError(kCOMPONENT_TOOLBOX, 303);
constexpr VError VE_FILE_CANNOT_CREATE = MakeError(kCOMPONENT_TOOLBOX, 304);
constexpr VError VE_FILE_CANNOT_DELETE = MakeError(kCOMPONENT_TOOLBOX, 305);
constexpr VError VE_FILE_ALREADY_EXISTS = MakeError(kCOMPONENT_TOOLBOX, 306);
constexpr VError VE_FOLDER_NOT_FOUND = MakeError(kCOMPONENT_TOOLBOX, 320);
constexpr VError VE_FOLDER_CANNOT_CREATE = MakeError(kCOMPONENT_TOOLBOX, 321);
constexpr VError VE_FOLDER_NOT_EMPTY = MakeError(kCOMPONENT_TOOLBOX, 322);
constexpr VError VE_PATH_OUTSIDE_ROOT = MakeError(kCOMPONENT_TOOLBOX, 330);
// Parsers
constexpr VError VE_JSON_SYNTAX = MakeError(kCOMPONENT_TOOLBOX, 400);
constexpr VError VE_XML_PARSE = MakeError(kCOMPONENT_TOOLBOX, 410);

// The value with its bytes in the opposite order (for byte-order conversion
// of trivially copyable values).
template <class T>
inline T ByteSwapValue(T inValue)
{
    uint8_t b[sizeof(T)];
    std::memcpy(b, &inValue, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) {
        uint8_t t = b[i];
        b[i] = b[sizeof(T) - 1 - i];
        b[sizeof(T) - 1 - i] = t;
    }
    std::memcpy(&inValue, b, sizeof(T));
    return inValue;
}

enum CompareResult : int { CR_SMALLER = -1, CR_EQUAL = 0, CR_BIGGER = 1, CR_UNRELEVANT = 2 };

}  // namespace ovak
