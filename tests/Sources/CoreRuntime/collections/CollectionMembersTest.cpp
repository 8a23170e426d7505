// The collection member functions called with value cells: every member on
// empty, one-element and mixed collections (results and the collection
// afterwards), negative and out-of-range positions, text comparisons with
// and without the diacritical option, statistics, callbacks into project
// methods, shared collections keeping their group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/ValueCall.h"
#include "language/definition/V8ZMemberFunction.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VLegacyLanguage.h"
#include "platform/core/VStorageLocker.h"

using interp_test::Harness;
using vctest::Call;
using vctest::J;
using vctest::Str;
using namespace ovak;

namespace {

// One table row. The outer array of fParams is the parameter list itself, so "[[2,3],1]" passes a
// collection and then a number, and "[]" passes nothing.
struct MemberCase {
    const char* fSource;   // the collection, as JSON
    const char* fMember;
    const char* fParams;   // a JSON array: one parameter per element
    const char* fResult;   // the result as JSON ("undefined" for none)
    const char* fAfter;    // the collection afterwards (null: unchanged)
};

// Parses each row afresh, calls the member, and compares the result and the source collection as
// JSON text. Where fAfter is null the source must print exactly as fSource, so rows have to be
// written the way Str prints: no spaces, and keys in its order. One harness serves all rows.
void RunMemberCases(const std::vector<MemberCase>& inCases)
{
    Harness h;
    for (const MemberCase& c : inCases) {
        // Names the row in a failure message, since the checks below share the same lines for
        // every row.
        SCOPED_TRACE(std::string(c.fMember) + " on " + c.fSource + " with " + c.fParams);
        VJSONValue source = J(c.fSource);
        ASSERT_TRUE(source.IsArray());
        Call call(h);
        VJSONValue params = J(c.fParams);
        for (size_t i = 0; i < params.GetArray()->GetCount(); ++i)
            call.Value(params.GetArray()->GetAt(i));
        // Created before the member is called so that errors raised by the call are collected; a
        // row passes only if there are none.
        vctest::Errors errors;
        VJSONValue result = call.Member(source.GetArray(), c.fMember);
        EXPECT_TRUE(errors.Numbers().empty());
        EXPECT_EQ(Str(result), c.fResult);
        EXPECT_EQ(Str(source), c.fAfter != nullptr ? c.fAfter : c.fSource);
    }
}

}  // namespace

// Members that work in place. Most rows repeat the same text as result and as collection
// afterwards, because these members return the changed collection; pop and shift return the
// removed element instead, or undefined when there is none.
TEST(CollectionMembers, AddingAndRemoving)
{
    // Negative positions count from the end and are then limited to the collection: insert at -1
    // in three elements gives 3 - 1 = 2, before "c", while -10 ends at 0 and 10 appends. Remove at
    // 3 with a count of 4 takes the two elements that are left. The end of fill is exclusive, so 1
    // to -1 in four elements fills positions 1 and 2. A collection given to setProperty is dealt
    // out one value per object, and the third object gets none because the values have run out.
    RunMemberCases({
        {"[]", "push", "[1]", "[1]", "[1]"},
        {"[1]", "push", "[]", "[1]", nullptr},
        {"[1]", "push", "[\"a\",null,[2]]", "[1,\"a\",null,[2]]", "[1,\"a\",null,[2]]"},
        {"[3]", "unshift", "[1,2]", "[1,2,3]", "[1,2,3]"},
        {"[]", "pop", "[]", "undefined", nullptr},
        {"[]", "shift", "[]", "undefined", nullptr},
        {"[1,\"b\"]", "pop", "[]", "\"b\"", "[1]"},
        {"[1,\"b\"]", "shift", "[]", "1", "[\"b\"]"},
        {"[\"a\",\"b\",\"c\"]", "insert", "[-1,\"x\"]", "[\"a\",\"b\",\"x\",\"c\"]", "[\"a\",\"b\",\"x\",\"c\"]"},
        {"[\"a\"]", "insert", "[10,\"x\"]", "[\"a\",\"x\"]", "[\"a\",\"x\"]"},
        {"[\"a\"]", "insert", "[-10,\"x\"]", "[\"x\",\"a\"]", "[\"x\",\"a\"]"},
        {"[1,2,3,4,5]", "remove", "[3,4]", "[1,2,3]", "[1,2,3]"},
        {"[1,2,3]", "remove", "[1,0]", "[1,2,3]", nullptr},
        {"[1,2,3]", "remove", "[-1]", "[1,2]", "[1,2]"},
        {"[1,2,3]", "remove", "[3]", "[1,2,3]", nullptr},
        {"[]", "remove", "[0]", "[]", nullptr},
        {"[1,4]", "combine", "[[2,3],1]", "[1,2,3,4]", "[1,2,3,4]"},
        {"[1]", "combine", "[[]]", "[1]", nullptr},
        {"[1]", "combine", "[[2]]", "[1,2]", "[1,2]"},
        {"[1,2]", "clear", "[]", "[]", "[]"},
        {"[1]", "resize", "[5]", "[1,null,null,null,null]", "[1,null,null,null,null]"},
        {"[1,2]", "resize", "[0]", "[]", "[]"},
        {"[1]", "resize", "[3,\"z\"]", "[1,\"z\",\"z\"]", "[1,\"z\",\"z\"]"},
        {"[1,2,3,4]", "fill", "[0,1,-1]", "[1,0,0,4]", "[1,0,0,4]"},
        {"[1,2]", "fill", "[\"x\"]", "[\"x\",\"x\"]", "[\"x\",\"x\"]"},
        {"[]", "fill", "[1]", "[]", nullptr},
        {"[{\"a\":1},2]", "setProperty", "[\"b\",true]", "[{\"a\":1,\"b\":true},2]", "[{\"a\":1,\"b\":true},2]"},
        {"[{},{},{}]", "setProperty", "[\"n\",[1,2]]", "[{\"n\":1},{\"n\":2},{}]", "[{\"n\":1},{\"n\":2},{}]"},
        {"[{}]", "setProperty", "[\"\",1]", "[{}]", nullptr},
    });
}

// The null in the last column of each row is the main rule here: these members leave their source
// as it was.
TEST(CollectionMembers, BuildingNewCollections)
{
    // Concat opens one level of its collection parameters, so [3,[4]] adds 3 and [4]. Slice from
    // -2 to -1 in three elements means 1 up to but excluding 2, which is "b"; a start past the end
    // gives an empty collection. Extract drops elements without the path unless its option asks
    // for null in their place. With several parameters it takes pairs of source and target path,
    // and "x.y" creates the nested object.
    RunMemberCases({
        {"[0]", "concat", "[[1],2,[3,[4]]]", "[0,1,2,3,[4]]", nullptr},
        {"[]", "concat", "[]", "[]", nullptr},
        {"[1,\"a\",null]", "reverse", "[]", "[null,\"a\",1]", nullptr},
        {"[]", "reverse", "[]", "[]", nullptr},
        {"[1,null,\"\",\"b\"]", "join", "[\"-\",1]", "\"1-b\"", nullptr},
        {"[1,null,\"\",\"b\"]", "join", "[\"-\"]", "\"1-null--b\"", nullptr},
        {"[]", "join", "[\",\"]", "\"\"", nullptr},
        {"[true,2.5]", "join", "[\"|\"]", "\"true|2.5\"", nullptr},
        {"[{\"a\":{\"b\":1}},5,{}]", "extract", "[\"a.b\"]", "[1]", nullptr},
        {"[{\"a\":{\"b\":1}},5,{}]", "extract", "[\"a.b\",2]", "[1,null,null]", nullptr},
        {"[{\"n\":1,\"m\":2},{\"m\":3},4]", "extract", "[\"n\",\"x.y\",\"m\",\"z\"]",
         "[{\"x\":{\"y\":1},\"z\":2},{\"z\":3}]", nullptr},
        {"[1,2,3]", "slice", "[1]", "[2,3]", nullptr},
        {"[\"a\",\"b\",\"c\"]", "slice", "[-2,-1]", "[\"b\"]", nullptr},
        {"[\"a\",\"b\",\"c\"]", "slice", "[2,1]", "[]", nullptr},
        {"[]", "slice", "[0]", "[]", nullptr},
        {"[{\"a\":[1]}]", "copy", "[]", "[{\"a\":[1]}]", nullptr},
        {"[1]", "mergeWithKey", "[\"a\",[2],\"b\"]", "[1]", nullptr},
    });
}

// Elements of mixed kinds are part of the contract: the rows fix how the kinds sort against each
// other, which of them a statistic skips, and what an empty or unsuitable collection answers.
TEST(CollectionMembers, OrderingSearchingAndStatistics)
{
    // Mixed kinds order as null, Boolean, text, number. Texts compare without case unless option 8
    // is given, so "A" is found at position 1, and "@" in a searched text matches any ending.
    // LastIndexOf walks backwards from its start: 10 is limited to the last element, while 1
    // passes the 2 and finds position 0. Statistics skip what is not a number: the average of 1, 2
    // and "x" is 3 / 2 = 1.5. With no numbers at all sum gives 0, but average and min give
    // undefined.
    RunMemberCases({
        {"[3,1,2]", "orderBy", "[]", "[1,2,3]", nullptr},
        {"[3,1,2]", "orderBy", "[1]", "[3,2,1]", nullptr},
        {"[]", "orderBy", "[]", "[]", nullptr},
        {"[{\"age\":1,\"name\":\"b\"},{\"age\":2,\"name\":\"z\"},{\"age\":1,\"name\":\"a\"}]", "orderBy",
         "[\"age DESC, name\"]",
         "[{\"age\":2,\"name\":\"z\"},{\"age\":1,\"name\":\"a\"},{\"age\":1,\"name\":\"b\"}]", nullptr},
        {"[{\"v\":1},{\"v\":3},{\"v\":2}]", "orderBy", "[[{\"propertyPath\":\"v\",\"descending\":true}]]",
         "[{\"v\":3},{\"v\":2},{\"v\":1}]", nullptr},
        {"[\"b\",null,1,true]", "orderBy", "[]", "[null,true,\"b\",1]", nullptr},
        {"[3,1,2]", "sort", "[]", "[1,2,3]", "[1,2,3]"},
        {"[3,1,2]", "sort", "[1]", "[3,2,1]", "[3,2,1]"},
        {"[1,\"a\",\"b\",\"a\"]", "indexOf", "[\"A\"]", "1", nullptr},
        {"[1,\"a\",\"b\",\"a\"]", "indexOf", "[\"a\",2]", "3", nullptr},
        {"[1,\"abc\"]", "indexOf", "[\"a@\"]", "1", nullptr},
        {"[]", "indexOf", "[1]", "-1", nullptr},
        {"[\"x\",2,\"x\"]", "lastIndexOf", "[\"x\",10]", "2", nullptr},
        {"[\"x\",2,\"x\"]", "lastIndexOf", "[\"x\",1]", "0", nullptr},
        {"[\"x\",2,\"x\"]", "lastIndexOf", "[\"y\"]", "-1", nullptr},
        {"[1,\"a\",null,1,\"A\"]", "distinct", "[]", "[\"a\",1]", nullptr},
        {"[1,\"a\",null,1,\"A\"]", "distinct", "[8]", "[\"a\",\"A\",1]", nullptr},
        {"[{\"c\":\"x\"},{\"c\":\"y\"},{\"c\":\"x\"},3]", "distinct", "[\"c\"]", "[\"x\",\"y\"]", nullptr},
        {"[\"a\"]", "equal", "[[\"A\"]]", "true", nullptr},
        {"[\"a\"]", "equal", "[[\"A\"],8]", "false", nullptr},
        {"[{\"a\":[1,{\"b\":2}]}]", "equal", "[[{\"a\":[1,{\"b\":2}]}]]", "true", nullptr},
        {"[1,2]", "equal", "[[1]]", "false", nullptr},
        {"[1,\"x\",2.5]", "sum", "[]", "3.5", nullptr},
        {"[\"x\"]", "sum", "[]", "0", nullptr},
        {"[\"x\"]", "average", "[]", "undefined", nullptr},
        {"[1,2,\"x\"]", "average", "[]", "1.5", nullptr},
        {"[1,null,\"x\",{}]", "count", "[]", "3", nullptr},
        {"[{\"n\":4},{\"n\":1},{\"m\":9},7]", "max", "[\"n\"]", "4", nullptr},
        {"[{\"n\":4},{\"n\":1},7]", "min", "[\"n\"]", "1", nullptr},
        {"[{\"n\":4},{\"n\":1},7]", "sum", "[\"n\"]", "5", nullptr},
        {"[]", "min", "[]", "undefined", nullptr},
        {"[\"a\",\"A\",1,null]", "countValues", "[\"a\"]", "2", nullptr},
        {"[null,1,null]", "countValues", "[null]", "2", nullptr},
    });
}

// JSON text has no way to write undefined, so these cases cannot be rows of the tables and build
// their values by hand.
TEST(CollectionMembers, UndefinedPushedIsStoredAsNull)
{
    Harness h;
    VJSONValue source = J("[]");
    Call call(h);
    call.Undefined();
    (void)call.Member(source.GetArray(), "push");
    EXPECT_EQ(Str(source), "[null]");

    VJSONValue three = J("[3]");
    VJSONArray* a = three.GetArray();
    a->SetAt(0, VJSONValue(3.0)) ? void() : void();
    Call min(h);
    VRefPtr<VJSONArray> withUndefined(new VJSONArray, false);
    ASSERT_TRUE(withUndefined->Push(VJSONValue(3.0)));
    ASSERT_TRUE(withUndefined->Push(VJSONValue()));
    ASSERT_TRUE(withUndefined->Push(VJSONValue(1.0)));
    // The undefined element between 3 and 1 is skipped; it neither becomes the minimum nor ends
    // the search.
    EXPECT_EQ(Str(min.Member(withUndefined.Get(), "min")), "1");
}

// Each block has its own call and its own error collector, so an error reported for combine cannot
// satisfy the check for equal.
TEST(CollectionMembers, WrongParameterKindsAreReported)
{
    Harness h;
    VJSONValue source = J("[1]");
    {
        Call call(h);
        call.Real(5);
        vctest::Errors errors;
        (void)call.Member(source.GetArray(), "combine");
        EXPECT_FALSE(errors.Numbers().empty());
        // The parameter is refused before the collection is touched.
        EXPECT_EQ(Str(source), "[1]");
    }
    {
        Call call(h);
        call.Text("x");
        vctest::Errors errors;
        // Equal still answers false after reporting the error, so the caller gets a Boolean and
        // not undefined.
        EXPECT_EQ(Str(call.Member(source.GetArray(), "equal")), "false");
        EXPECT_FALSE(errors.Numbers().empty());
    }
}

// A shared collection carries the storage locker of its group. Members that return a new
// collection differ in whether the result joins that group, and the table fixes the choice for
// each one tested.
TEST(CollectionMembers, NewCollectionsKeepTheSharedGroupWhereDefined)
{
    Harness h;
    VRefPtr<VStorageLocker> locker(new VStorageLocker, false);
    VJSONValue source = J("[2,1]");
    // Puts the source in the locker's group; the results are compared with this same pointer.
    source.GetArray()->SetStorage(locker.Get());
    struct Case {
        const char* fMember;
        bool fShared;
    } cases[] = {{"reverse", true}, {"orderBy", true}, {"slice", true}, {"concat", false},
                 {"copy", false},   {"map", false},    {"distinct", false}};
    for (const Case& c : cases) {
        Call call(h);
        // Slice is given its start position here; the other members are called without parameters,
        // which even map answers with a collection.
        if (std::string(c.fMember) == "slice")
            call.Real(0);
        VJSONValue result = call.Member(source.GetArray(), c.fMember);
        ASSERT_TRUE(result.IsArray()) << c.fMember;
        // Both directions are checked: a result that keeps the locker where false is listed fails
        // just as one that lost it.
        EXPECT_EQ(result.GetArray()->GetStorage() == locker.Get(), c.fShared) << c.fMember;
    }
}

// Every member of the registration table reaches the language with the
// code of this library and a prototype that compiles: a member left
// without code would answer as a command that does not exist.
TEST(CollectionMembers, EveryRegisteredMemberHasItsCodeAndPrototype)
{
    Harness h;   // installs the commands and initializes the language
    VLegacyLanguage* language = interp_test::EnglishLanguage();
    ASSERT_NE(language, nullptr);
    for (const VMemberFunctionRow& row : GetMemberFunctionRows()) {
        SCOPED_TRACE(row.fName);
        const V8ZMemberFunction* member = language->GetArrayMemberFunction(VString(row.fName));
        ASSERT_NE(member, nullptr);
        // Checked before the comparison below, which would also hold if both pointers were null.
        EXPECT_NE(FindAddedMemberFunction(row.fName), nullptr);
        EXPECT_EQ(member->GetFunction(), FindAddedMemberFunction(row.fName));
        // A syntax of fewer than two units counts as a prototype that did not compile; the
        // prototype is printed on failure.
        EXPECT_GE(member->GetSyntax().GetDataSize(), VSize(2)) << row.fPrototype;
    }
}

// ---------------------------------------------------------------- callbacks

namespace {

// Callback methods talk to the member through the object in $1: they read value (and value2 when
// two elements are compared) and write result, stop or accumulator. Parameters given after the
// method name arrive from $2 on.
struct CallbackFixture : ::testing::Test {
    void SetUp() override
    {
        // The names are declared before any method text is added.
        h.DeclareMethods({"double", "isEven", "stopAt3", "sumUp", "byLength", "broken", "startsWith"});
        h.AddMethod("double", "$1.result:=$1.value*2");
        h.AddMethod("isEven", "$1.result:=(($1.value%2)=0)");
        // For the element 3 it sets stop and leaves result unset, so a member must end there
        // without storing anything for that element.
        h.AddMethod("stopAt3", "If ($1.value=3)\n$1.stop:=(1=1)\nElse\n$1.result:=$1.value\nEnd if");
        // A true "stop" does not end reduce.
        h.AddMethod("sumUp", "$1.accumulator:=$1.accumulator+$1.value\n$1.stop:=(1=1)");
        // True means that value belongs before value2, here because its text is shorter.
        h.AddMethod("byLength", "$1.result:=(Length of a text($1.value)<Length of a text($1.value2))");
        // Adding a text to a number raises an error inside the callback on purpose.
        h.AddMethod("broken", "$1.result:=1+\"x\"");
        h.AddMethod("startsWith", "$1.result:=(Part of a text($1.value;1;1)=$2)");
    }
    // The parsed collection is kept in the fixture's source, so a test can look at it after the
    // call; the next Run replaces it. outErrors is overwritten and not appended to, which lets one
    // vector serve several calls.
    VJSONValue Run(const char* inSource, const char* inMember, std::vector<VJSONValue> inParams,
                   std::vector<int>* outErrors = nullptr)
    {
        source = J(inSource);
        Call call(h);
        for (const VJSONValue& p : inParams)
            call.Value(p);
        vctest::Errors errors;
        VJSONValue result = call.Member(source.GetArray(), inMember);
        if (outErrors != nullptr)
            *outErrors = errors.Numbers();
        return result;
    }
    // Whether a method line can write a property of its $1 object.
    bool ObjectSyntaxRuns()
    {
        // Doubles a single element and wants [2] without errors. Tests assert this first, so a
        // failure of the object syntax is reported as such and not as a wrong result of some
        // member.
        std::vector<int> errors;
        return Str(Run("[1]", "map", {T("double")}, &errors)) == "[2]" && errors.empty();
    }
    static VJSONValue T(const char* inText) { return VJSONValue(VString(inText)); }
    static VJSONValue N(double inValue) { return VJSONValue(inValue); }

    Harness h;
    VJSONValue source;
};

}  // namespace

TEST_F(CallbackFixture, MethodsRunOncePerElement)
{
    ASSERT_TRUE(ObjectSyntaxRuns()) << "a callback method's object member syntax did not run";
    EXPECT_EQ(Str(Run("[1,2,3]", "map", {T("double")})), "[2,4,6]");
    // The loop ends at 3, so 3 itself, 4 and 5 are all missing from the result.
    EXPECT_EQ(Str(Run("[1,2,3,4,5]", "map", {T("stopAt3")})), "[1,2]");
    EXPECT_EQ(Str(Run("[1,2,3,4]", "filter", {T("isEven")})), "[2,4]");
    EXPECT_EQ(Str(Run("[1,3,4,6]", "find", {T("isEven")})), "4");
    EXPECT_EQ(Str(Run("[1,3,4,6]", "findIndex", {T("isEven")})), "2");
    // The search starts at position 2, so the even 2 at position 0 is passed over. In the next
    // check -1 means 5 - 1 = 4, the position of the 8.
    EXPECT_EQ(Str(Run("[2,1,4,6,8]", "findIndex", {N(2), T("isEven")})), "2");
    EXPECT_EQ(Str(Run("[2,1,4,6,8]", "findIndex", {N(-1), T("isEven")})), "4");
    EXPECT_EQ(Str(Run("[2,4]", "every", {T("isEven")})), "true");
    EXPECT_EQ(Str(Run("[2,3]", "every", {T("isEven")})), "false");
    // An empty collection answers false for every as well as for some, unlike the usual logical
    // convention that "every" holds for no elements.
    EXPECT_EQ(Str(Run("[]", "every", {T("isEven")})), "false");
    EXPECT_EQ(Str(Run("[]", "some", {T("isEven")})), "false");
    EXPECT_EQ(Str(Run("[1,2]", "some", {T("isEven")})), "true");
    // The accumulator goes 0, 1, 3, 6 although the method sets stop on each call; starting from 10
    // below, the same steps give 16.
    EXPECT_EQ(Str(Run("[1,2,3]", "reduce", {T("sumUp"), N(0)})), "6");
    EXPECT_EQ(Str(Run("[1,2,3]", "reduce", {T("sumUp"), N(10)})), "16");
    EXPECT_EQ(Str(Run("[\"ccc\",\"a\",\"bb\"]", "orderByMethod", {T("byLength")})), "[\"a\",\"bb\",\"ccc\"]");
    EXPECT_EQ(Str(Run("[\"ccc\",\"a\",\"bb\"]", "sort", {T("byLength")})), "[\"a\",\"bb\",\"ccc\"]");
    // source still belongs to the preceding Run, so this shows that sort reordered the collection
    // itself and did not just return an ordered one.
    EXPECT_EQ(Str(source), "[\"a\",\"bb\",\"ccc\"]");
    // Extra parameters reach the method as $2.
    EXPECT_EQ(Str(Run("[\"ab\",\"ba\",\"ac\"]", "filter", {T("startsWith"), T("a")})), "[\"ab\",\"ac\"]");
}

TEST_F(CallbackFixture, EveryCallGetsTheCallbackObjectAfterTheMethodReplacedItsParameter)
{
    // The methods put another object in $1 after their work: the next
    // element still comes in the callback object, and what the member reads
    // back is the callback object's.
    h.DeclareMethods({"keepThenSwap", "addThenSwap", "stopOnSwap"});
    // The object swapped in says True for every element. If the member read that one, filter below
    // would also keep 1 and 0.
    h.AddMethod("keepThenSwap", "$1.result:=($1.value>1)\n$1:=Object new(\"value\";0;\"result\";True)");
    h.AddMethod("addThenSwap", "$1.accumulator:=$1.accumulator+$1.value\n$1:=Object new(\"accumulator\";-100)");
    h.AddMethod("stopOnSwap", "$1.result:=($1.value=2)\n$1:=Object new(\"stop\";True)");
    ASSERT_TRUE(ObjectSyntaxRuns()) << "a callback method's object member syntax did not run";
    EXPECT_EQ(Str(Run("[1,2,3,0]", "filter", {T("keepThenSwap")})), "[2,3]");
    // 0 + 1 + 2 + 3 = 6; reading the swapped object would bring -100 into the sum.
    EXPECT_EQ(Str(Run("[1,2,3]", "reduce", {T("addThenSwap"), N(0)})), "6");
    // The swapped object has stop set from the first element on, yet the search goes on to 2.
    EXPECT_EQ(Str(Run("[1,2,3]", "find", {T("stopOnSwap")})), "2");
    EXPECT_EQ(Str(Run("[1,2,3]", "map", {T("keepThenSwap")})), "[false,true,true]");
}

TEST_F(CallbackFixture, MissingOrFailingMethods)
{
    std::vector<int> errors;
    // map, orderByMethod and sort look the method up silently.
    EXPECT_EQ(Str(Run("[1,2]", "map", {T("noSuchMethod")}, &errors)), "[]");
    EXPECT_TRUE(errors.empty());
    // Without its method sort leaves the order as it was.
    EXPECT_EQ(Str(Run("[2,1]", "sort", {T("noSuchMethod")}, &errors)), "[2,1]");
    EXPECT_TRUE(errors.empty());
    struct Case {
        const char* fMember;
        const char* fResult;
    } cases[] = {{"find", "undefined"}, {"findIndex", "-1"}, {"some", "false"},
                 {"every", "false"},    {"filter", "[]"},    {"reduce", "undefined"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Str(Run("[1,2]", c.fMember, {T("noSuchMethod")}, &errors)), c.fResult) << c.fMember;
        // Each of these members reports the missing method exactly once, not once per element, and
        // answers its own value for "nothing found".
        EXPECT_EQ(errors, std::vector<int>{-10728}) << c.fMember;
    }
    // The guard stands here because the checks above use methods that do not exist and so need no
    // callback to run.
    ASSERT_TRUE(ObjectSyntaxRuns()) << "a callback method's object member syntax did not run";
    // An error in the callback ends the loop; what was built so far is kept.
    EXPECT_EQ(Str(Run("[1,2]", "map", {T("broken")}, &errors)), "[]");
}

TEST(CollectionMembers, CalledFromMethodLines)
{
    Harness h;
    // Reverse is called on $c first, yet the later lines still see c, a, b: slice(1) joins to
    // "a+b", and "B" finds "b" at position 2 without regard to case.
    const int error = h.Run("$c:=Split string(\"c,a,b\";\",\")\nvT:=$c.reverse().join(\"-\")\nvS:=$c.slice(1).join(\"+\")\n"
                            "vN:=$c.indexOf(\"B\")\nvM:=$c.count()");
    ASSERT_EQ(error, 0) << "member calls in method lines";
    EXPECT_EQ(h.Text("vT"), "b-a-c");
    EXPECT_EQ(h.Text("vS"), "a+b");
    EXPECT_DOUBLE_EQ(h.Real("vN"), 2);
    EXPECT_DOUBLE_EQ(h.Real("vM"), 3);
}

TEST(CollectionMembers, RepeatedParametersFromMethodLines)
{
    Harness h;
    // Push takes any number of values separated by semicolons and changes $c in place, so the
    // object built afterwards holds all four elements.
    const int error = h.Run("$c:=New json array(1;\"a\")\n$c.push(2;3)\nvT:=$c.join(\",\")\nvO:=Object new(\"k\";$c)\n"
                            "vJ:=Json stringify(vO)");
    ASSERT_EQ(error, 0) << "repeated parameter groups in method lines";
    EXPECT_EQ(h.Text("vT"), "1,a,2,3");
    EXPECT_EQ(h.Text("vJ"), "{\"k\":[1,\"a\",2,3]}");
}
