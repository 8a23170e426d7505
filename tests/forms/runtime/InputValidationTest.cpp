// Typed text to entry values: each kind refuses what is not one of its
// values or lies outside its own range, with a message and no value.
#include <gtest/gtest.h>

#include "forms/runtime/VDataEntry.h"
#include "platform/core/VError.h"
#include "values/Conversions.h"
#include "values/VTree.h"

using namespace ovak;

TEST(InputValidation, EachKindAcceptsItsValuesAndRefusesTheRest)
{
    struct Case {
        const char* text;
        uint8_t kind;
        bool accepted;
        long long value;   // for integer kinds
    } cases[] = {
        {"7", CV_Word, true, 7},
        {" -32768 ", CV_Word, true, -32768},
        {"40000", CV_Word, false, 0},
        {"12a", CV_Word, false, 0},
        {"", CV_Word, false, 0},
        {"40000", CV_Long, true, 40000},
        {"3000000000", CV_Long, false, 0},
        // A 64-bit entry keeps the 64-bit range, not the 32-bit one.
        {"3000000000", CV_Long8, true, 3000000000LL},
        {"9223372036854775807", CV_Long8, true, 9223372036854775807LL},
        {"9223372036854775808", CV_Long8, false, 0},
        // Decimal numbers: 16- and 32-bit entries round halves to even,
        // 64-bit ones truncate; a number beyond the range before rounding
        // is refused.
        {"2.5", CV_Word, true, 2},
        {"3.5", CV_Word, true, 4},
        {"-2.5", CV_Word, true, -2},
        {"-32768.0", CV_Word, true, -32768},
        {"32767.4", CV_Word, false, 0},
        {"1e3", CV_Word, true, 1000},
        {"2.5", CV_Long, true, 2},
        {"12.7", CV_Long8, true, 12},
        {"-12.7", CV_Long8, true, -12},
        {"1e20", CV_Long8, false, 0},
        {"0x10", CV_Word, false, 0},
        {"nan", CV_Long, false, 0},
        {"1.", CV_Word, true, 1},
        {".", CV_Word, false, 0},
    };
    for (const Case& c : cases) {
        champvar_template<256> value{};
        VString message;
        const bool accepted = ConvertAndValidateInputText(VString(c.text), c.kind, &value, message);
        EXPECT_EQ(accepted, c.accepted) << c.text << " kind " << int(c.kind);
        EXPECT_EQ(message.IsEmpty(), c.accepted) << c.text;
        if (!accepted) {
            EXPECT_EQ(value.fKind, CV_Undefined) << c.text;
            continue;
        }
        long long stored = 0;
        ASSERT_TRUE(CVToLong8(value, &stored, false)) << c.text;
        EXPECT_EQ(stored, c.value) << c.text;
    }
}

TEST(InputValidation, RealsAndTexts)
{
    champvar_template<256> value{};
    VString message;
    ASSERT_TRUE(ConvertAndValidateInputText(VString("2.5"), CV_Real, &value, message));
    double real = 0;
    ASSERT_TRUE(CVToReal(value, &real, false));
    EXPECT_EQ(real, 2.5);
    EXPECT_FALSE(ConvertAndValidateInputText(VString("2,5x"), CV_Real, &value, message));
    EXPECT_FALSE(message.IsEmpty());

    ASSERT_TRUE(ConvertAndValidateInputText(VString("any text"), 33, &value, message));
    VString text;
    ASSERT_TRUE(CVToString(value, text));
    EXPECT_EQ(text.ToStdString(), "any text");
    DisposeCV(&value);
}

// JSON entries: an object (or an array) becomes the value; empty text and
// "undefined" give the kind with no content; any other JSON value, and
// text that does not parse, is refused with one message and leaves the
// kind with no content.
TEST(InputValidation, JSONEntriesTakeTheirKindOrUndefined)
{
    // Only what the conversions below leave counts.
    VErrorContext::Current().Clear();
    const struct {
        const char* fText;
        uint8_t fKind;
        bool fAccepted;
        const char* fMessage;   // the refusal's text, when fixed
    } kCases[] = {
        {R"({"a": 1})", CV_Object, true, ""},
        {"  ", CV_Object, true, ""},
        {" undefined ", CV_Object, true, ""},
        {"[1, 2]", CV_Object, false, "Needs a JSON object or undefined."},
        {"12", CV_Object, false, "Needs a JSON object or undefined."},
        {R"({"a": 1)", CV_Object, false, nullptr},   // unterminated: the parser's message
        {"[1, 2]", CV_Collection, true, ""},
        {R"({"a": 1})", CV_Collection, false, "Needs a JSON array or undefined."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fText);
        champvar_template<256> value{};
        VString message;
        EXPECT_EQ(ConvertAndValidateInputText(VString(c.fText), c.fKind, &value, message), c.fAccepted);
        EXPECT_EQ(value.fKind, c.fKind);
        EXPECT_EQ(message.IsEmpty(), c.fAccepted);
        if (c.fMessage != nullptr) {
            EXPECT_EQ(message.ToStdString(), c.fMessage);
        }
        DisposeCV(&value);
    }
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

// A number is looked up in a choice list by value: "low..high" items are
// ranges (an empty side reads as 0), other items match within 1e-6, and
// the sublists of items that do not match are searched too.
TEST(InputValidation, ChoiceListsHoldNumbersByRangeAndTolerance)
{
    VRefPtr<VTree> list = AdoptRef(new VTree());
    (void)list->NewChild(VString("10..20"), 0, nullptr);
    (void)list->NewChild(VString("..5"), 0, nullptr);
    VTree::Item* parent = list->NewChild(VString("100"), 0, nullptr);
    VRefPtr<VTree> sublist = AdoptRef(new VTree());
    (void)sublist->NewChild(VString("42"), 0, nullptr);
    parent->SetChildren(sublist.Get());
    struct Case {
        double value;
        bool held;
    } cases[] = {
        {15, true}, {10, true},  {20, true},  {21, false}, {0, true},     {5, true},           {-1, false},
        {7, false}, {2.5, true}, {100, true}, {42, true},  {42.1, false}, {100.0000004, true}, {100.001, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindRealInTree(list.Get(), c.value), c.held) << c.value;
    EXPECT_FALSE(FindRealInTree(nullptr, 1));
}

// Dates and times are looked up by what the items read as, ranges
// included; texts through the collator, where an at sign in the typed text
// is a wildcard and case does not count.
TEST(InputValidation, ChoiceListsHoldDatesTimesAndTexts)
{
    // ISO dates read the same whatever the date settings.
    VRefPtr<VTree> dates = AdoptRef(new VTree());
    (void)dates->NewChild(VString("2024-03-01T00:00:00..2024-03-31T00:00:00"), 0, nullptr);
    (void)dates->NewChild(VString("2024-12-25T00:00:00"), 0, nullptr);
    (void)dates->NewChild(VString("not a date"), 0, nullptr);
    auto date = [](int inDay, int inMonth, int inYear) {
        datum d{};
        d.day = decltype(d.day)(inDay);
        d.month = decltype(d.month)(inMonth);
        d.year = decltype(d.year)(inYear);
        return d;
    };
    const struct {
        datum d;
        bool held;
    } dateCases[] = {{date(15, 3, 2024), true}, {date(1, 3, 2024), true},   {date(31, 3, 2024), true},
                     {date(1, 4, 2024), false}, {date(25, 12, 2024), true}, {date(24, 12, 2024), false},
                     {date(15, 3, 2023), false}};
    for (const auto& c : dateCases)
        EXPECT_EQ(FindDateInTree(dates.Get(), c.d), c.held) << int(c.d.day) << "/" << int(c.d.month);

    VRefPtr<VTree> times = AdoptRef(new VTree());
    (void)times->NewChild(VString("09:00:00..12:00:00"), 0, nullptr);
    (void)times->NewChild(VString("18:30:00"), 0, nullptr);
    const struct {
        int32_t seconds;
        bool held;
    } timeCases[] = {{9 * 3600, true},  {12 * 3600, true},        {10 * 3600 + 5, true},
                     {8 * 3600, false}, {18 * 3600 + 1800, true}, {18 * 3600, false}};
    for (const auto& c : timeCases)
        EXPECT_EQ(FindTimeInTree(times.Get(), c.seconds), c.held) << c.seconds;

    VRefPtr<VTree> texts = AdoptRef(new VTree());
    (void)texts->NewChild(VString("Oslo"), 0, nullptr);
    VTree::Item* parent = texts->NewChild(VString("Rome"), 0, nullptr);
    VRefPtr<VTree> sublist = AdoptRef(new VTree());
    (void)sublist->NewChild(VString("Milan"), 0, nullptr);
    parent->SetChildren(sublist.Get());
    for (const auto& [text, held] : std::initializer_list<std::pair<const char*, bool>>{
             {"oslo", true}, {"OSLO", true}, {"Os@", true}, {"Milan", true}, {"Paris", false}, {"Osl", false}})
        EXPECT_EQ(FindStringInTree(texts.Get(), VString(text)), held) << text;
    EXPECT_FALSE(FindStringInTree(nullptr, VString("Oslo")));
}
