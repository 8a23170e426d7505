// What For each asks of an object that iterates as a sequence of values
// instead of over its property names (an entity selection walks its
// entities this way): the implementation of the language object also
// implements this interface, and the loop reads the count again at each
// step so that a sequence that shrinks during the loop is never read
// outside.
// Thread rule: called from the process that runs the loop.
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"

namespace ovak {

class IV8ZIterable {
public:
    virtual ~IV8ZIterable() = default;
    // The number of elements now.
    virtual int64_t IterableGetCount() const = 0;
    // Element inIndex (0-based) into outValue; false when there is none,
    // which ends the loop.
    virtual bool IterableGetAt(int64_t inIndex, VJSONValue& outValue) const = 0;
};

// The iterable behind a language object, or null when it is a plain object.
inline IV8ZIterable* GetIterable(const VJSONObject* inObject)
{
    return inObject != nullptr ? dynamic_cast<IV8ZIterable*>(inObject->GetImpl()) : nullptr;
}

}   // namespace ovak
