// The Base64 coder (see VBase64Coder.h).
#include "platform/core/VBase64Coder.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace ovak {

namespace {

// Encoding packs three bytes into 24 bits and writes them as four characters; decoding gathers six
// bits per character and writes a byte whenever eight are ready. Base64Coder puts both behind
// memory buffers, without line breaks and with the strict reading.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b64_Value(uint8_t c)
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

}   // namespace

// A short last group is filled with zero bits and padded: the single byte 0x4D gives the indexes
// 19 and 16, so "TQ==".
std::string vBase64Encode(std::string_view inBytes, size_t inLineLength)
{
    std::string out;
    const size_t groups = (inBytes.size() + 2) / 3;
    out.reserve(groups * 4 + (inLineLength > 0 ? groups * 8 / inLineLength + 2 : 0));
    size_t column = 0;
    for (size_t i = 0; i < inBytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, inBytes.size() - i);
        uint32_t v = uint32_t(static_cast<unsigned char>(inBytes[i])) << 16;
        if (n > 1)
            v |= uint32_t(static_cast<unsigned char>(inBytes[i + 1])) << 8;
        if (n > 2)
            v |= uint32_t(static_cast<unsigned char>(inBytes[i + 2]));
        out.push_back(kBase64Alphabet[(v >> 18) & 63]);
        out.push_back(kBase64Alphabet[(v >> 12) & 63]);
        out.push_back(n > 1 ? kBase64Alphabet[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kBase64Alphabet[v & 63] : '=');
        column += 4;
        // Breaks fall only between whole groups: a length of 76 breaks after 19 groups, a length
        // of 10 after 12 characters.
        if (inLineLength > 0 && column >= inLineLength && i + 3 < inBytes.size()) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

bool vBase64Decode(std::string_view inText, std::string& outBytes, EBase64Reading inReading)
{
    const bool strict = inReading == EBase64Reading::kStrict;
    outBytes.clear();
    outBytes.reserve(inText.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    int pads = 0;
    for (char ch : inText) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == '=') {
            if (!strict)
                break;
            pads++;
            continue;
        }
        const int v = b64_Value(c);
        if (v < 0) {
            if (!strict || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            return false;
        }
        if (pads != 0)
            return false;
        // Old bits shift out of the top unharmed, as at most 12 low bits still matter. For "TQ==",
        // 19 and 16 make 1232 in 12 bits; shifting right by 4 gives 0x4D, and the last 4 bits are
        // dropped.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            outBytes.push_back(char((acc >> bits) & 0xFF));
        }
    }
    // Padding may be missing in the strict reading too: "TQ" decodes like "TQ==".
    return !strict || pads <= 2;
}

bool Base64Coder::Encode(const void* inData, VSize inSize, VMemoryBuffer<>& outEncoded, int inOption)
{
    (void)inOption;
    outEncoded.Clear();
    if (inSize == 0)
        return true;
    // Four characters come out for three bytes, so the limit keeps the encoded size within VSize.
    if (inData == nullptr || inSize > (std::numeric_limits<VSize>::max() / 4) * 3 - 3)
        return false;
    const std::string text = vBase64Encode(std::string_view(static_cast<const char*>(inData), inSize));
    if (!outEncoded.SetSize(text.size()))
        return false;
    std::memcpy(outEncoded.GetDataPtr(), text.data(), text.size());
    return true;
}

bool Base64Coder::Decode(const void* inData, VSize inSize, VMemoryBuffer<>& outDecoded, int inConformance)
{
    (void)inConformance;
    outDecoded.Clear();
    if (inSize == 0)
        return true;
    if (inData == nullptr)
        return false;
    std::string bytes;
    // Decoding goes to a local string, so bytes read before a bad character do not reach
    // outDecoded, which stays empty.
    if (!vBase64Decode(std::string_view(static_cast<const char*>(inData), inSize), bytes))
        return false;
    if (!outDecoded.SetSize(bytes.size()))
        return false;
    if (!bytes.empty())
        std::memcpy(outDecoded.GetDataPtr(), bytes.data(), bytes.size());
    return true;
}

}   // namespace ovak
