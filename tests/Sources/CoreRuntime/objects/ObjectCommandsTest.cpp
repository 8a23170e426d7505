// The object and collection commands: creation from pairs and values (plain
// and shared), properties set, read, typed, tested and removed through an
// object variable that is created on demand, deep copies and shared ids.
#include <gtest/gtest.h>

#include <string>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "platform/core/VStorageLocker.h"
#include "values/calling/VCommandParamLinks.h"

using interp_test::Harness;
using vctest::Call;
using vctest::J;
using vctest::Str;
using namespace ovak;

// Each block builds its own Call, so the parameters appended for one command cannot reach the
// next.
TEST(ObjectCommands, CreationFromPairsAndValues)
{
    Harness h;
    {
        Call call(h);
        // Only "a" and 1 form a pair. The trailing text has no value to go with it, and the
        // expected result has no property for it.
        call.Text("a").Real(1).Text("ignored");
        EXPECT_EQ(Str(call.Command(1471)), "{\"a\":1}");
    }
    {
        Call call(h);
        // An undefined value does not drop its pair: the name stays and its value reads as null.
        // The collection below treats an undefined element the same way.
        call.Text("a").Undefined().Text("b").Json("[1]");
        EXPECT_EQ(Str(call.Command(1471)), "{\"a\":null,\"b\":[1]}");
    }
    {
        Call call(h);
        call.Real(1).Undefined().Text("x");
        VJSONValue c = call.Command(1472);
        EXPECT_EQ(Str(c), "[1,null,\"x\"]");
        EXPECT_FALSE(c.GetArray()->IsShared());
    }
    {
        Call call(h);
        call.Text("k").Real(2);
        VJSONValue o = call.Command(1526);
        ASSERT_TRUE(o.IsObject());
        EXPECT_TRUE(o.GetObject()->IsShared());
        EXPECT_EQ(Str(o), "{\"k\":2}");
        Call other(h);
        // With no parameters the command still answers an object. The first object is still held
        // by "o" here, so its storage cannot have been freed and its address reused, which makes
        // comparing the two pointers meaningful.
        VJSONValue o2 = other.Command(1526);
        EXPECT_NE(o.GetObject()->GetStorage(), o2.GetObject()->GetStorage());   // a new group each
    }
    {
        Call call(h);
        call.Real(3);
        VJSONValue c = call.Command(1527);
        EXPECT_TRUE(c.GetArray()->IsShared());
        EXPECT_EQ(Str(c), "[3]");
    }
}

TEST(ObjectCommands, PropertiesThroughAnObjectVariable)
{
    Harness h;
    // Setting creates the object in an empty variable; removing from an
    // empty variable leaves it empty.
    ASSERT_EQ(h.Run("Json remove(vNone;\"a\")\nJson set null(vO;\"n\")"), 0);
    // Pairs after the first one (a repeated group) go through the handler.
    Call set(h);
    // The variable already holds "n" from the script above, so this call must add "a" and "b" to
    // the existing object rather than start a new one. The text checked in vJ shows all three
    // properties.
    set.Variable("vO").Text("a").Real(1).Text("b").Text("x");
    (void)set.Command(1220);
    // The statements depend on their order: vJ, the types and the values are taken while "a"
    // exists, and vAfter, vEmpty and vHas only after it has been removed.
    ASSERT_EQ(h.Run("vJ:=Json stringify(vO)\n"
                    "vDef:=Json is defined(vO;\"a\")\nvDefN:=Json is defined(vO;\"n\")\nvDefX:=Json is defined(vO;\"x\")\n"
                    "vType:=Json get type(vO;\"a\")\nvTypeN:=Json get type(vO;\"n\")\nvTypeX:=Json get type(vO;\"x\")\n"
                    "vGet:=Json get(vO;\"a\")\nvGetT:=Json get(vO;\"a\";2)\n"
                    "Json remove(vO;\"a\")\nvAfter:=Json is defined(vO;\"a\")\nvEmptyNone:=Json is empty(vNone)\n"
                    "vEmpty:=Json is empty(vO)\nvHas:=Json is defined(vO)\nvHasNone:=Json is defined(vNone)"),
              0);
    EXPECT_NE(h.Kind("vNone"), CV_Object);
    EXPECT_EQ(h.Text("vJ"), "{\"n\":null,\"a\":1,\"b\":\"x\"}");
    EXPECT_TRUE(h.Bool("vDef"));
    EXPECT_TRUE(h.Bool("vDefN"));
    EXPECT_FALSE(h.Bool("vDefX"));
    EXPECT_DOUBLE_EQ(h.Real("vType"), 1);
    // A property set to null counts as defined and has its own type, 255, while a name that is
    // absent answers 5. Together with vDefN and vDefX this keeps "null" and "missing" apart.
    EXPECT_DOUBLE_EQ(h.Real("vTypeN"), 255);
    EXPECT_DOUBLE_EQ(h.Real("vTypeX"), 5);
    EXPECT_DOUBLE_EQ(h.Real("vGet"), 1);
    // The third parameter, 2, asks for the value as text, so the number 1 comes back as "1".
    EXPECT_EQ(h.Text("vGetT"), "1");
    EXPECT_FALSE(h.Bool("vAfter"));
    EXPECT_TRUE(h.Bool("vEmptyNone"));
    EXPECT_FALSE(h.Bool("vEmpty"));   // "n" is still there
    EXPECT_TRUE(h.Bool("vHas"));
    EXPECT_FALSE(h.Bool("vHasNone"));
}

TEST(ObjectCommands, DeepCopiesAndSharedIds)
{
    Harness h;
    VJSONValue source = J("{\"a\":{\"b\":[1,2]}}");
    Call copy(h);
    copy.Value(source);
    VJSONValue clone = copy.Command(1225);
    EXPECT_EQ(Str(clone), Str(source));
    ASSERT_TRUE(clone.IsObject());
    // Equal text would also hold if the command returned the same object. The pointers must differ
    // at the top and again for the nested "a", which a shallow copy would still share with the
    // source.
    EXPECT_NE(clone.GetObject(), source.GetObject());
    EXPECT_NE(clone.GetObject()->GetProperty(VString("a")).GetObject(),
              source.GetObject()->GetProperty(VString("a")).GetObject());

    Call none(h);
    none.Undefined();
    // Either form of "no value" is accepted. The command runs a second time only when the first
    // answer is not null.
    EXPECT_TRUE(none.Command(1225).IsNull() || none.Command(1225).IsUndefined());

    V8ZCommandHandler sharedId = FindAddedPrivateCommandHandler(1564);
    ASSERT_NE(sharedId, nullptr);
    VRefPtr<VStorageLocker> locker(new VStorageLocker, false);
    VJSONValue shared = J("[1]");
    // The storage locker is what makes this otherwise plain array shared. The loop below expects a
    // nonzero id for it and 0 for the source object, which has none.
    shared.GetArray()->SetStorage(locker.Get());
    for (auto [value, plain] : {std::pair{source, true}, std::pair{shared, false}}) {
        Call call(h);
        call.Value(value);
        sharedId(call.Link(1564));
        EXPECT_EQ(call.Result().GetNumber() == 0, plain);
    }
}

// ---------------------------------------------------------------- arrays

namespace {

// Fills a process variable with an array of the kind, elements 1..n.
void MakeLongArray(Harness& h, const char* inName, uint8_t inKind, const std::vector<int32_t>& inValues)
{
    // An ASSERT that fails in this helper leaves only the helper; the calling test carries on with
    // whatever the array then holds.
    Call call(h);
    call.Variable(inName);
    VDataSource_array_link array(call.Link(0), 1, false);
    // The size and kind are set before any element is written. An empty list gives an empty array
    // of the kind, which the tests use as a typed target for a command to fill.
    ASSERT_TRUE(array.ResizeForKindAndReport(int32_t(inValues.size()), inKind, 0, true));
    for (size_t i = 0; i < inValues.size(); ++i)
        ASSERT_EQ(array.SetLong(int32_t(i + 1), inValues[i]), 0);
    ASSERT_EQ(array.Flush(), 0);
}

std::vector<std::string> ArrayTexts(Harness& h, const char* inName)
{
    Call call(h);
    call.Variable(inName);
    VDataSource_array_link array(call.Link(0), 1, true);
    std::vector<std::string> out;
    for (int32_t i = 1; i <= array.GetCount(); ++i) {
        // The text is declared inside the loop, so an element that cannot be read does not show
        // the text of the one before it.
        VString text;
        (void)array.GetString(i, text);
        out.push_back(text.ToStdString());
    }
    return out;
}

std::vector<int32_t> ArrayLongs(Harness& h, const char* inName)
{
    Call call(h);
    call.Variable(inName);
    VDataSource_array_link array(call.Link(0), 1, true);
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= array.GetCount(); ++i) {
        int32_t value = 0;
        (void)array.GetLong(i, value);
        out.push_back(value);
    }
    return out;
}

}  // namespace

TEST(ObjectCommands, ArraysToCollectionsAndBack)
{
    Harness h;
    MakeLongArray(h, "aThree", CV_LongArray, {1, 2, 3});
    MakeLongArray(h, "aFive", CV_LongArray, {10, 20, 30, 40, 50});
    VJSONValue target = J("[\"old\"]");
    {
        Call call(h);
        // The target is changed in place: "old" disappears and the longest array sets the length.
        // Elements 4 and 5 lie past the end of aThree, so they get no "a" at all, and the path
        // "b.c" creates the object "b" in each element.
        call.Value(target).Variable("aThree").Text("a").Variable("aFive").Text("b.c");
        (void)call.Command(1563);
    }
    EXPECT_EQ(Str(target), "[{\"a\":1,\"b\":{\"c\":10}},{\"a\":2,\"b\":{\"c\":20}},{\"a\":3,\"b\":{\"c\":30}},"
                           "{\"b\":{\"c\":40}},{\"b\":{\"c\":50}}]");
    VJSONValue values = J("[]");
    {
        Call call(h);
        // Without a name after the array, its elements become the collection's values directly
        // instead of properties of objects.
        call.Value(values).Variable("aThree");
        (void)call.Command(1563);
    }
    EXPECT_EQ(Str(values), "[1,2,3]");

    // Back: numbers into a time array are milliseconds; a path reads objects.
    MakeLongArray(h, "aTimes", CV_TimeArray, {});
    MakeLongArray(h, "aNames", CV_StrUnicodeArray, {});
    // The last element, 7, is not an object, so neither path finds anything in it. It still takes
    // a place in both arrays: the count is 3 and the third name is empty.
    VJSONValue source = J("[{\"t\":5000,\"n\":\"x\"},{\"t\":61999,\"n\":2},7]");
    {
        Call call(h);
        call.Value(source).Variable("aTimes").Text("t").Variable("aNames").Text("n");
        (void)call.Command(1562);
    }
    {
        Call call(h);
        call.Variable("aTimes");
        VDataSource_array_link times(call.Link(0), 1, true);
        ASSERT_EQ(times.GetCount(), 3);
        // Starting from -1 keeps an output that was not written from passing as a time. The second
        // element shows that milliseconds are cut off, not rounded: 61999 gives 61 seconds.
        int32_t seconds = -1;
        ASSERT_EQ(times.GetTime(1, seconds), 0);
        EXPECT_EQ(seconds, 5);
        ASSERT_EQ(times.GetTime(2, seconds), 0);
        EXPECT_EQ(seconds, 61);
    }
    EXPECT_EQ(ArrayTexts(h, "aNames"), (std::vector<std::string>{"x", "2", ""}));

    // An empty collection empties the arrays.
    VJSONValue empty = J("[]");
    Call call(h);
    // aNames still holds three texts from the step before, so finding it empty afterwards shows
    // that the command cleared it.
    call.Value(empty).Variable("aNames");
    (void)call.Command(1562);
    EXPECT_TRUE(ArrayTexts(h, "aNames").empty());
}

TEST(ObjectCommands, PropertyNamesAndArrayProperties)
{
    Harness h;
    MakeLongArray(h, "aNames", CV_StrUnicodeArray, {});
    MakeLongArray(h, "aKinds", CV_LongArray, {});
    Call names(h);
    // The two arrays run in parallel, and the names are expected as a, b, c although the object
    // lists b first. The kinds follow that order: 2 for the text, 1 for the number, 255 for null.
    names.Json("{\"b\":1,\"a\":\"x\",\"c\":null}").Variable("aNames").Variable("aKinds");
    (void)names.Command(1232);
    EXPECT_EQ(ArrayTexts(h, "aNames"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ArrayLongs(h, "aKinds"), (std::vector<int32_t>{2, 1, 255}));

    // A collection property from an array, or from a single value.
    MakeLongArray(h, "aThree", CV_LongArray, {4, 5, 6});
    Call set(h);
    // vO does not exist yet, so this call creates the object; the next one adds "one" to it and
    // wraps its single value in a collection of one element.
    set.Variable("vO").Text("list").Variable("aThree");
    (void)set.Command(1227);
    Call single(h);
    single.Variable("vO").Text("one").Text("v");
    (void)single.Command(1227);
    ASSERT_EQ(h.Run("vJ:=Json stringify(vO)"), 0);
    EXPECT_EQ(h.Text("vJ"), "{\"list\":[4,5,6],\"one\":[\"v\"]}");

    // And back into an array.
    MakeLongArray(h, "aBack", CV_LongArray, {});
    Call get(h);
    get.Value(J("{\"l\":[7,8]}")).Text("l").Variable("aBack");
    (void)get.Command(1229);
    EXPECT_EQ(ArrayLongs(h, "aBack"), (std::vector<int32_t>{7, 8}));
}

// The storage object is the host database's one shared object: what one
// use writes there, the next "Get storage" reads; without a database it is
// null.
TEST(ObjectCommands, TheStorageObjectOfTheDatabase)
{
    Harness h;
    ASSERT_EQ(h.Run("vNone:=Get storage\nvNull:=(vNone=Null value)"), 0);
    EXPECT_TRUE(h.Bool("vNull"));
    struct Host : V8ZDatabase {
    };
    Host* host = new Host;
    db_SetHostDatabase(host);
    // The error is kept and checked at the end, because an ASSERT here would leave the test with
    // the host database still set. The script writes 41 through $s, then adds 1 through a fresh
    // "Get storage"; 42 comes out only if both reach the same object.
    const int error = h.Run("$s:=Get storage\nUse ($s)\n$s.counter:=41\nEnd Use\nUse (Get storage)\n"
                            "Get storage.counter:=Get storage.counter+1\nEnd Use\nvCounter:=Get storage.counter");
    db_SetHostDatabase(nullptr);
    {
        VRefPtr<VJSONObject> storage(host->RetainStorageObject(), false);
        ASSERT_TRUE(storage);
        EXPECT_NE(storage->GetStorage(), nullptr) << "the storage object is shared";
        EXPECT_EQ(storage->GetProperty(VString("counter")).GetNumber(), 42);
    }
    // The host is released after the block above has ended, so the reference to its storage object
    // is gone by then.
    host->Release();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(h.Real("vCounter"), 42);
}

// A property name of the wrong kind raises one error, and the command stops
// there: it neither writes a property under an empty name nor raises a
// second error on the way.
TEST(ObjectCommands, AWrongKindNameRaisesOneErrorAndChangesNothing)
{
    Harness h;
    // The object starts with one known property, so an added, removed or replaced property would
    // show in its text.
    ASSERT_EQ(h.Run("Json set null(vO;\"a\")"), 0);
    const struct {
        int32_t fCommand;
        const char* fName;
        // Tells whether the command takes a value after the name; "set null" and "remove" take the
        // name alone.
        bool fWithValue;
    } kCases[] = {
        {1220, "set", true},
        {1233, "set null", false},
        {1226, "remove", false},
        {1227, "set array", true},
    };
    for (const auto& c : kCases) {
        {
            // A new collector for each case keeps the count of one error from including those of
            // earlier commands.
            vctest::Errors errors;
            Call call(h);
            call.Variable("vO").Real(5);
            if (c.fWithValue)
                call.Json("[1]");
            (void)call.Command(c.fCommand);
            EXPECT_EQ(errors.Numbers().size(), 1u) << c.fName;
        }
        ASSERT_EQ(h.Run("vJ:=Json stringify(vO)"), 0);
        EXPECT_EQ(h.Text("vJ"), "{\"a\":null}") << c.fName;
    }
}
