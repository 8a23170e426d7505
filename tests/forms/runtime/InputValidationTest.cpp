// Typed text to entry values: each kind refuses what is not one of its
// values or lies outside its own range, with a message and no value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "forms/runtime/VDataEntry.h"
#include "platform/graphics/VScriptedAnswers.h"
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

namespace {

// A database whose own language says the choice-list refusal its way.
class LocalizingDatabase : public V8ZDatabase {
public:
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        if (inList != 122 || inIndex != 1)
            return false;
        outText = VString("Not on the list of this database.");
        return true;
    }
};

std::vector<VScriptedQuestion> AlertsAsked()
{
    std::vector<VScriptedQuestion> alerts;
    for (const VScriptedQuestion& q : VScriptedAnswers::Get().GetQuestions())
        if (q.fKind == EQuestionKind::kAlert)
            alerts.push_back(q);
    return alerts;
}

}   // namespace

// The entry's checks after the conversion, each refusal shown in one
// alert: numbers meet the lists even when the entry is quiet (being
// cancelled), dates, times and texts only when it is not; empty entries
// and long texts meet no list; the length limits of alpha texts and fixed
// strings; the database's own messages.
TEST(InputValidation, TheEntrysChecksShowOneAlertPerRefusal)
{
    VRefPtr<VTree> numbers = AdoptRef(new VTree());
    (void)numbers->NewChild(VString("10..20"), 0, nullptr);
    VRefPtr<VTree> words = AdoptRef(new VTree());
    (void)words->NewChild(VString("Oslo"), 0, nullptr);
    (void)words->NewChild(VString("Rome"), 0, nullptr);
    VRefPtr<VTree> dates = AdoptRef(new VTree());
    (void)dates->NewChild(VString("2024-12-25T00:00:00"), 0, nullptr);
    VRefPtr<VTree> mornings = AdoptRef(new VTree());
    (void)mornings->NewChild(VString("09:00:00..12:00:00"), 0, nullptr);
    const std::string longText(300, 'x');
    const VTree* none = nullptr;
    const struct {
        std::string fText;
        uint8_t fKind;
        bool fQuiet;
        const VTree* fRequired;
        const VTree* fExcluded;
        int32_t fMaxLength;
        bool fAccepted;
        const char* fAlert;   // a part of the one alert's text; null: no alert
    } kCases[] = {
        {"15", CV_Real, false, numbers.Get(), none, 0, true, nullptr},
        {"21", CV_Real, false, numbers.Get(), none, 0, false, "choice lists"},
        {"21", CV_Long, true, numbers.Get(), none, 0, false, "choice lists"},
        {"12", CV_Word, false, none, numbers.Get(), 0, false, "choice lists"},
        {"", CV_Long, false, numbers.Get(), none, 0, false, "-2147483648"},   // no number at all
        {"abc", CV_Word, false, none, none, 0, false, "-32768"},
        {"abc", CV_Word, true, none, none, 0, false, nullptr},
        {"rome", CV_Text, false, words.Get(), none, 0, true, nullptr},
        {"Paris", CV_Text, false, words.Get(), none, 0, false, "choice lists"},
        {"Paris", CV_Text, true, words.Get(), none, 0, true, nullptr},
        {"Oslo", CV_Alpha, false, none, words.Get(), 0, false, "choice lists"},
        {"", CV_Alpha, false, words.Get(), none, 0, true, nullptr},
        {longText, CV_Text, false, words.Get(), none, 0, true, nullptr},
        {"2024-12-24T00:00:00", CV_Date, false, dates.Get(), none, 0, false, "choice lists"},
        {"2024-12-24T00:00:00", CV_Date, true, dates.Get(), none, 0, true, nullptr},
        {"2024-12-25T00:00:00", CV_Date, false, dates.Get(), none, 0, true, nullptr},
        {"13:00:00", CV_Time, false, mornings.Get(), none, 0, false, "choice lists"},
        {"13:00:00", CV_Time, true, mornings.Get(), none, 0, true, nullptr},
        {"10:30:00", CV_Time, false, mornings.Get(), none, 0, true, nullptr},
        {"abcdef", CV_StrVar, false, none, none, 5, false, "too long"},
        {"abcde", CV_StrVar, false, none, none, 5, true, nullptr},
        {longText, CV_Alpha, false, none, none, 1, false, "too long"},
        {longText, CV_Alpha, false, none, none, 0, true, nullptr},
        {longText, CV_Text, false, none, none, 1, true, nullptr},
        {"abcdef", CV_StrVar, true, none, none, 5, true, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.fText.substr(0, 20) + " kind " + std::to_string(int(c.fKind)) + (c.fQuiet ? " quiet" : ""));
        VScriptedAnswers::Get().Reset();
        champvar_template<256> value{};
        EXPECT_EQ(ConvertAndValidateInputText(VString(c.fText.c_str()), c.fKind, &value, c.fQuiet, nullptr, c.fRequired,
                                              c.fExcluded, c.fMaxLength, VWindow(), nullptr, nullptr),
                  c.fAccepted);
        const std::vector<VScriptedQuestion> alerts = AlertsAsked();
        ASSERT_EQ(alerts.size(), c.fAlert != nullptr ? 1u : 0u);
        if (c.fAlert != nullptr)
            EXPECT_NE(alerts[0].fMessage.ToStdString().find(c.fAlert), std::string::npos)
                << alerts[0].fMessage.ToStdString();
        if (!c.fAccepted)
            EXPECT_EQ(value.fKind, CV_Undefined);
        DisposeCV(&value);
    }

    // The database's language comes first.
    VRefPtr<LocalizingDatabase> database = AdoptRef(new LocalizingDatabase());
    VScriptedAnswers::Get().Reset();
    champvar_template<256> value{};
    EXPECT_FALSE(ConvertAndValidateInputText(VString("30"), CV_Real, &value, false, nullptr, numbers.Get(), nullptr, 0,
                                             VWindow(), database.Get(), nullptr));
    const std::vector<VScriptedQuestion> alerts = AlertsAsked();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].fMessage.ToStdString(), "Not on the list of this database.");
    VScriptedAnswers::Get().Reset();
}
