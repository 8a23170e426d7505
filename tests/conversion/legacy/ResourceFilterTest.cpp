// The filter that copies the resources of an older structure: which types
// are written and which dropped, the menus renumbered and cleared, the
// menu bar list and the bars' positions, the bars that get the Edit menu,
// the web character set, the group list, the database methods, the
// parameters and the forms of the older format. Resources are handed to
// the filter as the container's copy hands them, from a store of the test.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "conversion/legacy/detail/VConversionResourceFilter.h"
#include "conversion/legacy/detail/VDatabaseConverter2004.h"
#include "designlists/VTreeMenu.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "platform/core/VBlob.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/VHandleStreams.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak;

namespace filtertest {
namespace {

// Makes a type code from its four letters at run time, the first in the highest byte: "QATZ" gives
// 0x5141545A. The casts to uint8_t keep a character above 127 from filling the higher bytes with
// its sign.
uint32_t Code(const char* inCode)
{
    return uint32_t(uint8_t(inCode[0])) << 24 | uint32_t(uint8_t(inCode[1])) << 16 | uint32_t(uint8_t(inCode[2])) << 8 |
           uint32_t(uint8_t(inCode[3]));
}

using Bytes = std::vector<uint8_t>;

// A legacy container of the test: its resources by type and ID, in this
// machine's order.
class LegacyStore : public CPseudoResContainer {
public:
    // Frees the handles made by GetIndRes, so a handle it returned stays valid as long as the
    // store does and its caller must not free it.
    ~LegacyStore() override
    {
        for (char** handle : fHandles)
            effhandle(handle);
    }
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool, VBlob& ioBlob, bool* outSwap) override
    {
        if (outSwap != nullptr)
            *outSwap = false;
        auto it = fRes.find({inType, inID});
        if (it == fRes.end())
            return kPseudoRes_NotFound;
        if (ioBlob.SetSize(0) != VE_OK || ioBlob.PutData(it->second.data(), it->second.size()) != VE_OK)
            return -1;
        return 0;
    }
    // Finds the nth resource of a type, counted from 1. The map is sorted by type and ID, so they
    // come in ascending order of ID, negative ones first. An index of 0 or past the last gives
    // null. Each hit makes a new handle, kept in fHandles.
    char** GetIndRes(uint32_t inType, int32_t inIndex) override
    {
        int32_t seen = 0;
        for (const auto& [key, bytes] : fRes) {
            if (key.first != inType || ++seen != inIndex)
                continue;
            fHandles.push_back(Handle(bytes));
            return fHandles.back();
        }
        return nullptr;
    }
    static char** Handle(const Bytes& inBytes)
    {
        char** handle = nouvhandle(int32_t(inBytes.size()));
        if (!inBytes.empty())
            std::memcpy(*handle, inBytes.data(), inBytes.size());
        return handle;
    }
    std::map<std::pair<uint32_t, int32_t>, Bytes> fRes;
    std::vector<char**> fHandles;
};

void Word(Bytes& ioBytes, size_t inAt, int16_t inValue) { std::memcpy(&ioBytes[inAt], &inValue, 2); }
void Long(Bytes& ioBytes, size_t inAt, int32_t inValue) { std::memcpy(&ioBytes[inAt], &inValue, 4); }
int32_t LongAt(const Bytes& inBytes, size_t inAt)
{
    int32_t value = 0;
    std::memcpy(&value, inBytes.data() + inAt, 4);
    return value;
}

Bytes Words(const std::vector<int16_t>& inWords)
{
    Bytes out(inWords.size() * 2);
    for (size_t k = 0; k < inWords.size(); ++k)
        Word(out, 2 * k, inWords[k]);
    return out;
}

std::vector<int32_t> Longs(const Bytes& inBytes)
{
    std::vector<int32_t> out;
    for (size_t at = 0; at + 4 <= inBytes.size(); at += 4)
        out.push_back(LongAt(inBytes, at));
    return out;
}

void Pascal(Bytes& ioBytes, size_t inAt, const std::string& inText)
{
    ioBytes[inAt] = uint8_t(inText.size());
    std::memcpy(&ioBytes[inAt + 1], inText.data(), inText.size());
}

// A legacy menu of items (title, flag word).
Bytes LegacyMenu(const std::string& inTitle, const std::vector<std::pair<std::string, uint16_t>>& inItems)
{
    // 24 bytes of header, then 86 for each item. Within an item the title starts at 0, the method
    // name at 32, the flags at 64, the shortcut at 68 and the standard action at 74.
    Bytes menu(24 + 86 * inItems.size(), 0);
    Word(menu, 0, int16_t(inItems.size()));
    Pascal(menu, 2, inTitle);
    for (size_t k = 0; k < inItems.size(); ++k) {
        const size_t at = 24 + 86 * k;
        Pascal(menu, at, inItems[k].first);
        Word(menu, at + 64, int16_t(inItems[k].second));
        Word(menu, at + 74, -3);
    }
    return menu;
}

// 12 bytes of header with the menu count at 0 and the option at 4, then 6 bytes for each menu, of
// which the first two are its ID.
Bytes LegacyBar(const std::vector<int16_t>& inMenus, int16_t inOption)
{
    Bytes bar(12 + 6 * inMenus.size(), 0);
    Word(bar, 0, int16_t(inMenus.size()));
    Word(bar, 4, inOption);
    for (size_t k = 0; k < inMenus.size(); ++k)
        Word(bar, 12 + 6 * k, inMenus[k]);
    return bar;
}

// One resource through the filter: whether it is written, and the bytes
// and type written.
struct Passed {
    bool fWritten = false;
    bool fGoOn = false;
    uint32_t fType = 0;
    Bytes fBytes;
};

// Hands one resource to the filter. Filter may point data at a new handle, which is then freed
// here, but must leave the original's bytes alone. fBytes is filled even when the resource is not
// written, so fWritten has to be looked at too.
Passed Pass(VConversionResourceFilter& ioFilter, uint32_t inType, int32_t inID, const Bytes& inBytes,
            bool inCrypted = false)
{
    char** original = LegacyStore::Handle(inBytes);
    char** data = original;
    Passed out;
    out.fWritten = ioFilter.Filter(inType, inID, inCrypted, data, &out.fType, out.fGoOn);
    if (data != nullptr && *data != nullptr)
        out.fBytes.assign(*data, *data + GetHandleSize(data));
    EXPECT_EQ(Bytes(*original, *original + GetHandleSize(original)), inBytes)
        << "the container's own handle is never changed";
    if (data != original)
        effhandle(data);
    effhandle(original);
    return out;
}

// Reads the bytes as a bag and builds the menu from it. Bytes that are no bag give null. The
// handle is released before the result is looked at, so both ways out free it.
VRefPtr<VTreeMenu> MenuOf(const Bytes& inStream)
{
    char** handle = LegacyStore::Handle(inStream);
    VValueBag bag;
    const bool read = StreamFromHandle<VValueBag>(bag, handle) == VE_OK;
    effhandle(handle);
    if (!read)
        return nullptr;
    VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
    menu->LoadFromBag(bag, false);
    return menu;
}

}   // namespace

TEST(LegacyResourceFilter, TypesAreWrittenOrDroppedByTheTable)
{
    LegacyStore store;
    VConversionResourceFilter filter(&store, 15, 15, nullptr, nullptr);
    struct Case {
        const char* fType;
        int32_t fID;
        size_t fSize;
        bool fWritten;
    };
    // Some rows differ only in ID or size, to pin down the limit: "WN8Z" 0 is dropped and 1 kept,
    // 14 bytes of "lxyz" are dropped and 15 kept, 8 bytes of "mxyz" are dropped and 9 kept.
    const Case cases[] = {
        {"QATZ", 1, 4, false},  {"stru", 0, 4, false},   {"mem!", -8, 4, false},  {"WN8Z", 0, 32, false},
        {"WN8Z", 1, 32, true},  {"PS8Z", 0, 4, false},   {"DICS", -1, 4, false},  {"DICS", 2, 4, true},
        {"MNFG", -2, 1, false}, {"MNFG", 3, 1, true},    {"TRI2", -3, 2, false},  {"comp", 1, 4, false},
        {"comp", 2, 4, true},   {"form", 512, 4, false}, {"XX8Z", 256, 4, false}, {"8Z8Z", 2, 4, false},
        {"8Z8Z", 3, 4, false},  {"8Z8Z", 4, 4, true},    {"ME8Z", 1, 4, false},   {"FO8U", 1, 4, true},
        {"PICT", 1, 4, true},   {"HE8Z", 1, 8, true},    {"QTab", 1, 4, false},   {"Fixx", 1, 4, false},
        {"lxyz", 1, 14, false}, {"lxyz", 1, 15, true},   {"fxyz", 1, 52, false},  {"mxyz", 1, 8, false},
        {"mxyz", 1, 9, true},   {"abcd", 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fType) + " " + std::to_string(c.fID));
        const uint32_t type = Code(c.fType);
        const Passed passed = Pass(filter, type, c.fID, Bytes(c.fSize, 1));
        EXPECT_EQ(passed.fWritten, c.fWritten);
        EXPECT_TRUE(passed.fGoOn);
        EXPECT_EQ(passed.fType, type);
    }
    // An encrypted resource is never written.
    EXPECT_FALSE(Pass(filter, FourCC("abcd"), 1, Bytes(3, 1), true).fWritten);
    // A type ending in "HE" is a comment: bytes that are no older comment
    // are dropped.
    EXPECT_FALSE(Pass(filter, FourCC("FIHE"), 1, Bytes(8, 0)).fWritten);
    // The user's stop ends the copy after this resource, except where the
    // resource's own conversion goes on.
    escape = true;
    // The same resource was written in the table above, so only the flag can be the cause of the
    // drop here.
    const Passed stopped = Pass(filter, FourCC("abcd"), 1, Bytes(3, 1));
    EXPECT_FALSE(stopped.fWritten);
    EXPECT_FALSE(stopped.fGoOn);
    const Passed charset = Pass(filter, FourCC("cset"), -1, Bytes(4, 0));
    EXPECT_TRUE(charset.fWritten);
    EXPECT_TRUE(charset.fGoOn);
    // escape is a global of the program; left set, it would stop the copies of the tests that
    // follow.
    escape = false;
}

TEST(LegacyResourceFilter, OlderMenusAreRenumberedAndCleared)
{
    // The titles refer to a list and an item in it. Version 14 moves items 19 and 25 of list 131
    // to 20 and 27, leaves 18, and does not touch list 130 though the item number is again 25.
    const Bytes menu = LegacyMenu("File", {{":131,19", 0x801E}, {":131,25", 0x0140}, {":131,18", 0}, {":130,25", 0}});
    struct Case {
        const char* fWhat;
        uint8_t fVersion;
        bool fModifiersKept;   // "MNFG" -2 holds 1
        std::vector<std::string> fTitles;
        uint16_t fFirstFlags, fSecondFlags;
    };
    // 0x801E loses the bits 0x001E and keeps 0x8000, unless "MNFG" -2 holds 1. 0x0140 loses 0x0040
    // and keeps 0x0100.
    const Case cases[] = {
        {"version 14", 14, false, {":131,20", ":131,27", ":131,18", ":130,25"}, 0x8000, 0x0100},
        {"version 15", 15, false, {":131,19", ":131,25", ":131,18", ":130,25"}, 0x8000, 0x0100},
        {"version 15, modifiers kept", 15, true, {":131,19", ":131,25", ":131,18", ":130,25"}, 0x801E, 0x0100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        LegacyStore store;
        if (c.fModifiersKept)
            store.fRes[{FourCC("MNFG"), -2}] = {1};
        VConversionResourceFilter filter(&store, c.fVersion, c.fVersion, nullptr, nullptr);
        char** original = LegacyStore::Handle(menu);
        char** data = original;
        bool goOn = true;
        // FixupMenu is called directly, since Filter goes on to turn the menu into the stream of a
        // tree menu, where these offsets mean nothing.
        filter.FixupMenu(data, goOn);
        ASSERT_TRUE(goOn);
        ASSERT_NE(data, original) << "the menu is changed in a copy";
        const Bytes fixed(*data, *data + GetHandleSize(data));
        effhandle(data);
        effhandle(original);
        for (size_t k = 0; k < c.fTitles.size(); ++k) {
            const size_t at = 24 + 86 * k;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&fixed[at + 1]), fixed[at]), c.fTitles[k]);
        }
        uint16_t first = 0, second = 0;
        int16_t action = 0;
        std::memcpy(&first, &fixed[24 + 64], 2);
        std::memcpy(&second, &fixed[24 + 86 + 64], 2);
        std::memcpy(&action, &fixed[24 + 74], 2);
        EXPECT_EQ(first, c.fFirstFlags);
        EXPECT_EQ(second, c.fSecondFlags) << "validation cleared without \"VLFG\" -2";
        EXPECT_EQ(action, c.fVersion < 15 ? 0 : -3) << "a negative standard action of an older menu is none";
    }
}

TEST(LegacyResourceFilter, MenusAndBarsBecomeTreeMenus)
{
    LegacyStore store;
    // With both flag resources set to 1, the clearing of modifiers and validation tested above
    // does not touch these items.
    store.fRes[{FourCC("MNFG"), -2}] = {1};
    store.fRes[{FourCC("VLFG"), -2}] = {1};
    VConversionResourceFilter filter(&store, 14, 14, nullptr, nullptr);
    // The bar list: (3, 5, -1, 7) becomes (2, 5, 7); bar 7 is third.
    const Passed list = Pass(filter, FourCC("LIBA"), 0, Words({3, 5, -1, 7}));
    EXPECT_TRUE(list.fWritten);
    // The count goes from 3 to 2 because the -1 is left out, and 16-bit values become 32-bit ones.
    EXPECT_EQ(Longs(list.fBytes), (std::vector<int32_t>{2, 5, 7}));
    const Passed bar = Pass(filter, FourCC("BA8Z"), 7, LegacyBar({128, 0, 130}, 0));
    ASSERT_TRUE(bar.fWritten);
    VRefPtr<VTreeMenu> barMenu = MenuOf(bar.fBytes);
    ASSERT_TRUE(barMenu);
    // The bar's number is its place in the old list, where the -1 still counts: 7 is third there
    // but second in the list written. The store holds no "LIBA", so the filter must have kept the
    // positions from the list passed above, and the list has to come first here.
    EXPECT_EQ(barMenu->Get8ZID(), 3);
    ASSERT_EQ(barMenu->GetMenuItemCount(), 3);
    EXPECT_EQ(barMenu->GetMenuItemAt(1)->GetDistantMenuID(), 128);
    EXPECT_EQ(barMenu->GetMenuItemAt(2)->GetDistantMenuID(), 0);
    EXPECT_EQ(barMenu->GetMenuItemAt(3)->GetDistantMenuID(), 130);

    // A menu: its title and items with their flags, shortcut and style.
    Bytes menu = LegacyMenu("Records", {{"Add", uint16_t(0x0100 | 0x0400 | 0x8000 | 0x0001)}, {"-", 0x0200}});
    menu[24 + 68] = 'N';
    Pascal(menu, 24 + 32, "M_Add");
    const Passed converted = Pass(filter, FourCC("MEN8"), 128, menu);
    ASSERT_TRUE(converted.fWritten);
    EXPECT_EQ(converted.fType, FourCC("MEN8"));
    VRefPtr<VTreeMenu> records = MenuOf(converted.fBytes);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->GetMenuItemCount(), 2);
    const VTreeMenuItem* add = records->GetMenuItemAt(1);
    EXPECT_EQ(add->GetMenuItemTitle().ToStdString(), "Add");
    EXPECT_EQ(add->GetText(kMenuItem_ProcName).ToStdString(), "M_Add");
    EXPECT_EQ(add->GetMenuItemKey().ToStdString(), "N");
    EXPECT_TRUE(add->IsEnabled());
    EXPECT_EQ(add->GetLong(kMenuItem_Style), 1);
    EXPECT_EQ(add->GetLong(kMenuItem_StartNewProcess), 1);
    EXPECT_TRUE(records->GetMenuItemAt(2)->IsSeparator());

    // A menu too short for its items keeps only those it holds; a bar
    // claiming more menus than its bytes hold keeps those it holds.
    Bytes cut = LegacyMenu("Cut", {{"One", 0x0100}, {"Two", 0x0100}});
    // Two items need 24 + 86 * 2 = 196 bytes and 186 are left, so the second is incomplete and is
    // dropped whole.
    cut.resize(cut.size() - 10);
    VRefPtr<VTreeMenu> shortMenu = MenuOf(Pass(filter, FourCC("MEN8"), 129, cut).fBytes);
    ASSERT_TRUE(shortMenu);
    EXPECT_EQ(shortMenu->GetMenuItemCount(), 1);
    Bytes lying = LegacyBar({128}, 0);
    // The count claims 400 menus, while the 18 bytes hold one. The number of items must come from
    // the size, or the filter would read past the end.
    Word(lying, 0, 400);
    VRefPtr<VTreeMenu> shortBar = MenuOf(Pass(filter, FourCC("BA8Z"), 5, lying).fBytes);
    ASSERT_TRUE(shortBar);
    EXPECT_EQ(shortBar->GetMenuItemCount(), 1);
}

TEST(LegacyResourceFilter, BarsOfOlderStructuresGetTheEditMenu)
{
    struct Case {
        uint8_t fVersion;
        int16_t fOption;
        size_t fMenus;
        bool fNeedsEdit;
    };
    // A bar without menus is not listed. One with menus is listed, except with version 14 and
    // option 1; version 13 is listed even with option 1.
    const Case cases[] = {
        {14, 1, 1, false},
        {13, 1, 1, true},
        {14, 0, 1, true},
        {13, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.fVersion) + " option " + std::to_string(c.fOption));
        LegacyStore store;
        // The bar list is met after the bar: the bar's position comes from
        // the source's list.
        store.fRes[{FourCC("LIBA"), 0}] = Words({1, 9});
        VConversionResourceFilter filter(&store, c.fVersion, c.fVersion, nullptr, nullptr);
        const Passed bar = Pass(filter, FourCC("BA8Z"), 9, LegacyBar(std::vector<int16_t>(c.fMenus, 128), c.fOption));
        EXPECT_EQ(MenuOf(bar.fBytes)->Get8ZID(), 1);
        EXPECT_EQ(filter.GetBarsNeedingEditMenu(), c.fNeedsEdit ? std::vector<int32_t>{9} : std::vector<int32_t>{});
    }
}

TEST(LegacyResourceFilter, SmallBlocksAreConverted)
{
    LegacyStore store;
    VConversionResourceFilter filter(&store, 14, 14, nullptr, nullptr);
    const auto charset = [&](int32_t inID, int32_t inValue) {
        Bytes bytes(4);
        Long(bytes, 0, inValue);
        return LongAt(Pass(filter, FourCC("cset"), inID, bytes).fBytes, 0);
    };
    // The value is replaced under ID -1: 8 becomes 111 and 0 becomes 1005, while 13 and -1 both
    // end at 7. Under ID -101 the 8 passes unchanged.
    EXPECT_EQ(charset(-1, 8), 111);
    EXPECT_EQ(charset(-1, 0), 1005);
    EXPECT_EQ(charset(-1, 13), 7);
    EXPECT_EQ(charset(-1, -1), 7);
    EXPECT_EQ(charset(-101, 8), 8);

    // Database methods: 16-bit values become 32-bit, -1 and the missing
    // ones 0.
    const Passed methods = Pass(filter, FourCC("DBPR"), 0, Words({1, -1, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(methods.fWritten);
    // Ten values go in and eighteen come out. The -1 becomes 0, and the eight places without a
    // source are filled with 0.
    EXPECT_EQ(Longs(methods.fBytes), (std::vector<int32_t>{1, 0, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Pass(filter, FourCC("DBPR"), 2, Words({1, 2})).fBytes, Words({1, 2}));

    // Forms of the older format are listed, in the order met.
    Bytes chunked = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    // A form that starts with FORM, or with the same letters in reverse order, is not listed as
    // old. The two others are, even the one of a single byte, too short to hold the mark.
    EXPECT_TRUE(Pass(filter, FourCC("FO8Z"), 3, chunked).fWritten);
    EXPECT_TRUE(Pass(filter, FourCC("FO8Z"), 4, {'M', 'R', 'O', 'F', 0}).fWritten);
    EXPECT_TRUE(Pass(filter, FourCC("FO8Z"), 5, {0, 1, 2, 3}).fWritten);
    EXPECT_TRUE(Pass(filter, FourCC("FO8Z"), 6, {1}).fWritten);
    EXPECT_EQ(filter.GetOldFormatForms(), (std::vector<int32_t>{5, 6}));

    // Style sheets take the current type, converted or not.
    EXPECT_EQ(Pass(filter, FourCC("Stl#"), 0, Bytes(2, 0)).fType, FourCC("StlN"));
}

TEST(LegacyResourceFilter, TokenizedMethodsMarkTheirLongintConstants)
{
    // Two constant tokens: a longint (its flag bit set) and a date (its
    // flag bit cleared), sized as the token reader sizes them.
    const auto token = [](uint8_t inType, uint8_t inFlags) {
        champoper packed;
        std::memset(&packed, 0, sizeof packed);
        packed.kind = 2;
        packed.payload[0] = inType;
        packed.payload[1] = inFlags;
        const short size = GetTokenSize(&packed);
        EXPECT_GE(size, 4);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&packed);
        // At least four bytes are taken, because the flags lie in byte 3 of the token and the test
        // reads them there.
        return Bytes(bytes, bytes + std::max<short>(size, 4));
    };
    Bytes tokens = token(kConstLong, 0);
    const size_t second = tokens.size();
    const Bytes date = token(kConstDate, 1);
    tokens.insert(tokens.end(), date.begin(), date.end());
    // A header of 10 bytes, one line header of 18 and the tokens. The word at 8 is -1 for the line
    // form, the one at 10 holds the line's length without its own two bytes, and the one at 14 the
    // length of the tokens.
    Bytes method(10 + 18 + tokens.size(), 0);
    Word(method, 8, -1);
    Word(method, 10, int16_t(18 + tokens.size() - 2));
    Word(method, 10 + 4, int16_t(tokens.size()));
    std::memcpy(&method[10 + 18], tokens.data(), tokens.size());

    LegacyStore store;
    VConversionResourceFilter filter(&store, 14, 14, nullptr, nullptr);
    const Passed fixed = Pass(filter, FourCC("CC8Z"), 1, method);
    ASSERT_TRUE(fixed.fWritten);
    ASSERT_EQ(fixed.fBytes.size(), method.size());
    // Byte 3 of each token: the longint's 0 has become 1 and the date's 1 has become 0. The second
    // token is found by the size of the first.
    EXPECT_EQ(fixed.fBytes[10 + 18 + 3], 1);
    EXPECT_EQ(fixed.fBytes[10 + 18 + second + 3], 0);
    // A token list claiming more than the block holds, and a method not in
    // the line form, are left as they are.
    Bytes lying = method;
    // 500 is more than the block holds; the filter must see this before it walks the tokens.
    Word(lying, 10 + 4, 500);
    EXPECT_EQ(Pass(filter, FourCC("CC8Z"), 2, lying).fBytes, lying);
    Bytes other = method;
    Word(other, 8, 3);
    EXPECT_EQ(Pass(filter, FourCC("CC8Z"), 3, other).fBytes, other);
}

namespace {

// inSubtables pairs a field number, counted from 1, with the ID of the subtable's record. Each
// field starts with type 9, and the listed ones are then turned into subtables.
Bytes TableRecord(size_t inFields, const std::vector<std::pair<size_t, int16_t>>& inSubtables)
{
    Bytes b(30 + 66 * inFields, 0);
    Word(b, 0, int16_t(inFields));
    for (size_t k = 0; k < inFields; ++k) {
        const size_t r = 30 + 66 * k;
        Pascal(b, r, "F" + std::to_string(k + 1));
        b[r + 32] = 9;
    }
    for (const auto& [field, record] : inSubtables) {
        b[30 + 66 * (field - 1) + 32] = VDatabaseConverter2004::kLegacySubtableType;
        Word(b, 30 + 66 * (field - 1) + 48, record);
    }
    return b;
}

// Four tables (records 10 to 13); table 3 holds one subtable (record 20).
void FourTables(LegacyStore& ioStore, size_t inParamSize = 200)
{
    Bytes params(inParamSize, 0);
    Word(params, 0, 4);
    Word(params, 2, int16_t(1u << 9 | 1u << 5));
    params[4] = 14;
    params[5] = 3;
    Word(params, 10, 4444);
    Long(params, 48, 0x01020304);
    for (int16_t t = 1; t <= 4; ++t) {
        // Table t has record 9 + t, so table 3 has record 12. The word at byte 10 differs for each
        // table, 101 to 104, so the converted block shows which entry it came from.
        Word(params, 64 + 14 * size_t(t), int16_t(9 + t));
        Word(params, 64 + 14 * size_t(t) + 10, int16_t(100 + t));
    }
    ioStore.fRes[{FourCC("PR8Z"), 0}] = params;
    for (int16_t id = 10; id <= 13; ++id)
        ioStore.fRes[{FourCC("FI8Z"), id}] = TableRecord(2, id == 12 ? std::vector<std::pair<size_t, int16_t>>{{2, 20}}
                                                                     : std::vector<std::pair<size_t, int16_t>>{});
    ioStore.fRes[{FourCC("FI8Z"), 20}] = TableRecord(1, {});
}

}   // namespace

TEST(LegacyResourceFilter, GroupListsNameTheConvertedTables)
{
    LegacyStore store;
    FourTables(store);
    VDatabaseConverter2004 converter;
    ASSERT_TRUE(converter.Load(&store));
    VConversionResourceFilter filter(&store, 14, 14, &converter, nullptr);
    // Record 12 is table 3; its subtable becomes table 5.
    const Passed group = Pass(filter, FourCC("#GRP"), 0, Words({252, 1, 12, 2, 9, -1}));
    EXPECT_TRUE(group.fWritten);
    // 252 becomes 251. The pair 1, 12 names table 3 and is written as 1, 3, followed by 1, 5 for
    // its subtable, which is numbered after the four main tables. The pair 2, 9 is copied, and -1
    // ends the list.
    EXPECT_EQ(Longs(group.fBytes), (std::vector<int32_t>{251, 1, 3, 1, 5, 2, 9, -1}));
    // Kinds of two and three values are walked over; a record the
    // structure does not hold names nothing.
    EXPECT_EQ(Longs(Pass(filter, FourCC("#GRP"), 0, Words({253, 25, 1, 2, 3, 24, 7, 8, 1, 99, -1})).fBytes),
              (std::vector<int32_t>{251, 24, 8, -1}));
    // Without the end mark, of odd size, too short, or of another format:
    // dropped, and the copy goes on.
    for (const Bytes& bad : {Words({252, 1, 12, 2, 9}), Bytes{0xFC, 0, 1}, Bytes{0xFC, 0}, Words({251, -1})}) {
        const Passed dropped = Pass(filter, FourCC("#GRP"), 0, bad);
        EXPECT_FALSE(dropped.fWritten);
        EXPECT_TRUE(dropped.fGoOn);
    }
}

TEST(LegacyResourceFilter, ParametersTakeTheCurrentLayout)
{
    LegacyStore store;
    FourTables(store);
    VDatabaseConverter2004 converter;
    ASSERT_TRUE(converter.Load(&store));
    VConversionResourceFilter filter(&store, 14, 14, &converter, nullptr);
    const Passed params = Pass(filter, FourCC("PR8Z"), 0, store.fRes[{FourCC("PR8Z"), 0}]);
    ASSERT_TRUE(params.fWritten);
    ASSERT_TRUE(params.fGoOn);
    const Bytes& p = params.fBytes;
    ASSERT_EQ(p.size(), 94u + 24 * 5) << "four tables and the subtable";
    int16_t mark = 0, count = 0;
    std::memcpy(&mark, &p[0], 2);
    std::memcpy(&count, &p[2], 2);
    // The mark moves from byte 10 to byte 0, and the count at byte 2 now includes the subtable.
    EXPECT_EQ(mark, 4444);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(LongAt(p, 4), 25);
    EXPECT_EQ(LongAt(p, 8), 14) << "the settings version is raised to 14";
    EXPECT_EQ(LongAt(p, 48), 0x01020304);
    // Both bits were set in the word at byte 2, but bit 9 is stored reversed: set, it gives 0.
    EXPECT_EQ(p[65], 0) << "bit 9 set";
    EXPECT_EQ(p[68], 1) << "bit 5";
    // The word at byte 10 of an old entry arrives as a 32-bit value at byte 12 of the new one. For
    // table 3, 103 goes from 64 + 14 * 3 + 10 = 116 to 94 + 24 * 2 + 12 = 154.
    for (int t = 1; t <= 4; ++t)
        EXPECT_EQ(LongAt(p, 94 + 24 * size_t(t - 1) + 12), 100 + t);
    // Another ID, or no structure model: left as it is.
    EXPECT_EQ(Pass(filter, FourCC("PR8Z"), 1, Bytes(4, 7)).fBytes, Bytes(4, 7));
    // Without a model the subtables cannot be counted, so even ID 0 passes through unchanged.
    VConversionResourceFilter plain(&store, 14, 14, nullptr, nullptr);
    EXPECT_EQ(Pass(plain, FourCC("PR8Z"), 0, Bytes(80, 1)).fBytes, Bytes(80, 1));
}

}   // namespace filtertest
