// The collection members query and indices from method lines: every
// operator, and/or/not with parentheses, positional and named placeholders,
// elements that are not objects, empty results, and the parse errors that
// leave no result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"

using interp_test::Harness;

namespace {

constexpr const char* kPeople =
    R"([{"name":"Joe","age":40,"tags":"red fox","city":{"zip":"75001"}},)"
    R"({"name":"ann","age":25,"tags":"blue"},)"
    R"({"name":"Jim","age":31},)"
    R"(7,"text",null,)"
    R"({"name":"Bob","age":null}])";

struct Case {
    const char* fCall;     // what follows "vC." in the line
    const char* fResult;   // its JSON text
};

void RunCases(const std::vector<Case>& inCases)
{
    for (const Case& c : inCases) {
        Harness h;
        ASSERT_TRUE(h.SetJSON("vC", kPeople));
        ASSERT_TRUE(h.SetJSON("vIn", R"(["Jim","Ann"])"));
        ASSERT_TRUE(h.SetJSON("vS", R"({"parameters":{"min":30},"attributes":{"p":"city.zip"}})"));
        const std::string line = std::string("vT:=Json stringify(vC.") + c.fCall + ")";
        EXPECT_EQ(h.Run(line), 0) << line;
        EXPECT_EQ(h.Text("vT"), c.fResult) << line;
    }
}

TEST(CollectionQuery, OperatorsAndPlaceholders)
{
    RunCases({
        {"indices(\"age > :1\";30)", "[0,2]"},
        {"indices(\"age >= 31\")", "[0,2]"},
        {"indices(\"age < 31\")", "[1]"},
        {"indices(\"age <= 31\")", "[1,2]"},
        // Text equality ignores case and takes "@" as a wildcard; === does not.
        {"indices(\"name = 'ANN'\")", "[1]"},
        {"indices(\"name == 'J@'\")", "[0,2]"},
        {"indices(\"name === 'J@'\")", "[]"},
        // Not equal: elements without the property never match.
        {"indices(\"name != 'Joe'\")", "[1,2,6]"},
        {"indices(\"name # 'Joe'\")", "[1,2,6]"},
        // null matches a null or missing property.
        {"indices(\"age = null\")", "[3,4,5,6]"},
        {"indices(\"age != null\")", "[0,1,2]"},
        {"indices(\"tags % 'fox'\")", "[0]"},
        {"indices(\"tags % 'fo'\")", "[]"},
        {"indices(\"name in :1\";vIn)", "[1,2]"},
        {"indices(\"city.zip = '75001'\")", "[0]"},
        // Values of another type never match an ordering.
        {"indices(\"name > 3\")", "[]"},
        // Named placeholders come from the settings object (last parameter).
        {"indices(\"age > :min\";vS)", "[0,2]"},
        {"indices(\":p = :1\";\"75001\";vS)", "[0]"},
    });
}

TEST(CollectionQuery, CombinationsAndResults)
{
    RunCases({
        {"indices(\"age > 30 and name = 'Jim'\")", "[2]"},
        {"indices(\"age > 30 & name = 'Jim' | name = 'ann'\")", "[1,2]"},
        {"indices(\"name = 'ann' or (age > 30 and not (name = 'Joe'))\")", "[1,2]"},
        {"indices(\"!(age > 0)\")", "[3,4,5,6]"},
        {"query(\"age > :1 and age < :2\";30;35)", R"([{"name":"Jim","age":31}])"},
        {"query(\"age > 100\")", "[]"},
    });
    Harness h;
    ASSERT_TRUE(h.SetJSON("vE", "[]"));
    EXPECT_EQ(h.Run("vT:=Json stringify(vE.query(\"a = 1\"))"), 0);
    EXPECT_EQ(h.Text("vT"), "[]");
    // The matching elements are the collection's own (not copies).
    ASSERT_TRUE(h.SetJSON("vC", kPeople));
    EXPECT_EQ(h.Run("vR:=vC.query(\"name = 'Jim'\")\nvR[0].age:=99\nvN:=vC[2].age"), 0);
    EXPECT_EQ(h.Real("vN"), 99);
}

TEST(CollectionQuery, ParseErrorsGiveNoResult)
{
    struct ErrorCase {
        const char* fLine;
        int fError;   // 1300 the text does not parse, 1301 a placeholder has no value
    };
    for (const ErrorCase& c : std::vector<ErrorCase>{
             {"vR:=vC.query(\"age >\")", 1300},
             {"vR:=vC.query(\"age 30\")", 1300},
             {"vR:=vC.query(\"(age > 1\")", 1300},
             {"vR:=vC.query(\"age > 1 and\")", 1300},
             {"vR:=vC.indices(\"name = 'open\")", 1300},
             {"vR:=vC.query(\"name in 3\")", 1300},
             {"vR:=vC.query(\"age > 1 name\")", 1300},
             {"vR:=vC.query(\"age > :2\";1)", 1301},
             {"vR:=vC.query(\"age > :0\";1)", 1301},
             {"vR:=vC.query(\"age > :nothing\")", 1301},
             {"vR:=vC.query(\":p = 1\")", 1301},
         }) {
        Harness h;
        ASSERT_TRUE(h.SetJSON("vC", kPeople));
        EXPECT_EQ(h.Run(c.fLine), c.fError) << c.fLine;
        EXPECT_NE(h.Kind("vR"), CV_Collection) << c.fLine;
    }
}

}  // namespace
