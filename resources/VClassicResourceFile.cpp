// The classic resource file reader and the conversion by type of its
// resources. Every offset of the map is taken relative to its own base and
// checked to lie inside the map (names, lists) or the data area (data).
#include "resources/VClassicResourceFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include "platform/core/VTypes.h"
#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"

namespace ovak {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kMapFixedSize = 28;   // copy of the header, handle, file, attributes, two offsets
constexpr size_t kTypeItemSize = 8;
constexpr size_t kReferenceSize = 12;
constexpr size_t kMaxFileSize = size_t(64) << 20;

uint32_t BE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t BE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// Packs four characters with the first one highest, the same layout BE32 gives a type read from
// the map: "8ZSG" becomes 0x385A5347. Case counts, so "STyl" and "Styl" are two types. A text must
// have at least four characters.
bool In(uint32_t inType, std::initializer_list<const char*> inTypes)
{
    for (const char* t : inTypes) {
        const uint32_t code = (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
                              (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
        if (code == inType)
            return true;
    }
    return false;
}

// Bounded swaps of the classic conversion rows.
struct Swapper {
    uint8_t* fData;
    size_t fSize;
    void Word(size_t inAt)
    {
        // Testing inAt first keeps the subtraction from wrapping, which inAt + 2 could do for a
        // huge offset. With 5 bytes, offset 3 is swapped and offset 4 is skipped, so a short
        // resource has the fields it holds converted and the others ignored.
        if (inAt <= fSize && fSize - inAt >= 2)
            ASI_ByteSwapWORD(fData + inAt);
    }
    void Long(size_t inAt)
    {
        if (inAt <= fSize && fSize - inAt >= 4)
            ASI_ByteSwapLONG(fData + inAt);
    }
    void Words(size_t inFrom, size_t inCount)
    {
        for (size_t i = 0; i < inCount; ++i)
            Word(inFrom + 2 * i);
    }
    void WordsFrom(size_t inFrom)
    {
        if (inFrom < fSize)
            ASI_ByteSwapWORDS(fData + inFrom, fSize - inFrom);
    }
    // Swaps a count and answers its value in platform order: going to native that is the value
    // after the swap, otherwise the one before it. Bytes 00 03 going to native read as 0x0300
    // before and 3 after. Outside the data the answer is -1, so a loop up to it runs zero times.
    int32_t WordGet(size_t inAt, bool inToNative)
    {
        if (inAt > fSize || fSize - inAt < 2)
            return -1;
        const uint16_t before = uint16_t(fData[inAt] | (fData[inAt + 1] << 8));
        Word(inAt);
        const uint16_t after = uint16_t(fData[inAt] | (fData[inAt + 1] << 8));
        return inToNative ? after : before;
    }
};

}   // namespace

// Picks one branch by type and rewrites ioData in place; a type in none of the lists stays
// unchanged. inToNative matters only where a count is read or a helper receives it, since a plain
// swap is its own inverse.
int32_t myAppByteSwapByResType(bool inToNative, uint32_t inType, int32_t inID, int32_t inSize, void* ioData)
{
    (void)inID;
    VSwapMgr::SetErrSwap(false);
    if (inSize <= 0 || ioData == nullptr)
        return 1;
    Swapper s{static_cast<uint8_t*>(ioData), size_t(inSize)};
    if (In(inType, {"#GMO", "#GRP", "#MOD", "8ZSG", "8ZTR", "8Rec", "@FNT", "APRM", "COL#", "C_PR",
                    "C_Pm", "DICS", "EMap", "EPRM", "EnCm", "IN8Z", "INT8", "KEYS", "LANG", "MB8Z",
                    "Micn", "SHDT", "TR2#", "TRI2", "WNDD", "WNDX", "ZRNT", "expl", "nCom", "x001"}) ||
        inType == 0x8B5896BF) {
        s.WordsFrom(0);
    } else if (In(inType, {"8Z8Z", "8ZTY", "Cach", "DPrt", "RTX8", "SEFL", "SEGQ", "SEHI", "SEOM", "TBa2", "TBar",
                           "XTV#", "Xsyn", "dlct", "mem!", "offs", "tim!"})) {
        ASI_ByteSwapLONGS(ioData, size_t(inSize));
    } else if (In(inType, {"8ZSH", "8STK", "RFUP", "fDLV", "fDSM", "fnum", "fsiz", "shpr"})) {
        s.Long(0);
    } else if (In(inType, {"8ZK#", "CHR#", "PFPG", "THM#", "TXT#", "FLT2", "FLTR", "FLTX"})) {
        s.Word(0);
    } else if (In(inType, {"PREF", "vers"})) {
        s.Words(0, 3);
    } else if (In(inType, {"Eti8"})) {
        s.Words(0, 8);
    } else if (In(inType, {"8ZID"})) {
        // The word follows a length byte and that many characters: a length of 5 puts it at offset
        // 6. ValueOf in the resource chain reads it at the same offset.
        s.Word(size_t(1) + s.fData[0]);
    } else if (In(inType, {"CUST"})) {
        s.Words(0, 20);
        s.Long(40);
        s.Long(44);
        s.WordsFrom(48);
    } else if (In(inType, {"MM8Z", "STyl"})) {
        s.Word(32);
    } else if (In(inType, {"Styl"})) {
        s.Words(32, 2);
    } else if (In(inType, {"MSTL"})) {
        s.Words(0, 6);
    } else if (In(inType, {"VE8Z"})) {
        s.Words(0, 2);
    } else if (In(inType, {"TOOL"})) {
        s.Word(0);
        for (size_t at : {2, 6, 10, 14, 18, 22})
            s.Long(at);
    } else if (In(inType, {"cd8Z"})) {
        s.Long(0);
        s.Long(4);
        s.Word(8);
        s.Long(10);
    } else if (In(inType, {"ExtW"})) {
        for (size_t n = size_t(inSize) / 40; n-- > 0;)
            s.Long(n * 40);
    } else if (In(inType, {"euro"})) {
        for (size_t at = 0; at + 8 <= size_t(inSize); at += 8)
            ASI_ByteSwapDOUBLE(s.fData + at);
    } else if (In(inType, {"W8CA"})) {
        s.WordsFrom(288);
    } else if (In(inType, {"W8TA"})) {
        s.Words(354, 2);
        const int32_t count = s.WordGet(358, inToNative);
        for (int32_t i = 0; i < count; ++i) {
            const size_t at = 392 + size_t(i) * 42;
            // A count larger than the data holds ends here: with 450 bytes, the records at 392 and
            // 434 are swapped and the one at 476 stops the loop.
            if (at > size_t(inSize) || size_t(inSize) - at < 8)
                break;
            s.Words(at, 4);
        }
    } else if (In(inType, {"CLAC", "EN8Z", "FGS#", "FGa#", "FGb#", "FGdl", "FGlp", "FGls", "FGpp", "FGps", "FOCU",
                           "Item", "MEN8", "SCD#", "SYNT", "StyS", "TAB#"})) {
        StructByteSwap(inToNative, inType, inSize, ioData);
    } else if (In(inType, {"8BND", "8BNX"})) {
        SwapBundle(ioData, inSize, inToNative);
    } else if (In(inType, {"MITM"})) {
        (void)SwapMITM(inToNative, ioData, inSize);
    } else if (In(inType, {"MMBR"})) {
        (void)SwapMMBR(inToNative, ioData, inSize);
    } else if (In(inType, {"CC8Z", "cc8z"})) {
        (void)SwapProc8Z(inToNative, inSize, ioData);
    } else if (In(inType, {"FO8Z"})) {
        (void)SwapFormat(inToNative, inSize, ioData);
    } else if (In(inType, {"TP8Z"})) {
        (void)SwapResource(inToNative, inType, inSize, ioData);
    }
    return 1;
}

std::shared_ptr<VClassicResourceFile> VClassicResourceFile::Open(const VFilePath& inPath, int16_t& outError)
{
    std::ifstream in(inPath.GetPath().ToStdString(), std::ios::binary);
    if (!in) {
        outError = -43;
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size_t(size) > kMaxFileSize) {
        outError = kResError_Map;
        return nullptr;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and is refused by FromBytes as shorter than a header, with
    // kResError_Map instead of -43.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        outError = -43;
        return nullptr;
    }
    return FromBytes(std::move(bytes), outError);
}

std::shared_ptr<VClassicResourceFile> VClassicResourceFile::FromBytes(std::vector<uint8_t> inBytes, int16_t& outError)
{
    // Set first so that the early returns below report a damaged map; it becomes 0 only once the
    // whole map has been walked.
    outError = kResError_Map;
    if (inBytes.size() < kHeaderSize)
        return nullptr;
    auto file = std::make_shared<VClassicResourceFile>();
    file->fBytes = std::move(inBytes);
    const std::vector<uint8_t>& b = file->fBytes;
    // Held in 64 bits so the sum of an offset and a length cannot wrap: 0xFFFFFFF0 + 0x20 would be
    // 0x10 in 32 bits and pass the bounds test.
    const uint64_t dataOffset = BE32(b.data()), mapOffset = BE32(b.data() + 4);
    const uint64_t dataLength = BE32(b.data() + 8), mapLength = BE32(b.data() + 12);
    // At least 30 map bytes are required, so the two offsets read at 24 and 26 lie inside the map.
    if (dataOffset < kHeaderSize || dataOffset + dataLength > b.size() || mapOffset < kHeaderSize ||
        mapLength < kMapFixedSize + 2 || mapOffset + mapLength > b.size())
        return nullptr;
    file->fDataOffset = uint32_t(dataOffset);
    file->fDataLength = uint32_t(dataLength);
    const uint8_t* map = b.data() + mapOffset;
    // The type list cannot overlap the map's fixed part; writers that leave
    // its offset 0 put it right after that part.
    size_t typeList = std::max<size_t>(BE16(map + 24), kMapFixedSize);
    const size_t nameList = BE16(map + 26);
    if (typeList + 2 > mapLength)
        return nullptr;
    // Counts are stored less one: 0xFFFF is an empty list and 2 means three entries. Values from
    // 0x8000 to 0xFFFE stay negative and are refused.
    const int32_t types = int16_t(BE16(map + typeList)) + 1;
    if (types < 0 || typeList + 2 + size_t(types) * kTypeItemSize > mapLength)
        return nullptr;
    for (int32_t t = 0; t < types; ++t) {
        const uint8_t* item = map + typeList + 2 + size_t(t) * kTypeItemSize;
        Type type;
        type.fType = BE32(item);
        const int32_t count = int16_t(BE16(item + 4)) + 1;
        const size_t list = typeList + BE16(item + 6);
        if (count < 0 || list + size_t(count) * kReferenceSize > mapLength)
            return nullptr;
        for (int32_t r = 0; r < count; ++r) {
            const uint8_t* e = map + list + size_t(r) * kReferenceSize;
            Reference ref;
            ref.fID = int16_t(BE16(e));
            const uint16_t nameOffset = BE16(e + 2);
            ref.fAttributes = e[4];
            // Three bytes, next to the attribute byte: 00 01 20 gives 288. The offset is checked
            // in ReadData, not here, so a bad one fails that resource and not the whole file.
            ref.fDataOffset = (uint32_t(e[5]) << 16) | (uint32_t(e[6]) << 8) | e[7];
            if (nameOffset != 0xFFFF) {
                const size_t at = nameList + nameOffset;
                // The length byte must lie inside the map before the second test reads it. An
                // empty name is still a name: fHasName tells it from 0xFFFF.
                if (at >= mapLength || at + 1 + map[at] > mapLength)
                    return nullptr;
                ref.fName.assign(reinterpret_cast<const char*>(map + at + 1), map[at]);
                ref.fHasName = true;
            }
            type.fReferences.push_back(std::move(ref));
        }
        file->fTypes.push_back(std::move(type));
    }
    outError = 0;
    return file;
}

uint32_t VClassicResourceFile::GetIndType(int16_t inIndex) const
{
    if (inIndex < 1 || size_t(inIndex) > fTypes.size())
        return 0;
    return fTypes[size_t(inIndex) - 1].fType;
}

int16_t VClassicResourceFile::CountResources(uint32_t inType) const
{
    for (const Type& t : fTypes) {
        if (t.fType == inType)
            return int16_t(t.fReferences.size());
    }
    return 0;
}

// The pointer leads into fTypes, so the caller must keep the file object alive while using it.
// When a type is listed twice, the search goes on into the later entry.
const VClassicResourceFile::Reference* VClassicResourceFile::Find(uint32_t inType, int16_t inID) const
{
    for (const Type& t : fTypes) {
        if (t.fType != inType)
            continue;
        for (const Reference& r : t.fReferences) {
            if (r.fID == inID)
                return &r;
        }
    }
    return nullptr;
}

const VClassicResourceFile::Reference* VClassicResourceFile::FindIndex(uint32_t inType, int16_t inIndex) const
{
    for (const Type& t : fTypes) {
        // Stops at the first entry of the type, as CountResources does, so the valid indexes run
        // from 1 to that entry's size.
        if (t.fType == inType)
            return inIndex >= 1 && size_t(inIndex) <= t.fReferences.size() ? &t.fReferences[size_t(inIndex) - 1]
                                                                           : nullptr;
    }
    return nullptr;
}

const VClassicResourceFile::Reference* VClassicResourceFile::FindNamed(uint32_t inType, const std::string& inName) const
{
    for (const Type& t : fTypes) {
        if (t.fType != inType)
            continue;
        for (const Reference& r : t.fReferences) {
            // Names are compared byte for byte, with case; a resource without a name is not found
            // even by an empty inName.
            if (r.fHasName && r.fName == inName)
                return &r;
        }
    }
    return nullptr;
}

bool VClassicResourceFile::ReadData(uint32_t inType, const Reference& inReference, std::vector<uint8_t>& outData) const
{
    outData.clear();
    const uint64_t at = uint64_t(inReference.fDataOffset);
    if (at + 4 > fDataLength)
        return false;
    const uint8_t* p = fBytes.data() + fDataOffset + at;
    const uint64_t length = BE32(p);
    // The test above ensures that at + 4 fits, so this subtraction cannot go below zero. With 100
    // data bytes and an offset of 90, up to 6 bytes are accepted.
    if (length > fDataLength - at - 4)
        return false;
    // The conversion works on this copy; fBytes keeps the file's order, so another read starts
    // from the same bytes and is not swapped twice.
    outData.assign(p + 4, p + 4 + length);
    (void)myAppByteSwapByResType(true, inType, inReference.fID, int32_t(outData.size()), outData.data());
    return true;
}

}   // namespace ovak
