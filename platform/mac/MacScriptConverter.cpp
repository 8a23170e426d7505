// Code page tables in the ".uni" layout and the converters over them. Every
// offset read from a table file is checked against the file's size before
// any table is used, so a damaged file is refused instead of read past.
#include "platform/mac/MacScriptConverter.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/VTextConverter.h"

namespace {

// Converts between legacy bytes, ANSI bytes and UTF-16 by table lookup. An image holds table A
// (legacy to Unicode), B (Unicode to legacy), C (ANSI to Unicode) and D; it is read from a
// script's file or built in memory from the toolbox converters. The converter data owns the image
// and points into it, and a converter holds a reference to that data. One converter is current for
// the process, made on first use and exchanged under sStateMutex. The string functions at the end
// fetch it at each call.
constexpr int32_t kHeaderSize = 12;
constexpr int32_t kSingleToUniBody = 512;              // 256 units
// With 256 flag bytes and 256 spare bytes in front, the unit of a code sits at 512 + 2 * code:
// code 0x8140 is read at 512 + 66176 = 66688.
constexpr int32_t kDoubleToUniBody = 512 + 2 * 65536;  // flags, spare, units by code
// Indexed by UTF-16 unit, one byte each here and two each in the double-byte form. An entry of 0
// means that the legacy set lacks the character.
constexpr int32_t kSingleFromUniBody = 65536;
constexpr int32_t kDoubleFromUniBody = 2 * 65536;

uint32_t ReadBE32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t ReadBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
void WriteBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
void WriteBE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Guards the folder, sCurrent and sReplaced. It is not recursive: code that holds it must not call
// MacScript_GetResourcesFolder, nor VConverterData::Load, which does.
std::mutex sStateMutex;
std::string sResourcesFolder;
VUniToMacConverter* sCurrent = nullptr;
// The converters replaced as the current one, each with the reference it
// had as the current one: tasks may still be converting with them, so they
// stay alive (and reachable) for the process.
std::vector<VUniToMacConverter*>* sReplaced = nullptr;

struct ScriptFile {
    int fScript;
    const char* fName;
};
constexpr ScriptFile kScriptFiles[] = {
    {0, "us-european.uni"},   {1, "japanese.uni"},       {2, "chinese traditional.uni"},
    {3, "chinese simplified.uni"}, {4, "korean.uni"},   {5, "arabic.uni"},
    {6, "hebrew.uni"},        {7, "greek.uni"},          {8, "cyrillic.uni"},
    {9, "eastern european.uni"}, {10, "croatian.uni"},  {11, "icelandic.uni"},
    {13, "romanian.uni"},     {14, "thai.uni"},          {15, "vietnamese.uni"},
    {16, "turkish.uni"},
};

// Decodes one byte sequence to a single code unit; 0 when it does not give
// exactly one valid unit. The converters substitute U+001A for what they
// cannot map, so that unit only counts when the input is the byte 0x1A.
uint16_t DecodeOne(ovak::CharSet inSet, const uint8_t* inBytes, size_t inLength)
{
    std::u16string units;
    if (!ovak::VTextConverters::Decode(inSet, inBytes, inLength, units))
        return 0;
    // A table entry has room for one unit, so a pair that decodes to two separate characters is
    // refused here. That keeps such a pair from marking its first byte as a lead byte.
    if (units.size() != 1 || units[0] == 0xFFFD)
        return 0;
    if (units[0] == 0x1A && !(inLength == 1 && inBytes[0] == 0x1A))
        return 0;
    return units[0];
}

}  // namespace

// A linear search. Script 12 has no entry and gives null like an unknown number, which makes Load
// fail.
const char* MacScript_GetTableFileName(int inScript)
{
    for (const ScriptFile& f : kScriptFiles) {
        if (f.fScript == inScript)
            return f.fName;
    }
    return nullptr;
}

void MacScript_SetResourcesFolder(const std::string& inPosixFolder)
{
    std::lock_guard<std::mutex> lock(sStateMutex);
    sResourcesFolder = inPosixFolder;
}

std::string MacScript_GetResourcesFolder()
{
    std::lock_guard<std::mutex> lock(sStateMutex);
    return sResourcesFolder;
}

// Writes both byte-to-Unicode tables and derives table B from the legacy one by noting each
// decoded unit in reverse. When memory is short the image is left empty and the result is false.
bool MacScript_BuildTableImage(ovak::CharSet inLegacy, ovak::CharSet inAnsi, bool inDoubleByte,
                               std::vector<uint8_t>& outImage)
{
    try {
        const int32_t toUni = kHeaderSize + (inDoubleByte ? kDoubleToUniBody : kSingleToUniBody);
        const int32_t fromUni = kHeaderSize + (inDoubleByte ? kDoubleFromUniBody : kSingleFromUniBody);
        // The tables follow the 28 bytes of signature and offsets without gaps. In the single-byte
        // form A is at 28, B at 28 + 524 = 552, C at 552 + 65548 = 66100 and D, a bare header, at
        // 66624.
        const uint32_t offA = 28, offB = offA + toUni, offC = offB + fromUni, offD = offC + toUni;
        outImage.assign(size_t(offD) + kHeaderSize, 0);
        uint8_t* img = outImage.data();
        std::memcpy(img, "UCVT", 4);
        WriteBE32(img + 12, offA);
        WriteBE32(img + 16, offB);
        WriteBE32(img + 20, offC);
        WriteBE32(img + 24, offD);
        // LoadFromImage reads this width back to choose the table sizes, so it must agree with the
        // layout written here.
        WriteBE16(img + offB + 8, inDoubleByte ? 2 : 1);

        auto fillToUni = [&](ovak::CharSet inSet, uint8_t* ioTable, bool inFillFromUni) {
            uint8_t* body = ioTable + kHeaderSize;
            uint8_t* bBody = img + offB + kHeaderSize;
            // The first code noted for a unit wins. When two codes decode to the same character,
            // the later one still converts to Unicode, but the way back gives the earlier code.
            auto noteFromUni = [&](uint16_t inUnit, uint16_t inCode) {
                if (!inFillFromUni || inUnit == 0)
                    return;
                if (inDoubleByte) {
                    if (ReadBE16(bBody + 2 * inUnit) == 0)
                        WriteBE16(bBody + 2 * inUnit, inCode);
                } else if (bBody[inUnit] == 0) {
                    bBody[inUnit] = uint8_t(inCode);
                }
            };
            for (int b = 0; b < 256; ++b) {
                uint8_t byte = uint8_t(b);
                // Byte 0 is not decoded, because a unit of 0 is also the mark for "no character".
                uint16_t u = b == 0 ? 0 : DecodeOne(inSet, &byte, 1);
                if (!inDoubleByte) {
                    WriteBE16(body + 2 * b, u);
                    noteFromUni(u, uint16_t(b));
                    continue;
                }
                // In double-byte sets these bytes stand for themselves, and _ToUni and Uni2Mac
                // take the same range without a lookup. The three places must keep the same limit.
                if (b < 0x80) {
                    WriteBE16(body + 512 + 2 * b, uint16_t(b));
                    noteFromUni(uint16_t(b), uint16_t(b));
                    continue;
                }
                if (u != 0) {
                    WriteBE16(body + 512 + 2 * b, u);
                    noteFromUni(u, uint16_t(b));
                    continue;
                }
                // A byte that decodes to nothing alone: a lead byte when some
                // trail byte completes it.
                bool lead = false;
                // Each possible trail byte is tried. For lead 0x88 and trail 0x9F the code is
                // 0x889F, whose unit goes to 512 + 2 * 0x889F. One success is enough to set the
                // flag that _ToUni tests.
                for (int t = 0x40; t < 256; ++t) {
                    uint8_t pair[2] = {byte, uint8_t(t)};
                    uint16_t pu = DecodeOne(inSet, pair, 2);
                    if (pu == 0)
                        continue;
                    lead = true;
                    uint16_t code = uint16_t((b << 8) | t);
                    WriteBE16(body + 512 + 2 * code, pu);
                    noteFromUni(pu, code);
                }
                body[b] = lead ? 1 : 0;
            }
        };
        // Only the legacy pass fills table B; the ANSI pass must not, or its codes would land in
        // the Unicode-to-legacy table.
        fillToUni(inLegacy, img + offA, true);
        fillToUni(inAnsi, img + offC, false);
        return true;
    } catch (const std::bad_alloc&) {
        outImage.clear();
        return false;
    }
}

bool VConverterData::LoadFromImage(std::vector<uint8_t> inImage)
{
    // The table pointers set below point into this vector, so it is taken over first and must not
    // be resized afterwards.
    fImage = std::move(inImage);
    const size_t size = fImage.size();
    const uint8_t* img = fImage.data();
    if (size < 28 || std::memcmp(img, "UCVT", 4) != 0)
        return false;
    uint32_t off[4];
    for (int i = 0; i < 4; ++i)
        off[i] = ReadBE32(img + 12 + 4 * i);
    // The width comes from table B's header: check that one first.
    if (uint64_t(off[1]) + kHeaderSize > size)
        return false;
    fWidth = ReadBE16(img + off[1] + 8);
    // Any width other than 1 is measured with the larger double-byte sizes.
    const bool dbl = fWidth != 1;
    const uint64_t need[3] = {uint64_t(kHeaderSize) + (dbl ? kDoubleToUniBody : kSingleToUniBody),
                              uint64_t(kHeaderSize) + (dbl ? kDoubleFromUniBody : kSingleFromUniBody),
                              uint64_t(kHeaderSize) + (dbl ? kDoubleToUniBody : kSingleToUniBody)};
    for (int i = 0; i < 3; ++i) {
        // The sum is made in 64 bits: in 32 bits, offset 0xFFFFFFFC plus 12 would wrap to 8 and
        // pass the check.
        if (uint64_t(off[i]) + need[i] > size)
            return false;
        fHeaders[i] = img + off[i];
        fTables[i] = img + off[i] + kHeaderSize;
    }
    // Table D is not read by any conversion; kept only when it lies inside.
    if (uint64_t(off[3]) + kHeaderSize <= size) {
        fHeaders[3] = img + off[3];
        fTables[3] = img + off[3] + kHeaderSize;
    }
    return true;
}

// Reads the whole file into memory, then leaves every check of its contents to LoadFromImage. An
// unknown script or an unset folder fails before any file is opened.
bool VConverterData::Load()
{
    const char* name = MacScript_GetTableFileName(fScript);
    std::string folder = MacScript_GetResourcesFolder();
    if (name == nullptr || folder.empty())
        return false;
    std::string path = folder + "/Language Support/" + name;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<uint8_t> image;
    bool ok = true;
    try {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            image.insert(image.end(), chunk, chunk + n);
        // fread gives 0 both at the end and on an error, so the stream is asked which it was; a
        // partly read table is not loaded.
        ok = std::ferror(f) == 0;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(f);
    return ok && LoadFromImage(std::move(image));
}

VUniToMacConverter::VUniToMacConverter(VConverterData* inData) : fData(inData) { fData->Retain(); }

VUniToMacConverter::~VUniToMacConverter() { fData->Release(); }

// The local reference is dropped on both paths. On success the converter has taken its own in its
// constructor, so the data outlives this call.
VUniToMacConverter* VUniToMacConverter::CreateWithScript(int inScript)
{
    VConverterData* data = new (std::nothrow) VConverterData(inScript);
    if (data == nullptr)
        return nullptr;
    VUniToMacConverter* conv = nullptr;
    if (data->Load())
        conv = CreateWithData(data);
    data->Release();
    return conv;
}

VUniToMacConverter* VUniToMacConverter::CreateWithData(VConverterData* inData)
{
    // Without table B the data was not loaded, and Uni2Mac would have nothing to read.
    if (inData == nullptr || inData->GetTable(1) == nullptr)
        return nullptr;
    return new (std::nothrow) VUniToMacConverter(inData);
}

// For example, 0x0804 splits into primary 0x04 and sub-language 2 and gives 3, while 0x0404 has
// sub-language 1 and gives 2. Languages not listed give 0.
int VUniToMacConverter::GetScriptFromDialect(int32_t inDialect)
{
    // Dialect codes are language identifiers: primary language in the low
    // 10 bits, sub-language above.
    const int primary = inDialect & 0x3FF;
    const int sub = (inDialect >> 10) & 0x3F;
    switch (primary) {
        case 0x11: return 1;
        case 0x04: return (sub == 2 || sub == 4) ? 3 : 2;
        case 0x12: return 4;
        case 0x01: return 5;
        case 0x0D: return 6;
        case 0x08: return 7;
        case 0x19: case 0x22: case 0x23: case 0x02: return 8;
        case 0x05: case 0x0E: case 0x15: case 0x1B: case 0x24: return 9;
        case 0x1A: return 10;
        case 0x0F: return 11;
        case 0x18: return 13;
        case 0x1E: return 14;
        case 0x2A: return 15;
        case 0x1F: return 16;
        default: return 0;
    }
}

// Advances both of the caller's pointers as it goes. On false the output is full and ioIn stands
// at the first unread byte. A byte without a mapping gives the unit 0.
bool VUniToMacConverter::_ToUni(int inTable, const uint8_t*& ioIn, ovak::UniChar*& ioOut,
                                const ovak::UniChar* inOutEnd, int32_t inCount) const
{
    if (inCount < 1)
        return true;
    const uint8_t* table = fData->GetTable(inTable);
    const uint8_t* end = ioIn + inCount;
    if (!fData->IsDoubleByte()) {
        while (ioIn < end) {
            if (ioOut >= inOutEnd)
                return false;
            *ioOut++ = ReadBE16(table + 2 * *ioIn);
            ++ioIn;
        }
        return true;
    }
    while (ioIn < end) {
        if (ioOut >= inOutEnd)
            return false;
        uint8_t b = *ioIn;
        if (b < 0x80) {
            *ioOut++ = b;
            ++ioIn;
            continue;
        }
        uint16_t code = b;
        int used = 1;
        // A lead byte without its trail byte is read as a one-byte code.
        if (table[b] != 0 && ioIn + 1 < end) {
            code = uint16_t((b << 8) | ioIn[1]);
            used = 2;
        }
        *ioOut++ = ReadBE16(table + 512 + 2 * code);
        ioIn += used;
    }
    return true;
}

bool VUniToMacConverter::Mac2Uni(const uint8_t*& ioIn, ovak::UniChar*& ioOut, const ovak::UniChar* inOutEnd,
                                 int32_t inCount) const
{
    return _ToUni(0, ioIn, ioOut, inOutEnd, inCount);
}

bool VUniToMacConverter::Ansi2Uni(const uint8_t*& ioIn, ovak::UniChar*& ioOut, const ovak::UniChar* inOutEnd,
                                  int32_t inCount) const
{
    return _ToUni(2, ioIn, ioOut, inOutEnd, inCount);
}

// Moves ioIn only after a character is written, so on false the caller can tell how many units
// were converted.
bool VUniToMacConverter::Uni2Mac(const ovak::UniChar*& ioIn, uint8_t*& ioOut, const uint8_t* inOutEnd,
                                 int32_t inCount) const
{
    const uint8_t* table = fData->GetTable(1);
    const bool dbl = fData->IsDoubleByte();
    for (int32_t i = 0; i < inCount; ++i) {
        if (ioOut >= inOutEnd)
            return false;
        ovak::UniChar u = *ioIn;
        uint8_t bytes[2];
        int n = 1;
        // Line and paragraph separators both become a carriage return, whatever the table holds.
        if (u == 0x2028 || u == 0x2029) {
            bytes[0] = 0x0D;
        } else if (!dbl) {
            bytes[0] = table[u];
            // 0 means unmapped except for U+0000 itself, which must stay a zero byte and not
            // become a question mark.
            if (bytes[0] == 0 && u != 0)
                bytes[0] = '?';
        } else if (u <= 0x7F) {
            bytes[0] = uint8_t(u);
        } else {
            uint16_t v = ReadBE16(table + 2 * u);
            if (v == 0) {
                bytes[0] = '?';
            } else if (v < 256) {
                // Codes below 256 are single bytes; a larger one, such as 0x889F, is written lead
                // byte first as 0x88, 0x9F.
                bytes[0] = uint8_t(v);
            } else {
                bytes[0] = uint8_t(v >> 8);
                bytes[1] = uint8_t(v);
                n = 2;
            }
        }
        if (inOutEnd - ioOut < n)
            return false;   // a two-byte character is never split: the unit stays unread
        std::memcpy(ioOut, bytes, size_t(n));
        ioOut += n;
        ++ioIn;
    }
    return true;
}

void VUniToMacConverter::GetOLDBOXData(OLDBOXData& outData) const
{
    outData.fOne = 1;
    outData.fLegacyToUnicode = fData->GetTableHeader(0);
    outData.fUnicodeToLegacy = fData->GetTableHeader(1);
    std::memcpy(outData.fTableBHeader, fData->GetTableHeader(1) + 8, sizeof outData.fTableBHeader);
}

// The pointer comes without a reference for the caller; it stays valid because replaced converters
// are kept. A failed creation leaves sCurrent null, so the next call tries again.
VUniToMacConverter* MacScript_GetCurrentConverter()
{
    std::lock_guard<std::mutex> lock(sStateMutex);
    if (sCurrent == nullptr) {
        // Mac Roman from the toolbox converters, until start-up sets the
        // converter of the system's script.
        std::vector<uint8_t> image;
        VConverterData* data = new (std::nothrow) VConverterData(kMacScriptRoman);
        if (data != nullptr) {
            if (MacScript_BuildTableImage(ovak::VTC_MacOSAnsi, ovak::VTC_Win32Ansi, false, image) &&
                data->LoadFromImage(std::move(image)))
                sCurrent = VUniToMacConverter::CreateWithData(data);
            data->Release();
        }
    }
    return sCurrent;
}

void MacScript_SetCurrentConverter(VUniToMacConverter* inConverter)
{
    if (inConverter == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sStateMutex);
    // Setting the current converter again must stop here, or it would gain another reference and
    // be listed as replaced while still in use.
    if (inConverter == sCurrent)
        return;
    inConverter->Retain();
    if (sCurrent != nullptr) {
        if (sReplaced == nullptr)
            sReplaced = new std::vector<VUniToMacConverter*>;
        sReplaced->push_back(sCurrent);
    }
    sCurrent = inConverter;
}

std::u16string MacScript_ToUnicode(const uint8_t* inBytes, int32_t inLength)
{
    std::u16string units;
    VUniToMacConverter* conv = MacScript_GetCurrentConverter();
    if (conv == nullptr || inBytes == nullptr || inLength <= 0)
        return units;
    try {
        units.resize(size_t(inLength));
    } catch (const std::bad_alloc&) {
        return std::u16string();
    }
    const uint8_t* in = inBytes;
    ovak::UniChar* out = reinterpret_cast<ovak::UniChar*>(units.data());
    ovak::UniChar* begin = out;
    (void)conv->Mac2Uni(in, out, begin + inLength, inLength);   // one unit per byte at most
    // Two-byte characters give fewer units than bytes, so the spare end is cut off: two such
    // characters make 4 bytes but 2 units.
    units.resize(size_t(out - begin));
    return units;
}

// Stops at the last whole character that fits. With room for 3 bytes and two two-byte characters
// it returns 2 and sets outConsumed to 1.
int32_t MacScript_FromUnicode(const ovak::UniChar* inUnits, int32_t inCount, uint8_t* outBytes, int32_t inRoom,
                              int32_t* outConsumed)
{
    VUniToMacConverter* conv = MacScript_GetCurrentConverter();
    if (conv == nullptr || inUnits == nullptr || inCount <= 0 || outBytes == nullptr || inRoom <= 0) {
        if (outConsumed != nullptr)
            *outConsumed = 0;
        return 0;
    }
    const ovak::UniChar* in = inUnits;
    uint8_t* out = outBytes;
    (void)conv->Uni2Mac(in, out, outBytes + inRoom, inCount);
    if (outConsumed != nullptr)
        *outConsumed = int32_t(in - inUnits);
    return int32_t(out - outBytes);
}

void MacScript_TruncatePString(unsigned char* ioString, short inLength)
{
    if (ioString == nullptr)
        return;
    if (inLength < 0)
        inLength = 0;
    if (inLength >= ioString[0])
        return;
    // The units are a separate copy, so the bytes can be written back over the string they came
    // from. A cut to 3 bytes of two two-byte characters leaves a length of 2.
    std::u16string units = MacScript_ToUnicode(ioString + 1, ioString[0]);
    int32_t n = MacScript_FromUnicode(reinterpret_cast<const ovak::UniChar*>(units.data()), int32_t(units.size()),
                                      ioString + 1, inLength);
    ioString[0] = uint8_t(n);
}
