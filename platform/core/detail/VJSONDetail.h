// What the JSON model's text and binary forms share: the nesting limit of
// every reader.
#pragma once

#include <cstdint>

namespace ovak {

namespace detail {

// Deepest nesting of arrays and objects that a reader accepts.
constexpr int kJSONMaxDepth = 512;

}  // namespace detail
}  // namespace ovak
