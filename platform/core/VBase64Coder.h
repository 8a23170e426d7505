// Base64 (RFC 4648 alphabet, '=' padding, no line breaks) between byte
// blocks and memory buffers. The option and conformance arguments are 0 for
// the plain form; decoding skips white space and refuses any other
// character outside the alphabet.
// Thread rule: stateless; any task.
#pragma once

#include <cstdint>

#include "platform/core/VTypes.h"
#include "toolbox/VMemoryBuffer.h"

namespace ovak {

class Base64Coder {
public:
    [[nodiscard]] static bool Encode(const void* inData, VSize inSize, VMemoryBuffer<>& outEncoded, int inOption = 0)
    {
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        (void)inOption;
        outEncoded.Clear();
        if (inSize == 0)
            return true;
        if (inData == nullptr || inSize > (std::numeric_limits<VSize>::max() / 4) * 3 - 3)
            return false;
        const uint8_t* p = static_cast<const uint8_t*>(inData);
        if (!outEncoded.SetSize(((inSize + 2) / 3) * 4))
            return false;
        char* out = static_cast<char*>(outEncoded.GetDataPtr());
        VSize i = 0;
        for (; i + 3 <= inSize; i += 3) {
            uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
            *out++ = kAlphabet[(v >> 18) & 63];
            *out++ = kAlphabet[(v >> 12) & 63];
            *out++ = kAlphabet[(v >> 6) & 63];
            *out++ = kAlphabet[v & 63];
        }
        if (i < inSize) {
            uint32_t v = uint32_t(p[i]) << 16;
            if (i + 1 < inSize)
                v |= uint32_t(p[i + 1]) << 8;
            *out++ = kAlphabet[(v >> 18) & 63];
            *out++ = kAlphabet[(v >> 12) & 63];
            *out++ = i + 1 < inSize ? kAlphabet[(v >> 6) & 63] : '=';
            *out++ = '=';
        }
        return true;
    }

    [[nodiscard]] static bool Decode(const void* inData, VSize inSize, VMemoryBuffer<>& outDecoded,
                                     int inConformance = 0)
    {
        (void)inConformance;
        outDecoded.Clear();
        if (inSize == 0)
            return true;
        if (inData == nullptr || !outDecoded.SetSize((inSize / 4) * 3 + 3))
            return false;
        const uint8_t* p = static_cast<const uint8_t*>(inData);
        uint8_t* out = static_cast<uint8_t*>(outDecoded.GetDataPtr());
        VSize produced = 0;
        uint32_t acc = 0;
        int bits = 0;
        int pads = 0;
        for (VSize i = 0; i < inSize; i++) {
            uint8_t c = p[i];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            if (c == '=') {
                pads++;
                continue;
            }
            int v = _Value(c);
            if (v < 0 || pads != 0)
                return false;
            acc = (acc << 6) | uint32_t(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out[produced++] = uint8_t(acc >> bits);
            }
        }
        if (pads > 2)
            return false;
        return outDecoded.SetSize(produced);
    }

private:
    static int _Value(uint8_t c)
    {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    }
};

}  // namespace ovak
