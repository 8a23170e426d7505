// Formulas reduced to data sources: lone variables of each scope, array
// elements by constant, by the array's own name and by a computed index,
// object members, pointer targets, bare commands and what stays an
// expression.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/interpreter/support/InterpreterHarness.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "tests/values/support/SharedLanguage.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/DataSourceMember8Z.h"
#include "values/JSONMapping.h"
#include "values/datasources/VDataSources.h"

using ovak::VString;

namespace {

// The source of a formula text, released with the holder.
struct Bound {
    // The formula is disposed of as soon as the source is made, so each check made through a Bound
    // also shows that the source can do without it. The factory hands over one reference, which
    // the destructor gives back.
    Bound(VDBLanguageContext* inContext, const char* inText, bool inInContext = false)
    {
        calcrec** f = wTokenize(nullptr, VString(inText), nullptr, false, false);
        EXPECT_NE(f, nullptr) << inText;
        fSource = inInContext ? CreateDataSourceFromCalcInContext(inContext, f, false, 0, 0)
                              : CreateDataSourceFromCalc(inContext, f, false, 0);
        DisposeFormula(f);
    }
    ~Bound()
    {
        // A formula that gave no source leaves fSource null, and there is then nothing to release.
        if (fSource != nullptr)
            fSource->Release();
    }
    template <class T>
    T* As() const
    {
        // A dynamic_cast of a null pointer gives null, so a missing source shows up as a failed
        // check on the kind instead of a crash.
        return dynamic_cast<T*>(fSource);
    }
    VDataSource* fSource = nullptr;
};

// Looks at the parent of a source as a T, giving null when there is no source, no parent or a
// parent of another kind. The pointer returned is borrowed and must not be used after inSource is
// released.
template <class T>
T* ParentAs(VDataSource* inSource)
{
    // RetainParentSource adds a reference, which is given back below even when the cast fails.
    VDataSource* parent = inSource != nullptr ? inSource->RetainParentSource() : nullptr;
    T* result = dynamic_cast<T*>(parent);
    if (parent != nullptr)
        parent->Release();   // still held by the child
    return result;
}

}  // namespace

// Runs one script to set up the variables, then binds one formula per block, so that each source
// is released before the next is made.
TEST(DataSourcesFromCalc, VariablesElementsAndExpressions)
{
    values_test::InitSharedLanguage();
    interp_test::Harness harness;
    VDBLanguageContext* context = &harness.Context();
    // The later indexes come from these values: vI is 1, so aL{vI+2} means element 3, the same one
    // that the constant form aL{3} reaches.
    ASSERT_EQ(harness.Run("Declare longint array(aL;5)\naL{3}:=33\naL:=2\nvI:=1\nvN:=7\n<>vShared:=8"), 0);

    {
        Bound b(context, "vN");
        ASSERT_NE(b.As<VDataSource_variable>(), nullptr);
        vardef def;
        b.As<VDataSource_variable>()->GetVarDef(def);
        // The scope number follows the prefix of the name: 0 for $local, 1 for a plain name such
        // as vN and 2 for <>vShared.
        EXPECT_EQ(def.scope, 1);
    }
    {
        Bound b(context, "<>vShared");
        ASSERT_NE(b.As<VDataSource_variable>(), nullptr);
        vardef def;
        b.As<VDataSource_variable>()->GetVarDef(def);
        EXPECT_EQ(def.scope, 2);
    }
    {
        // The script gives $local no value, yet a variable source is still expected: the form of
        // the name is enough to bind it.
        Bound b(context, "$local");
        ASSERT_NE(b.As<VDataSource_variable>(), nullptr);
        vardef def;
        b.As<VDataSource_variable>()->GetVarDef(def);
        EXPECT_EQ(def.scope, 0);
    }
    {
        // One operator is enough to turn the lone variable vN into an expression source.
        Bound b(context, "vN+1");
        EXPECT_NE(b.As<VDataSource_expression>(), nullptr);
    }
    {
        Bound b(context, "aL{3}");
        auto* e = b.As<VDataSource_element>();
        ASSERT_NE(e, nullptr);
        // Both arguments may be null here, as a constant index needs nothing else to be worked
        // out.
        EXPECT_EQ(e->GetIndex(nullptr, nullptr), 3);
        EXPECT_NE(ParentAs<VDataSource_variable>(e), nullptr);
    }
    {
        // The index is the array's own name. Just the element kind and its parent are checked
        // here, not the number the index gives.
        Bound b(context, "aL{aL}");
        ASSERT_NE(b.As<VDataSource_element>(), nullptr);
        EXPECT_NE(ParentAs<VDataSource_variable>(b.fSource), nullptr);
    }
    {
        Bound b(context, "aL{vI+2}");
        auto* e = b.As<VDataSource_element>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetIndex(nullptr, nullptr), 3);   // the index expression, evaluated
    }
    {
        // A numbered parameter is bound only in a frame; elsewhere evaluated.
        Bound b(context, "$1");
        EXPECT_NE(b.As<VDataSource_expression>(), nullptr);
        calcrec** f = wTokenize(nullptr, VString("$1"), nullptr, false, false);
        ASSERT_NE(f, nullptr);
        // Bound passes frame 0 and gets an expression for the same text. Here a frame number is
        // given, and it alone makes the parameter a bound source.
        ovak::VRefPtr<VDataSource> bound(CreateDataSourceFromCalcInContext(context, f, false, 7, 0), false);
        auto* p = dynamic_cast<VDataSource_contextParameter*>(bound.Get());
        ASSERT_NE(p, nullptr);
        // The frame number is kept as given when the source is made. Whether such a frame runs
        // matters later, when the value is read.
        EXPECT_EQ(p->GetStackFrameID(), 7u);
        VDSCell value;
        EXPECT_NE(p->GetValue(value), kDS_OK);   // no frame 7 runs
        // Only a lone parameter is bound; a parameter in an expression is evaluated.
        calcrec** g = wTokenize(nullptr, VString("$1+1"), nullptr, false, false);
        ASSERT_NE(g, nullptr);
        // Frame 7 is passed again, so the different result comes from the form of the formula and
        // not from the frame.
        ovak::VRefPtr<VDataSource> sum(CreateDataSourceFromCalcInContext(context, g, false, 7, 0), false);
        EXPECT_NE(dynamic_cast<VDataSource_expression*>(sum.Get()), nullptr);
        DisposeFormula(f);
        DisposeFormula(g);
    }
    {
        Bound b(context, "Current date");
        EXPECT_NE(b.As<VDataSource_expression>(), nullptr);
    }
    // No formula means no source, and this holds with a context and without one. Callers have to
    // test the result for null.
    EXPECT_EQ(CreateDataSourceFromCalc(context, nullptr, false, 0), nullptr);
    EXPECT_EQ(CreateDataSourceFromCalc(nullptr, nullptr, false, 0), nullptr);
}

// Here the checks go past the kind of source: members are read, written, turned back into a
// formula and followed through two levels.
TEST(DataSourcesFromCalc, PointersAndObjectMembers)
{
    values_test::InitSharedLanguage();
    interp_test::Harness harness;
    VDBLanguageContext* context = &harness.Context();
    ASSERT_EQ(harness.Run("vN:=7\nvP:=->vN"), 0);
    ASSERT_TRUE(harness.SetJSON("vO", "{\"name\":\"x\",\"list\":[1,2]}"));
    {
        Bound b(context, "vP->");
        ASSERT_NE(b.As<VDataSource_pointer>(), nullptr);
    }
    {
        // A text key in brackets gives an element source, while the dotted form in the next block
        // gives a member source. Both have the variable vO as their parent.
        Bound b(context, "vO[\"name\"]");
        auto* e = b.As<VDataSource_element>();
        ASSERT_NE(e, nullptr);
        EXPECT_NE(ParentAs<VDataSource_variable>(e), nullptr);
    }
    {
        Bound b(context, "vO.name");
        auto* m = b.As<VDataSource_ds>();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetMemberName().ToStdString(), "name");
        EXPECT_NE(ParentAs<VDataSource_variable>(m), nullptr);
        VString text;
        ASSERT_EQ(m->GetString(text), kDS_OK);
        EXPECT_EQ(text.ToStdString(), "x");
        // Written through the member, read back through the variable.
        ASSERT_EQ(m->SetString(VString("y")), kDS_OK);
        // The object is taken straight from the variable's cell, not through the source, so a
        // value merely kept inside the source would not pass.
        ovak::VJSONObject* o = cv_Get<ovak::VJSONObject*>(*harness.Cell("vO"), kCVOffPayload);
        VString stored;
        o->GetProperty(VString("name")).GetString(stored);
        EXPECT_EQ(stored.ToStdString(), "y");
        // Its formula designates the same member.
        calcrec** f = m->CreateFormula();
        ASSERT_NE(f, nullptr);
        // The round trip goes from source to formula and back to a source. The caller owns the
        // formula that CreateFormula returns and disposes of it once the second source exists.
        ovak::VRefPtr<VDataSource> again(CreateDataSourceFromCalc(context, f, false, 0), false);
        DisposeFormula(f);
        auto* m2 = dynamic_cast<VDataSource_ds*>(again.Get());
        ASSERT_NE(m2, nullptr);
        EXPECT_EQ(m2->GetMemberName().ToStdString(), "name");
        EXPECT_NE(ParentAs<VDataSource_variable>(m2), nullptr);
    }
    {
        // A member inside a member, then an element of a member.
        Bound b(context, "vO.list[1]");
        auto* e = b.As<VDataSource_element>();
        ASSERT_NE(e, nullptr);
        // The index in brackets counts from 0 for a collection: list is [1,2], so index 1 reads
        // the value 2.
        EXPECT_EQ(e->GetIndex(nullptr, nullptr), 1);
        // The chain is read from the outside in: the element's parent is the member list, whose
        // own parent would be the source for vO.
        auto* m = ParentAs<VDataSource_ds>(e);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetMemberName().ToStdString(), "list");
        int32_t second = 0;
        ASSERT_EQ(e->GetLong(second), kDS_OK);
        EXPECT_EQ(second, 2);
    }
    {
        // A bare command followed by a member: a member of its result.
        Bound b(context, "Current date.a");
        auto* m = b.As<VDataSource_ds>();
        ASSERT_NE(m, nullptr);
        // The command itself becomes an expression source, and the member is bound on top of it.
        // Binding succeeds whatever the command returns; the kind is checked when the value is
        // read.
        EXPECT_NE(ParentAs<VDataSource_expression>(m), nullptr);
        VDSCell value;
        EXPECT_EQ(m->GetValue(value), kDS_WrongKind);   // a date has no members
    }
}

namespace {

// A parent source over a cell of the test's own.
struct Parent {
    // The cell is zeroed before its kind is set, so an object or collection parent starts with a
    // null payload. The source works on fCell itself, which lets the tests look at the cell after
    // a write.
    explicit Parent(uint8_t inKind)
    {
        std::memset(&fCell, 0, sizeof fCell);
        fCell.fKind = inKind;
        fSource = new VDataSource_value(&fCell, true, 0);
    }
    ~Parent()
    {
        // The source refers to fCell, so it goes first and the cell's content after it. Member
        // sources are declared after their Parent and are therefore destroyed before it.
        fSource->Release();
        DisposeCV(&fCell);
    }
    VDSCell fCell;
    VDataSource* fSource;
};

// Gives the cell's own pointer without adding a reference; it is null while the cell holds no
// object.
ovak::VJSONObject* ObjectOf(const VDSCell& inCell) { return cv_Get<ovak::VJSONObject*>(inCell, kCVOffPayload); }

}  // namespace

// Covers three kinds of parent: a collection with its pseudo members, a number that can have no
// members, and an object cell that is still null.
TEST(MemberDataSource, ReadsPseudoMembersAndMissingOnes)
{
    Parent list(CV_Collection);
    auto* array = new ovak::VJSONArray();
    for (double d : {1.0, 2.0, 3.0})
        ASSERT_TRUE(array->Push(ovak::VJSONValue(d)));
    cv_Set(list.fCell, kCVOffPayload, array);   // the cell owns the count
    ovak::VRefPtr<VDataSource_ds> length(new VDataSource_ds(list.fSource, VString("length"), 0), false);
    int32_t n = 0;
    ASSERT_EQ(length->GetLong(n), kDS_OK);
    EXPECT_EQ(n, 3);
    // The stamp of length is the element count itself, so a push moves it from 3 to 4 and a reader
    // can see the change without fetching the value.
    EXPECT_EQ(length->GetStamp(), 3u);
    ASSERT_TRUE(array->Push(ovak::VJSONValue(4.0)));
    EXPECT_EQ(length->GetStamp(), 4u);
    ovak::VRefPtr<VDataSource_ds> locker(new VDataSource_ds(list.fSource, VString("__LockerID"), 0), false);
    ASSERT_EQ(locker->GetLong(n), kDS_OK);
    EXPECT_EQ(n, 0);   // an unshared collection has no locker
    ovak::VRefPtr<VDataSource_ds> other(new VDataSource_ds(list.fSource, VString("size"), 0), false);
    VDSCell value;
    // A collection answers to length but not to size. The failed read also sets the output to
    // undefined, so no earlier value is left in it.
    EXPECT_EQ(other->GetValue(value), kDS_WrongKind);
    EXPECT_EQ(value.fKind, CV_Undefined);

    Parent number(CV_Long);
    ovak::VRefPtr<VDataSource_ds> onNumber(new VDataSource_ds(number.fSource, VString("a"), 0), false);
    EXPECT_EQ(onNumber->GetValue(value), kDS_WrongKind);
    VDSCell one;
    std::memset(&one, 0, sizeof one);
    one.fKind = CV_Long;
    cv_Set<int32_t>(one, kCVOffPayload, 1);
    // A number cannot take a member, and the refused write has to leave the parent as it was,
    // which the kind check below confirms.
    EXPECT_EQ(onNumber->SetValue(one, 0), kDS_WrongKind);
    EXPECT_EQ(number.fCell.fKind, CV_Long);   // nothing written

    Parent empty(CV_Object);
    ovak::VRefPtr<VDataSource_ds> onNull(new VDataSource_ds(empty.fSource, VString("a"), 0), false);
    // A null object is told apart from a wrong kind: it could have members, but there is nothing
    // to read from yet.
    EXPECT_EQ(onNull->GetValue(value), kDS_NoTarget);
    EXPECT_EQ(value.fKind, CV_Undefined);
    // The parent errors are dropped, not reported.
    EXPECT_TRUE(ovak::VErrorContext::Current().IsEmpty());
}

TEST(MemberDataSource, WritesKeepTypesAndMakeMissingObjects)
{
    Parent holder(CV_Object);
    ovak::VRefPtr<VDataSource_ds> flag(new VDataSource_ds(holder.fSource, VString("flag"), 0), false);
    // A null object: a new one is made for the write and handed to the parent.
    ASSERT_EQ(flag->SetBool(false), kDS_OK);
    // This pointer is borrowed from the cell and used to the end of the test, so the later writes
    // must change this same object and not put another in its place.
    ovak::VJSONObject* o = ObjectOf(holder.fCell);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetCount(), 1);
    EXPECT_TRUE(o->GetProperty(VString("flag")).IsBool());

    // Each row sets a member to fBefore, writes fWritten through a source and expects fAfter.
    // fKeepType selects the option that lets the type already stored guide the write.
    struct Case {
        const char* fMember;
        ovak::VJSONValue fBefore;
        ovak::VJSONValue fWritten;
        bool fKeepType;
        ovak::VJSONValue fAfter;
    };
    // With the option on, 1.0 written over a bool becomes true and 0.0 becomes false, but 2.0 has
    // no bool form and is stored as a number. A bool written over the number 5.0 becomes 1.0. With
    // the option off, 1.0 simply replaces the bool.
    const Case cases[] = {
        {"flag", ovak::VJSONValue::Bool(false), ovak::VJSONValue(1.0), true, ovak::VJSONValue::Bool(true)},
        {"flag", ovak::VJSONValue::Bool(true), ovak::VJSONValue(0.0), true, ovak::VJSONValue::Bool(false)},
        {"flag", ovak::VJSONValue::Bool(false), ovak::VJSONValue(2.0), true, ovak::VJSONValue(2.0)},
        {"count", ovak::VJSONValue(5.0), ovak::VJSONValue::Bool(true), true, ovak::VJSONValue(1.0)},
        {"flag", ovak::VJSONValue::Bool(false), ovak::VJSONValue(1.0), false, ovak::VJSONValue(1.0)},
    };
    for (const Case& c : cases) {
        // Several rows share the member flag, so its starting value is set again each time and no
        // row depends on the one before.
        ASSERT_TRUE(o->SetProperty(VString(c.fMember), c.fBefore));
        ovak::VRefPtr<VDataSource_ds> member(
            new VDataSource_ds(holder.fSource, VString(c.fMember), c.fKeepType ? uint32_t(kDSOpt_BoolsAsNumbers) : 0u),
            false);
        VDSCell v;
        ASSERT_EQ(VJSONValueToCV_uninitialized(c.fWritten, v, 0), 0);
        EXPECT_EQ(member->SetValue(v, 0), kDS_OK);
        DisposeCV(&v);
        const ovak::VJSONValue after = o->GetProperty(VString(c.fMember));
        // IsBool tells a stored true from a stored 1.0, and the number tells 1.0 from 2.0, so both
        // checks are needed.
        EXPECT_EQ(after.IsBool(), c.fAfter.IsBool()) << c.fMember;
        EXPECT_EQ(after.GetNumber(), c.fAfter.GetNumber()) << c.fMember;
    }

    // An undefined value writes nothing.
    VDSCell undefined;
    std::memset(&undefined, 0, sizeof undefined);
    undefined.fKind = CV_Undefined;
    ovak::VRefPtr<VDataSource_ds> fresh(new VDataSource_ds(holder.fSource, VString("fresh"), 0), false);
    EXPECT_EQ(fresh->SetValue(undefined, 0), kDS_OK);
    EXPECT_FALSE(o->HasProperty(VString("fresh")));

    // A text read stays valid while the source lives (the source keeps it).
    ASSERT_TRUE(o->SetProperty(VString("label"), ovak::VJSONValue(VString("hello"))));
    ovak::VRefPtr<VDataSource_ds> label(new VDataSource_ds(holder.fSource, VString("label"), 0), false);
    VString text;
    ASSERT_EQ(label->GetString(text), kDS_OK);
    EXPECT_EQ(text.ToStdString(), "hello");
    int16_t length = 0;
    EXPECT_EQ(label->GetValueKind(length), CV_StrUnicode);
    // The clone has to find the same member by itself, so it is read again instead of relying on
    // the text that label fetched.
    ovak::VRefPtr<VDataSource> copy(label->Clone(), false);
    ASSERT_EQ(copy->GetString(text), kDS_OK);
    EXPECT_EQ(text.ToStdString(), "hello");
}
