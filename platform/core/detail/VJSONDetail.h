// What the JSON model's text and binary forms share: the nesting limit of
// every reader, the escapes of the text form, and the room its reader and
// writer write units into.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VTypes.h"

namespace ovak {

namespace detail {

// Deepest nesting of arrays and objects that a reader accepts.
constexpr int kJSONMaxDepth = 512;

// The letters of the two-character escapes, and the units they stand for.
inline constexpr char kJSONEscapeLetters[] = "\"\\/bfnrt";
inline constexpr char kJSONEscapedUnits[] = "\"\\/\b\f\n\r\t";
constexpr size_t kJSONEscapeCount = sizeof kJSONEscapeLetters - 1;

// Units written a run at a time into a block: Room makes sure the block
// holds inCount more, through Derived::Grow when it is full (which throws
// std::bad_alloc when there is no memory).
template <class Derived>
class JSONUnitRoom {
public:
    UniChar* Room(size_t inCount)
    {
        if (fCapacity - fSize < inCount)
            static_cast<Derived*>(this)->Grow(inCount);
        return fData + fSize;
    }
    void Added(size_t inCount) { fSize += inCount; }
    void Push(UniChar inUnit)
    {
        *Room(1) = inUnit;
        ++fSize;
    }

protected:
    UniChar* fData = nullptr;   // the block
    size_t fSize = 0;           // units written in it
    size_t fCapacity = 0;
};

}  // namespace detail
}  // namespace ovak
