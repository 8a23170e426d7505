// The per-type converters of resources. Each row of the tables below names
// the types that share one conversion; the walkers for counted layouts keep
// every step inside the data's size, whatever the counts read from it say.
#include "resources/VSwapResource.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <mutex>

#include "platform/core/VFilePath.h"
#include "platform/core/VTypes.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VSwapMgr.h"

namespace ovak {

namespace {

// Converts a resource's bytes between storage order and the platform's order, choosing the
// conversion by four-character type and often by size. SwapResource handles the current layouts
// and passes what it does not settle to SwapResource_60, which clears the shared failure flag and
// tries exact types before first letters. The work is done by bounded swaps, by numbered rules
// from VSwapMgr, or by converters registered per type in two maps guarded by this lock. A result
// of 1 means the type was dealt with, even if its bytes needed no change; 0 means it was not.
// InstallResourceByteOrder makes SwapResource the default and loads the rules.
std::mutex sSwappersLock;
std::map<uint32_t, PseudoResTypeSwapper>& Swappers()
{
    // Built on first use, so a converter can be registered during static initialisation whatever
    // order the source files are initialised in. The reference is unprotected by itself: callers
    // hold sSwappersLock for as long as they use it.
    static std::map<uint32_t, PseudoResTypeSwapper> sSwappers;
    return sSwappers;
}

// The converters of the version-6 layouts, which SwapResource_60 uses.
std::map<uint32_t, PseudoResTypeSwapper>& LegacySwappers()
{
    // Kept apart from the current map because one type can need a converter in each: TF8Z is
    // looked up here by SwapResource_60 and in the other map by SwapResource.
    static std::map<uint32_t, PseudoResTypeSwapper> sSwappers;
    return sSwappers;
}

// Returns false both when no converter is registered for the type and when the converter itself
// reports failure, so callers cannot tell the two apart.
bool CallSwapper(uint32_t inType, bool inToNative, int32_t inSize, void* ioData, bool inLegacy = false)
{
    PseudoResTypeSwapper swapper = nullptr;
    {
        // The lock covers the lookup only. The function pointer is copied and called after
        // release, so a converter may register or look up others without deadlocking on this
        // non-recursive mutex.
        std::lock_guard<std::mutex> guard(sSwappersLock);
        auto& swappers = inLegacy ? LegacySwappers() : Swappers();
        auto it = swappers.find(inType);
        if (it != swappers.end())
            swapper = it->second;
    }
    return swapper != nullptr && swapper(inToNative, inSize, ioData);
}

bool In(uint32_t inType, std::initializer_list<uint32_t> inTypes)
{
    return std::find(inTypes.begin(), inTypes.end(), inType) != inTypes.end();
}

// The type's first character sits in the top byte, so a shift by 24 isolates it; the family tests
// at the end of both dispatchers rely on this.
char First(uint32_t inType) { return char(inType >> 24); }
char Second(uint32_t inType) { return char((inType >> 16) & 0xFF); }

// Bounded access to the resource's bytes.
struct Bytes {
    // Borrowed memory: the struct is passed by value, but each copy points at the same
    // caller-owned bytes.
    uint8_t* fData;
    size_t fSize;

    bool Word(size_t inAt)
    {
        // The offset is compared first because the subtraction is unsigned and would wrap if inAt
        // were beyond the end. With 5 bytes, offset 3 passes (2 left) and offset 4 is refused (1
        // left).
        if (inAt > fSize || fSize - inAt < 2)
            return false;
        ASI_ByteSwapWORD(fData + inAt);
        return true;
    }
    bool Long(size_t inAt)
    {
        if (inAt > fSize || fSize - inAt < 4)
            return false;
        ASI_ByteSwapLONG(fData + inAt);
        return true;
    }
    void Words(size_t inFrom, size_t inCount)
    {
        // The loop condition does the work: Word swaps and returns false at the first value that
        // does not fit, which ends the run. Asking for 5 words of 9 bytes swaps 4 and leaves the
        // last byte alone.
        for (size_t i = 0; i < inCount && Word(inFrom + 2 * i); ++i) {
        }
    }
    void WordsFrom(size_t inFrom)
    {
        // An offset at or past the end does nothing, which also keeps the size subtraction from
        // wrapping. Bytes left over after the last whole value stay as they are.
        if (inFrom < fSize)
            ASI_ByteSwapWORDS(fData + inFrom, fSize - inFrom);
    }
    void LongsFrom(size_t inFrom)
    {
        if (inFrom < fSize)
            ASI_ByteSwapLONGS(fData + inFrom, fSize - inFrom);
    }
    // A 16-bit or 32-bit value in the platform's order, read after the swap
    // when converting to it and before the swap otherwise.
    int32_t SwapWordGet(size_t inAt, bool inToNative)
    {
        int16_t before = 0;
        // Copied with memcpy because the offset may not be aligned for the type. One of the two
        // copies is in platform order: the one after the swap when reading, the one before it when
        // writing. That is the value a loop can count with.
        std::memcpy(&before, fData + inAt, 2);
        ASI_ByteSwapWORD(fData + inAt);
        int16_t after = 0;
        std::memcpy(&after, fData + inAt, 2);
        return inToNative ? after : before;
    }
    int32_t SwapLongGet(size_t inAt, bool inToNative)
    {
        int32_t before = 0;
        std::memcpy(&before, fData + inAt, 4);
        ASI_ByteSwapLONG(fData + inAt);
        int32_t after = 0;
        std::memcpy(&after, fData + inAt, 4);
        return inToNative ? after : before;
    }
};

void ApplyDefinition(bool inToNative, int32_t inNumber, void* ioData, size_t inSize)
{
    // The direction matters although a swap is its own inverse: the rules follow counts stored in
    // the data, and those must be interpreted in platform order whichever way the bytes are going.
    if (inToNative)
        (void)SwapBytes2(inNumber, ioData, 0, nullptr, inSize);   // a short resource sets errSwap
    else
        (void)SwapBytesEnvoi2(inNumber, ioData, 0, nullptr, inSize);
}

// A definition applied to each record of a fixed size (towards the
// platform's order, as the old readers did), each bounded by its record.
void ApplyToRecords(int32_t inNumber, Bytes inBytes, size_t inRecordSize)
{
    // The offset advances only after a whole record has fitted, so it never exceeds the size and
    // the subtraction cannot wrap. With 100 bytes and 44-byte records, those at 0 and 44 are
    // converted and the last 12 bytes are left.
    for (size_t at = 0; inBytes.fSize - at >= inRecordSize; at += inRecordSize)
        (void)SwapBytes2(inNumber, inBytes.fData + at, 0, nullptr, inRecordSize);
}

// The names resource: group count, then per group its type, its record
// count and the 34-byte records with their 16-bit ID first.
void SwapNames(bool inToNative, Bytes inBytes)
{
    if (!inBytes.Long(0))
        return;
    int32_t groups = 0;
    // The count was read before the swap when writing, after it when reading.
    std::memcpy(&groups, inBytes.fData, 4);
    // When writing, the buffer already holds the count in storage order, so a count of 2 is read
    // back as 0x02000000 and has to be turned again before it can bound the loop.
    if (!inToNative)
        groups = int32_t(__builtin_bswap32(uint32_t(groups)));
    size_t at = 4;
    for (int32_t g = 0; g < groups; ++g) {
        // Room for the group's type and record count is checked before either is touched, which
        // SwapLongGet requires. One group with two records takes 4 + 8 + 2 * 34 = 80 bytes. Data
        // that ends early stops the walk, and what was converted before that point stays
        // converted.
        if (inBytes.fSize - at < 8)
            return;
        (void)inBytes.Long(at);
        int32_t records = inBytes.SwapLongGet(at + 4, inToNative);
        at += 8;
        for (int32_t r = 0; r < records; ++r) {
            if (inBytes.fSize - at < 34)
                return;
            (void)inBytes.Word(at);
            // Only the ID is turned; the other 32 bytes of the record are stepped over unchanged.
            at += 34;
        }
    }
}

// A font list: a 16-bit count, then per entry a 16-bit value and a name
// padded to an even length.
void SwapFontList(bool inToNative, Bytes inBytes)
{
    if (inBytes.fSize < 2) {
        VSwapMgr::SetErrSwap(true);
        return;
    }
    // The count is signed, so a zero or negative value skips the loop and only the count itself is
    // converted.
    int32_t count = inBytes.SwapWordGet(0, inToNative);
    size_t at = 2;
    for (int32_t i = 0; i < count; ++i) {
        // Three bytes are the least an entry can need: its 16-bit value and the length byte of its
        // name, which is read below.
        if (inBytes.fSize - at < 3) {
            VSwapMgr::SetErrSwap(true);
            return;
        }
        (void)inBytes.Word(at);
        // Length byte plus characters, rounded up to an even number. A name of 4 characters takes
        // 5 bytes, padded to 6; a name of 5 takes exactly 6.
        size_t name = (size_t(1) + inBytes.fData[at + 2] + 1) & ~size_t(1);
        // Checked before advancing, so the offset stays within the data and the subtraction at the
        // top of the next round cannot wrap.
        if (inBytes.fSize - at - 2 < name) {
            VSwapMgr::SetErrSwap(true);
            return;
        }
        at += 2 + name;
    }
}

void SwapColorTable(bool inToNative, Bytes inBytes)
{
    if (!inBytes.Long(0) || !inBytes.Word(4) || inBytes.fSize < 8)
        return;
    // The header stores the highest index rather than the number of entries, hence the inclusive
    // loop: 255 means 256 entries, filling 8 + 256 * 8 = 2056 bytes. A value of -1 means no
    // entries.
    int32_t highest = inBytes.SwapWordGet(6, inToNative);
    for (int32_t i = 0; i <= highest; ++i) {
        size_t at = 8 + size_t(i) * 8;
        if (at > inBytes.fSize || inBytes.fSize - at < 8)
            return;
        // Each 8-byte entry is four 16-bit values. An entry that does not fit whole is not
        // started.
        inBytes.Words(at, 4);
    }
}

}   // namespace

// Registering again replaces the earlier converter, and null removes the entry, after which
// CallSwapper returns false for the type.
void SetResourceTypeSwapper(uint32_t inType, PseudoResTypeSwapper inSwapper)
{
    std::lock_guard<std::mutex> guard(sSwappersLock);
    if (inSwapper == nullptr)
        Swappers().erase(inType);
    else
        Swappers()[inType] = inSwapper;
}

void SetLegacyResourceTypeSwapper(uint32_t inType, PseudoResTypeSwapper inSwapper)
{
    std::lock_guard<std::mutex> guard(sSwappersLock);
    if (inSwapper == nullptr)
        LegacySwappers().erase(inType);
    else
        LegacySwappers()[inType] = inSwapper;
}

void SwapPictList(bool inToNative, int32_t inSize, void* ioData)
{
    if (inSize < 2 || ioData == nullptr)
        return;
    Bytes bytes{static_cast<uint8_t*>(ioData), size_t(inSize)};
    // Widened through an unsigned type, so counts from 32768 to 65535 stay positive.
    int32_t count = uint16_t(bytes.SwapWordGet(0, inToNative));
    // The size must match the count exactly: 3 entries need 2 + 3 * 34 = 104 bytes. On a mismatch
    // the entries are not touched, though the count has already been turned.
    if (int64_t(inSize) != 2 + 34 * int64_t(count))
        return;
    // The one multi-byte value in each 34-byte entry is its last word; for the first entry that is
    // offset 34. The exact size match above guarantees that it fits.
    for (int32_t i = 0; i < count; ++i)
        (void)bytes.Word(2 + size_t(i) * 34 + 32);
}

void SwapBundle(void* ioData, int32_t inSize, bool inToNative)
{
    if (inSize < 2 || ioData == nullptr)
        return;
    Bytes bytes{static_cast<uint8_t*>(ioData), size_t(inSize)};
    int32_t count = bytes.SwapWordGet(0, inToNative);
    for (int32_t i = 0; i < count; ++i) {
        size_t at = 2 + size_t(i) * 8;
        // With 18 bytes and a count of 3, the entries at 2 and 10 are converted, then offset 18
        // has nothing left: the failure flag is set and the first two stay converted.
        if (at > bytes.fSize || bytes.fSize - at < 8) {
            VSwapMgr::SetErrSwap(true);
            return;
        }
        (void)bytes.Long(at);
        bytes.Words(at + 4, 2);
    }
}

void StructByteSwap(bool inToNative, uint32_t inType, int32_t inSize, void* ioData)
{
    if (inSize <= 0 || ioData == nullptr)
        return;
    // Rule numbers refer to definitions in the rules file, so the two must change together. Types
    // that also appear in SwapResource_60's table have the same number there and need to be kept
    // in step. A type without a row is left unchanged, and the caller is not told.
    static const std::map<uint32_t, int32_t> kDefinitions = {
        {FourCC("MEN8"), 35},  {FourCC("EN8Z"), 21},  {FourCC("8BNX"), 53},  {FourCC("Item"), 110},
        {FourCC("FOCU"), 111}, {FourCC("CLAC"), 112}, {FourCC("StyS"), 116}, {FourCC("SCD#"), 118},
        {FourCC("TAB#"), 120}, {FourCC("FGps"), 123}, {FourCC("FGS#"), 125}, {FourCC("FGls"), 126},
        {FourCC("FGpp"), 127}, {FourCC("FGlp"), 128}, {FourCC("FGdl"), 129}, {FourCC("FGb#"), 134},
        {FourCC("FGa#"), 137},
    };
    if (inType == FourCC("CUST")) {
        (void)SwapBytes2(51, ioData, 0, nullptr, size_t(inSize));
        return;
    }
    auto it = kDefinitions.find(inType);
    if (it != kDefinitions.end())
        ApplyDefinition(inToNative, it->second, ioData, size_t(inSize));
}

int32_t SwapResource(bool inToNative, uint32_t inType, int32_t inSize, void* ioData)
{
    // Rejected before the size is cast to size_t, where a negative value would become a huge limit
    // and defeat the bounds checks. A null pointer is accepted with size 0, because no bounded
    // access then reaches the data.
    if (inSize < 0 || (inSize > 0 && ioData == nullptr))
        return 0;
    Bytes bytes{static_cast<uint8_t*>(ioData), size_t(inSize)};
    // Must be settled before the fall-through: SwapResource_60 treats the same type as 16-bit
    // values throughout, while here two words are followed by 32-bit values. In 12 bytes, words
    // are turned at 0 and 2 and longs at 4 and 8.
    if (inType == FourCC("#GRP")) {
        if (inSize < 8 || inSize % 4 != 0)
            return 0;
        bytes.Words(0, 2);
        bytes.LongsFrom(4);
        return 1;
    }
    // Three 32-bit values followed by 16-bit values up to the end. SwapResource_60 sends most of
    // these types to SwapDoc instead, so taking one out of this list changes which layout is
    // assumed.
    if (In(inType, {FourCC("8ZHE"), FourCC("BAHE"), FourCC("CCHE"), FourCC("FIHE"), FourCC("FLHE"), FourCC("FOHE"),
                    FourCC("GRHE"), FourCC("IHHE"), FourCC("MEHE")})) {
        // Shorter data is left as it is rather than read past its end.
        if (inSize >= 12) {
            (void)bytes.Long(0);
            (void)bytes.Long(4);
            (void)bytes.Long(8);
            bytes.WordsFrom(12);
        }
        return 1;
    }
    // DBPR and LIBA are 32-bit data here but 16-bit data in SwapResource_60, so this row has to
    // come first.
    if (In(inType, {FourCC("DBPR"), FourCC("FOV5"), FourCC("LIBA")})) {
        bytes.LongsFrom(0);
        return 1;
    }
    if (In(inType, {FourCC("PCTS"), FourCC("RFUP"), FourCC("SEFL"), FourCC("SEGQ"), FourCC("SEHI"), FourCC("SEOM")})) {
        (void)bytes.Long(0);
        return 1;
    }
    if (inType == FourCC("PR8Z")) {
        if (inSize >= 10)
            ApplyDefinition(inToNative, 146, ioData, size_t(inSize));
        return 1;
    }
    // Reported as handled with the bytes unchanged. Several of these types, such as LE8Z and MEN8,
    // have a rule in SwapResource_60; dropping one from this list would apply that rule to it.
    if (In(inType, {FourCC("8PCT"), FourCC("8pct"), FourCC("BA8Z"), FourCC("CPEL"), FourCC("CRCM"), FourCC("LE8Z"),
                    FourCC("List"), FourCC("MEN8"), FourCC("PA8Z"), FourCC("PIC#"), FourCC("ST8Z")}))
        return 1;
    if (inType == FourCC("TF8Z"))
        return CallSwapper(inType, inToNative, inSize, ioData) ? 1 : 0;
    if (inType == FourCC("TP8Z")) {
        // The leading word tells the two layouts apart. 0xFFFF reads the same in either byte
        // order, so the test works in both directions. Anything else is taken as the older run of
        // 44-byte records.
        if (inSize >= 2 && bytes.fData[0] == 0xFF && bytes.fData[1] == 0xFF)
            return CallSwapper(inType, inToNative, inSize, ioData) ? 1 : 0;
        return SwapResource_60(inToNative, inType, inSize, ioData);
    }
    if (inType == FourCC("WL8Z")) {
        if (inSize < 4)
            return 1;
        (void)bytes.Long(0);
        // Records of 6 bytes follow the leading long, each with its 32-bit value 2 bytes in, so
        // record i has it at 6 * i. For 16 bytes there are (16 - 4) / 6 = 2 records, turned at 6
        // and 12; their first two bytes stay as they are.
        const size_t records = (size_t(inSize) - 4) / 6;
        for (size_t i = 1; i <= records; ++i)
            (void)bytes.Long(6 * i);
        return 1;
    }
    const char first = First(inType);
    // For these families the size selects the layout. Only the first four words are turned, so in
    // a 24-byte 'f' resource the remaining 16 bytes are left alone.
    if ((first == 'l' && inSize == 8) || (first == 'f' && inSize == 24)) {
        bytes.Words(0, 4);
        return 1;
    }
    // These sizes need no change here, but SwapResource_60 would swap a 14-byte 'l' or an 8-byte
    // 'm' as words, so they have to be stopped before the fall-through.
    if ((first == 'l' && inSize == 14) || (first == 'f' && inSize == 52) || (first == 'm' && inSize == 8))
        return 1;
    return SwapResource_60(inToNative, inType, inSize, ioData);
}

int32_t SwapResource_60(bool inToNative, uint32_t inType, int32_t inSize, void* ioData)
{
    // Cleared first, even before the arguments are checked, so that a flag set afterwards comes
    // from this conversion and not from an earlier resource.
    VSwapMgr::SetErrSwap(false);
    if (inSize < 0 || (inSize > 0 && ioData == nullptr))
        return 0;
    Bytes bytes{static_cast<uint8_t*>(ioData), size_t(inSize)};
    // Exact types must be tested before the first-letter families near the end. For instance xfon
    // and x001 are converted whole here at any size, whereas the 'x' family accepts 8 bytes only.
    if (In(inType, {FourCC("#GMO"), FourCC("#GRP"), FourCC("#MOD"), FourCC("8ZTR"), FourCC("CRCM"), FourCC("DBPR"),
                    FourCC("DICS"), FourCC("DTPT"), FourCC("DTSW"), FourCC("FGdf"), FourCC("FOR#"), FourCC("IN8Z"),
                    FourCC("KEYS"), FourCC("LAYc"), FourCC("LIBA"), FourCC("OMWP"), FourCC("POSW"), FourCC("PRO#"),
                    FourCC("SHDT"), FourCC("TRI2"), FourCC("VE8Z"), FourCC("ZRNT"), FourCC("enu "), FourCC("expl"),
                    FourCC("exru"), FourCC("fbo_"), FourCC("pass"), FourCC("proc"), FourCC("rex1"), FourCC("schd"),
                    FourCC("sqpt"), FourCC("stru"), FourCC("x001"), FourCC("xfon")})) {
        bytes.WordsFrom(0);
        return 1;
    }
    if (In(inType, {FourCC("8Z8Z"), FourCC("DPrt"), FourCC("TBa2"), FourCC("TBar"), FourCC("XCXC"), FourCC("grac"),
                    FourCC("mem!"), FourCC("offs"), FourCC("tim!")})) {
        bytes.LongsFrom(0);
        return 1;
    }
    // Only the first 32-bit value is turned; any bytes after it stay unchanged. Data shorter than
    // 4 bytes is left alone and still reported as handled.
    if (In(inType, {FourCC("8ZCo"), FourCC("AUre"), FourCC("CPEL"), FourCC("CrSh"), FourCC("FEc3"), FourCC("FEsu"),
                    FourCC("HTpo"), FourCC("HTpr"), FourCC("MUTs"), FourCC("NwPR"), FourCC("PUBL"), FourCC("RTOL"),
                    FourCC("RWDB"), FourCC("RtoL"), FourCC("SEpo"), FourCC("SOOK"), FourCC("TMSW"), FourCC("TRHE"),
                    FourCC("afgn"), FourCC("cmps"), FourCC("cook"), FourCC("creg"), FourCC("cset"), FourCC("dusr"),
                    FourCC("eSSL"), FourCC("fDLV"), FourCC("fDSM"), FourCC("fnum"), FourCC("fsiz"), FourCC("keAl"),
                    FourCC("keMR"), FourCC("keTI"), FourCC("pver"), FourCC("rmax"), FourCC("shpr"), FourCC("sqip"),
                    FourCC("sslP"), FourCC("tmpm"), FourCC("wBMd"), FourCC("wasw"), FourCC("wcgi"), FourCC("wcon"),
                    FourCC("wcpt"), FourCC("wePR"), FourCC("wgen"), FourCC("wjsc"), FourCC("wlog"), FourCC("wpas"),
                    FourCC("wpgc"), FourCC("wpgo"), FourCC("wprs"), FourCC("wsla"), FourCC("wvar"), FourCC("xchr")})) {
        (void)bytes.Long(0);
        return 1;
    }
    // These types are reported as handled without touching a byte. Without their entry, most would
    // reach the final return and be reported as not handled.
    if (In(inType, {FourCC("****"), FourCC("ALDN"), FourCC("BKBK"), FourCC("BKBP"), FourCC("BKDP"), FourCC("BKSP"),
                    FourCC("BLDA"), FourCC("BXPP"), FourCC("CERT"), FourCC("CMN#"), FourCC("DFOM"), FourCC("DOCH"),
                    FourCC("FO8U"), FourCC("HE8Z"), FourCC("HTad"), FourCC("IOth"), FourCC("IPPC"), FourCC("IX86"),
                    FourCC("LBKP"), FourCC("LCKM"), FourCC("LPME"), FourCC("LPOM"), FourCC("List"), FourCC("Look"),
                    FourCC("M68K"), FourCC("MAP8"), FourCC("MEGA"), FourCC("MEPL"), FourCC("MNFG"), FourCC("MOD8"),
                    FourCC("MPPC"), FourCC("MUTt"), FourCC("MX86"), FourCC("MovR"), FourCC("OLGV"), FourCC("OMPL"),
                    FourCC("PBNM"), FourCC("PRPG"), FourCC("PrTo"), FourCC("QATZ"), FourCC("SENM"), FourCC("SGAN"),
                    FourCC("SGGA"), FourCC("SHCW"), FourCC("SOna"), FourCC("SOpr"), FourCC("SOse"), FourCC("STR "),
                    FourCC("StlN"), FourCC("UUID"), FourCC("VART"), FourCC("VLFG"), FourCC("WEDD"), FourCC("WFSH"),
                    FourCC("WN8Z"), FourCC("Webf"), FourCC("XTDE"), FourCC("XX8Z"), FourCC("atbl"), FourCC("brkl"),
                    FourCC("brkp"), FourCC("comp"), FourCC("dbpr"), FourCC("dbws"), FourCC("fnam"), FourCC("form"),
                    FourCC("hmpg"), FourCC("mo8Z"), FourCC("path"), FourCC("sqac"), FourCC("sqcs"), FourCC("sqon"),
                    FourCC("sqss"), FourCC("tmpf"), FourCC("umod"), FourCC("vhos"), FourCC("webl"), FourCC("wlbk"),
                    FourCC("wlto")}))
        return 1;
    static const std::map<uint32_t, int32_t> kDefinitions = {
        {FourCC("FI8Z"), 13},  {FourCC("LE8Z"), 19},  {FourCC("EN8Z"), 21},  {FourCC("WL8Z"), 23},
        {FourCC("MEN8"), 35},  {FourCC("BA8Z"), 37},  {FourCC("ST8Z"), 43},  {FourCC("StyS"), 116},
        {FourCC("SCD#"), 118}, {FourCC("TAB#"), 120}, {FourCC("FGps"), 123}, {FourCC("FGS#"), 125},
        {FourCC("FGls"), 126}, {FourCC("FGpp"), 127}, {FourCC("FGlp"), 128}, {FourCC("FGdl"), 129},
        {FourCC("FGb#"), 134}, {FourCC("FGa#"), 137},
    };
    // A form list holds print records, which only their own converter
    // knows: the form lists' converter of the version-6 layout turns it.
    if (inType == FourCC("TF8Z")) {
        (void)CallSwapper(inType, inToNative, inSize, ioData, true);
        return 1;
    }
    auto definition = kDefinitions.find(inType);
    if (definition != kDefinitions.end()) {
        ApplyDefinition(inToNative, definition->second, ioData, size_t(inSize));
        return 1;
    }
    // Both dispatchers require 10 bytes for this type, but SwapResource applies rule 146 and this
    // one rule 11. Shorter data is left unchanged and still returns 1.
    if (inType == FourCC("PR8Z")) {
        if (inSize >= 10)
            ApplyDefinition(inToNative, 11, ioData, size_t(inSize));
        return 1;
    }
    if (inType == FourCC("TP8Z")) {
        ApplyToRecords(16, bytes, 44);
        return 1;
    }
    if (inType == FourCC("LiHe")) {
        ApplyToRecords(17, bytes, 18);
        return 1;
    }
    if (In(inType, {FourCC("8ZHE"), FourCC("BAHE"), FourCC("CCHE"), FourCC("FIHE"), FourCC("FOHE"), FourCC("GRHE"),
                    FourCC("IHHE"), FourCC("MEHE")})) {
        (void)SwapDoc(inToNative, inSize, ioData);   // a damaged document sets errSwap
        return 1;
    }
    if (inType == FourCC("PIC#")) {
        SwapPictList(inToNative, inSize, ioData);
        return 1;
    }
    if (In(inType, {FourCC("CC8Z"), FourCC("cc8z")})) {
        (void)SwapProc8Z(inToNative, inSize, ioData);   // a damaged procedure sets errSwap
        return 1;
    }
    if (inType == FourCC("FO8Z")) {
        (void)SwapFormat(inToNative, inSize, ioData);   // a damaged form sets errSwap
        return 1;
    }
    if (inType == FourCC("SYNT")) {
        StructByteSwap(inToNative, inType, inSize, ioData);
        return 1;
    }
    // Success depends on a registered converter: without one the bytes are unchanged and the
    // result is 0.
    if (In(inType, {FourCC("Stlx"), FourCC("Styl"), FourCC("PA8Z")}))
        return CallSwapper(inType, inToNative, inSize, ioData) ? 1 : 0;
    // Below 66 bytes the data is accepted unchanged; from 66 on, the registered converter decides
    // the result.
    if (inType == FourCC("PS8Z")) {
        if (inSize >= 66)
            return CallSwapper(inType, inToNative, inSize, ioData) ? 1 : 0;
        return 1;
    }
    if (inType == FourCC("NAM#")) {
        SwapNames(inToNative, bytes);
        return 1;
    }
    if (inType == FourCC("FON#")) {
        SwapFontList(inToNative, bytes);
        return 1;
    }
    // Only the first five words, 10 bytes, are turned here; whatever follows them stays in its
    // stored order.
    if (In(inType, {FourCC("PICT"), FourCC("MEPI")})) {
        bytes.Words(0, 5);
        return 1;
    }
    if (inType == FourCC("clut")) {
        SwapColorTable(inToNative, bytes);
        return 1;
    }
    // The fields are packed without alignment: longs at 0 and 4, a word at 8 and a long at 10, 14
    // bytes in all. Each access is bounded separately, so shorter data is converted as far as
    // whole fields reach.
    if (inType == FourCC("cd8Z")) {
        (void)bytes.Long(0);
        (void)bytes.Long(4);
        (void)bytes.Word(8);
        (void)bytes.Long(10);
        return 1;
    }
    if (inType == FourCC("plpr")) {
        (void)bytes.Long(0);
        bytes.Words(4, 2);
        (void)bytes.Long(8);
        (void)bytes.Long(12);
        return 1;
    }
    if (inType == FourCC("PIWZ")) {
        (void)bytes.Long(0);
        (void)bytes.Long(4);
        bytes.Words(8, 4);
        return 1;
    }
    const char first = First(inType);
    // Matches on two letters, whatever the other two are. Five longs, a word at 20 and four more
    // longs starting at the unaligned offset 22 cover 38 bytes.
    if (first == 'Q' && Second(inType) == 'T') {
        for (size_t at : {0, 4, 8, 12, 16})
            (void)bytes.Long(at);
        (void)bytes.Word(20);
        for (size_t at : {22, 26, 30, 34})
            (void)bytes.Long(at);
        return 1;
    }
    if (first == 'x' || first == 'm') {
        // A family member of an unexpected size is refused with 0 and left untouched, because its
        // layout cannot be told from the type alone.
        if (inSize != 8)
            return 0;
        bytes.Words(0, 4);
        return 1;
    }
    if (first == 'l') {
        if (inSize != 14)
            return 0;
        bytes.Words(0, 7);
        return 1;
    }
    if (first == 'f') {
        // The 'f' sizes that SwapResource settles itself are 24 and 52; this layout of 48 bytes is
        // converted by a numbered rule rather than as plain words.
        if (inSize != 48)
            return 0;
        ApplyDefinition(inToNative, 33, ioData, size_t(inSize));
        return 1;
    }
    // For these last two families the second letter decides, and a match is reported as handled
    // with the bytes unchanged.
    if (first == 'F')
        return Second(inType) == 'i' ? 1 : 0;
    if (first == 'H')
        return Second(inType) == 'E' ? 1 : 0;
    return 0;
}

int16_t InstallResourceByteOrder(const VFilePath& inResourcesFolder)
{
    // Installed before the rules are read, so SwapResource stays the default even if loading
    // fails. The returned code concerns the rules only; conversions that do not use a numbered
    // rule work without them.
    CPseudoResContainer::SetDefaultSwapProc(&SwapResource);
    return VSwapMgr::Get()->InitTokens(inResourcesFolder);
}

}   // namespace ovak
