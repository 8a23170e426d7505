// The token walker of the byte-order conversion: it sizes each token from
// its kind (and, for some kinds, a sub-kind, a name length or a count) and
// swaps its multi-byte payload fields. Every byte it looks at is checked
// against the line's length first, so hostile bytes never lead it outside.
#include "language/tokens/TokenSwap.h"

#include <cstring>

namespace {

// Works byte by byte, so the value may lie at any address, aligned or not.
void SwapAt16(uint8_t* inBytes)
{
    uint8_t t = inBytes[0];
    inBytes[0] = inBytes[1];
    inBytes[1] = t;
}

void SwapAt32(uint8_t* inBytes)
{
    uint8_t t0 = inBytes[0], t1 = inBytes[1];
    inBytes[0] = inBytes[3];
    inBytes[1] = inBytes[2];
    inBytes[2] = t1;
    inBytes[3] = t0;
}

// Goes through memcpy because the address need not be aligned for a 16-bit read.
int16_t Read16(const uint8_t* inBytes)
{
    int16_t value;
    std::memcpy(&value, inBytes, 2);
    return value;
}

// Size of a padded name (length byte and characters, rounded up to even).
int32_t PaddedNameSize(uint8_t inLength) { return (int32_t(inLength) + 2) & ~1; }

// Tokens of these kinds hold no multi-byte value, so SwapLine only steps over them.
bool IsTwoByteKind(uint8_t inKind)
{
    switch (inKind) {
        case 4: case 5: case 6: case 7: case 8: case 12:
        case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21:
        case 24: case 25:
        case 28: case 29: case 30: case 31: case 32: case 33: case 34:
        case 37: case 38: case 46: case 47: case 49: case 50:
            return true;
        default:
            return false;
    }
}

}  // namespace

int SwapLine(bool inToNative, int32_t inLength, void* ioTokens)
{
    if (inLength < 0)
        return 1;
    uint8_t* bytes = static_cast<uint8_t*>(ioTokens);
    int32_t pos = 0;
    int32_t previousSize = -1;
    while (pos < inLength) {
        uint8_t* t = bytes + pos;
        const int32_t left = inLength - pos;
        // Tells whether the token's first inCount bytes lie inside the line; it is asked before a
        // case reads past the kind byte or swaps anything.
        auto has = [left](int32_t inCount) { return inCount <= left; };
        const uint8_t kind = t[0];
        // Stays -1 for an unknown kind, which the check after the switch turns into a failure.
        int32_t size = -1;
        switch (kind) {
            case 0:
                size = 4;
                break;
            case 1:
            case 13:
                size = 4;
                // A token that does not fit is left unswapped here, and the common size check
                // below then fails it.
                if (has(size))
                    SwapAt16(t + 2);
                break;
            // The byte at 2 selects the layout of the value. Text has its length at 4: a length of
            // 5 pads to 6 bytes, so the token takes 10, and a length of 4 gives 10 as well.
            case 2: {
                if (!has(3))
                    return 1;
                switch (t[2]) {
                    case 0:
                        if (!has(5))
                            return 1;
                        size = 4 + PaddedNameSize(t[4]);
                        break;
                    case 1: size = 14; break;
                    case 4:
                        size = 10;
                        if (has(size)) {
                            SwapAt16(t + 4);
                            SwapAt16(t + 6);
                            SwapAt16(t + 8);
                        }
                        break;
                    case 9:
                    case 11:
                        size = 8;
                        if (has(size))
                            SwapAt32(t + 4);
                        break;
                    case 25: size = 12; break;
                    default: return 1;
                }
                break;
            }
            case 3: {
                if (!has(8))
                    return 1;
                // The count in the platform's order: before swapping when
                // going to the swapped order, after it otherwise.
                uint8_t countBytes[2] = {t[6], t[7]};
                if (inToNative)
                    SwapAt16(countBytes);
                const int16_t count = Read16(countBytes);
                if (count < 0)
                    return 1;
                // A count of 2 gives 12 bytes, and the loop below swaps the 16-bit values at 2, 4,
                // 6, 8 and 10, the count included. The count came from a copy, so a token refused
                // here is still unchanged.
                size = 8 + 2 * int32_t(count);
                if (!has(size))
                    return 1;
                for (int32_t at = 2; at < size; at += 2)
                    SwapAt16(t + at);
                break;
            }
            case 9: case 11: case 26: case 35:
                if (!has(3))
                    return 1;
                // Only the size is needed, since the bytes of a name have no byte order; an empty
                // name still takes 4 bytes in all.
                size = 2 + PaddedNameSize(t[2]);
                break;
            case 22:
            case 36:
                if (!has(3))
                    return 1;
                size = 2 + PaddedNameSize(t[2]);
                // With these lengths and a first byte of 2, the name area holds 16-bit values at 4
                // and 6. Length 5 makes a token of 8 bytes and length 7 one of 10, so both values
                // lie inside it.
                if (has(size) && (t[2] == 5 || t[2] == 7) && t[3] == 2) {
                    SwapAt16(t + 4);
                    SwapAt16(t + 6);
                }
                break;
            case 23: case 27: case 39:
                if (!has(5))
                    return 1;
                size = 4 + PaddedNameSize(t[4]);
                break;
            case 10:
                // Takes the size of the token before it; as the first token of a line it gets -1
                // and fails.
                size = previousSize;
                break;
            default:
                if (IsTwoByteKind(kind))
                    size = 2;
                break;
        }
        // Requiring a positive size also makes pos advance on every pass, so the loop ends.
        if (size <= 0 || !has(size))
            return 1;
        previousSize = size;
        pos += size;
    }
    return 0;
}

void tok_detail::SwapCalcHeader(void* ioHeader)
{
    // Exchanging bytes is its own inverse, so a second call restores the header. The value at 2 is
    // the token length that V8ZTokens::CreateTokens checks, so it must be native by then.
    uint8_t* h = static_cast<uint8_t*>(ioHeader);
    SwapAt16(h + 0);
    SwapAt16(h + 2);
    SwapAt32(h + 4);
    for (int at = 8; at < 16; at += 2)
        SwapAt16(h + at);
}
