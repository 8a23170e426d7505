// The selector tables of the callback entries: every number of both forms
// answers as its row says (unknown numbers -1, accepted ones 0, services
// that have not landed -1, all with nothing else changed), the fixed
// answers, the Design-process refusals, and the conversions between the
// two blocks with their masks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "database/VDBVirtualNames.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/detail/CallbackSelectors.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ProcessNumbers8Z.h"
#include "tests/support/PackedField.h"

using namespace ovak;

namespace {

// A block full of a pattern, so that any field a call writes shows.
std::unique_ptr<parmex> Patterned()
{
    auto block = std::make_unique<parmex>();
    std::memset(block.get(), 0x5A, sizeof *block);
    return block;
}

// The short answer the tables give a selector: 0 or -1, or "served" (a
// landed service or a fixed answer, checked elsewhere).
enum class Expect { kZero, kMinusOne, kServed };

Expect ShortExpectation(int inSelector)
{
    if (plugins_detail::IsAcceptedShort(inSelector))
        return Expect::kZero;
    const VCallbackSelectorRow* row = plugins_detail::FindShortSelector(inSelector);
    if (row == nullptr)
        return Expect::kMinusOne;
    if (row->fKind == kRow_Fixed || plugins_detail::HasService(row->fName))
        return Expect::kServed;
    return Expect::kMinusOne;
}

// The short block is unchanged but for the error and the native-reals flag.
void ExpectOnlyError(const parm& inAfter, const parm& inBefore, int16_t inError)
{
    EXPECT_EQ(inAfter.error, inError);
    parm after = inAfter;
    after.error = inBefore.error;
    after.nativeReals = inBefore.nativeReals;
    EXPECT_EQ(std::memcmp(&after, &inBefore, sizeof after), 0) << "something else changed";
}

}   // namespace

TEST(SelectorTables, EveryShortSelectorAnswersAsItsRowSays)
{
    size_t count = 0;
    const VCallbackSelectorRow* rows = plugins_detail::ShortSelectors(count);
    ASSERT_GT(count, 300u);
    for (size_t i = 1; i < count; ++i)
        ASSERT_LT(rows[i - 1].fSelector, rows[i].fSelector) << "rows in order, each number once";
    for (int selector = 1; selector <= kLastShortSelector + 5; ++selector) {
        SCOPED_TRACE(selector);
        if (selector == cbProcessNumber)
            continue;   // the entry's own
        const Expect expect = selector > kLastShortSelector ? Expect::kMinusOne : ShortExpectation(selector);
        if (expect == Expect::kServed)
            continue;
        auto block = Patterned();
        const parm before = block->shortBlock;
        // A negative selector: the plug-in passes doubles, no real is converted.
        entreeexterne(-selector, &block->shortBlock);
        EXPECT_EQ(block->shortBlock.nativeReals, 1);
        ExpectOnlyError(block->shortBlock, before, expect == Expect::kZero ? 0 : -1);
    }
}

TEST(SelectorTables, EveryExtendedSelectorAnswersAsItsRowSays)
{
    size_t count = 0;
    const VCallbackSelectorRow* rows = plugins_detail::ExtendedSelectors(count);
    ASSERT_GT(count, 200u);
    for (size_t i = 1; i < count; ++i)
        ASSERT_LT(rows[i - 1].fSelector, rows[i].fSelector);
    for (int selector = 1; selector <= kLastExtendedSelector + 5; ++selector) {
        SCOPED_TRACE(selector);
        const VCallbackSelectorRow* row = plugins_detail::FindExtendedSelector(selector);
        Expect expect;
        if (row != nullptr && row->fKind == kRow_Entry) {
            // The entry's own: the engine objects answer -1, the others
            // are served.
            expect = selector >= 625 && selector <= 629 ? Expect::kMinusOne : Expect::kServed;
        } else if (plugins_detail::IsAcceptedExtended(selector)) {
            expect = Expect::kZero;
        } else if (row != nullptr && row->fKind != kRow_InPlace) {
            expect = plugins_detail::HasService(row->fName) ? Expect::kServed : Expect::kMinusOne;
        } else if (row != nullptr) {
            const VCallbackSelectorRow* shortRow = plugins_detail::FindShortSelector(selector);
            expect = shortRow != nullptr && plugins_detail::HasService(shortRow->fName) ? Expect::kServed
                                                                                        : Expect::kMinusOne;
        } else {
            // Passed to the short dispatcher in place.
            expect = selector > kLastShortSelector ? Expect::kMinusOne : ShortExpectation(selector);
        }
        if (expect == Expect::kServed)
            continue;
        auto block = Patterned();
        auto before = std::make_unique<parmex>(*block);
        entreeexterneex(selector, block.get());
        ExpectOnlyError(block->shortBlock, before->shortBlock, expect == Expect::kZero ? 0 : -1);
        EXPECT_EQ(std::memcmp(block.get(), before.get(), offsetof(parmex, shortBlock)), 0)
            << "the extended fields changed";
    }
}

// The fixed answers of the short table, each of its kind.
TEST(SelectorTables, FixedAnswers)
{
    struct Case {
        int fSelector;
        int16_t fError;
        const char* fField;   // the field set besides the error, or null
        int64_t fValue;
    };
    const Case cases[] = {
        {24, -1, "handle", 0},    {163, -1, "handle", 0},     {46, -1, nullptr, 0},   {81, 0, "handle", 0},
        {113, -1, "value1", 0},   {119, -1, "value2", 10000}, {164, 0, "value1", -1}, {168, -2, nullptr, 0},
        {300, 0, "wordValue", 0}, {334, -1, "value1", 0},     {719, -1, "value1", 0}, {379, 0, nullptr, 0},
        {386, 1, nullptr, 0},     {584, 1, nullptr, 0},       {423, -1, nullptr, 0},  {432, 0, "value1", 0},
        {561, -1, "handle", 0},   {563, -1, "name", 0},       {564, -1, nullptr, 0},  {593, -108, nullptr, 0},
        {682, 0, "longValue", 0}, {686, 0, "longValue", 0},   {683, 0, "flagA", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSelector);
        ASSERT_NE(plugins_detail::FindShortSelector(c.fSelector), nullptr);
        EXPECT_EQ(plugins_detail::FindShortSelector(c.fSelector)->fKind, kRow_Fixed);
        auto block = Patterned();
        entreeexterne(-c.fSelector, &block->shortBlock);
        const parm& b = block->shortBlock;
        EXPECT_EQ(b.error, c.fError);
        if (c.fField == nullptr)
            continue;
        const std::string field = c.fField;
        const int64_t value = field == "handle"      ? int64_t(reinterpret_cast<intptr_t>(b.handle))
                              : field == "value1"    ? b.value1
                              : field == "value2"    ? b.value2
                              : field == "wordValue" ? b.wordValue
                              : field == "longValue" ? b.longValue
                              : field == "flagA"     ? b.flagA
                                                     : b.name[0];
        EXPECT_EQ(value, c.fValue) << field;
    }
}

namespace {
// The application's Design process number, as the data-access layer asks it.
std::atomic<int32_t> sSelectorTablesDesignProcess{-1};
}   // namespace

// In the Design process the refused selectors do nothing and answer 0;
// other processes are not refused. The number is the one the application
// installs for the data-access layer.
TEST(SelectorTables, TheDesignProcessIsRefusedItsSelectors)
{
    ASSERT_TRUE(plugins_detail::IsRefusedInDesignShort(1));
    ASSERT_TRUE(plugins_detail::IsRefusedInDesignExtended(17));
    db_SetDesignProcessNumberProc([] { return sSelectorTablesDesignProcess.load(); });
    for (const bool design : {true, false}) {
        SCOPED_TRACE(design);
        sSelectorTablesDesignProcess = design ? processid() : -1;
        auto block = Patterned();
        const parm before = block->shortBlock;
        // Outside the Design process the services run: the patterned table
        // number is no table (4001), and nothing else changes.
        entreeexterne(-1, &block->shortBlock);
        ExpectOnlyError(block->shortBlock, before, design ? 0 : 4001);
        auto extended = Patterned();
        entreeexterneex(17, extended.get());
        EXPECT_EQ(extended->shortBlock.error, design ? 0 : 4001);
    }
    db_SetDesignProcessNumberProc(nullptr);
}

// The conversions between the blocks: masks select the strings, names are
// cut to their short fields, a UTF-16 name without a NUL is read to its end.
TEST(SelectorTables, BlockConversionsFollowTheMask)
{
    auto block = std::make_unique<parmex>();
    for (uint16_t& unit : block->uniName)
        unit = u'A';   // 256 units, no NUL
    for (size_t i = 0; i < 255; ++i)
        block->uniName2[i] = u'B';
    block->uniName2[255] = 0;
    parm out{};
    convertparmextoparm(&out, block.get(), convName | convName2);
    EXPECT_EQ(out.name[0], 255);
    EXPECT_EQ(out.name[255], 'A');
    EXPECT_EQ(out.shortString[0], 81);
    EXPECT_EQ(out.shortString[81], 'B');
    parm c{};
    convertparmextoparm(&c, block.get(), convNameC | convName2C);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(c.name)), 255u);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(c.shortString)), 81u);

    // Short to extended: only what the mask names; the handle's text wins
    // over the text handle.
    parm in{};
    const char name[] = "\x05Hello";
    std::memcpy(in.name, name, sizeof name);
    char** text = nouvhandle(3);
    std::memcpy(*text, "txt", 3);
    char** handle = nouvhandle(6);
    std::memcpy(*handle, "handle", 6);
    in.textHandle = text;
    in.handle = handle;
    auto ex = std::make_unique<parmex>();
    parmtoparmex(&in, ex.get(), 0);
    EXPECT_EQ(ex->uniName[0], 0) << "no convName: empty";
    EXPECT_EQ(ex->uniText.fLength, 0);
    parmtoparmex(&in, ex.get(), convName | convText | convHandleText);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(ex->uniName)), u"Hello");
    ASSERT_EQ(ex->uniText.fLength, 6);
    EXPECT_EQ(ex->uniText.fString[0], u'h');
    // Back into a new text handle, the inline text released after.
    parm back{};
    convertparmextoparm(&back, ex.get(), convText | convNewText | convReleaseText);
    ASSERT_NE(testsupport::Unpacked(back.textHandle), nullptr);
    EXPECT_EQ(GetHandleSize(back.textHandle), 6);
    EXPECT_EQ(back.textLength, -1);
    EXPECT_EQ(testsupport::Unpacked(ex->uniText.fString), nullptr);
    effhandle(back.textHandle);
    effhandle(text);
    effhandle(handle);
}
