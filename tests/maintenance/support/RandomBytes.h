// Test support shared by the archive tests: bytes that do not compress,
// the same for the same seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace maintenancetest {

inline std::string RandomBytes(size_t inSize, uint32_t inSeed)
{
    std::mt19937 gen(inSeed);
    std::string s(inSize, '\0');
    for (char& c : s)
        c = char(gen());
    return s;
}

}   // namespace maintenancetest
