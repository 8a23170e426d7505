// Dates, times and reals of the tokenizer and the renderer through the value
// library's date and number texts: the English-US forms stay the
// tokenizer's own, other dialects read and write the forms of the current
// international settings. TZ and LANG are fixed for the whole executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TokenizerTestSupport.h"
#include "language/tokenizer/VTokensToText.h"

using namespace ovak;
using namespace tokz_test;

namespace {

class FixedTimeZone : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        setenv("LANG", "C.UTF-8", 1);
        tzset();
    }
};
const auto* sFixedTimeZone = ::testing::AddGlobalTestEnvironment(new FixedTimeZone);

std::vector<int16_t> DateOf(const champoper& inToken)
{
    int16_t date[3];
    std::memcpy(date, inToken.payload + 2, 6);
    return {date[0], date[1], date[2]};
}

int32_t SecondsOf(const champoper& inToken)
{
    int32_t seconds;
    std::memcpy(&seconds, inToken.payload + 2, 4);
    return seconds;
}

double RealOf(const champoper& inToken)
{
    double real;
    std::memcpy(&real, inToken.payload + 2, 8);
    return real;
}

TEST(LiteralForms, EnglishUSKeepsTheTokenizersOwnForms)
{
    FakeDatabase database;
    CParser parser(false, database.Get(), false, EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
    struct Case {
        const char* text;
        int kind;
        std::vector<int16_t> date;   // for dates
        int32_t seconds;             // for times
    };
    const Case cases[] = {
        {"!2020-02-31!", constante, {31, 2, 2020}, 0},   // the day is not checked against the month
        {"!0-0-0!", constante, {0, 0, 0}, 0},
        {"!2020-13-01!", errchar, {}, 0},
        {"?12:30:15?", constante, {}, 45015},
        {"?25:61:00?", constante, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tokens = Tokenize(parser, c.text);
        ASSERT_EQ(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].kind, c.kind);
        if (c.kind != constante)
            continue;
        if (tokens[0].payload[0] == kConstDate)
            EXPECT_EQ(DateOf(tokens[0]), c.date);
        else
            EXPECT_EQ(SecondsOf(tokens[0]), c.seconds);
    }
    // A date that is not written year-month-day goes to the date text reader.
    auto tokens = Tokenize(parser, "!01/02/2020!");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].kind, constante);
    EXPECT_EQ(DateOf(tokens[0])[2], 2020);
}

TEST(LiteralForms, RealsReadAndWriteThroughTheNumberTexts)
{
    FakeDatabase database;
    CParser parser(false, database.Get(), false, EnglishLanguage(), CParser::kObjectSyntaxFromDatabase);
    struct Case {
        const char* text;
        double value;
        const char* rendered;
    };
    const Case cases[] = {
        {"1.5", 1.5, "1.5"},
        {"1e3", 1000.0, "1000"},
        {"0.25", 0.25, "0.25"},
        {"0.1", 0.1, "0.1"},
        {"123456789012345678", 123456789012345678.0, "1.234567890123e+17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tokens = Tokenize(parser, c.text);
        ASSERT_EQ(tokens.size(), 1u);
        ASSERT_EQ(tokens[0].payload[0], kConstReal);
        EXPECT_DOUBLE_EQ(RealOf(tokens[0]), c.value);
        EXPECT_EQ(Render(tokens), c.rendered);
    }
}

TEST(LiteralForms, OtherDialectsUseTheInternationalForms)
{
    FakeDatabase database;
    CParser parser(false, database.Get(), false, LocalLanguage(), CParser::kObjectSyntaxFromDatabase);
    ASSERT_FALSE(LocalLanguage()->IsEnglishUS());
    auto render = [](const champoper& inToken) {
        VString text;
        FormatConstantData(inToken, text, LocalLanguage());
        return text.ToStdString();
    };

    // A date written in the settings' form reads back into the same date.
    champoper date = {constante, 0, {kConstDate}};
    int16_t fields[3] = {5, 1, 2020};
    std::memcpy(date.payload + 2, fields, 6);
    std::string dateText = render(date);
    EXPECT_EQ(dateText.front(), '!');
    EXPECT_EQ(dateText.back(), '!');
    EXPECT_EQ(dateText.find("2020-01-05"), std::string::npos) << dateText;   // not the English-US form
    auto tokens = Tokenize(parser, dateText);
    ASSERT_EQ(tokens.size(), 1u);
    ASSERT_EQ(tokens[0].kind, constante) << dateText;
    EXPECT_EQ(DateOf(tokens[0]), (std::vector<int16_t>{5, 1, 2020})) << dateText;

    // A time goes out as a duration text and back through the time reader.
    champoper time = {constante, 0, {kConstTime}};
    int32_t seconds = 45015;
    std::memcpy(time.payload + 2, &seconds, 4);
    std::string timeText = render(time);
    EXPECT_EQ(timeText, "?12:30:15?");
    tokens = Tokenize(parser, timeText);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(SecondsOf(tokens[0]), 45015);
    // The time reader of the settings, not the English-US rule, reads "12": noon.
    tokens = Tokenize(parser, "?12?");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(SecondsOf(tokens[0]), 12 * 3600);

    // Reals with the international separator of the C locale.
    tokens = Tokenize(parser, "2.5");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_DOUBLE_EQ(RealOf(tokens[0]), 2.5);
    EXPECT_EQ(render(tokens[0]), "2.5");
}

}  // namespace
