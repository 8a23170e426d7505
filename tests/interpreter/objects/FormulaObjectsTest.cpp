// Formula objects run from method text: made from code (local variables
// written in as constants or captured as hidden parameters) and from texts,
// called through call, apply and object properties with This, their
// read-only properties, text form and copies, and their errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"

using interp_test::Harness;

namespace {

struct Case {
    const char* fCode;
    double fN;   // vN afterwards
};

void RunNumberCases(const std::vector<Case>& inCases)
{
    for (const Case& c : inCases) {
        Harness h;
        ASSERT_TRUE(h.SetJSON("vC", "[3,4]"));
        ASSERT_TRUE(h.SetJSON("vO", R"({"n":40})"));
        EXPECT_EQ(h.Run(c.fCode), 0) << c.fCode;
        EXPECT_EQ(h.Real("vN"), c.fN) << c.fCode;
    }
}

TEST(FormulaObjects, CallApplyAndProperties)
{
    RunNumberCases({
        {"vF:=New formula($1+$2)\nvN:=vF.call(Null value;1;2)", 3},
        {"vF:=New formula($1+$2)\nvN:=vF.apply(Null value;vC)", 7},
        {"vF:=New formula(6*7)\nvN:=vF.call()", 42},
        // call and apply: parameter 1 is This.
        {"vF:=New formula(This object.n+$1)\nvN:=vF.call(vO;2)", 42},
        {"vF:=New formula(This object.n+$1+$2)\nvN:=vF.apply(vO;vC)", 47},
        // Called through a property, This is the object holding it.
        {"vO.f:=New formula(This object.n+$1)\nvN:=vO.f(2)", 42},
        {"vO.f:=New formula(This object.n+$1)\nvN:=vO[\"f\"](1)+1", 42},
        // From a text.
        {"vF:=New formula from string(\"$1*2\")\nvN:=vF.call(Null value;21)", 42},
        // An assignment formula sets its target and returns nothing.
        {"vF:=New formula(vN:=$1)\nvF.call(Null value;7)", 7},
    });
}

TEST(FormulaObjects, LocalVariablesAreCapturedWhenMade)
{
    RunNumberCases({
        // A number is written in as a constant: later changes are not seen.
        {"$x:=10\nvF:=New formula($1+$x)\n$x:=99\nvN:=vF.call(Null value;1)", 11},
        // An object is captured as $3 after the formula's own $1 and $2;
        // parameters beyond the formula's own are dropped.
        {"$o:=Json copy(vO)\nvF:=New formula($1+$2+$o.n)\nvN:=vF.call(Null value;1;2;3;4;5)", 43},
        // One parameter given: $2 is undefined.
        {"$o:=Json copy(vO)\nvF:=New formula(Value type($2)+$o.n)\nvN:=vF.call(Null value;1)", 45},
        // The captured object is the one of the moment it was made.
        {"$o:=Json copy(vO)\nvF:=New formula($o.n)\n$o:=Null value\nvN:=vF.call()", 40},
        // Used twice, captured twice.
        {"$o:=Json copy(vO)\nvF:=New formula($o.n+$o.n)\nvN:=vF.call()", 80},
    });
}

TEST(FormulaObjects, ShareableAndSource)
{
    Harness h;
    EXPECT_EQ(h.Run("$x:=1\n$o:=Object new(\"a\";1)\n"
                    "vA:=New formula($1+$x)._shareable\nvB:=New formula($o.a)._shareable\n"
                    "vS:=New formula($1+$2)._source"),
              0);
    EXPECT_TRUE(h.Bool("vA"));
    EXPECT_FALSE(h.Bool("vB"));
    EXPECT_EQ(h.Text("vS"), "$1+$2");
}

TEST(FormulaObjects, TextFormAndCopy)
{
    Harness h;
    EXPECT_EQ(h.Run("vF:=New formula($1*3)\nvT:=Json stringify(vF)\nvU:=Json stringify(Object new(\"f\";vF))\n"
                    "vG:=Json copy(vF)\nvN:=vG.call(Null value;5)"),
              0);
    EXPECT_EQ(h.Text("vT"), "\"[object Formula]\"");
    EXPECT_EQ(h.Text("vU"), "{\"f\":\"[object Formula]\"}");
    EXPECT_EQ(h.Real("vN"), 15);
    // The captured object is held by reference; a copy of the formula
    // holds a copy of it.
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":40})"));
    EXPECT_EQ(h.Run("$o:=vO\nvF:=New formula($o.n)\nvG:=Json copy(vF)\nvO.n:=5\nvN:=vF.call()\nvM:=vG.call()"), 0);
    EXPECT_EQ(h.Real("vN"), 5);
    EXPECT_EQ(h.Real("vM"), 40);
}

TEST(FormulaObjects, ASingleMethodNameRunsTheMethodWithTheCallersParameters)
{
    Harness h;
    h.DeclareMethods({"twice"});
    h.AddMethod("twice", "$0:=$1*2+$2");
    EXPECT_EQ(h.Run("vF:=New formula(twice)\nvN:=vF.call(Null value;21;0)"), 0);
    EXPECT_EQ(h.Real("vN"), 42);
}

TEST(FormulaObjects, ThisOutsideAndAfterACall)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", R"({"n":1})"));
    EXPECT_EQ(h.Run("vA:=This object\nvO.me:=New formula(This object)\nvR:=vO.me()\nvN:=vR.n\nvB:=This object"), 0);
    // Outside a call there is none: a null object.
    for (const char* name : {"vA", "vB"}) {
        ASSERT_EQ(h.Kind(name), CV_Object) << name;
        EXPECT_EQ(cv_Get<ovak::VJSONObject*>(*h.Cell(name), kCVOffPayload), nullptr) << name;
    }
    EXPECT_EQ(h.Real("vN"), 1);
    // Nested calls: each sees its own This, the outer one again afterwards.
    ASSERT_TRUE(h.SetJSON("vP", R"({"n":2})"));
    EXPECT_EQ(h.Run("vP.g:=New formula(This object.n)\nvO.f:=New formula(vP.g()*10+This object.n)\nvN:=vO.f()"), 0);
    EXPECT_EQ(h.Real("vN"), 21);
}

TEST(FormulaObjects, Errors)
{
    struct ErrorCase {
        const char* fCode;
        int fError;
    };
    for (const ErrorCase& c : std::vector<ErrorCase>{
             {"vF:=New formula from string(\"$x+1\")", -10737},
             {"vF:=New formula($1)\nvF.a:=1", -10702},
             {"vF:=New formula($1)\nvF.call:=1", -10702},
         }) {
        Harness h;
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
    }
    // An error inside the formula is the caller's error, as if the
    // expression had been written in the calling line.
    Harness h;
    const int direct = h.Run("vN:=Upper case(1)");
    ASSERT_NE(direct, 0);
    EXPECT_EQ(h.Run("vF:=New formula(Upper case(1))\nvN:=vF.call()\nvAfter:=1"), direct);
    EXPECT_NE(h.Kind("vAfter"), CV_Real);
}

TEST(FormulaObjects, RunawayRecursionEndsWithTheStackError)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", "{}"));
    EXPECT_EQ(h.Run("vO.f:=New formula(This object.f())\nvO.f()"), -9996);
}

}  // namespace
