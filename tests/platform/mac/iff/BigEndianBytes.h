// Test support for the chunk-file tests: big-endian documents built byte by
// byte, the order of files written on the other kind of machine.
#pragma once

#include <cstdint>
#include <vector>

namespace iff_test {

struct BigEndian {
    std::vector<uint8_t> b;
    BigEndian& Id(const char (&inCode)[5])
    {
        b.insert(b.end(), inCode, inCode + 4);
        return *this;
    }
    BigEndian& L(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(uint8_t(v >> s));
        return *this;
    }
    BigEndian& W(uint16_t v)
    {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return *this;
    }
    BigEndian& B(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
};

}   // namespace iff_test
