// Test support shared by the interpreter tests that hand names and texts to
// the runtime as token strings.
#pragma once

#include <string>

namespace interp_test {

// The bytes as a token string: their length in the first byte, then them.
inline std::string TokenString(const std::string& inBytes) { return std::string(1, char(inBytes.size())) + inBytes; }

}   // namespace interp_test
