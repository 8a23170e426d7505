// Base64 (RFC 4648 alphabet, '=' padding) between bytes and text: the one
// coder of the product. The strict reading skips white space and refuses any
// other character outside the alphabet (stored values, requests); the
// lenient reading is the one mail bodies need (anything outside the
// alphabet skipped, the first padding ends the text). The option and
// conformance arguments of Base64Coder are 0 for the plain form.
// Thread rule: stateless; any task.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/VTypes.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

enum class EBase64Reading { kStrict, kLenient };

// The Base64 text of inBytes; with inLineLength > 0 a CR LF follows each
// group of four that reaches that column, except after the last (MIME bodies
// use 76).
std::string vBase64Encode(std::string_view inBytes, size_t inLineLength = 0);

// Decodes inText into outBytes. Strict: false on a character outside the
// alphabet and white space, on data after padding and on more than two
// pads. Lenient: never false. A trailing partial group gives what it holds.
[[nodiscard]] bool vBase64Decode(std::string_view inText, std::string& outBytes,
                                 EBase64Reading inReading = EBase64Reading::kStrict);

class Base64Coder {
public:
    [[nodiscard]] static bool Encode(const void* inData, VSize inSize, VMemoryBuffer<>& outEncoded, int inOption = 0);
    [[nodiscard]] static bool Decode(const void* inData, VSize inSize, VMemoryBuffer<>& outDecoded,
                                     int inConformance = 0);
};

}  // namespace ovak
