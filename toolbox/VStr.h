// VStr<N>: a toolbox string with N more code units of inline room placed
// right after the base object, so that texts up to the base's own room plus
// N units need no heap buffer. Instantiated with N = 4, 8, 15, 31, 63, 80,
// 255 and 1000.
#pragma once

#include <cstddef>

#include "platform/core/VString.h"

namespace ovak {

namespace detail {
// The base string's inline room must end exactly where the object ends, so
// that the room a VStr adds continues it without a gap.
constexpr bool VStr_BaseEndsWithInlineRoom()
{
    return sizeof(VString) % alignof(UniChar) == 0 && sizeof(VString) == VString::_InlineRoomEnd();
}
}  // namespace detail

template <VIndex N>
class VStr : public VString {
    static_assert(N > 0, "VStr adds at least one unit");
    static_assert(detail::VStr_BaseEndsWithInlineRoom(), "the base string's inline room must end the object");

public:
    VStr() : VString() { _Init(); }
    VStr(const char* inCString) : VString()
    {
        _Init();
        FromCString(inCString);
    }
    VStr(const VString& inString) : VString()
    {
        _Init();
        FromString(inString);
    }
    VStr(const VStr& inString) : VString()
    {
        _Init();
        FromString(inString);
    }
    explicit VStr(UniChar inChar) : VString()
    {
        _Init();
        FromUniString(&inChar, 1);
    }
    VStr(const UniChar* inUniCString) : VString()
    {
        _Init();
        FromUniCString(inUniCString);
    }

    VStr& operator=(const VStr& inOther)
    {
        VString::operator=(inOther);
        return *this;
    }
    using VString::operator=;

private:
    void _Init()
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(VStr, fExtraRoom) == sizeof(VString), "the added room must follow the base string");
#pragma GCC diagnostic pop
        fExtraRoom[0] = 0;
        _AddInlineRoom(N);
    }

    UniChar fExtraRoom[N];
};

}  // namespace ovak
