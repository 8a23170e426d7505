// The resource filter of the conversion of older structures: the table of
// what each legacy type becomes, and the conversions of the blocks whose
// format changed. Blocks are read from the container's handle in this
// machine's order (the legacy container converts them as it reads).
#include "conversion/legacy/detail/VConversionResourceFilter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "conversion/legacy/detail/VDatabaseConverter2004.h"
#include "database/VFormList.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "designlists/filters/VFilterManager.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/actions/VTreeCommands.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "methods/VCommentManager.h"
#include "methods/VMethodList_resource.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "resources/VHandleStreams.h"
#include "resources/VPrefRecords.h"
#include "security/VSecurityManager.h"
#include "values/VLocalizedReference8Z.h"
#include "values/VLocalizedStrings.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

// The bytes of a handle, copied out (empty for none).
std::vector<uint8_t> BytesOf(char** inHandle)
{
    // Both a null handle and a handle whose block pointer is null count as empty.
    if (inHandle == nullptr || *inHandle == nullptr)
        return {};
    // A negative size is taken as 0 further down, so the vector constructor gets a range that
    // never runs backwards.
    const int32_t size = GetHandleSize(inHandle);
    const auto* begin = reinterpret_cast<const uint8_t*>(*inHandle);
    return std::vector<uint8_t>(begin, begin + std::max<int32_t>(size, 0));
}

// The bytes are copied out because legacy fields may sit at odd offsets. A field that runs past
// the end reads as 0, so callers can read short blocks without checking first: in a block of 9
// bytes, Word at 8 gives 0.
int16_t Word(const std::vector<uint8_t>& inBytes, size_t inAt)
{
    int16_t value = 0;
    if (inAt + 2 <= inBytes.size())
        std::memcpy(&value, inBytes.data() + inAt, 2);
    return value;
}

// Same rule as Word: the four bytes must lie wholly inside the block, or the result is 0 rather
// than a partial value.
int32_t Long(const std::vector<uint8_t>& inBytes, size_t inAt)
{
    int32_t value = 0;
    if (inAt + 4 <= inBytes.size())
        std::memcpy(&value, inBytes.data() + inAt, 4);
    return value;
}

// Unlike the readers, the writers don't check the range. The caller must have sized the buffer to
// hold inAt plus the width of the value.
void PutWord(std::vector<uint8_t>& ioBytes, size_t inAt, int16_t inValue)
{
    std::memcpy(ioBytes.data() + inAt, &inValue, 2);
}

void PutLong(std::vector<uint8_t>& ioBytes, size_t inAt, int32_t inValue)
{
    std::memcpy(ioBytes.data() + inAt, &inValue, 4);
}

// Grows the buffer by exactly four bytes, so a run of calls builds a packed array of longs in this
// machine's order.
void AppendLong(std::vector<uint8_t>& ioBytes, int32_t inValue)
{
    const size_t at = ioBytes.size();
    ioBytes.resize(at + 4);
    PutLong(ioBytes, at, inValue);
}

// A Pascal string of at most inRoom bytes (length byte included) at inAt,
// in the legacy character set; empty when it does not fit.
VString PascalText(const std::vector<uint8_t>& inBytes, size_t inAt, size_t inRoom)
{
    if (inAt >= inBytes.size())
        return VString();
    size_t length = inBytes[inAt];
    // The length byte is cut to the room of the field and to the bytes that are left. A length
    // byte of 40 in a field of 32 reads 31 characters; a room of 0 reads none.
    length = std::min({length, inRoom > 0 ? inRoom - 1 : 0, inBytes.size() - inAt - 1});
    VString text;
    if (!MacStringToVString(inBytes.data() + inAt + 1, int(length), text))
        text.Clear();
    return text;
}

// The bag's stream form in a new handle, or null.
char** StreamBag(const VValueBag& inBag)
{
    // On success the caller owns the new handle and must free it or hand it on. A failed write
    // frees it here, so a null result leaves nothing to release.
    char** handle = nouvhandle(0);
    if (handle == nullptr)
        return nullptr;
    if (StreamToHandle<VValueBag>(inBag, handle) != VE_OK) {
        effhandle(handle);
        return nullptr;
    }
    return handle;
}

// Matches by position in the four characters, the first being the high byte. A type that begins
// with HE counts, except HE8Z; otherwise the last two characters must be HE.
bool IsCommentType(uint32_t inType)
{
    const char first = char(inType >> 24), second = char(inType >> 16);
    const char third = char(inType >> 8), fourth = char(inType);
    if (first == 'H' && second == 'E')
        return inType != FourCC("HE8Z");
    return third == 'H' && fourth == 'E';
}

// Legacy menu layout.
constexpr size_t kMenuItemsAt = 24;
// The fields read at offsets within an item end with a long at 82, which fills the record to its
// 86 bytes.
constexpr size_t kMenuItemSize = 86;
constexpr size_t kMenuBarMenusAt = 12;
constexpr size_t kMenuBarMenuSize = 6;

// One legacy menu item's fields.
struct LegacyMenuItem {
    size_t fAt;
    uint16_t Flags(const std::vector<uint8_t>& inMenu) const { return uint16_t(Word(inMenu, fAt + 64)); }
};

// The claimed count is held to the whole records that the bytes contain, so loops over items can
// index a record without a check. A block of 196 bytes that claims 5 items gives (196 - 24) / 86 =
// 2; a negative claim gives 0.
int16_t MenuItemCount(const std::vector<uint8_t>& inMenu)
{
    if (inMenu.size() < kMenuItemsAt)
        return 0;
    const int16_t claimed = Word(inMenu, 0);
    const size_t fit = (inMenu.size() - kMenuItemsAt) / kMenuItemSize;
    return int16_t(std::clamp<int64_t>(claimed, 0, int64_t(fit)));
}

}   // namespace

VConversionResourceFilter::VConversionResourceFilter(CPseudoResContainer* inSource, uint8_t inVersion,
                                                     uint8_t inSecondVersion, VDatabaseConverter2004* inConverter,
                                                     VProgressIndicator* inProgress)
    : fSource(inSource), fVersion(inVersion), fSecondVersion(inSecondVersion), fConverter(inConverter),
      fProgress(inProgress)
{
    // Both clearings are on by default. They go off when the preference read returns 0 and the
    // byte it delivers is nonzero, so a source without the preference has its flags cleared.
    uint8_t flag = 0;
    fClearModifiers = GetPrefData(fSource, FourCC("MNFG"), -2, &flag, 1) != 0 || flag == 0;
    flag = 0;
    fClearValidation = GetPrefData(fSource, FourCC("VLFG"), -2, &flag, 1) != 0 || flag == 0;
    // The version is compared once here; the menu, security and bar conversions use these two
    // results.
    fBelow15 = fVersion < 15;
    fBelow14 = fVersion < 14;
}

VConversionResourceFilter::~VConversionResourceFilter() = default;

// Indexes 0 to 12 go through the table, and anything outside gives 7, the value that 4 and 5 also
// have. Index 2 gives 1002 and index 13 gives 7.
int32_t VConversionResourceFilter::WebCharSetFromLegacyIndex(int32_t inIndex)
{
    static constexpr int32_t kSets[] = {1005, 1000, 1002, 1003, 7, 7, 103, 105, 111, 107, 113, 1013, 1014};
    if (inIndex < 0 || inIndex >= int32_t(std::size(kSets)))
        return 7;
    return kSets[inIndex];
}

// Puts a new handle with inBytes in place of ioData. The old handle is freed unless it is the one
// the caller passed in, which stays the caller's. On failure ioData is unchanged, so it can still
// be used or released.
bool VConversionResourceFilter::_Replace(char**& ioData, const std::vector<uint8_t>& inBytes)
{
    if (inBytes.size() > size_t(INT32_MAX))
        return false;
    char** handle = nouvhandle(int32_t(inBytes.size()));
    if (handle == nullptr)
        return false;
    if (!inBytes.empty())
        std::memcpy(*handle, inBytes.data(), inBytes.size());
    // fReceived marks the borrowed handle. An earlier step may already have put a private handle
    // in ioData, and that one would leak if it weren't freed here.
    if (ioData != fReceived)
        effhandle(ioData);
    ioData = handle;
    return true;
}

// Inside Filter, fReceived must keep naming the first handle even when ioData has since been
// replaced. With MEN8, FixupMenu leaves a private copy; if the next conversion marked that copy as
// received, its replacement would leak it.
void VConversionResourceFilter::_Enter(char** inData)
{
    // Called on its own, a conversion leaves the caller's handle alone too.
    if (!fInFilter)
        fReceived = inData;
}

// Must come before any change made directly in the handle. The first call swaps the received
// handle for a copy; later calls find a private handle and change nothing. A null received handle
// becomes an empty one.
bool VConversionResourceFilter::_Privatize(char**& ioData)
{
    if (ioData != fReceived)
        return ioData != nullptr;
    return _Replace(ioData, BytesOf(ioData));
}

// Decides for one block whether it goes on to the new structure, and in what form. A true result
// passes on ioData with the type in outType; false leaves the block out. ioGoOn tells the caller
// whether to continue. A handle in ioData that differs from the received one was made here and is
// for the caller to release.
bool VConversionResourceFilter::Filter(uint32_t inType, int32_t inID, bool inCrypted, char**& ioData, uint32_t* outType,
                                       bool& ioGoOn)
{
    fReceived = ioData;
    fInFilter = true;
    // Resets the flag on every way out of Filter, so that a conversion called directly afterwards
    // records its own received handle in _Enter.
    struct Leave {
        bool& fFlag;
        ~Leave() { fFlag = false; }
    } leave{fInFilter};
    if (fProgress != nullptr)
        (void)fProgress->Increment(1);
    *outType = inType;
    // Once escape is set, ioGoOn starts out false, and the cases that return it refuse the block
    // as well.
    ioGoOn = !escape.load();
    // Refused before any conversion looks at the bytes, since the readers below expect plain data.
    if (inCrypted)
        return false;
    // Tested before the switch because comment types are recognised by a pattern of characters and
    // not by a fixed list.
    if (IsCommentType(inType)) {
        // A comment converts in a copy: the legacy block stays the source's.
        if (!_Privatize(ioData))
            return false;
        bool changed = false;
        return VCommentManager::ConvertComment(nullptr, ioData, changed);
    }
    // The cases fall into three groups: types that are left out, types that are copied except for
    // certain IDs, and types that are converted.
    switch (inType) {
        case FourCC("QATZ"):
        case FourCC("LAYC"):
        case FourCC("dbpr"):
        case FourCC("EN8Z"):
        case FourCC("FI8Z"):
        case FourCC("WL8Z"):
        case FourCC("MPPC"):
        case FourCC("MX86"):
        case FourCC("stru"):
        case FourCC("#GMO"):
        case FourCC("#MOD"):
        case FourCC("brkp"):
        case FourCC("cmps"):
        case FourCC("MOZ8"):
        case FourCC("mem!"):
        case FourCC("dbws"):
        case FourCC("atbl"):
            return false;
        case FourCC("WN8Z"):
        case FourCC("CMN#"):
        case FourCC("CPEL"):
        case FourCC("CRCM"):
        case FourCC("PS8Z"):
            // For these types the block with ID 0 is left out and the others are copied unchanged.
            // The groups that follow do the same with other IDs.
            return inID != 0 && ioGoOn;
        case FourCC("DICS"):
        case FourCC("tmpf"):
        case FourCC("tmpm"):
            return inID != -1 && ioGoOn;
        case FourCC("MNFG"):
        case FourCC("VLFG"):
            return inID != -2 && ioGoOn;
        case FourCC("TRI2"):
            return inID != -3 && ioGoOn;
        case FourCC("comp"):
            return inID != 1 && ioGoOn;
        case FourCC("form"):
            return inID != 512 && ioGoOn;
        case FourCC("XX8Z"):
            return inID != 256 && ioGoOn;
        case FourCC("8Z8Z"):
            return inID != 2 && inID != 3 && ioGoOn;
        case FourCC("hmpg"):
        case FourCC("path"):
            // The text is kept in a map for FixupWeb, which builds new settings from it later. The
            // legacy block itself is not copied.
            PrepareFixupWeb(inType, inID, ioData, ioGoOn);
            return false;
        case FourCC("TF8Z"):
            // The converter changes the handle it gets, so it works on a private copy. A failed
            // copy or a nonzero result ends the conversion.
            if (!_Privatize(ioData) ||
                VFormList_resource::ConvertTabFormV6Resource(ioData, fVersion, fSecondVersion) != 0)
                ioGoOn = false;
            return ioGoOn;
        case FourCC("TP8Z"):
            if (!_Privatize(ioData) ||
                VMethodList_resource::ConvertTabProcV6Resource(ioData, int16_t(fSecondVersion), false) != 0)
                ioGoOn = false;
            return ioGoOn;
        case FourCC("MEN8"):
            // The order matters: FixupMenu corrects titles, action words and flag bits in the
            // legacy layout, and the second step then reads those same fields into the bag.
            // Reversed, FixupMenu would treat a bag stream as legacy records.
            FixupMenu(ioData, ioGoOn);
            (void)ConvertMenuFrom2004To2007(inType, inID, ioData, outType, ioGoOn);
            return ioGoOn;
        case FourCC("BA8Z"):
        case FourCC("LIBA"):
            (void)ConvertMenuFrom2004To2007(inType, inID, ioData, outType, ioGoOn);
            return ioGoOn;
        case FourCC("ME8Z"):
            // These blocks are dropped, and ioGoOn is set so that the refusal doesn't look like a
            // stop.
            ioGoOn = true;
            return false;
        case FourCC("ST8Z"):
            FixupFilterList(inID, ioData, outType, ioGoOn);
            return ioGoOn;
        case FourCC("LE8Z"):
            FixupEnumList(inID, ioData, outType, ioGoOn);
            return ioGoOn;
        case FourCC("cset"):
            FixupWebPrefs(inID, ioData, outType, ioGoOn);
            return ioGoOn;
        case FourCC("#GRP"):
            return FixupGroup(inID, ioData, ioGoOn) && ioGoOn;
        case FourCC("PR8Z"):
            FixupParam(inID, ioData, ioGoOn);
            return ioGoOn;
        case FourCC("DBPR"):
            return FixupDatabaseMethods(inID, ioData, ioGoOn) && ioGoOn;
        case FourCC("CC8Z"):
            FixupMethod(inID, ioData, ioGoOn);
            return ioGoOn;
        case FourCC("PA8Z"):
        case FourCC("grac"): {
            if (!_Privatize(ioData)) {
                ioGoOn = false;
                return false;
            }
            // Remembers the private copy, because the call below may put another handle in ioData.
            char** copy = ioData;
            ioGoOn = VSecurityManager::ConvertFromOlders(fSource, inType, inID, ioData, fBelow15);
            // A scrambled replacement leaves the copy to this filter.
            if (ioData != copy)
                effhandle(copy);
            return ioGoOn;
        }
        case FourCC("PIC#"): {
            // The conversion writes its result to a separate vector, so the received handle needs
            // no private copy here.
            const std::vector<uint8_t> legacy = BytesOf(ioData);
            std::vector<uint8_t> map;
            // A list that is no older picture list is copied as it is.
            if (VPictureLibrary::ConvertPictureList(legacy.data(), legacy.size(), map) && !_Replace(ioData, map))
                ioGoOn = false;
            return ioGoOn;
        }
        case FourCC("Stl#"):
        case FourCC("Stlx"):
            FixupStyleSheets(inID, ioData, outType, ioGoOn);
            return ioGoOn;
        case FourCC("List"):
            if (!_Privatize(ioData))
                return false;
            return VTreeCommands::ConvertList(ioData) && ioGoOn;
        case FourCC("FO8Z"): {
            const std::vector<uint8_t> bytes = BytesOf(ioData);
            // The mark is compared in both byte orders. A form with neither, or with fewer than
            // four bytes, is noted in fOldForms by its ID; the block is passed on unchanged either
            // way.
            const uint32_t mark = uint32_t(Long(bytes, 0));
            if (bytes.size() < 4 || (mark != FourCC("FORM") && __builtin_bswap32(mark) != FourCC("FORM")))
                fOldForms.push_back(inID);
            return ioGoOn;
        }
        case FourCC("FO8U"):
        case FourCC("PICT"):
            return ioGoOn;
        default:
            break;
    }
    // Types outside the switch are refused by their first letters, in three cases together with
    // the block's size: a type starting with l is refused at 14 bytes but copied at 15.
    const char first = char(inType >> 24), second = char(inType >> 16);
    const int32_t size = GetHandleSize(ioData);
    if ((first == 'Q' && second == 'T') || (first == 'F' && second == 'i') || (first == 'l' && size == 14) ||
        (first == 'f' && size == 52) || (first == 'm' && size == 8))
        return false;
    return ioGoOn;
}

// Builds the new parameter block from the legacy one: a header of 94 bytes followed by 24 bytes
// per main table. Applies to ID 0 and needs the converter, which must already have loaded its
// tables because their count sets the size.
void VConversionResourceFilter::FixupParam(int32_t inID, char**& ioData, bool& ioGoOn)
{
    _Enter(ioData);
    if (inID != 0 || fConverter == nullptr)
        return;
    const std::vector<uint8_t> legacy = BytesOf(ioData);
    // The legacy table entries that the converter loaded.
    const int16_t n = fConverter->CountMainTables();
    constexpr size_t kEntriesAt = 94, kEntrySize = 24;
    // The block starts as zeros, so any field not written below is 0 when AdjustParam receives it.
    std::vector<uint8_t> block(kEntriesAt + kEntrySize * size_t(std::max<int16_t>(n, 0)), 0);
    const uint16_t flags = uint16_t(Word(legacy, 2));
    // Bytes past the end of a short legacy block read as 0, the same rule that Word and Long
    // follow.
    const auto legacyByte = [&](size_t inAt) { return inAt < legacy.size() ? legacy[inAt] : uint8_t(0); };
    PutWord(block, 0, Word(legacy, 10));
    PutWord(block, 2, n);
    PutLong(block, 4, 25);
    // The legacy byte is raised to at least 14: a 6 is stored as 14, a 20 stays 20.
    PutLong(block, 8, std::max<int32_t>(legacyByte(5), 14));
    PutLong(block, 48, Long(legacy, 48));
    PutLong(block, 52, Long(legacy, 52));
    PutLong(block, 56, int32_t(Word(legacy, 66)));
    PutWord(block, 60, Word(legacy, 68));
    block[64] = (flags >> 12) & 1;
    // This flag is stored inverted: the byte is 1 when bit 9 is clear. Its neighbours keep the
    // sense of their bits.
    block[65] = (flags & (1u << 9)) == 0 ? 1 : 0;
    block[66] = (flags >> 7) & 1;
    block[68] = (flags >> 5) & 1;
    block[72] = legacyByte(6);
    block[75] = legacyByte(9);
    block[77] = legacyByte(71);
    for (size_t k = 0; k < 4; ++k)
        block[78 + k] = legacyByte(74 + k);
    // Table numbers start at 1. Table 1 takes the word at 88 into the long at 106, and table 2 the
    // word at 102 into the long at 130: legacy entries are 14 bytes apart, new ones 24.
    for (int16_t t = 1; t <= n; ++t)
        PutLong(block, kEntriesAt + kEntrySize * size_t(t - 1) + 12, int32_t(Word(legacy, 64 + 14 * size_t(t) + 10)));
    // The converter gets the finished block before it is put in a handle. If it refuses, ioData
    // keeps the legacy block and the conversion stops.
    if (!fConverter->AdjustParam(block)) {
        ioGoOn = false;
        return;
    }
    if (!_Replace(ioData, block))
        ioGoOn = false;
}

// Rewrites a list of words as a list of longs, replacing table resource IDs by destination table
// numbers. The words 253, 2, 7, -1 become the longs 251, 2, 7, -1. A malformed list returns false
// and leaves ioData as it was; without a converter the block passes unchanged.
bool VConversionResourceFilter::FixupGroup(int32_t inID, char**& ioData, bool& ioGoOn)
{
    _Enter(ioData);
    (void)inID;
    (void)ioGoOn;
    if (fConverter == nullptr)
        return true;
    const std::vector<uint8_t> legacy = BytesOf(ioData);
    // The block must be made of whole words. With the even size required, the shortest accepted
    // block has two: the format and one more.
    if (legacy.size() < 3 || legacy.size() % 2 != 0)
        return false;
    const size_t words = legacy.size() / 2;
    const int16_t format = Word(legacy, 0);
    if (format < 252 || format > 254)
        return false;
    // Items: a kind word and its value words (one, or two or three for
    // the kinds below), walked as the structure model walks them.
    const auto payload = [](int16_t inKind) -> size_t {
        switch (inKind) {
            case 24:
            case 26:
            case 30:
                return 2;
            case 25:
            case 27:
                return 3;
            default:
                return 1;
        }
    };
    std::vector<uint8_t> out;
    AppendLong(out, 251);
    // Counted in words, not bytes; word 0 is the format and was checked above.
    size_t at = 1;
    bool ended = false;
    while (at < words) {
        const int16_t kind = Word(legacy, 2 * at);
        if (kind == -1) {
            ended = true;
            break;
        }
        // The number of value words must be right even for kinds that are not kept, or the walk
        // would take a value for the next kind.
        const size_t values = payload(kind);
        // A last item whose values are cut off stops the walk without the end mark, so the whole
        // list is refused below.
        if (at + values >= words)
            break;
        const int16_t value = Word(legacy, 2 * (at + 1));
        if (kind == 1) {
            // The value is a resource ID, so the tables are searched for the first record that
            // carries it. A table number may have no record, hence the null test.
            const VLegacyTableRecord* record = nullptr;
            for (int16_t t = 1; t <= fConverter->CountMainTables() && record == nullptr; ++t) {
                const VLegacyTableRecord* candidate = fConverter->GetTableRecord(t);
                if (candidate != nullptr && candidate->fResourceID == value)
                    record = candidate;
            }
            const int16_t destination = record != nullptr ? fConverter->_GetDestinationTableNo(record) : 0;
            // A table without a record or without a destination is dropped from the list.
            // Otherwise its subtables follow it as separate items of kind 1, so one legacy item
            // can become several.
            if (destination != 0) {
                AppendLong(out, 1);
                AppendLong(out, destination);
                std::vector<int32_t> subtables;
                (void)fConverter->GetSubTableList(record->fHeaderNumber, subtables);
                for (int32_t sub : subtables) {
                    AppendLong(out, 1);
                    AppendLong(out, sub);
                }
            }
        } else if (kind == 2 || kind == 23) {
            AppendLong(out, kind);
            AppendLong(out, value);
        } else if (kind == 24) {
            // This kind has two value words, and the second is the one kept: 24, 5, 9 becomes 24,
            // 9.
            AppendLong(out, 24);
            AppendLong(out, Word(legacy, 2 * (at + 2)));
        }
        at += 1 + values;
    }
    // The list must close with -1. Running out of words is taken as damage, and nothing of the
    // partial output is used.
    if (!ended)
        return false;
    AppendLong(out, -1);
    return _Replace(ioData, out);
}

// Widens 18 words to 18 longs, 72 bytes in total. A legacy -1 becomes 0, and so does an entry that
// a short block doesn't reach: the words 12, -1, 30 give 12, 0, 30 and fifteen zeros. IDs other
// than 0 pass unchanged.
bool VConversionResourceFilter::FixupDatabaseMethods(int32_t inID, char**& ioData, bool& ioGoOn)
{
    _Enter(ioData);
    if (inID != 0)
        return true;
    const std::vector<uint8_t> legacy = BytesOf(ioData);
    std::vector<uint8_t> out(18 * 4, 0);
    for (size_t k = 0; k < 18; ++k) {
        const int16_t value = 2 * k + 2 <= legacy.size() ? Word(legacy, 2 * k) : 0;
        PutLong(out, 4 * k, value == -1 ? 0 : value);
    }
    if (!_Replace(ioData, out)) {
        ioGoOn = false;
        return false;
    }
    return true;
}

// Corrects one bit in certain tokens of a method without changing any length, so the edit is made
// in place in a copy. A new handle is made when a byte really changed; otherwise the received one
// goes on.
void VConversionResourceFilter::FixupMethod(int32_t inID, char**& ioData, bool& ioGoOn)
{
    _Enter(ioData);
    (void)inID;
    std::vector<uint8_t> bytes = BytesOf(ioData);
    const int16_t lines = Word(bytes, 8);
    // Blocks are walked here when the word at 8 is negative; its magnitude is the number of lines,
    // so -3 means three.
    if (bytes.size() < 10 || lines >= 0)
        return;
    bool changed = false;
    size_t line = 10;
    // The count is widened before it is negated, since 32768 would not fit in 16 bits.
    for (int32_t k = 0; k < -int32_t(lines); ++k) {
        // Each line starts with 18 bytes of header, followed by its tokens. A line that doesn't
        // fit ends the walk, and corrections made in earlier lines are kept.
        if (line + 18 > bytes.size())
            break;
        const int16_t size = Word(bytes, line);
        const int16_t tokenLength = Word(bytes, line + 4);
        const size_t tokensAt = line + 18;
        if (size < 0 || tokenLength < 0 || tokensAt + size_t(tokenLength) > bytes.size())
            break;
        const size_t tokensEnd = tokensAt + size_t(tokenLength);
        size_t token = tokensAt;
        while (token + 2 <= tokensEnd) {
            // The size reader may look at a whole token record: it gets a
            // zero-filled copy of what remains.
            champoper packed;
            std::memset(&packed, 0, sizeof packed);
            std::memcpy(&packed, bytes.data() + token, std::min(sizeof packed, tokensEnd - token));
            // A size of 0 or less would hold the loop in place or move it backwards, so it ends
            // this line's tokens.
            const int32_t tokenSize = GetTokenSize(&packed);
            if (tokenSize <= 0)
                break;
            // The token must lie wholly inside the line and have at least four bytes, because
            // bytes 2 and 3 are used next.
            if (bytes[token] == 2 && token + size_t(tokenSize) <= tokensEnd && tokenSize >= 4) {
                const uint8_t before = bytes[token + 3];
                // The low bit of byte 3 must say whether byte 2 is 9. With 9 there, a 4 becomes 5;
                // with another value, a 5 becomes 4. The other bits stay.
                bytes[token + 3] = bytes[token + 2] == 9 ? uint8_t(before | 1) : uint8_t(before & ~1);
                changed = changed || before != bytes[token + 3];
            }
            token += size_t(tokenSize);
            // A token size may reach past the end of the line. The minimum keeps the unsigned
            // subtraction from wrapping round to a huge number.
            if (tokensEnd - std::min(token, tokensEnd) < 2)
                break;
        }
        // The size word doesn't count itself: a line at 10 with size 40 is followed by one at 52.
        line += size_t(size) + 2;
    }
    if (changed && !_Replace(ioData, bytes))
        ioGoOn = false;
}

void VConversionResourceFilter::FixupWebPrefs(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn)
{
    _Enter(ioData);
    (void)outType;
    // Just the block with ID -1 and exactly four bytes holds the index to translate; anything else
    // is left alone.
    if (inID != -1 || GetHandleSize(ioData) != 4)
        return;
    std::vector<uint8_t> bytes = BytesOf(ioData);
    PutLong(bytes, 0, WebCharSetFromLegacyIndex(Long(bytes, 0)));
    if (_Replace(ioData, bytes))
        ioGoOn = true;
}

// The stream is made before the old handle is released, so a failure leaves ioData usable. The
// received handle is not freed, as in _Replace.
bool VConversionResourceFilter::_ReplaceWithBag(char**& ioData, const VValueBag& inBag)
{
    char** stream = StreamBag(inBag);
    if (stream == nullptr)
        return false;
    if (ioData != fReceived)
        effhandle(ioData);
    ioData = stream;
    return true;
}

void VConversionResourceFilter::FixupFilterList(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn)
{
    _Enter(ioData);
    (void)outType;
    if (inID != 0)
        return;
    VRefPtr<VFilterManager_resource> manager = AdoptRef(new VFilterManager_resource(nullptr));
    // When the old data can't be read, ioData still holds the legacy block. The reader takes the
    // handle directly, without a private copy.
    if (manager->InitFromOldHandle(ioData)) {
        VValueBag bag;
        manager->SaveToBag(bag);
        (void)_ReplaceWithBag(ioData, bag);
    }
    ioGoOn = true;
}

void VConversionResourceFilter::FixupEnumList(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn)
{
    _Enter(ioData);
    (void)outType;
    if (inID != 0)
        return;
    // A null manager means the old data gave no list, and the block then stays as it is.
    VRefPtr<VEnumManager_resource> manager = AdoptRef(VEnumManager_resource::CreateFromOldData(ioData));
    if (manager) {
        VValueBag bag;
        manager->SaveToBag(bag);
        (void)_ReplaceWithBag(ioData, bag);
    }
    ioGoOn = true;
}

void VConversionResourceFilter::FixupStyleSheets(int32_t inID, char**& ioData, uint32_t* outType, bool& ioGoOn)
{
    _Enter(ioData);
    (void)inID;
    // The reader renumbers repeated IDs in the handle: it works on a copy.
    if (_Privatize(ioData)) {
        VRefPtr<VStyleSheetManager_resource> manager = AdoptRef(new VStyleSheetManager_resource(nullptr));
        if (manager->InitFromOldHandle(ioData)) {
            VValueBag bag;
            manager->SaveToBag(bag);
            if (char** stream = StreamBag(bag)) {
                // No test against fReceived is needed here: _Privatize succeeded, so this handle
                // is the filter's own.
                effhandle(ioData);
                ioData = stream;
            }
        }
    }
    *outType = FourCC("StlN");
    ioGoOn = true;
}

// Keeps the text under its resource ID, in one map for folders and another for home pages, for
// FixupWeb to join by ID. A second block with the same type and ID replaces the first text.
void VConversionResourceFilter::PrepareFixupWeb(uint32_t inType, int32_t inID, char**& ioData, bool& ioGoOn)
{
    (void)ioGoOn;
    const std::vector<uint8_t> bytes = BytesOf(ioData);
    const VString text = PascalText(bytes, 0, 256);
    (inType == FourCC("path") ? fWebFolders : fHomePages)[inID] = text;
}

// Adjusts a legacy menu within its own layout, keeping its size. It must run before the menu is
// turned into a bag.
void VConversionResourceFilter::FixupMenu(char**& ioData, bool& ioGoOn)
{
    _Enter(ioData);
    if (!fClearModifiers && !fClearValidation && !fBelow15)
        return;
    if (!_Privatize(ioData)) {
        ioGoOn = false;
        return;
    }
    std::vector<uint8_t> menu = BytesOf(ioData);
    const int16_t count = MenuItemCount(menu);
    for (int16_t k = 0; k < count; ++k) {
        const size_t at = kMenuItemsAt + kMenuItemSize * size_t(k);
        if (fBelow15) {
            const std::string title = PascalText(menu, at, 32).ToStdString();
            const size_t comma = title.find(',');
            // Looks for titles of the form colon, number, comma, number, which refer to a string
            // by two numbers instead of spelling it out.
            if (title.size() > 1 && title[0] == ':' && comma != std::string::npos) {
                const int16_t a = analstrstr(nullptr, VString(title.substr(1, comma - 1).c_str()));
                const int16_t b = analstrstr(nullptr, VString(title.substr(comma + 1).c_str()));
                if (a == 131 && b >= 19) {
                    // References into list 131 shift from 19 upward: 19 to 24 go up by one, 25 and
                    // above by two. So 24 becomes 25 and 25 becomes 27, and no result is 19 or 26.
                    std::string renamed = ":131," + std::to_string(b <= 24 ? b + 1 : b + 2);
                    // The title field is 32 bytes with its length byte, so 31 characters are the
                    // limit that keeps the copy out of the next field.
                    renamed.resize(std::min<size_t>(renamed.size(), 31));
                    menu[at] = uint8_t(renamed.size());
                    std::memcpy(menu.data() + at + 1, renamed.data(), renamed.size());
                }
            }
            // This word becomes the item's standard action in the bag; negative values are reset
            // to 0 for versions below 15.
            if (Word(menu, at + 74) < 0)
                PutWord(menu, at + 74, 0);
        }
        // The first mask clears bits 1 to 4, the second bit 6, which is later read as executing
        // without validating. With both clearings on, 0x015E becomes 0x0100.
        uint16_t flags = uint16_t(Word(menu, at + 64));
        if (fClearModifiers)
            flags &= uint16_t(~0x001E);
        if (fClearValidation)
            flags &= uint16_t(~0x0040);
        PutWord(menu, at + 64, int16_t(flags));
    }
    // The menu has kept its size, so it fits the private handle exactly.
    std::memcpy(*ioData, menu.data(), menu.size());
}

// Needed when a bar arrives before the bar list. The flag is set first, so a source without a list
// is asked once and not again for every bar.
void VConversionResourceFilter::_BuildMenuOrderFromSource()
{
    fMenuOrderBuilt = true;
    if (fSource == nullptr)
        return;
    const std::vector<uint8_t> list = BytesOf(fSource->GetIndRes(FourCC("LIBA"), 1));
    const int16_t count = Word(list, 0);
    // The IDs follow the count, and positions start at 1: a list of 5 and 9 maps 5 to 1 and 9 to
    // 2. Entry k needs 2 + 2k bytes, which the loop checks against the list's size.
    for (int16_t k = 1; k <= count && 2 + 2 * size_t(k) <= list.size(); ++k)
        fMenuOrder[Word(list, 2 * size_t(k))] = k;
}

// Handles three types: the bar list becomes an array of longs, while bars and menus become a
// VTreeMenu saved to a bag. The positions in fMenuOrder link list and bars. A false result means
// that ioData was not replaced.
bool VConversionResourceFilter::ConvertMenuFrom2004To2007(uint32_t inType, int32_t inID, char**& ioData,
                                                          uint32_t* outType, bool& ioGoOn)
{
    _Enter(ioData);
    ioGoOn = true;
    const std::vector<uint8_t> bytes = BytesOf(ioData);
    if (inType == FourCC("LIBA")) {
        fMenuOrderBuilt = true;
        *outType = FourCC("LIBA");
        if (inID != 0)
            return false;
        const int16_t count = bytes.size() >= 2 ? Word(bytes, 0) : 0;
        std::vector<int32_t> bars;
        fMenuOrder.clear();
        for (int16_t k = 1; k <= count && 2 + 2 * size_t(k) <= bytes.size(); ++k) {
            const int16_t id = Word(bytes, 2 * size_t(k));
            fMenuOrder[id] = k;
            // An entry of -1 keeps its position in the order but isn't written to the new list.
            // The entries 4, -1, 9 give 4 position 1 and 9 position 3, and the list becomes 2, 4,
            // 9.
            if (id != -1)
                bars.push_back(id);
        }
        std::vector<uint8_t> out;
        AppendLong(out, int32_t(bars.size()));
        for (int32_t id : bars)
            AppendLong(out, id);
        return _Replace(ioData, out);
    }
    VRefPtr<VTreeMenu> menu;
    if (inType == FourCC("BA8Z")) {
        if (!fMenuOrderBuilt)
            _BuildMenuOrderFromSource();
        menu = AdoptRef(new VTreeMenu(0));
        auto found = fMenuOrder.find(int16_t(inID));
        // The bar gets its position in the list as its number, or 0 when the list doesn't mention
        // it.
        menu->Set8ZID(found != fMenuOrder.end() ? found->second : 0);
        menu->SetResourceID(inID);
        const int16_t claimed = bytes.size() >= 2 ? Word(bytes, 0) : 0;
        // Only the menus the bar's bytes hold.
        const size_t fit = bytes.size() > kMenuBarMenusAt ? (bytes.size() - kMenuBarMenusAt) / kMenuBarMenuSize : 0;
        const int16_t count = int16_t(std::clamp<int64_t>(claimed, 0, int64_t(fit)));
        for (int16_t k = 0; k < count; ++k) {
            VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem());
            const int16_t menuID = Word(bytes, kMenuBarMenusAt + kMenuBarMenuSize * size_t(k));
            // A menu ID of 0 still inserts an item, without a link, so the later menus keep their
            // places in the bar.
            if (menuID != 0)
                item->SetDistantMenuID(menuID);
            (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
        }
        // Bars noted here get an Edit menu in FixupMenuEdit. A bar without menus is left out; one
        // with menus is noted if its word at 4 isn't 1 or the version is below 14.
        if (count > 0 && (Word(bytes, 4) != 1 || fBelow14))
            fBarsNeedingEdit.push_back(inID);
    } else if (inType == FourCC("MEN8")) {
        // The item is just a carrier for the builder, which hangs the submenu on it. The submenu
        // is what gets saved, under the resource's ID so that bars can link to it.
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem());
        if (!ConvertMenuFrom2004To2007_BuildSubMenu(item.Get(), bytes) || item->GetSubMenu() == nullptr)
            return false;
        menu = item->GetSubMenu();
        menu->SetMenuDistantID(inID);
    } else {
        return false;
    }
    VValueBag bag;
    menu->SaveToBag(bag);
    return _ReplaceWithBag(ioData, bag);
}

bool VConversionResourceFilter::ConvertMenuFrom2004To2007_BuildSubMenu(VTreeMenuItem* inItem,
                                                                       const std::vector<uint8_t>& inMenu)
{
    VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
    // The title occupies the bytes from 2 up to the first item at 24, a room of 22 with its length
    // byte.
    const VString title = PascalText(inMenu, 2, 22);
    inItem->SetMenuItemTitle(title);
    menu->SetMenuDistantName(title);
    inItem->SetSubMenu(menu.Get());
    // The count is already held to whole records, so the direct read of the key byte at 68 below
    // stays inside the block.
    const int16_t count = MenuItemCount(inMenu);
    for (int16_t k = 0; k < count; ++k) {
        const size_t at = kMenuItemsAt + kMenuItemSize * size_t(k);
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem());
        (void)menu->InsertMenuItem(menu->GetMenuItemCount(), item.Get());
        const uint16_t flags = uint16_t(Word(inMenu, at + 64));
        const auto bit = [flags](int inBit) { return (flags & (1u << inBit)) != 0; };
        item->SetMenuItemTitle(PascalText(inMenu, at, 32));
        item->SetNamed(kMenuItem_StandardAction, int64_t(Word(inMenu, at + 74)));
        item->SetNamed(kMenuItem_ProcName, PascalText(inMenu, at + 32, 32));
        const int32_t icon = Long(inMenu, at + 82);
        // Zero and negative icon numbers are not stored, so the bag has no icon entry for such
        // items.
        if (icon > 0)
            item->SetNamed(kMenuItem_ToolbarIconID, int64_t(icon));
        item->SetNamed(kMenuItem_AccessGroup, int64_t(Word(inMenu, at + 72)));
        item->SetNamed(kMenuItem_Owner, int64_t(Word(inMenu, at + 70)));
        item->SetMenuItemCheckable(true);
        item->SetMenuItemChecked(bit(7));
        item->SetMenuItemEnable(bit(8));
        item->SetMenuItemSeparatorFlag(bit(9));
        // Key and modifiers are set together, and just when bit 10 is on. The modifiers are 4, or
        // 5 when bit 5 is on too.
        if (bit(10)) {
            const UniChar key = inMenu[at + 68];
            item->SetNamed(kMenuItem_Key, VString(&key, 1));
            item->SetNamed(kMenuItem_Modifiers, int64_t(4 | (bit(5) ? 1 : 0)));
        }
        // The style bits come in reverse order: bit 15 gives 1, bit 14 gives 2 and bit 13 gives 4.
        // Flags of 0xA000 have bits 15 and 13 set, so the style is 5.
        item->SetNamed(kMenuItem_Style, int64_t((bit(15) ? 1 : 0) + (bit(14) ? 2 : 0) + (bit(13) ? 4 : 0)));
        item->SetNamed(kMenuItem_ExecuteWithoutValidating, int64_t(bit(6) ? 1 : 0));
        item->SetNamed(kMenuItem_StartNewProcess, int64_t(bit(0) ? 1 : 0));
    }
    return true;
}

// Writes one virtual host per legacy web server, from the texts that PrepareFixupWeb collected. It
// must therefore run after the web blocks have passed through Filter.
void VConversionResourceFilter::FixupWeb(CPseudoResContainer* inTarget)
{
    if (inTarget == nullptr)
        return;
    // Pairs the legacy ID with the ID of the new resource: -1 becomes 1 and -101 becomes 101.
    const std::pair<int32_t, int32_t> servers[] = {{-1, 1}, {-101, 101}};
    for (const auto& [legacyID, hostID] : servers) {
        const auto folder = fWebFolders.find(legacyID);
        const auto home = fHomePages.find(legacyID);
        // One of the two texts is enough to write a host; the missing one is stored as an empty
        // string. With neither, the server gets no resource.
        if (folder == fWebFolders.end() && home == fHomePages.end())
            continue;
        VValueBag bag;
        VRefPtr<VValueBag> host = AdoptRef(new VValueBag);
        (void)host->SetLong(VValueBag::StKey("Id"), 0);
        (void)host->SetString(VValueBag::StKey("DisplayName"), VString("Default"));
        (void)host->SetString(VValueBag::StKey("WebFolder"), folder != fWebFolders.end() ? folder->second : VString());
        (void)host->SetString(VValueBag::StKey("IndexFile"), home != fHomePages.end() ? home->second : VString());
        if (!bag.AddElement(VValueBag::StKey("WebVirtualHost"), host.Get()))
            continue;
        char** stream = StreamBag(bag);
        if (stream == nullptr)
            continue;
        // If the resource can't be added, the stream still belongs to this method and is freed.
        // Once added it is left to the target container.
        if (inTarget->AddResHandle(stream, FourCC("vhos"), hostID, nullptr, true) != 0) {
            effhandle(stream);
            continue;
        }
        (void)inTarget->WriteResource(stream);   // a failed write leaves the settings without the host
    }
}

// Adds one shared Edit menu to the target and links it into the bars noted during the filter pass.
// The converted bars and their list must already be in the target, since both are read back from
// it.
void VConversionResourceFilter::FixupMenuEdit(CPseudoResContainer* inTarget)
{
    if (fBarsNeedingEdit.empty() || inTarget == nullptr)
        return;
    VRefPtr<VTreeMenu> edit = AdoptRef(new VTreeMenu(0));
    edit->SetMenuDistantID(kAutomaticEditMenuID);
    edit->SetMenuDistantName(VString(":xliff:CommonMenuEdit"));
    // One row of the menu. A null title makes a separator, and a null key makes an item without a
    // shortcut.
    struct Entry {
        const char* fTitle;
        const char* fAction;
        const char* fKey;
    };
    static constexpr Entry kItems[] = {
        {":xliff:CommonMenuItemUndo", V8ZActionNames::undo, "Z"},
        {nullptr, nullptr, nullptr},
        {":xliff:CommonMenuItemCut", V8ZActionNames::cut, "X"},
        {":xliff:CommonMenuItemCopy", V8ZActionNames::copy, "C"},
        {":xliff:CommonMenuItemPaste", V8ZActionNames::paste, "V"},
        {":xliff:CommonMenuItemClear", V8ZActionNames::clear, nullptr},
        {":xliff:CommonMenuItemSelectAll", V8ZActionNames::selectAll, "A"},
        {nullptr, nullptr, nullptr},
        {":xliff:CommonMenuItemShowClipboard", V8ZActionNames::showClipboard, nullptr},
    };
    for (const Entry& entry : kItems) {
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem());
        if (entry.fTitle == nullptr) {
            item->SetMenuItemTitle(VString("(-"));
            item->SetMenuItemSeparatorFlag(true);
        } else {
            item->SetMenuItemTitle(VString(entry.fTitle));
            item->SetNamed(kMenuItem_StandardActionName, VString(entry.fAction));
            item->SetMenuItemCheckable(true);
            item->SetMenuItemChecked(false);
            item->SetMenuItemEnable(true);
            item->SetMenuItemSeparatorFlag(false);
            if (entry.fKey != nullptr) {
                item->SetNamed(kMenuItem_Key, VString(entry.fKey));
                item->SetNamed(kMenuItem_Modifiers, int64_t(4));
            }
            // Items with a key, and the clear item, get an explicit plain style. The clipboard
            // item and the separators get no style entry.
            if (entry.fKey != nullptr || entry.fAction == V8ZActionNames::clear)
                item->SetNamed(kMenuItem_Style, int64_t(0));
        }
        (void)edit->InsertMenuItem(edit->GetMenuItemCount(), item.Get());
    }
    VValueBag editBag;
    edit->SaveToBag(editBag);
    char** editStream = StreamBag(editBag);
    if (editStream == nullptr)
        return;
    // The menu is added before any bar is touched. If that fails, no bar is left pointing to a
    // menu that doesn't exist.
    if (inTarget->AddResHandle(editStream, kMenuType, kAutomaticEditMenuID, nullptr, true) != 0) {
        effhandle(editStream);
        return;
    }
    (void)inTarget->WriteResource(editStream);   // the bars below link to it all the same

    const std::vector<uint8_t> list = BytesOf(inTarget->GetIndRes(kMenuBarListType, 1));
    std::vector<int32_t> bars;
    if (!ReadMenuBarList(list.data(), list.size(), bars))
        return;
    VString report;
    for (int32_t barID : bars) {
        // Only bars that are both in the target's list and noted by the filter are changed, in the
        // order of the list.
        if (std::find(fBarsNeedingEdit.begin(), fBarsNeedingEdit.end(), barID) == fBarsNeedingEdit.end())
            continue;
        int16_t error = 0;
        char** barData = inTarget->GetRes(kMenuBarType, barID, &error);
        if (barData == nullptr)
            continue;
        VString name;
        (void)inTarget->GetResName(kMenuBarType, barID, name);
        VValueBag stored;
        // A bar that is missing or can't be read back is skipped, and the remaining bars are still
        // handled.
        if (StreamFromHandle<VValueBag>(stored, barData) != VE_OK)
            continue;
        VRefPtr<VTreeMenu> bar = AdoptRef(new VTreeMenu(0));
        bar->LoadFromBag(stored, false);
        VRefPtr<VTreeMenuItem> item = AdoptRef(new VTreeMenuItem());
        item->SetDistantMenuID(kAutomaticEditMenuID);
        // The second menu of the bar (or the last of a bar of one menu).
        (void)bar->InsertMenuItem(std::min<int32_t>(1, bar->GetMenuItemCount()), item.Get());
        VValueBag saved;
        bar->SaveToBag(saved);
        std::vector<uint8_t> bytes;
        char** stream = StreamBag(saved);
        if (stream == nullptr)
            continue;
        // The write below takes plain bytes, so they are copied out and the stream handle is
        // released at once, before any early exit.
        bytes = BytesOf(stream);
        effhandle(stream);
        // A bar whose write fails isn't named in the report, so the message lists just the bars
        // that were changed.
        if (inTarget->WriteResourceData(kMenuBarType, barID, bytes.data(), bytes.size(), nullptr) != 0)
            continue;
        // A bar without a resource name is shown by its number in brackets; the third bar of the
        // list appears as (3).
        if (name.IsEmpty()) {
            name = VString("(");
            name.AppendString(VString(std::to_string(bar->Get8ZID()).c_str()));
            name.AppendString(VString(")"));
        }
        report.AppendString(name);
        report.AppendString(VString("  "));
    }
    // With no bar changed there is nothing to tell the user, and no dialog appears.
    if (report.IsEmpty())
        return;
    VString message;
    Localize8ZString("AutomaticEditMenu", message);
    message.AppendString(report);
    attention(message, nullptr);
}

}   // namespace ovak
