// Helpers shared by the JSON model's text and binary forms: numbers as text
// and the nesting limit of every reader.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VTypes.h"

namespace ovak {

class VString;

namespace detail {

// Deepest nesting of arrays and objects that a reader accepts.
constexpr int kJSONMaxDepth = 512;

// The shortest text that reads back as the same double; "null" for NaN and
// infinities, which JSON cannot carry.
void JSONAppendNumber(double inNumber, std::vector<UniChar>& ioText);

}  // namespace detail
}  // namespace ovak
