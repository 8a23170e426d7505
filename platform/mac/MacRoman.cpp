// Conversions between the legacy byte forms and toolbox strings, through the
// current legacy converter (Mac Roman until start-up sets another script),
// so that every legacy conversion takes the same road. Output is cut at
// whole characters: a two-byte character is never split.
#include "platform/mac/MacRoman.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacScriptConverter.h"

bool scriptmanager = false;

namespace {

// The legacy bytes of at most inMaxBytes bytes (whole characters only).
bool EncodeUnits(const ovak::UniChar* inUnits, int32_t inCount, std::string& outBytes,
                 int32_t inMaxBytes = kMacTextMaxBytes)
{
    outBytes.clear();
    if (inCount <= 0)
        return true;
    try {
        // A legacy character takes at most two bytes.
        int64_t room = int64_t(inCount) * 2;
        if (room > inMaxBytes)
            room = inMaxBytes;
        outBytes.resize(size_t(room));
    } catch (const std::bad_alloc&) {
        outBytes.clear();
        return false;
    }
    int32_t n = MacScript_FromUnicode(inUnits, inCount, reinterpret_cast<uint8_t*>(outBytes.data()),
                                      int32_t(outBytes.size()));
    outBytes.resize(size_t(n));
    return true;
}

}  // namespace

bool MacStringToVString(const unsigned char* inBytes, int inLength, ovak::VString& outString)
{
    outString.Clear();
    if (inLength < 0 || (inLength > 0 && inBytes == nullptr))
        return false;
    if (inLength == 0)
        return true;
    std::u16string units = MacScript_ToUnicode(inBytes, inLength);
    if (units.empty())
        return false;
    outString.FromUniString(reinterpret_cast<const ovak::UniChar*>(units.data()), ovak::VIndex(units.size()));
    return outString.GetLength() == ovak::VIndex(units.size());
}

int16_t UniCharsTo8ZTextHandle(const ovak::UniChar* inUnits, int32_t inCount, char*** outHandle)
{
    if (outHandle == nullptr)
        return -3;
    *outHandle = nullptr;
    if (inCount <= 0 || inUnits == nullptr)
        return 0;
    std::string bytes;
    if (!EncodeUnits(inUnits, inCount, bytes))
        return -3;
    if (bytes.empty())
        return 0;
    int32_t size = bytes.size() > size_t(kMacTextMaxBytes) ? kMacTextMaxBytes : int32_t(bytes.size());
    char** h = nouvhandle(size);
    if (h == nullptr)
        return -3;
    std::memcpy(*h, bytes.data(), size_t(size));
    *outHandle = h;
    return 0;
}

int16_t VStringTo8ZTextHandle(const ovak::VString& inString, char*** outHandle)
{
    return UniCharsTo8ZTextHandle(inString.GetCPointer(), inString.GetLength(), outHandle);
}

int16_t VStringTo8ZTextHandle(const ovak::VString& inString, char** ioHandle)
{
    if (ioHandle == nullptr)
        return -3;
    std::string bytes;
    if (!EncodeUnits(inString.GetCPointer(), inString.GetLength(), bytes))
        return -3;
    int32_t size = bytes.size() > size_t(kMacTextMaxBytes) ? kMacTextMaxBytes : int32_t(bytes.size());
    if (sethsize(ioHandle, size) != 0)
        return -3;
    if (size > 0)
        std::memcpy(*ioHandle, bytes.data(), size_t(size));
    return 0;
}

bool VStringToMacBytes(const ovak::VString& inString, std::string& outBytes)
{
    outBytes.clear();
    return EncodeUnits(inString.GetCPointer(), inString.GetLength(), outBytes, INT32_MAX);
}

bool UniCharsToMacPString(const ovak::UniChar* inUnits, int32_t inCount, unsigned char* outBuffer,
                          unsigned long inSize)
{
    if (outBuffer == nullptr || inSize == 0)
        return inCount <= 0;
    unsigned long room = inSize - 1 > 255 ? 255 : inSize - 1;
    int32_t consumed = 0;
    int32_t n = MacScript_FromUnicode(inUnits, inCount, outBuffer + 1, int32_t(room), &consumed);
    outBuffer[0] = uint8_t(n);
    return inCount <= 0 || consumed == inCount;
}

bool VStringToMacPString(const ovak::VString& inString, unsigned char* outBuffer, unsigned long inSize)
{
    return UniCharsToMacPString(inString.GetCPointer(), inString.GetLength(), outBuffer, inSize);
}

void _truncate(unsigned char* ioString, short inLength)
{
    if (ioString == nullptr)
        return;
    if (inLength < 0)
        inLength = 0;
    if (inLength >= ioString[0])
        return;
    // Every Mac Roman byte is a whole character: a plain cut never splits one.
    // A multi-byte legacy set re-converts so that no two-byte character is cut.
    if (scriptmanager) {
        MacScript_TruncatePString(ioString, inLength);
        return;
    }
    ioString[0] = uint8_t(inLength);
}
