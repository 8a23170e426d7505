// Tests of the object access commands: reads and writes of every JSON type,
// their errors by target and key, setting one character of a text, member
// calls on objects and collections, For each iterators and Use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/processes/V8ZTask.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/parser/V8ZObjectPrimitives.h"
#include "platform/core/VJSONFunctionContext.h"
#include "tests/values/calling/LinkBuilder.h"
#include "toolbox/VJSONIter.h"
#include "toolbox/tasks/VLockers.h"
#include "values/JSONMapping.h"
#include "values/detail/CellSlots.h"

using namespace ovak;
using dstest::Cell;
using dstest::ErrorWatch;
using dstest::LinkBuilder;

namespace {

// A cell holding a counted reference to the object or collection.
Cell ObjCell(VJSONObject* inObject)
{
    // Starts from an undefined cell and sets kind and payload directly, so a null pointer still
    // gives a cell of kind Object, with a null payload. The "null object" cases below depend on
    // that difference from an undefined cell.
    Cell c = dstest::Undefined();
    c.fKind = CV_Object;
    // The cell needs a reference of its own, since disposing it gives one back. Without this
    // Retain, the caller's VRefPtr and the cell would both release the same count.
    if (inObject != nullptr)
        inObject->Retain(nullptr);
    cv_Set(c, kCVOffPayload, inObject);
    return c;
}
Cell ArrCell(VJSONArray* inArray)
{
    // Same contract as ObjCell: a null array gives a cell of kind Collection with a null payload,
    // which the primitives answer with other errors than a null object.
    Cell c = dstest::Undefined();
    c.fKind = CV_Collection;
    if (inArray != nullptr)
        inArray->Retain(nullptr);
    cv_Set(c, kCVOffPayload, inArray);
    return c;
}

// Owns a cell for the length of a test.
struct Held {
    // Takes over the cell as it is, without another Retain or copy, so a cell may be handed to one
    // Held only and must not be disposed elsewhere.
    explicit Held(Cell inCell) : fCell(inCell) {}
    ~Held() { DisposeCV(&fCell); }
    // A copied Held would dispose the same payload a second time, so copying is ruled out.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Cell fCell;
};

VRefPtr<VJSONArray> Numbers(std::initializer_list<double> inValues)
{
    VRefPtr<VJSONArray> a(new VJSONArray, false);
    // Each number goes in as a double, so reads of these elements are expected as CV_Real even for
    // whole values such as 10.
    for (double v : inValues)
        EXPECT_TRUE(a->Push(VJSONValue(v)));
    return a;
}

// An object of every JSON type.
VRefPtr<VJSONObject> EveryType()
{
    VRefPtr<VJSONObject> o(new VJSONObject, false);
    VRefPtr<VJSONObject> inner(new VJSONObject, false);
    // The order of these calls matters: ReadsEveryJSONTypeByNameAndPosition expects "num" at
    // position 0 through "coll" at position 5. With six properties, position 6 is the first one
    // absent, and other tests rely on that and on a count of 6. A new property changes all of
    // these.
    EXPECT_TRUE(o->SetProperty(VString("num"), VJSONValue(2.5)));
    EXPECT_TRUE(o->SetProperty(VString("text"), VJSONValue(VString("abc"))));
    EXPECT_TRUE(o->SetProperty(VString("yes"), VJSONValue::Bool(true)));
    EXPECT_TRUE(o->SetProperty(VString("nil"), VJSONValue(JSON_null)));
    EXPECT_TRUE(o->SetProperty(VString("obj"), VJSONValue(inner.Get())));
    EXPECT_TRUE(o->SetProperty(VString("coll"), VJSONValue(Numbers({1, 2}).Get())));
    return o;
}

// Neither reader looks at the kind of the cell; it just takes the payload bytes as the given type.
// Check fKind first where the kind is part of what is being tested.
double RealOf(const Cell& c) { return cv_Get<double>(c, kCVOffPayload); }
int32_t LongOf(const Cell& c) { return cv_Get<int32_t>(c, kCVOffPayload); }

}  // namespace

// ---------------------------------------------------------------- get

TEST(ObjectGet, ReadsEveryJSONTypeByNameAndPosition)
{
    VRefPtr<VJSONObject> o = EveryType();
    Held target(ObjCell(o.Get()));
    // A position of -1 means that the property has no position and is read by name only. "missing"
    // shows that an unknown name gives an undefined result and no error.
    struct Case {
        const char* key;
        int position;
        uint8_t kind;
    } cases[] = {
        {"num", 0, CV_Real},        {"text", 1, CV_StrUnicode}, {"yes", 2, CV_Bool},      {"nil", 3, CV_Null},
        {"obj", 4, CV_Object},      {"coll", 5, CV_Collection}, {"missing", -1, CV_Undefined},
    };
    VDBLanguageContext context;
    for (const Case& c : cases) {
        // A fresh watch for each case, so that an error raised by one property is not counted
        // against the next.
        ErrorWatch errors;
        // A text cell owns its text and so goes into a Held. The numeric keys further down are
        // passed bare, because a number in a cell leaves nothing to release.
        Held byName(dstest::Text(c.key));
        Held result(dstest::Undefined());
        EXPECT_FALSE(do_ObGet(&context, target.fCell, byName.fCell, result.fCell)) << c.key;
        EXPECT_EQ(result.fCell.fKind, c.kind) << c.key;
        // The same property must come back with the same kind when it is asked for by its place in
        // the object, counted from 0.
        if (c.position >= 0) {
            Held result2(dstest::Undefined());
            EXPECT_FALSE(do_ObGet(&context, target.fCell, dstest::Long(c.position), result2.fCell));
            EXPECT_EQ(result2.fCell.fKind, c.kind) << c.key;
        }
        EXPECT_TRUE(errors.Numbers().empty()) << c.key;
    }
    Held text(dstest::Undefined());
    Held textKey(dstest::Text("text"));
    EXPECT_FALSE(do_ObGet(&context, target.fCell, textKey.fCell, text.fCell));
    EXPECT_EQ(dstest::AsText(text.fCell), "abc");
    Held num(dstest::Undefined());
    // A real key is taken as a position too: 0.0 reads the first property, "num", which is 2.5.
    EXPECT_FALSE(do_ObGet(&context, target.fCell, dstest::Real(0), num.fCell));
    EXPECT_DOUBLE_EQ(RealOf(num.fCell), 2.5);
}

TEST(ObjectGet, ErrorsAndResultsByTargetAndKey)
{
    VRefPtr<VJSONObject> o = EveryType();
    VRefPtr<VJSONArray> three = Numbers({10, 20, 30});
    // The error depends on the kind of the key as well as on its value. For a collection of three,
    // longint -1 gives -10712 but real -1 gives -10713, and index 3, the first past the end, gives
    // -10713. Keep such pairs when adding cases.
    struct Case {
        const char* what;
        Cell target;
        Cell key;
        int error;   // 0: none
        uint8_t kind;
        // Compared only when the expected kind is CV_Long: 3 for the length, 0 for the length of a
        // null collection and 77 for a result that was not touched.
        int32_t longValue;
    } cases[] = {
        {"undefined target", dstest::Undefined(), dstest::Long(1), 0, CV_Undefined, 0},
        {"null object, text key", ObjCell(nullptr), dstest::Text("a"), 0, CV_Undefined, 0},
        {"null object, numeric key", ObjCell(nullptr), dstest::Long(0), -10701, CV_Undefined, 0},
        {"no property at position", ObjCell(o.Get()), dstest::Long(6), -10706, CV_Undefined, 0},
        {"negative position", ObjCell(o.Get()), dstest::Real(-1), -10706, CV_Undefined, 0},
        // The result is left as it was.
        {"boolean key on object", ObjCell(o.Get()), dstest::Bool(true), -10707, CV_Long, 77},
        {"length of null collection", ArrCell(nullptr), dstest::Text("length"), 0, CV_Long, 0},
        {"index of null collection", ArrCell(nullptr), dstest::Long(0), -10708, CV_Undefined, 0},
        {"length", ArrCell(three.Get()), dstest::Text("length"), 0, CV_Long, 3},
        {"Length is case-sensitive", ArrCell(three.Get()), dstest::Text("Length"), -10715, CV_Undefined, 0},
        {"element 2", ArrCell(three.Get()), dstest::Long(2), 0, CV_Real, 0},
        {"real index 1", ArrCell(three.Get()), dstest::Real(1), 0, CV_Real, 0},
        {"64-bit index 0", ArrCell(three.Get()), dstest::Long8(0), 0, CV_Real, 0},
        {"index at count", ArrCell(three.Get()), dstest::Long(3), -10713, CV_Undefined, 0},
        {"longint -1", ArrCell(three.Get()), dstest::Long(-1), -10712, CV_Undefined, 0},
        {"real -1", ArrCell(three.Get()), dstest::Real(-1), -10713, CV_Undefined, 0},
        {"real beyond 32 bits", ArrCell(three.Get()), dstest::Real(1e12), -10712, CV_Undefined, 0},
        {"64-bit beyond 32 bits", ArrCell(three.Get()), dstest::Long8(int64_t(1) << 40), -10712, CV_Undefined, 0},
        {"boolean key on collection", ArrCell(three.Get()), dstest::Bool(false), -10714, CV_Undefined, 0},
        {"target no object", dstest::Long(4), dstest::Text("a"), -10716, CV_Undefined, 0},
    };
    VDBLanguageContext context;
    for (Case& c : cases) {
        // The Held objects take over the cells of the table, so the table can be walked only once;
        // a second loop over it would use disposed cells.
        Held target(c.target), key(c.key);
        ErrorWatch errors;
        // The result begins as the longint 77, so that a primitive that clears it (kind becomes
        // Undefined) can be told from one that does not write it at all (still 77, as with a
        // boolean key on an object).
        Held result(dstest::Long(77));
        (void)do_ObGet(&context, target.fCell, key.fCell, result.fCell);
        // With an expected error the whole list is compared, so a second error raised for the same
        // access would fail the test as well.
        if (c.error == 0)
            EXPECT_TRUE(errors.Numbers().empty()) << c.what;
        else
            EXPECT_EQ(errors.Numbers(), std::vector<int>{c.error}) << c.what;
        EXPECT_EQ(result.fCell.fKind, c.kind) << c.what;
        if (c.kind == CV_Long) {
            EXPECT_EQ(LongOf(result.fCell), c.longValue) << c.what;
        }
    }
}

TEST(ObjectGet, CommandFormWritesTheLinkResult)
{
    VRefPtr<VJSONArray> three = Numbers({10, 20, 30});
    LinkBuilder b;
    // The link carries the target and the key as its parameters, and the value read lands in the
    // link's own result cell. Index 1 counts from 0, so it reads 20 out of 10, 20, 30.
    b.Value(ArrCell(three.Get())).Value(dstest::Long(1));
    ErrorWatch errors;
    EXPECT_FALSE(do_ObGet(b.Link()));
    EXPECT_EQ(b.fResult.fKind, CV_Real);
    EXPECT_DOUBLE_EQ(RealOf(b.fResult), 20);
    EXPECT_TRUE(errors.Numbers().empty());
}

// Element reads of a plain and of a shared collection: each kind read where
// it lies, and a text element shares the array's buffer (reads of the same
// element hold one buffer, not a new one each).
TEST(ObjectGet, ElementReadsOfPlainAndSharedCollections)
{
    VRefPtr<VStorageLocker> locker(new VStorageLocker, false);
    // Both rounds must give the same kinds, texts and errors; only the storage of the collection
    // differs.
    for (const bool shared : {false, true}) {
        VRefPtr<VJSONArray> a(new VJSONArray, false);
        // The storage is set while the collection is still empty, so in the shared round every
        // element is pushed into a collection that is shared already.
        if (shared)
            a->SetStorage(locker.Get());
        EXPECT_TRUE(a->Push(VJSONValue(VString("O1"))));
        EXPECT_TRUE(a->Push(VJSONValue(VString("a text longer than the inline room"))));
        EXPECT_TRUE(a->Push(VJSONValue(4.5)));
        EXPECT_TRUE(a->Push(VJSONValue(JSON_null)));
        EXPECT_TRUE(a->Push(VJSONValue::Bool(true)));
        Held target(ArrCell(a.Get()));
        // The text is null where the element is no text, which also skips the comparison of
        // buffers below. The keys are numbers only, so the cells of this table need no Held.
        struct Case {
            Cell key;
            uint8_t kind;
            const char* text;
            int error;
        } cases[] = {
            {dstest::Long(0), CV_StrUnicode, "O1", 0},
            {dstest::Real(1), CV_StrUnicode, "a text longer than the inline room", 0},
            {dstest::Long(2), CV_Real, nullptr, 0},
            {dstest::Long(3), CV_Null, nullptr, 0},
            {dstest::Long(4), CV_Bool, nullptr, 0},
            {dstest::Long(5), CV_Undefined, nullptr, -10713},
            {dstest::Real(5), CV_Undefined, nullptr, -10713},
            {dstest::Long(-1), CV_Undefined, nullptr, -10712},
        };
        VDBLanguageContext context;
        for (const Case& c : cases) {
            const std::string what = std::string(shared ? "shared " : "plain ") + std::to_string(LongOf(c.key)) + "/" +
                                     std::to_string(int(c.key.fKind));
            ErrorWatch errors;
            // The two results start with different contents, a text and a longint. Both must be
            // replaced by the value read, or by Undefined when the index is refused.
            Held first(dstest::Text("old")), second(dstest::Long(9));
            (void)do_ObGet(&context, target.fCell, c.key, first.fCell);
            (void)do_ObGet(&context, target.fCell, c.key, second.fCell);
            EXPECT_EQ(first.fCell.fKind, c.kind) << what;
            EXPECT_EQ(second.fCell.fKind, c.kind) << what;
            // The element is read twice under one watch, so a refused index is reported twice.
            if (c.error != 0)
                EXPECT_EQ(errors.Numbers(), (std::vector<int>{c.error, c.error})) << what;
            else
                EXPECT_TRUE(errors.Numbers().empty()) << what;
            if (c.text != nullptr) {
                EXPECT_EQ(dstest::AsText(first.fCell), c.text) << what;
                EXPECT_EQ(dstest::AsText(second.fCell), c.text) << what;
                // Equal texts would also pass if each read made its own copy, so the addresses of
                // the characters are compared. This runs for a two-letter text and for one said to
                // be too long for the inline room.
                EXPECT_EQ(cvdetail::CellInline(first.fCell)->GetCPointer(),
                          cvdetail::CellInline(second.fCell)->GetCPointer())
                    << what;
            }
        }
        // The element is unchanged by the reads, and a result holding a
        // share of its text outlives a change of the element.
        Held kept(dstest::Undefined());
        // The result is taken before element 0 changes from "O1" to "O2" and looked at after. If
        // SetAt wrote into the buffer they share, kept would read "O2".
        EXPECT_FALSE(do_ObGet(&context, target.fCell, dstest::Long(0), kept.fCell));
        EXPECT_TRUE(a->SetAt(0, VJSONValue(VString("O2"))));
        EXPECT_EQ(dstest::AsText(kept.fCell), "O1");
        EXPECT_EQ(*a->GetAtPtr(0)->GetStringPtr(), VString("O2"));
        // The neighbouring element, whose text was shared with result cells in the loop, must not
        // be changed by setting element 0.
        EXPECT_EQ(*a->GetAtPtr(1)->GetStringPtr(), VString("a text longer than the inline room"));
    }
}

// ---------------------------------------------------------------- set

TEST(ObjectSet, EveryJSONTypeRoundTripsThroughAProperty)
{
    VRefPtr<VJSONObject> source = EveryType();
    VRefPtr<VJSONObject> copy(new VJSONObject, false);
    Held from(ObjCell(source.Get())), to(ObjCell(copy.Get()));
    VDBLanguageContext context;
    ErrorWatch errors;
    // Each value makes the full way from property to cell and back to property. "nil" belongs here
    // because null is stored as a value, whereas an undefined value removes the property, as the
    // next test shows.
    for (const char* name : {"num", "text", "yes", "nil", "obj", "coll"}) {
        Held key(dstest::Text(name));
        Held value(dstest::Undefined());
        EXPECT_FALSE(do_ObGet(&context, from.fCell, key.fCell, value.fCell));
        EXPECT_FALSE(do_ObSet(&context, to.fCell, key.fCell, value.fCell)) << name;
        // The types are compared on the JSON side, where a value that lost its type in the cell,
        // such as a boolean turned into a number, would show up.
        EXPECT_EQ(copy->GetProperty(VString(name)).GetType(), source->GetProperty(VString(name)).GetType()) << name;
    }
    EXPECT_TRUE(errors.Numbers().empty());
    // This compares pointers: the copy refers to the very same collection as the source, so a
    // change made through one object is seen through the other.
    EXPECT_EQ(copy->GetProperty(VString("coll")).GetArray(), source->GetProperty(VString("coll")).GetArray());
}

TEST(ObjectSet, UndefinedRemovesAPropertyAndStoresNullInACollection)
{
    VRefPtr<VJSONObject> o = EveryType();
    VRefPtr<VJSONArray> three = Numbers({1, 2, 3});
    Held obj(ObjCell(o.Get())), coll(ArrCell(three.Get()));
    VDBLanguageContext context;
    ErrorWatch errors;
    Held numKey(dstest::Text("num"));
    EXPECT_FALSE(do_ObSet(&context, obj.fCell, numKey.fCell, dstest::Undefined()));
    EXPECT_FALSE(o->HasProperty(VString("num")));
    // An element can't be dropped this way, as that would move the ones after it. Null takes its
    // place and the count stays 3.
    EXPECT_FALSE(do_ObSet(&context, coll.fCell, dstest::Long(1), dstest::Undefined()));
    EXPECT_TRUE(three->GetAt(1).IsNull());
    // Writing past the end makes the collection grow: index 5 with three elements gives a count of
    // 6, with 9 in the last place and nulls filling 3 and 4.
    EXPECT_FALSE(do_ObSet(&context, coll.fCell, dstest::Long(5), dstest::Real(9)));
    ASSERT_EQ(three->GetCount(), 6u);
    EXPECT_TRUE(three->GetAt(3).IsNull());
    EXPECT_TRUE(three->GetAt(4).IsNull());
    EXPECT_EQ(three->GetAt(5).GetNumber(), 9);
    // A real key serves as an index for writing, as it does for reading.
    EXPECT_FALSE(do_ObSet(&context, coll.fCell, dstest::Real(0), dstest::Real(7)));
    EXPECT_EQ(three->GetAt(0).GetNumber(), 7);
    EXPECT_TRUE(errors.Numbers().empty());
}

TEST(ObjectSet, ErrorsLeaveTheTargetAsItWas)
{
    VRefPtr<VJSONObject> o = EveryType();
    VRefPtr<VJSONArray> three = Numbers({1, 2, 3});
    // Writing is stricter than reading. A number can read a property of an object by position but
    // can't set one (-10706), "length" can be read but not written (-10711), and real -1 gives
    // -10712 here where a read gives -10713.
    struct Case {
        const char* what;
        Cell target;
        Cell key;
        int error;
    } cases[] = {
        {"null object", ObjCell(nullptr), dstest::Text("a"), -10701},
        {"property by number", ObjCell(o.Get()), dstest::Long(1), -10706},
        {"property by real", ObjCell(o.Get()), dstest::Real(1), -10706},
        {"boolean key on object", ObjCell(o.Get()), dstest::Bool(true), -10707},
        {"object key on object", ObjCell(o.Get()), ObjCell(o.Get()), -10707},
        {"null collection", ArrCell(nullptr), dstest::Long(0), -10708},
        {"length", ArrCell(three.Get()), dstest::Text("length"), -10711},
        {"other text key", ArrCell(three.Get()), dstest::Text("first"), -10709},
        {"longint -1", ArrCell(three.Get()), dstest::Long(-1), -10712},
        {"real -1", ArrCell(three.Get()), dstest::Real(-1), -10712},
        {"real beyond 32 bits", ArrCell(three.Get()), dstest::Real(1e12), -10712},
        {"object key on collection", ArrCell(three.Get()), ObjCell(o.Get()), -10714},
        {"target no object", dstest::Text("x"), dstest::Text("a"), -10716},
    };
    VDBLanguageContext context;
    for (Case& c : cases) {
        // The object used as a key gets its own counted cell, apart from the target's, so that
        // target and key can each be disposed even where both refer to the same object.
        Held target(c.target), key(c.key);
        ErrorWatch errors;
        (void)do_ObSet(&context, target.fCell, key.fCell, dstest::Real(5));
        EXPECT_EQ(errors.Numbers(), std::vector<int>{c.error}) << c.what;
    }
    // The counts are checked after all cases: no refused call may have added a property, grown the
    // collection or cut it through "length".
    EXPECT_EQ(o->GetCount(), 6);
    EXPECT_EQ(three->GetCount(), 3u);
}

TEST(ObjectSet, CommandFormTakesTheThirdParameter)
{
    VRefPtr<VJSONObject> o(new VJSONObject, false);
    LinkBuilder b;
    // The value to store is the third parameter, after target and key; the command form passes no
    // separate value cell as the direct form does.
    b.Value(ObjCell(o.Get())).Value(dstest::Text("name")).Value(dstest::Text("Ada"));
    EXPECT_FALSE(do_ObSet(b.Link()));
    VString name;
    EXPECT_TRUE(o->GetPropertyAsString(VString("name"), name));
    EXPECT_EQ(name.ToStdString(), "Ada");
}

// ---------------------------------------------------------------- set string

TEST(ObjectSetString, SetsOneCharacterOfATextPropertyOrElement)
{
    VRefPtr<VJSONObject> o = EveryType();
    VRefPtr<VJSONArray> texts(new VJSONArray, false);
    ASSERT_TRUE(texts->Push(VJSONValue(VString("hello"))));
    ASSERT_TRUE(texts->Push(VJSONValue(4.0)));
    // The first two cases change a text, the others must leave theirs alone. They share one object
    // and one collection, so the checks after the loop see the effect of the whole table.
    struct Case {
        const char* what;
        Cell target;
        Cell key;
        int error;
    } cases[] = {
        {"text property", ObjCell(o.Get()), dstest::Text("text"), 0},
        {"text element", ArrCell(texts.Get()), dstest::Long(0), 0},
        {"number property", ObjCell(o.Get()), dstest::Text("num"), -10730},
        {"missing property", ObjCell(o.Get()), dstest::Text("none"), -10730},
        {"number element", ArrCell(texts.Get()), dstest::Long(1), -10730},
        {"element at count", ArrCell(texts.Get()), dstest::Long(2), -10713},
        {"element -1", ArrCell(texts.Get()), dstest::Long(-1), -10712},
        {"numeric key on object", ObjCell(o.Get()), dstest::Long(1), -10707},
        {"null object", ObjCell(nullptr), dstest::Text("text"), -10701},
        {"null collection", ArrCell(nullptr), dstest::Long(0), -10708},
        {"target no object", dstest::Long(3), dstest::Text("text"), -10716},
        {"real key on collection does nothing", ArrCell(texts.Get()), dstest::Real(0), 0},
    };
    for (Case& c : cases) {
        LinkBuilder b;
        // Parameters in order: target, key, character position, new character. The position counts
        // from 1 while the element index counts from 0: position 2 turns "abc" into "aXc", and
        // element 0 from "hello" into "hXllo".
        b.Value(c.target).Value(c.key).Value(dstest::Long(2)).Value(dstest::Text("X"));
        ErrorWatch errors;
        do_ObSetString(b.Link());
        if (c.error == 0)
            EXPECT_TRUE(errors.Numbers().empty()) << c.what;
        else
            EXPECT_EQ(errors.Numbers(), std::vector<int>{c.error}) << c.what;
    }
    // Read only after the loop, so this also shows that the refused calls did not touch the text
    // once it had been set.
    VString text;
    EXPECT_TRUE(o->GetPropertyAsString(VString("text"), text));
    EXPECT_EQ(text.ToStdString(), "aXc");
    EXPECT_EQ(texts->GetAt(0).GetStringPtr()->ToStdString(), "hXllo");
    // The number property was refused with -10730 and must still be a number, not a text made from
    // it.
    EXPECT_EQ(o->GetProperty(VString("num")).GetNumber(), 2.5);
}

TEST(ObjectSetString, NeedsExactlyFourParametersOfTheRightKinds)
{
    VRefPtr<VJSONObject> o = EveryType();
    // Each variant breaks one condition: too few parameters, a real in place of the longint
    // position, a longint in place of the text. All three calls are dropped without an error, so
    // the unchanged text is the only sign of the refusal.
    for (int variant = 0; variant < 3; ++variant) {
        LinkBuilder b;
        b.Value(ObjCell(o.Get())).Value(dstest::Text("text"));
        if (variant == 0)
            b.Value(dstest::Long(1));   // three parameters
        if (variant == 1)
            b.Value(dstest::Real(1)).Value(dstest::Text("Z"));   // position not a longint
        if (variant == 2)
            b.Value(dstest::Long(1)).Value(dstest::Long(5));   // character not a text
        ErrorWatch errors;
        do_ObSetString(b.Link());
        EXPECT_TRUE(errors.Numbers().empty()) << variant;
    }
    VString text;
    EXPECT_TRUE(o->GetPropertyAsString(VString("text"), text));
    EXPECT_EQ(text.ToStdString(), "abc");
}

// ---------------------------------------------------------------- member calls

namespace {

// A function object that returns the sum of its parameters and notes "this".
class SumFunction : public IJSONObject {
public:
    int IJSON_CallAsFunction(VJSONObject*, IJSONFunctionContext& ioContext) override
    {
        // The parameters arrive converted to JSON values, so a real and a longint can be added
        // alike: 2.0 and 3 give 5. The result is set as a double, and the caller's result cell is
        // therefore a real.
        std::vector<VJSONValue> params;
        ioContext.GetParametersAsJSONValues(params);
        double sum = 0;
        for (const VJSONValue& p : params)
            sum += p.GetNumber();
        fThis = ioContext.GetThisObject();
        ioContext.SetResult(VJSONValue(sum));
        ++fCalls;
        return kJSONImpl_Handled;
    }
    // Borrowed, not retained: it serves for comparing addresses while the test still holds the
    // object.
    VJSONObject* fThis = nullptr;
    int fCalls = 0;
};

// A collection member function: pushes its parameters, returns the count.
void PushAll(VJSONArray* inArray, runtime8zLink* inLink)
{
    // The link handed to a member function holds the arguments alone. Target and member name have
    // been taken off, as the test below shows: four parameters at the call add two elements here.
    for (int i = 0; i < inLink->fParameterCount; ++i) {
        VJSONValue v;
        (void)CVToVJSONValue(*inLink->fParameters[i], v, 0);
        (void)inArray->Push(v);
    }
    // The old result has to be disposed while its kind still describes its payload. Once the kind
    // is CV_Long, whatever it held could no longer be released.
    DisposeCV(inLink->fResult);
    inLink->fResult->fKind = CV_Long;
    // The count is narrowed to 32 bits to match CV_Long, which LongOf reads back as an int32_t.
    cv_Set(*inLink->fResult, kCVOffPayload, int32_t(inArray->GetCount()));
}

}  // namespace

TEST(ObjectCall, CallsAFunctionPropertyWithThisAndTheArguments)
{
    VRefPtr<SumFunction> impl(new SumFunction, false);
    // The object that gets called is a wrapper around impl. The test keeps its own reference to
    // impl so that it can look at fThis after the call.
    VRefPtr<VJSONObject> function(new VJSONObject(impl.Get()), false);
    VRefPtr<VJSONObject> o(new VJSONObject, false);
    ASSERT_TRUE(o->SetProperty(VString("sum"), VJSONValue(function.Get())));
    LinkBuilder b;
    b.Value(ObjCell(o.Get())).Value(dstest::Text("sum")).Value(dstest::Real(2)).Value(dstest::Long(3));
    ErrorWatch errors;
    do_ObCall(b.Link());
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_EQ(b.fResult.fKind, CV_Real);
    EXPECT_DOUBLE_EQ(RealOf(b.fResult), 5);
    // "This" is the object whose property was called, not the function object stored in that
    // property.
    EXPECT_EQ(impl->fThis, o.Get());
}

TEST(ObjectCall, CallsACollectionMemberFunction)
{
    // Registers on the static language instance and nothing here takes it back, so the name stays
    // known for the rest of the process. Another test must use a name of its own.
    ASSERT_TRUE(VLegacyLanguage::sInstance.RegisterArrayMemberFunction(&PushAll, VString("objprimsPushAll"),
                                                                        VString("L <== objprimsPushAll : 0 : { E }")));
    VRefPtr<VJSONArray> a = Numbers({1});
    LinkBuilder b;
    b.Value(ArrCell(a.Get())).Value(dstest::Text("objprimsPushAll")).Value(dstest::Real(8)).Value(dstest::Real(9));
    ErrorWatch errors;
    do_ObCall(b.Link());
    EXPECT_TRUE(errors.Numbers().empty());
    // One element at the start plus the two arguments 8 and 9 make 3, and the last argument ends
    // up last.
    ASSERT_EQ(a->GetCount(), 3u);
    EXPECT_EQ(a->GetAt(2).GetNumber(), 9);
    EXPECT_EQ(b.fResult.fKind, CV_Long);
    EXPECT_EQ(LongOf(b.fResult), 3);

    // Statement form: the function's result goes to a scratch cell.
    LinkBuilder s;
    // PushAll still runs and writes its count of 4 to the result of the link it is given, yet
    // s.fResult stays Undefined: the value is not passed on to the caller's link.
    s.Value(ArrCell(a.Get())).Value(dstest::Text("objprimsPushAll")).Value(dstest::Real(1));
    do_ObCallNoReturn(s.Link());
    EXPECT_EQ(a->GetCount(), 4u);
    EXPECT_EQ(s.fResult.fKind, CV_Undefined);
}

TEST(ObjectCall, RefusedCalls)
{
    VRefPtr<VJSONObject> o = EveryType();
    VRefPtr<VJSONArray> a = Numbers({1});
    // Null targets give -10716 here, not the -10701 and -10708 of get and set. A target that is
    // neither object nor collection raises no error at all.
    struct Case {
        const char* what;
        Cell target;
        const char* member;
        int error;
    } cases[] = {
        {"property holds a number", ObjCell(o.Get()), "num", -10729},
        {"property holds a plain object", ObjCell(o.Get()), "obj", -10729},
        {"missing property", ObjCell(o.Get()), "none", -10729},
        {"unknown collection member", ArrCell(a.Get()), "noSuchMember", -10729},
        {"null object", ObjCell(nullptr), "num", -10716},
        {"null collection", ArrCell(nullptr), "push", -10716},
        {"no object at all", dstest::Long(1), "num", 0},
    };
    for (Case& c : cases) {
        LinkBuilder b;
        // No arguments follow the member name, since none of these calls gets as far as a
        // function.
        b.Value(c.target).Value(dstest::Text(c.member));
        ErrorWatch errors;
        do_ObCall(b.Link());
        if (c.error == 0)
            EXPECT_TRUE(errors.Numbers().empty()) << c.what;
        else
            EXPECT_EQ(errors.Numbers(), std::vector<int>{c.error}) << c.what;
    }
}

TEST(ObjectCall, OnlyTheFunctionFormClearsAVariantResult)
{
    VRefPtr<VJSONObject> o = EveryType();
    for (bool noReturn : {false, true}) {
        LinkBuilder b;
        b.Value(ObjCell(o.Get()));   // a single parameter: no call
        // Only the kind is set, with no value behind it. The function form must turn it into
        // Undefined even though no call takes place, while the statement form must leave the
        // result cell alone.
        b.fResult.fKind = CV_Variant;
        if (noReturn)
            do_ObCallNoReturn(b.Link());
        else
            do_ObCall(b.Link());
        EXPECT_EQ(b.fResult.fKind, noReturn ? CV_Variant : CV_Undefined);
        // The kind was set by hand, so it is put back before the builder goes away.
        b.fResult.fKind = CV_Undefined;
    }
}

// ---------------------------------------------------------------- iterators

namespace {

// Runs a whole For each: the items that came, as texts.
std::vector<std::string> Iterate(Cell inTarget, std::vector<Cell> inBounds)
{
    // Works as a loop in the language would: do_MakeIter leaves an iterator object in the result
    // of this link, then do_NextIter is called with it until it answers false.
    LinkBuilder make;
    make.Value(inTarget);
    for (Cell& c : inBounds)
        make.Value(c);
    do_MakeIter(make.Link());
    EXPECT_EQ(make.fResult.fKind, CV_Object);
    std::vector<std::string> items;
    // The limit of 20 ends the loop even if an iterator never answers false. The tables expect at
    // most three items, so a runaway iterator shows up as a list that is too long.
    for (int guard = 0; guard < 20; ++guard) {
        LinkBuilder next;
        Cell iter = dstest::Undefined();
        // Each step gets its own counted copy of the iterator cell, while make.fResult keeps the
        // iterator alive. The copies refer to one iterator, which is why the position moves on
        // from step to step.
        EXPECT_TRUE(copycv(&make.fResult, &iter));
        next.Value(iter).Variable("item");
        do_NextIter(next.Link());
        // The result is a boolean that says whether an item came. It has to be tested before the
        // variable is read, as there is no new item once it is false.
        if (next.fResult.fKind != CV_Bool || next.fResult.fPayload[0] == 0)
            break;
        // The builder is new for each step, so its variables hold just the item of this step.
        // Numbers are shortened to whole ones, so 10.0 becomes "10"; property names are texts
        // already.
        for (auto& [key, v] : next.fServices.fVariables)
            items.push_back(v.fValue.fKind == CV_Real ? std::to_string(int(RealOf(v.fValue)))
                                                      : dstest::AsText(v.fValue));
    }
    return items;
}

}  // namespace

TEST(ObjectIter, StepsThroughCollectionsAndObjects)
{
    VRefPtr<VJSONArray> a = Numbers({10, 20, 30});
    VRefPtr<VJSONObject> o(new VJSONObject, false);
    // "b" is set before "a" on purpose for the check below: the names come in the order they were
    // added, not sorted.
    ASSERT_TRUE(o->SetProperty(VString("b"), VJSONValue(1.0)));
    ASSERT_TRUE(o->SetProperty(VString("a"), VJSONValue(2.0)));
    using V = std::vector<std::string>;
    // The bounds are the optional start and end, counted from 0, and the end is not included: 0
    // and 2 give 10 and 20. An end of -2000000000 gives the same items as no end. A start past the
    // last element is no error; the loop just has no items.
    struct Case {
        const char* what;
        Cell target;
        std::vector<Cell> bounds;
        V items;
    } cases[] = {
        {"whole collection", ArrCell(a.Get()), {}, V{"10", "20", "30"}},
        {"from 1", ArrCell(a.Get()), {dstest::Long(1)}, V{"20", "30"}},
        {"explicit end marker", ArrCell(a.Get()), {dstest::Long(0), dstest::Long(-2000000000)}, V{"10", "20", "30"}},
        {"up to 2", ArrCell(a.Get()), {dstest::Long(0), dstest::Long(2)}, V{"10", "20"}},
        {"start past the end", ArrCell(a.Get()), {dstest::Long(5)}, V{}},
        {"object names", ObjCell(o.Get()), {}, V{"b", "a"}},
    };
    for (Case& c : cases)
        EXPECT_EQ(Iterate(c.target, c.bounds), c.items) << c.what;
}

TEST(ObjectIter, RefusesWhatIsNoObjectOrCollection)
{
    // A null object and a null collection are refused like a number: error 314 and no iterator in
    // the result, so a loop has nothing to step through.
    for (Cell target : {dstest::Long(1), ObjCell(nullptr), ArrCell(nullptr)}) {
        LinkBuilder b;
        b.Value(target);
        ErrorWatch errors;
        do_MakeIter(b.Link());
        EXPECT_EQ(errors.Numbers(), std::vector<int>{314});
        EXPECT_EQ(b.fResult.fKind, CV_Undefined);
    }
}

TEST(ObjectIter, NextWithoutAssignMovesAndLeavesTheVariable)
{
    VRefPtr<VJSONArray> a = Numbers({10, 20});
    // The iterator is built directly rather than through do_MakeIter, so that the test can go on
    // using it after the command has moved it.
    VRefPtr<VJSONIter> iter(new VJSONIter(a.Get(), 0, -2000000000, true), false);
    VRefPtr<VJSONObject> wrapper(new VJSONObject(iter.Get()), false);
    {
        LinkBuilder b;
        // The third parameter, false, asks for the step without the assignment. The variable is
        // still named, and fSetCalls shows that it was not written.
        b.Value(ObjCell(wrapper.Get())).Variable("item").Value(dstest::Bool(false));
        do_NextIter(b.Link());
        EXPECT_TRUE(b.fResult.fPayload[0] != 0);
        EXPECT_EQ(b.fServices.fSetCalls, 0);
    }
    VJSONValue item;
    // Asking the iterator itself gives 20, the second element, which proves that the command above
    // had used up the first.
    EXPECT_TRUE(iter->NextValue(item));
    EXPECT_EQ(item.GetNumber(), 20);

    // A plain object is no iterator.
    VRefPtr<VJSONObject> plain(new VJSONObject, false);
    LinkBuilder p;
    p.Value(ObjCell(plain.Get())).Variable("item");
    do_NextIter(p.Link());
    // The answer is still a boolean, false, so a loop over such an object ends at once instead of
    // finding an undefined result.
    EXPECT_EQ(p.fResult.fKind, CV_Bool);
    EXPECT_EQ(p.fResult.fPayload[0], 0);
}

// ---------------------------------------------------------------- use

TEST(ObjectUse, HoldsSharedValuesUntilEndUse)
{
    // One locker serves both values. The object's use has to be ended before the collection is
    // used in the next round, which the inner loop sees to.
    VRefPtr<VStorageLocker> locker(new VStorageLocker, false);
    VRefPtr<VJSONObject> sharedObject(new VJSONObject, false);
    sharedObject->SetStorage(locker.Get());
    VRefPtr<VJSONArray> sharedCollection(new VJSONArray, false);
    sharedCollection->SetStorage(locker.Get());
    for (Cell target : {ObjCell(sharedObject.Get()), ArrCell(sharedCollection.Get())}) {
        LinkBuilder b;
        b.Value(target);
        ErrorWatch errors;
        do_Use(b.Link());
        EXPECT_TRUE(errors.Numbers().empty());
        ASSERT_EQ(b.fResult.fKind, CV_Object);
        // This pointer is borrowed from the result cell. It and held stay valid through the loop
        // below because b.fResult keeps its reference until the end of the round.
        VJSONObject* use = cv_Get<VJSONObject*>(b.fResult, kCVOffPayload);
        auto* held = dynamic_cast<VJSONSharedLocker*>(use->GetImpl());
        // Must stop the test here, as the lines below go through this pointer.
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->IsUsingStorage());
        // Ending the same use a second time must change nothing: the storage stays released and
        // both references stay null.
        for (int twice = 0; twice < 2; ++twice) {
            LinkBuilder end;
            Cell copy = dstest::Undefined();
            // The ending link gets a counted copy, so that giving up its parameter does not take
            // the reference held by b.fResult.
            ASSERT_TRUE(copycv(&b.fResult, &copy));
            end.Value(copy);
            do_EndUse(end.Link());
            EXPECT_FALSE(held->IsUsingStorage());
            EXPECT_EQ(held->GetObject(), nullptr);
            EXPECT_EQ(held->GetCollection(), nullptr);
        }
    }
}

TEST(ObjectUse, RefusesWhatIsNotShared)
{
    VRefPtr<VJSONObject> plain(new VJSONObject, false);
    VRefPtr<VJSONArray> plainCollection(new VJSONArray, false);
    // A plain object, a plain collection, a null object and a number all get the same error,
    // -10722, and no use object.
    for (Cell target : {ObjCell(plain.Get()), ArrCell(plainCollection.Get()), ObjCell(nullptr), dstest::Long(2)}) {
        LinkBuilder b;
        b.Value(target);
        ErrorWatch errors;
        do_Use(b.Link());
        EXPECT_EQ(errors.Numbers(), std::vector<int>{-10722});
        EXPECT_EQ(b.fResult.fKind, CV_Undefined);
    }
    // Ending the use of an object that is no use object does nothing.
    LinkBuilder end;
    end.Value(ObjCell(plain.Get()));
    ErrorWatch errors;
    do_EndUse(end.Link());
    EXPECT_TRUE(errors.Numbers().empty());
}

TEST(ObjectIter, ACollectionThatShrinksEndsTheLoop)
{
    VRefPtr<VJSONArray> a = Numbers({1, 2, 3, 4});
    // The end is fixed at 4 when the iterator is made. After two steps the next position is 2, and
    // RemoveAt then leaves nothing there, so the iterator has to look at the present count and not
    // only at its end.
    VJSONIter iter(a.Get(), 0, 4, false);
    VJSONValue item;
    EXPECT_TRUE(iter.NextValue(item));
    EXPECT_TRUE(iter.NextValue(item));
    a->RemoveAt(1, 3);
    EXPECT_FALSE(iter.NextValue(item));
    // The item is cleared when no value comes; it does not keep the 2 from the step before.
    EXPECT_TRUE(item.IsUndefined());
}

// The primitives learn that their process is being aborted from the bridge
// the interpreter installs: while it says so, a refused access asks the
// caller to stop; with the defaults back, it does not.
TEST(ObjectPrimitives, AbortingComesFromTheInstalledLanguageBridge)
{
    class AbortingBridge : public IV8ZLanguageBridge {
    public:
        // Answers true for any context, so the null context passed below is enough. The rest of
        // the bridge keeps the behaviour of its base class.
        bool IsAborting(VDBLanguageContext*) override { return true; }
    };
    AbortingBridge bridge;
    // The bridge installed before is kept so that it can be put back. That has to happen before
    // this function ends, because the new bridge is a local object and must not stay installed
    // after it is gone.
    IV8ZLanguageBridge* previous = SetLanguageBridge(&bridge);
    {
        ErrorWatch errors;
        EXPECT_TRUE(ThrowCompiledModeError(nullptr, -10712));
    }
    (void)SetLanguageBridge(previous);
    ErrorWatch errors;
    // The same error and the same null context as before, so the changed answer can only come from
    // the bridge.
    EXPECT_FALSE(ThrowCompiledModeError(nullptr, -10712));
}
