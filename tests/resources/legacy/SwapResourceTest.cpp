// Conversion of resources by type: which types each converter knows, the
// size rules that decide between converting and leaving the data, counted
// layouts that stop at the data's end, and the converters other
// subsystems install.
#include <gtest/gtest.h>

#include <vector>

#include "resources/VClassicResourceFile.h"
#include "resources/VSwapMgr.h"
#include "resources/VSwapResource.h"
#include "tests/resources/support/ResFileFixture.h"
#include "tests/resources/support/ResTestSupport.h"

namespace ovak::restest {
namespace {

using Converter = int32_t (*)(bool, uint32_t, int32_t, void*);

// Each row runs from storage order to the machine's order and, if handled, back again. The bool
// argument gives the direction: true takes stored bytes, false takes native ones. A converter
// therefore has to find its counts correctly in either byte order.
TEST(SwapResourceTest, TypesConvertByTheirRows)
{
    struct Case {
        const char* fWhat;
        Converter fConvert;
        uint32_t fType;
        std::vector<Field> fStored;
        std::vector<Field> fNative;   // raw fields: bytes left as stored
        // The converter's return value: 1 means the type is known, even if its size or layout
        // leaves the bytes alone, and 0 means it was refused. The 9-byte PR8Z row and the 6-byte
        // #GRP row both keep their bytes, yet the first expects 1 and the second 0.
        int32_t fHandled;
    };
    const std::vector<uint8_t> two = {0, 2};
    // The rows follow from sizes. A clut has eight bytes before its four-word entries and stores
    // the highest index, not the count: 0 means one entry, which ends at byte 16 and leaves the
    // last word raw, while 500 would mean 501 entries, of which only the one that fits is
    // converted. WL8Z steps by six bytes, a long and two raw bytes. PIC# must be 2 + 34 * count
    // bytes: 36 fits a count of 1, but a count of 2 would need 70, so only the count is swapped.
    const Case cases[] = {
        {"#GRP: two words then longs",
         &SwapResource,
         Code("#GRP"),
         {W(1), W(2), L(3), L(4)},
         {W(1), W(2), L(3), L(4)},
         1},
        {"#GRP of a wrong size is refused",
         &SwapResource,
         Code("#GRP"),
         {W(1), W(2), W(3)},
         {Raw({0, 1}), Raw({0, 2}), Raw({0, 3})},
         0},
        {"PR8Z of 9 bytes is left and handled",
         &SwapResource,
         Code("PR8Z"),
         {Raw(std::vector<uint8_t>(9, 1))},
         {Raw(std::vector<uint8_t>(9, 1))},
         1},
        {"PR8Z of 9 bytes, older format",
         &SwapResource_60,
         Code("PR8Z"),
         {Raw(std::vector<uint8_t>(9, 1))},
         {Raw(std::vector<uint8_t>(9, 1))},
         1},
        {"l of 8 bytes: four words",
         &SwapResource,
         Code("lxyz"),
         {W(1), W(2), W(3), W(4)},
         {W(1), W(2), W(3), W(4)},
         1},
        {"l of 14 bytes: left by the current converter",
         &SwapResource,
         Code("lxyz"),
         {W(1), W(2), W(3), W(4), W(5), W(6), W(7)},
         {Raw({0, 1}), Raw({0, 2}), Raw({0, 3}), Raw({0, 4}), Raw({0, 5}), Raw({0, 6}), Raw({0, 7})},
         1},
        {"l of 14 bytes: seven words in the older one",
         &SwapResource_60,
         Code("lxyz"),
         {W(1), W(2), W(3), W(4), W(5), W(6), W(7)},
         {W(1), W(2), W(3), W(4), W(5), W(6), W(7)},
         1},
        {"clut with a highest index of 0: one entry",
         &SwapResource,
         Code("clut"),
         {L(9), W(1), W(0), W(1), W(2), W(3), W(4), W(5)},
         {L(9), W(1), W(0), W(1), W(2), W(3), W(4), Raw({0, 5})},
         1},
        {"clut whose count lies stops at the end",
         &SwapResource,
         Code("clut"),
         {L(9), W(1), W(500), W(1), W(2), W(3), W(4)},
         {L(9), W(1), W(500), W(1), W(2), W(3), W(4)},
         1},
        {"WL8Z of 3 bytes is left", &SwapResource, Code("WL8Z"), {Raw({1, 2, 3})}, {Raw({1, 2, 3})}, 1},
        {"WL8Z of 16 bytes: values at 0, 6 and 12",
         &SwapResource,
         Code("WL8Z"),
         {L(1), Raw({7, 7}), L(2), Raw({8, 8}), L(3)},
         {L(1), Raw({7, 7}), L(2), Raw({8, 8}), L(3)},
         1},
        {"DBPR: all longs, a trailing half stays",
         &SwapResource,
         Code("DBPR"),
         {L(1), L(2), Raw({5, 6})},
         {L(1), L(2), Raw({5, 6})},
         1},
        {"first long only", &SwapResource, Code("SEFL"), {L(1), L(2)}, {L(1), Raw({0, 0, 0, 2})}, 1},
        {"all words, older format", &SwapResource, Code("KEYS"), {W(1), W(2), W(3)}, {W(1), W(2), W(3)}, 1},
        {"known to need nothing", &SwapResource, Code("UUID"), {L(1)}, {Raw({0, 0, 0, 1})}, 1},
        {"picture list of the right size",
         &SwapResource_60,
         Code("PIC#"),
         {W(1), Raw(std::vector<uint8_t>(32, 'n')), W(7)},
         {W(1), Raw(std::vector<uint8_t>(32, 'n')), W(7)},
         1},
        {"picture list of another size: only its count",
         &SwapResource_60,
         Code("PIC#"),
         {W(2), Raw(std::vector<uint8_t>(32, 'n')), W(7)},
         {W(2), Raw(std::vector<uint8_t>(32, 'n')), Raw({0, 7})},
         1},
        {"font list",
         &SwapResource_60,
         Code("FON#"),
         {W(1), W(3), Raw({2, 'a', 'b', 0})},
         {W(1), W(3), Raw({2, 'a', 'b', 0})},
         1},
        {"an unknown type is left and refused", &SwapResource, Code("zzzz"), {L(1)}, {Raw({0, 0, 0, 1})}, 0},
        {"x of 6 bytes is refused",
         &SwapResource_60,
         Code("xabc"),
         {W(1), W(2), W(3)},
         {Raw({0, 1}), Raw({0, 2}), Raw({0, 3})},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        std::vector<uint8_t> bytes = Big(c.fStored);
        EXPECT_EQ(c.fConvert(true, c.fType, int32_t(bytes.size()), bytes.data()), c.fHandled);
        // Raw fields give the same bytes in both orders, so on a little-endian machine this shows
        // a value that was missed as well as a byte that should have been left alone.
        EXPECT_EQ(bytes, NativeBytes(c.fNative));
        // Refused rows still hold their stored bytes, so there is nothing to turn back. On the way
        // back a count is in native order at first and has to be read before it is swapped; on the
        // way in it is usable only after the swap.
        if (c.fHandled == 1) {
            EXPECT_EQ(c.fConvert(false, c.fType, int32_t(bytes.size()), bytes.data()), 1);
            EXPECT_EQ(bytes, Big(c.fStored));
        }
    }
}

TEST(SwapResourceTest, CountedLayoutsNeverRunPastTheData)
{
    // A font list whose count claims more entries than there are.
    std::vector<uint8_t> fonts = Big({W(40), W(3), Raw({9, 'a'})});
    // The list is six bytes long. Its first name starts at offset 4 and claims 9 characters with
    // one byte left, so the walk must stop inside the first of the 40 entries. The call still
    // returns 1 because the type is known; the damage shows in the flag.
    EXPECT_EQ(SwapResource_60(true, Code("FON#"), int32_t(fonts.size()), fonts.data()), 1);
    EXPECT_TRUE(VSwapMgr::GetErrSwap());
    // The names resource with a record count beyond its size.
    std::vector<uint8_t> names = Big({L(1), L(Code("DBPR")), L(1000), W(1)});
    // The three longs fill 12 of the 14 bytes and are converted. The two bytes behind them do not
    // make up a record, so they stay as stored although the count says 1000.
    EXPECT_EQ(SwapResource(true, Code("NAM#"), int32_t(names.size()), names.data()), 1);
    EXPECT_EQ(names, NativeBytes({L(1), L(Code("DBPR")), L(1000), Raw({0, 1})}));
    // Sizes 0 and negative.
    EXPECT_EQ(SwapResource(true, Code("DBPR"), 0, nullptr), 1);
    // Size 0 is handled even with a null pointer, since there is nothing to read. A negative size
    // is refused although the type is known and the buffer is real.
    EXPECT_EQ(SwapResource(true, Code("DBPR"), -4, names.data()), 0);
}

// The return value cannot tell whether the installed converter or a built-in path did the work, so
// FakeMethodList sets this flag. It has to be cleared by hand before a call that is to be judged
// by it.
bool sInstalledCalled = false;
// Leaves the bytes alone and reports success, which SwapResource passes on as 1.
bool FakeMethodList(bool, int32_t, void*)
{
    sInstalledCalled = true;
    return true;
}

// Installed converters outlast the call that sets them, and the two functions keep theirs apart:
// SetResourceTypeSwapper serves SwapResource, SetLegacyResourceTypeSwapper serves SwapResource_60.
// The test puts nullptr back after use, or the fake would still be installed for tests that run
// later in the same process.
TEST(SwapResourceTest, MethodListsGoToTheirOwnConverterAndOthersByRecord)
{
    std::vector<uint8_t> list = {0xFF, 0xFF, 0, 1};
    sInstalledCalled = false;
    EXPECT_EQ(SwapResource(true, Code("TP8Z"), 4, list.data()), 0);   // no converter installed
    SetResourceTypeSwapper(Code("TP8Z"), &FakeMethodList);
    EXPECT_EQ(SwapResource(true, Code("TP8Z"), 4, list.data()), 1);
    EXPECT_TRUE(sInstalledCalled);
    sInstalledCalled = false;
    // Unlike the 4-byte list that starts with FF FF, these 88 zero bytes are converted as records.
    // The result is 1 although the fake is still installed and is not called.
    std::vector<uint8_t> records(88, 0);
    EXPECT_EQ(SwapResource(true, Code("TP8Z"), int32_t(records.size()), records.data()), 1);
    EXPECT_FALSE(sInstalledCalled);
    SetResourceTypeSwapper(Code("TP8Z"), nullptr);

    // Form lists go to their own converter: the current layout's from
    // SwapResource, the version-6 layout's from SwapResource_60.
    SetResourceTypeSwapper(Code("TF8Z"), &FakeMethodList);
    sInstalledCalled = false;
    EXPECT_EQ(SwapResource(true, Code("TF8Z"), 4, list.data()), 1);
    EXPECT_TRUE(sInstalledCalled);
    sInstalledCalled = false;
    // The older function has no converter for this type yet and still answers 1, whereas TP8Z
    // without a converter gave 0 in SwapResource. What a missing converter means depends on the
    // type and the function.
    EXPECT_EQ(SwapResource_60(true, Code("TF8Z"), 4, list.data()), 1);
    EXPECT_FALSE(sInstalledCalled) << "the current layout's converter is not the older one's";
    SetLegacyResourceTypeSwapper(Code("TF8Z"), &FakeMethodList);
    EXPECT_EQ(SwapResource_60(true, Code("TF8Z"), 4, list.data()), 1);
    EXPECT_TRUE(sInstalledCalled);
    sInstalledCalled = false;
    EXPECT_EQ(SwapResource(true, Code("TF8Z"), 4, list.data()), 1);
    SetLegacyResourceTypeSwapper(Code("TF8Z"), nullptr);
    SetResourceTypeSwapper(Code("TF8Z"), nullptr);
    EXPECT_EQ(SwapResource_60(true, Code("TF8Z"), 4, list.data()), 1) << "known, left as it is without converter";
}

// SwapLine returns 0 for success and 1 for failure, so its result must not be read like that of
// SwapResource. The kind, and for kind 2 the sub-kind, decides how long a token is; after an
// unknown one the start of the next token cannot be found, so the whole line fails.
TEST(SwapResourceTest, TokenizedLinesConvertTokenByToken)
{
    struct Case {
        const char* fWhat;
        std::vector<Field> fStored;
        std::vector<Field> fNative;
        int32_t fFailed;
    };
    // Kind 3 has its count at offset 6: with 2 the token takes 8 + 2 * 2 = 12 bytes, with 100 it
    // would take 208 in a line of 8. The kind 22 row has the length 5, the first character 2 and
    // then the other four characters as two 16-bit values, which are swapped although they lie
    // inside a name. Kind 10 takes its size from the token before it, so it cannot come first.
    const Case cases[] = {
        {"empty line", {}, {}, 0},
        {"kind 0 and kind 1",
         {Raw({0, 0, 0, 0}), Raw({1, 0}), W(0x1234)},
         {Raw({0, 0, 0, 0}), Raw({1, 0}), W(0x1234)},
         0},
        {"kind 2, sub-kind 4: three words",
         {Raw({2, 0, 4, 0}), W(1), W(2), W(3)},
         {Raw({2, 0, 4, 0}), W(1), W(2), W(3)},
         0},
        {"kind 2, sub-kind 9: one long", {Raw({2, 0, 9, 0}), L(7)}, {Raw({2, 0, 9, 0}), L(7)}, 0},
        {"kind 2, sub-kind 0: a padded name",
         {Raw({2, 0, 0, 0, 3, 'a', 'b', 'c'})},
         {Raw({2, 0, 0, 0, 3, 'a', 'b', 'c'})},
         0},
        {"kind 3 with two values",
         {Raw({3, 0}), W(5), W(6), W(2), W(8), W(9)},
         {Raw({3, 0}), W(5), W(6), W(2), W(8), W(9)},
         0},
        {"kind 22 with a 5-character name starting with 2",
         {Raw({22, 0, 5, 2}), W(0x0102), W(0x0304)},
         {Raw({22, 0, 5, 2}), W(0x0102), W(0x0304)},
         0},
        {"kind 10 repeats the size before it", {Raw({4, 0}), Raw({10, 0})}, {Raw({4, 0}), Raw({10, 0})}, 0},
        {"an unknown kind fails", {Raw({40, 0})}, {Raw({40, 0})}, 1},
        {"kind 2 with an unknown sub-kind fails", {Raw({2, 0, 7, 0})}, {Raw({2, 0, 7, 0})}, 1},
        {"a token longer than the line fails",
         {Raw({3, 0}), W(5), W(6), W(100)},
         {Raw({3, 0}), Raw({0, 5}), Raw({0, 6}), Raw({0, 100})},
         1},
        {"a name past the line fails", {Raw({9, 0, 200})}, {Raw({9, 0, 200})}, 1},
        {"kind 10 first fails", {Raw({10, 0})}, {Raw({10, 0})}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        // The flag is shared by all conversions and stays set after a failure. Without this reset
        // a failing row would spoil the check of the next row.
        VSwapMgr::SetErrSwap(false);
        std::vector<uint8_t> bytes = Big(c.fStored);
        EXPECT_EQ(SwapLine(true, int32_t(bytes.size()), bytes.data()), c.fFailed);
        EXPECT_EQ(VSwapMgr::GetErrSwap(), c.fFailed == 1);
        // A failed line is judged by its result and the flag alone. Tokens before the bad one may
        // already be converted, so the test expects nothing of the bytes.
        if (c.fFailed == 0) {
            EXPECT_EQ(bytes, NativeBytes(c.fNative));
            EXPECT_EQ(SwapLine(false, int32_t(bytes.size()), bytes.data()), 0);
            EXPECT_EQ(bytes, Big(c.fStored));
        }
    }
}

TEST(SwapResourceTest, HelpDocumentsConvertByTheirLayout)
{
    // The record layout ('O' in the fourth byte).
    std::vector<Field> records = {
        Raw({'D', 'O', 'C', 'O'}), L(1), L(2), W(1), L(3), W(1), W(2), W(3), W(4), W(5), W(6), W(7), W(8), L(9)};
    // The four letters, two longs and the record count of 1 take 14 bytes. One record is a long,
    // eight words and a long, 24 bytes, so the walk ends at 14 + 24 = 38, the value SwapDoc
    // returns.
    std::vector<uint8_t> bytes = Big(records);
    EXPECT_EQ(SwapDoc(true, int32_t(bytes.size()), bytes.data()), 38);
    std::vector<Field> native = records;
    native[0] = L(0x444F434F);   // the first value is a 32-bit value too
    EXPECT_EQ(bytes, NativeBytes(native));
    // The three-part layout: a text part, an index part, a record part.
    std::vector<Field> parts = {L(0x54585431), L(3), Raw({'a', 'b', 'c', 0}),
                                L(24),         W(1), W(1),
                                L(1),          L(2), L(3),
                                L(4),          W(5), W(6),
                                L(18),         W(1), W(2),
                                W(3),          W(4), Raw({9, 9}),
                                W(5),          W(6), W(7),
                                W(8)};
    // The text part takes 4 + 4 + 3 bytes and one pad byte, so the index length sits at offset 12.
    // The 24 index bytes end at 40, the record length follows, and its 18 bytes end at 62, the
    // full size.
    bytes = Big(parts);
    EXPECT_EQ(SwapDoc(true, int32_t(bytes.size()), bytes.data()), int32_t(bytes.size()));
    EXPECT_EQ(bytes, NativeBytes(parts));
    EXPECT_EQ(SwapDoc(false, int32_t(bytes.size()), bytes.data()), int32_t(bytes.size()));
    EXPECT_EQ(bytes, Big(parts));
    // Counts and lengths that claim more than the document holds.
    for (size_t cut : {size_t(6), size_t(20), bytes.size() - 2}) {
        // There is one cut for each part: 6 falls in the text length, 20 in the index part and 60
        // in the record part. The copies are taken after the document has been turned back,
        // because the call with true needs storage order.
        std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + cut);
        EXPECT_EQ(SwapDoc(true, int32_t(shorter.size()), shorter.data()), -1) << cut;
        EXPECT_TRUE(VSwapMgr::GetErrSwap());
    }
    std::vector<uint8_t> lying = Big({Raw({'D', 'O', 'C', 'H'}), L(1), L(2), W(500), L(3)});
    // The count of 500 has only four bytes behind it in a document of 18, so the walk has to give
    // up with -1.
    EXPECT_EQ(SwapDoc(true, int32_t(lying.size()), lying.data()), -1);
}

// A tokenized method: its header of five 16-bit values, then lines of a
// byte count, the 16-byte line header and the tokens. Every count a line
// gives must fit in what is left; a line whose tokens fail stops the walk.
TEST(SwapResourceTest, ProceduresConvertLineByLine)
{
    // ASSERT ends the test here if the byte order resources cannot be installed, since failures
    // further down would then say nothing about the conversions themselves.
    ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    // The first word is the line's byte count, 16 + inTokenLength + inExtra, and does not include
    // itself. A positive inExtra announces bytes after the tokens, which the caller has to append;
    // a negative one makes the line too short for its own tokens.
    auto line = [](uint16_t inTokenLength, std::vector<Field> inTokens, int inExtra = 0) {
        std::vector<Field> f = {W(uint16_t(16 + inTokenLength + inExtra)),
                                W(0),
                                W(inTokenLength),
                                L(0x01020304),
                                W(0x5645),
                                W(0x5253),
                                W(0x494F),
                                W(7)};
        f.insert(f.end(), inTokens.begin(), inTokens.end());
        return f;
    };
    // inCount is written as given and not taken from inLines, so a row can claim more lines than
    // it holds. It is the last word of the ten-byte header.
    auto procedure = [](int16_t inCount, const std::vector<std::vector<Field>>& inLines) {
        std::vector<Field> f = {W(0x5645), W(0x5253), W(0x494F), W(3), W(uint16_t(inCount))};
        for (const auto& l : inLines)
            f.insert(f.end(), l.begin(), l.end());
        return f;
    };
    const std::vector<Field> first = line(8, {Raw({1, 0}), W(0x1234), Raw({0, 0, 0, 0})});
    // The byte count is 16 + 4 + 2 = 22 while the tokens take only 4 bytes, so two bytes lie
    // between the end of the tokens and the end of the line.
    const std::vector<Field> second = line(4, {Raw({13, 0}), W(0x0A0B)}, 2);
    std::vector<Field> secondPadded = second;
    secondPadded.push_back(Raw({0xEE, 0xFF}));   // bytes of the line after its tokens stay as they are
    const std::vector<Field> sound = procedure(2, {first, secondPadded});
    std::vector<uint8_t> bytes = Big(sound);
    VSwapMgr::SetErrSwap(false);
    EXPECT_EQ(SwapResource_60(true, Code("CC8Z"), int32_t(bytes.size()), bytes.data()), 1);
    EXPECT_FALSE(VSwapMgr::GetErrSwap());
    EXPECT_EQ(bytes, NativeBytes(sound));
    // The way back uses the other function and the lower-case type on purpose: both must lead to
    // the same layout, or the bytes would not return to storage order.
    EXPECT_EQ(SwapResource(false, Code("cc8z"), int32_t(bytes.size()), bytes.data()), 1);
    EXPECT_EQ(bytes, Big(sound)) << "and back to storage order";

    struct Case {
        const char* fWhat;
        std::vector<Field> fStored;
    };
    // Each row breaks one limit: 9 bytes for a header of 10; a count of 3 over two lines; a line
    // of 24 bytes with 20 left; a line of 4 whose header alone needs 16; a line of 20 whose header
    // and tokens need 16 + 8 = 24, although the data does hold them; and a kind that is not known.
    const Case damaged[] = {
        {"shorter than its header", {W(1), W(2), W(3), W(4), Raw({0})}},
        {"more lines than the data holds", procedure(3, {first, secondPadded})},
        {"a line longer than the data", procedure(1, {line(8, {Raw({1, 0}), W(1)})})},
        {"a line shorter than its header", procedure(1, {{W(4), W(0), W(0)}})},
        {"tokens longer than their line", procedure(1, {line(8, {Raw({1, 0}), W(1), Raw({0, 0, 0, 0})}, -4)})},
        {"an unknown token", procedure(1, {line(2, {Raw({40, 0})})})},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.fWhat);
        std::vector<uint8_t> stored = Big(c.fStored);
        VSwapMgr::SetErrSwap(false);
        EXPECT_EQ(SwapProc8Z(true, int32_t(stored.size()), stored.data()), 1);
        EXPECT_TRUE(VSwapMgr::GetErrSwap());
    }
    VSwapMgr::SetErrSwap(false);
}

// Menu items and menu bars of classic resource files: names of their own
// length between the counted values; a count beyond the data stops the
// walk with the failure flag.
TEST(SwapResourceTest, MenuItemsAndBarsConvertByTheirCounts)
{
    struct Case {
        const char* fWhat;
        uint32_t fType;
        std::vector<Field> fStored;
        bool fFails;
    };
    const std::vector<uint8_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    // In the menu item rows the third word after the eight raw bytes counts the words that follow:
    // 2 is met, 5 over a single word is not. In a menu bar each menu is a word, a name padded to
    // an even length, a count and that many words. "File" takes 5 bytes with its length and one
    // pad byte; the second menu has an empty name and no items.
    const Case cases[] = {
        {"menu items",
         Code("MITM"),
         {Raw({3, 'a', 'b', 'c'}), Raw({1, 'x'}), Raw(eight), W(1), W(2), W(2), W(0x0A0B), W(0x0C0D)},
         false},
        {"menu items counting more than they hold",
         Code("MITM"),
         {Raw({3, 'a', 'b', 'c'}), Raw({1, 'x'}), Raw(eight), W(1), W(2), W(5), W(0x0A0B)},
         true},
        {"a menu item name past the end", Code("MITM"), {Raw({3, 'a', 'b', 'c'}), Raw({30, 'x'})}, true},
        {"a menu bar",
         Code("MMBR"),
         {W(7), W(2), W(128), Raw({4, 'F', 'i', 'l', 'e', 0}), W(1), W(9), W(129), Raw({0, 0}), W(0)},
         false},
        {"a menu bar counting more menus", Code("MMBR"), {W(7), W(3), W(128), Raw({0, 0}), W(0)}, true},
        {"a menu counting more items", Code("MMBR"), {W(7), W(1), W(128), Raw({0, 0}), W(4), W(1)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fWhat);
        std::vector<uint8_t> bytes = Big(c.fStored);
        EXPECT_EQ(myAppByteSwapByResType(true, c.fType, 128, int32_t(bytes.size()), bytes.data()), 1);
        // The loop does not reset the flag. The sound menu bar comes after two failing rows, so
        // this check holds only if the call itself clears the flag before it converts.
        EXPECT_EQ(VSwapMgr::GetErrSwap(), c.fFails);
        if (c.fFails)
            continue;
        EXPECT_EQ(bytes, NativeBytes(c.fStored));
        (void)myAppByteSwapByResType(false, c.fType, 128, int32_t(bytes.size()), bytes.data());
        EXPECT_EQ(bytes, Big(c.fStored));
    }
    VSwapMgr::SetErrSwap(false);
}

}   // namespace
}   // namespace ovak::restest

namespace ovak::restest {
namespace {

std::vector<Field> Concat(std::initializer_list<std::vector<Field>> inParts)
{
    std::vector<Field> out;
    for (const auto& part : inParts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A page of every kind of object of the oldest form layout: a rectangle, a
// matrix, a subform, a static text, a picture, a group holding a line, a
// field with its tip, entry attributes and filter, and a variable named by
// a number; then the object that ends the page.
std::vector<Field> OldPage()
{
    // This 34-byte block follows the kind of the rectangle, the matrix and the line inside the
    // group. Its 18 raw bytes have no byte order and must survive unchanged between the words.
    const std::vector<Field> shape = {W(10), W(20),  W(30), W(40), W(1), W(1), Raw(std::vector<uint8_t>(18, 0xAA)),
                                      W(3),  W(1000)};
    const std::vector<Field> attributes = {
        W(5), Raw({1, 0}), W(6), Raw({0, 1}), W(7), Raw(std::vector<uint8_t>(24, 3)), Raw(std::vector<uint8_t>(34, 4))};
    // The picture's size of 12 covers five words and two bytes of data. The group is closed by an
    // end object of its own, so a walk that took the first {0, 0} object for the end of the page
    // would lose the field and the variable behind it.
    return Concat({
        {Raw({2, 0})},
        shape,
        {Raw({19, 0})},
        shape,
        {W(3), W(4)},
        {Raw({11, 0}), W(1), W(2), W(3), W(4), W(0x0C00), W(9), W(12), Raw(std::vector<uint8_t>(34, 'n'))},
        {Raw({5, 0}), W(1), W(2), W(3), W(4), Raw(std::vector<uint8_t>(10, 0)), W(21), W(12), W(1), W(0), W(1001), W(3),
         Raw({'a', 'b', 'c', 0})},
        {Raw({10, 0}), W(1), W(2), W(3), W(4), L(12), W(12), W(0), W(0), W(8), W(8), Raw({0x11, 0xFF})},
        {Raw({18, 0}), W(5), W(6), W(7), W(8), Raw({6, 0})},
        shape,
        {Raw({0, 0})},
        {Raw({1, 0}), W(1), W(2), W(3), W(4), Raw({1, 0}), W(21), W(12), W(2), Raw({1, 3, 0, 0, 1, 0}), W(0), W(1),
         W(88), Raw({2, '#', '#', 0}), W(0xFFFE), W(77), W(1)},
        attributes,
        {Raw({1, '&'})},
        {Raw({9, 0}),
         W(1),
         W(2),
         W(3),
         W(4),
         Raw({5, 1}),
         L(0x01020304),
         Raw(std::vector<uint8_t>(6, 'v')),
         W(21),
         Raw({0, 0}),
         W(uint16_t(-12)),
         Raw({1, 0}),
         W(0),
         W(1),
         Raw({0, 0}),
         W(99),
         Raw({0, 0, 'k', 0x28}),
         W(0x0300),
         Raw({0, 0}),
         W(0)},
        {Raw({0, 0})},
    });
}

TEST(SwapResourceTest, OldFormsConvertObjectByObject)
{
    ASSERT_EQ(InstallResourceByteOrder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))), 0);
    // The count says two pages, and the second is nothing but an end object, so an empty page has
    // to be walked as well.
    const std::vector<Field> form = Concat({{Raw({3, 3}), W(2)}, OldPage(), {Raw({0, 0})}});
    std::vector<uint8_t> bytes = Big(form);
    VSwapMgr::SetErrSwap(false);
    EXPECT_EQ(SwapResource_60(true, Code("FO8Z"), int32_t(bytes.size()), bytes.data()), 1);
    EXPECT_FALSE(VSwapMgr::GetErrSwap());
    EXPECT_EQ(bytes, NativeBytes(form));
    // Called directly, SwapFormat answers 0 for success, while SwapResource_60 above answers 1 for
    // the same form.
    EXPECT_EQ(SwapFormat(false, int32_t(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(bytes, Big(form)) << "and back to storage order";
    // One page alone: the position after its end object.
    std::vector<uint8_t> page = Big(OldPage());
    EXPECT_EQ(SwapPage(true, int32_t(page.size()), page.data()), int32_t(page.size()));
    EXPECT_EQ(page, NativeBytes(OldPage()));

    // A form of chunks is read in its own order, so it is left as it is.
    std::vector<uint8_t> chunks = {'M', 'R', 'O', 'F', 4, 0, 0, 0, 'O', 'Y', 'A', 'L'};
    // The length 4 is stored low byte first, so swapping would ruin it. Leaving such a form alone
    // counts as success, not as failure.
    const std::vector<uint8_t> kept = chunks;
    EXPECT_EQ(SwapFormat(true, int32_t(chunks.size()), chunks.data()), 0);
    EXPECT_EQ(chunks, kept);

    struct Case {
        const char* fWhat;
        std::vector<Field> fStored;
    };
    // The first row ends six bytes into a rectangle's 34. The text claims 40 characters over two
    // bytes. The picture gives its size as 4 while its five words need 10, so it fails by its own
    // size even though the data goes on. The attributes need 68 bytes and find 20 at most. The
    // last form ends before its page count.
    const Case damaged[] = {
        {"a page without its end object", Concat({{Raw({3, 3}), W(1), Raw({2, 0})}, {W(1), W(2), W(3)}})},
        {"more pages than the data holds", Concat({{Raw({3, 3}), W(3)}, OldPage()})},
        {"a text longer than the data",
         {Raw({3, 3}), W(1), Raw({5, 0}), W(1), W(2), W(3), W(4), Raw(std::vector<uint8_t>(10, 0)), W(21), W(12), W(1),
          W(0), W(1), W(40), Raw({'a', 0})}},
        {"a picture shorter than its header",
         {Raw({3, 3}), W(1), Raw({10, 0}), W(1), W(2), W(3), W(4), L(4), W(4), W(0), W(0), W(0), W(0), Raw({0, 0})}},
        {"entry attributes cut short",
         {Raw({3, 3}), W(1), Raw({1, 0}), W(1), W(2), W(3), W(4), Raw({1, 0}), W(21), W(12), W(2),
          Raw({1, 3, 0, 0, 1, 0}), W(0), W(1), W(88), Raw({0, 0}), W(1), Raw(std::vector<uint8_t>(20, 0))}},
        {"a count that is not a form", {Raw({3, 3})}},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.fWhat);
        std::vector<uint8_t> stored = Big(c.fStored);
        VSwapMgr::SetErrSwap(false);
        EXPECT_EQ(SwapFormat(true, int32_t(stored.size()), stored.data()), 1);
        EXPECT_TRUE(VSwapMgr::GetErrSwap());
    }
    // The last row leaves the flag set; clearing it keeps the failure from reaching later tests.
    VSwapMgr::SetErrSwap(false);
}

}   // namespace
}   // namespace ovak::restest
