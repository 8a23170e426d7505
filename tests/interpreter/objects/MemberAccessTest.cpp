// Object notation run by the interpreter: member reads and writes on
// objects and collections, member calls (collection member functions and
// function objects), the member form of statements, and their errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/core/VJSONFunctionContext.h"
#include "platform/core/VJSONValue.h"
#include "values/calling/VCommandParams.h"

using interp_test::Harness;

namespace {

constexpr const char* kObject = R"({"a":1,"c":{"d":2},"s":"abc","list":[10,20]})";
constexpr const char* kCollection = "[1,2]";

struct MemberCase {
    const char* fCode;
    int fError;
    double fN;   // vN afterwards (when the error is 0)
};

void RunCases(const std::vector<MemberCase>& inCases)
{
    for (const MemberCase& c : inCases) {
        Harness h;
        ASSERT_TRUE(h.SetJSON("vO", kObject));
        ASSERT_TRUE(h.SetJSON("vC", kCollection));
        EXPECT_EQ(h.Run(c.fCode), c.fError) << c.fCode;
        if (c.fError == 0) {
            EXPECT_EQ(h.Real("vN"), c.fN) << c.fCode;
        }
    }
}

TEST(MemberAccess, ReadsAndWrites)
{
    RunCases({
        {"vN:=vO.a", 0, 1},
        {"vN:=vO[\"a\"]", 0, 1},
        {"vN:=vO.c.d", 0, 2},
        {"vN:=vO.list[1]", 0, 20},
        {"vN:=vO.list.length", 0, 2},
        {"vN:=vC[0]+vC[1]", 0, 3},
        {"vN:=vC.length", 0, 2},
        {"vN:=vO.a+vO.c.d*10", 0, 30},   // left to right, no precedence
        {"vO.b:=5\nvN:=vO.b", 0, 5},
        {"vO.c.d:=7\nvN:=vO.c.d", 0, 7},
        {"vO[\"k\"+\"ey\"]:=3\nvN:=vO.key", 0, 3},
        {"vO.list[0]:=4\nvN:=vO.list[0]", 0, 4},
        // Writing past the end grows the collection with nulls.
        {"vC[5]:=1\nvN:=vC.length", 0, 6},
    });
}

TEST(MemberAccess, WritingAnObjectMemberChangesTheSharedObject)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", kObject));
    // vP holds the same object: a write through one is seen through the other.
    EXPECT_EQ(h.Run("vP:=vO\nvP.c.d:=9\nvN:=vO.c.d"), 0);
    EXPECT_EQ(h.Real("vN"), 9.0);
}

TEST(MemberAccess, MissingAndUndefined)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", kObject));
    EXPECT_EQ(h.Run("vN:=vO.missing\nvM:=vUnset.a"), 0);
    EXPECT_EQ(h.Kind("vN"), CV_Undefined);
    EXPECT_EQ(h.Kind("vM"), CV_Undefined);
    // Assigning undefined removes the property.
    EXPECT_EQ(h.Run("vO.a:=vO.missing\nvN:=vO.a"), 0);
    EXPECT_EQ(h.Kind("vN"), CV_Undefined);
}

TEST(MemberAccess, CharacterOfATextMember)
{
    Harness h;
    ASSERT_TRUE(h.SetJSON("vO", kObject));
    EXPECT_EQ(h.Run("vO.s[[2]]:=\"X\"\nvT:=vO.s\nvU:=vO.s[[3]]"), 0);
    EXPECT_EQ(h.Text("vT"), "aXc");
    EXPECT_EQ(h.Text("vU"), "c");
    EXPECT_EQ(h.Run("vO.s[[9]]:=\"X\""), 53);
    EXPECT_EQ(h.Run("vO.a[[1]]:=\"X\""), 8);
}

TEST(MemberAccess, Errors)
{
    RunCases({
        {"vO.a", 37, 0},                  // a member read alone is no statement
        {"vN:=vC[2]", -10713, 0},          // past the end
        {"vN:=vC[-1]", -10712, 0},
        {"vN:=vC.name", -10715, 0},
        {"vC.name:=1", -10709, 0},
        {"vC.length:=1", -10711, 0},
        {"vN:=vO.a.b", -10716, 0},         // a member of a number
        {"vX:=3\nvX.a:=1", -10716, 0},     // member assignment on a non-object
        {"vO.a.b:=1", -10716, 0},
        {"vX:=3\nvN:=vX.f(1)", -10716, 0},  // call on a non-object
        {"vN:=vO.a(1)", -10729, 0},        // a property that is not a function
        {"vN:=vO.c(1)", -10729, 0},
        {"vO.c(1)", 317, 0},
        {"vN:=vO[vO.c]", -10707, 0},       // an object as key
    });
}

// A collection member function registered for the test: appends its
// arguments and returns the new length.
void mt_Append(ovak::VJSONArray* inArray, ovak::runtime8zLink* inLink)
{
    for (int i = 1; i <= inLink->fParameterCount; ++i) {
        (void)inArray->Push(ovak::VJSONValue(ovak::GetRealParam(inLink, i)));
    }
    ovak::returnLong(inLink, int32_t(inArray->GetCount()));
}

void mt_Register()
{
    static bool sDone = interp_test::EnglishLanguage()->RegisterArrayMemberFunction(
        &mt_Append, ovak::VString("probeAppend"), ovak::VString("L <== probeAppend : 1 : R ; { R }"));
    (void)sDone;
}

TEST(MemberAccess, CollectionMemberCalls)
{
    mt_Register();
    Harness h;
    ASSERT_TRUE(h.SetJSON("vC", kCollection));
    EXPECT_EQ(h.Run("vC.probeAppend(5;6)\nvN:=vC.probeAppend(1+1)\nvL:=vC.length\nvE:=vC[3]"), 0);
    EXPECT_EQ(h.Real("vN"), 5.0);
    EXPECT_EQ(h.Real("vL"), 5.0);
    EXPECT_EQ(h.Real("vE"), 6.0);
    // A member of the call's result.
    ASSERT_TRUE(h.SetJSON("vO", R"({"list":[1]})"));
    EXPECT_EQ(h.Run("vO.list.probeAppend(2)\nvN:=vO.list[1]"), 0);
    EXPECT_EQ(h.Real("vN"), 2.0);
    // An unknown member function.
    EXPECT_EQ(h.Run("vN:=vC.noSuchFunction(1)"), -10729);
}

// A function object: answers This.base plus its first parameter.
class mt_Adder : public ovak::IJSONObject {
public:
    int IJSON_CallAsFunction(ovak::VJSONObject*, ovak::IJSONFunctionContext& ioContext) override
    {
        std::vector<ovak::VJSONValue> params;
        ioContext.GetParametersAsJSONValues(params);
        double base = 0;
        if (ioContext.GetThisObject() != nullptr)
            (void)ioContext.GetThisObject()->GetPropertyAsNumber(ovak::VString("base"), base);
        const double first = params.empty() ? 0 : params[0].GetNumber();
        ioContext.SetResult(ovak::VJSONValue(base + first));
        return ovak::kJSONImpl_Handled;
    }
};

TEST(MemberAccess, FunctionObjectCallsGetThis)
{
    Harness h;
    auto* adder = new mt_Adder;
    auto* function = new ovak::VJSONObject(adder);
    adder->Release();
    auto* object = new ovak::VJSONObject();
    ASSERT_TRUE(object->SetPropertyAsNumber(ovak::VString("base"), 40));
    ASSERT_TRUE(object->SetProperty(ovak::VString("add"), ovak::VJSONValue(function)));
    function->Release();
    ASSERT_TRUE(h.SetJSONValue("vO", ovak::VJSONValue(object)));
    object->Release();
    EXPECT_EQ(h.Run("vN:=vO.add(2)\nvM:=vO[\"add\"](1)+1"), 0);
    EXPECT_EQ(h.Real("vN"), 42.0);
    EXPECT_EQ(h.Real("vM"), 42.0);
    // A call as a statement discards the result.
    EXPECT_EQ(h.Run("vO.add(2)"), 0);
}

}  // namespace
