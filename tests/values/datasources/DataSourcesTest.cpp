// The data-source kinds: cell views, variables and elements with their
// stamps, method parameters, elements of arrays, collections and BLOBs,
// pointer targets kept until recomputed, and expressions evaluated once.
#include <gtest/gtest.h>

#include "../calling/LinkBuilder.h"
#include "values/context/V8ZPointer.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/run/VInterpreterLoop.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/datasources/VDataSources.h"
#include "values/DataSourceMember8Z.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStorageLocker.h"

using namespace dstest;

namespace {
// Builds a longint array whose elements 1 to n take the given values. Element 0 also exists but is
// not set here, and reads as 0 in the tests below. The caller disposes of the cell or hands it to
// Define.
Cell LongArray(std::vector<int32_t> inValues)
{
    Cell a = Undefined();
    EXPECT_EQ(NewLongArray(&a, int(inValues.size())), 0);
    for (size_t i = 0; i < inValues.size(); ++i) {
        Cell v = Long(inValues[i]);
        // Vector positions count from 0 and array elements from 1, hence the shift; without it the
        // first value would land in element 0.
        EXPECT_EQ(SetArrayCVElem(&a, int(i + 1), -1, &v, 0), 0);
    }
    return a;
}
}  // namespace

TEST(DataSources, CellViewsAndNull)
{
    Cell c = Bool(true);
    VDataSource_value v(&c, false, kDSOpt_Convert);
    int32_t l = 5;
    // A failed read still writes its result: the 5 set before becomes 0, and the date below is
    // zeroed too. Callers must look at the returned code, since 0 can also be a real value.
    EXPECT_EQ(v.GetLong(l), kDS_WrongKind);
    EXPECT_EQ(l, 0);
    // The same cell read with another option: true now answers 1 instead of the wrong-kind code.
    VDataSource_value numbers(&c, false, kDSOpt_BoolsAsNumbers);
    EXPECT_EQ(numbers.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 1);
    datum d{1, 1, 1};
    EXPECT_EQ(v.GetDate(d), kDS_WrongKind);
    EXPECT_EQ(d.year, 0);

    VDataSource_const_value k(&c, 0);
    EXPECT_EQ(k.SetLong(1), kDS_ReadOnly);
    EXPECT_FALSE(k.CanChangeValue());

    VDataSource_null n;
    Cell out;
    EXPECT_EQ(n.GetValue(out), kDS_NoTarget);
    EXPECT_EQ(out.fKind, CV_Undefined);
    EXPECT_EQ(n.SetLong(1), kDS_ReadOnly);
    // CanChangeValue answers true here although SetLong has just been refused, so for a null
    // source it does not predict whether a write succeeds.
    EXPECT_TRUE(n.CanChangeValue());

    Cell blob = Undefined();
    VDataSource_value b(&blob, true, 0);
    // Writing no bytes is valid: the undefined cell becomes a BLOB whose handle is null. Code that
    // reads such a cell has to expect a null handle.
    EXPECT_EQ(b.SetBlobData(nullptr, 0), kDS_OK);
    EXPECT_EQ(blob.fKind, CV_Blob);
    EXPECT_EQ(cv_Get<char**>(blob, kCVOffBlobHandle), nullptr);
    // The size is above the 32-bit limit of 2147483647 and must be refused before the data is
    // touched, because the literal passed here has only two bytes.
    EXPECT_EQ(b.SetBlobData("x", 3000000000LL), kDS_NoMemory);
    EXPECT_EQ(b.SetVValue(nullptr, kDSOpt_HandOver), kDS_OK);
}

TEST(DataSources, VariableBoundBeforeItExistsAndItsStamp)
{
    LinkBuilder b;
    unsigned char name[256];
    PascalName("vLater", name);
    // The data source holds on to the name and not to a variable, so it can be made before the
    // variable exists. Until then reads find no target and the stamp is 0; the first write creates
    // the variable.
    VDataSource_variable ds(&b.fContext, 1, name, kDSOpt_Convert);
    Cell out;
    EXPECT_EQ(ds.GetValue(out), kDS_NoTarget);
    EXPECT_EQ(ds.GetStamp(), 0u);
    EXPECT_EQ(ds.SetLong(9), kDS_OK);
    int32_t l = 0;
    EXPECT_EQ(ds.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 9);
    uint32_t s = ds.GetStamp();
    EXPECT_EQ(ds.SetLong(9), kDS_OK);   // the same value: no change
    EXPECT_EQ(ds.GetStamp(), s);
    // Forces a new stamp without a new value, so that whoever compares stamps takes the variable
    // as changed.
    ds.TouchStamp();
    EXPECT_NE(ds.GetStamp(), s);
}

TEST(DataSources, ArrayVariableElementsAndCurrentElement)
{
    LinkBuilder b;
    b.fServices.Define(1, "aList", LongArray({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    unsigned char name[256];
    PascalName("aList", name);
    VDataSource_variable whole(&b.fContext, 1, name, kDSOpt_Convert);
    // A number assigned to an array variable selects that element.
    EXPECT_EQ(whole.SetLong(3), kDS_OK);
    Variable* v = b.fServices.Find(1, "aList");
    // Only the selection moved: element 3 still holds its 30, so the assigned number was not
    // stored in the array.
    EXPECT_EQ(GetArrayCurrentIndex(v->fValue), 3);
    EXPECT_EQ(GetLongFromArray(v->fValue, 3), 30);

    // Index -2 stands for the current element. It is looked up at each read, so after the whole
    // variable is set to 1 the same data source answers 10 instead of 30.
    VDataSource_variable current(&b.fContext, 1, name, -2, -1, kDSOpt_Convert);
    int32_t l = 0;
    EXPECT_EQ(current.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 30);
    EXPECT_EQ(whole.SetLong(1), kDS_OK);
    EXPECT_EQ(current.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 10);

    VDataSource_variable element(&b.fContext, 1, name, 7, -1, kDSOpt_Convert);
    uint32_t s = element.GetStamp();
    EXPECT_EQ(element.SetLong(700), kDS_OK);
    EXPECT_EQ(GetLongFromArray(v->fValue, 7), 700);
    EXPECT_NE(element.GetStamp(), s);
    // The array has ten elements, so index 11 is the first one past the end; reading it is an
    // error and does not enlarge the array.
    VDataSource_variable outside(&b.fContext, 1, name, 11, -1, kDSOpt_Convert);
    EXPECT_EQ(outside.GetLong(l), kDS_OutOfRange);
    int16_t length = 0;
    // An element answers the kind of its value, CV_Long, and not the kind of the array that holds
    // it.
    EXPECT_EQ(element.GetValueKind(length), CV_Long);
}

TEST(DataSources, MethodParameters)
{
    LinkBuilder b;
    // The first cell is slot 0 and comes before the parameters, so Long(5) is $1 and there is no
    // $2.
    b.MethodParameters({Undefined(), Long(5)});
    b.fMethodParameters[1].fSpare = 1;   // declared
    VDataSource_parameter p(&b.fBlock, 1, kDSOpt_Convert);
    VDataSource_parameter above(&b.fBlock, 2, kDSOpt_Convert);
    int16_t length = 0;
    // A parameter beyond those passed can be named without failing: its kind is undefined, and
    // reading it finds no target.
    EXPECT_EQ(above.GetDefinedKind(length), CV_Undefined);
    Cell out;
    EXPECT_EQ(above.GetValue(out), kDS_NoTarget);
    EXPECT_FALSE(p.CanChangeKind());
    // A declared parameter keeps its kind, so an array is refused. CV_Variant is accepted and
    // lifts the restriction, after which the kind may change; the value 5 survives the
    // redefinition.
    EXPECT_EQ(p.Redefine(CV_LongArray, 0), kDS_NotAllowed);
    EXPECT_EQ(p.Redefine(CV_Variant, 0), kDS_OK);
    EXPECT_TRUE(p.CanChangeKind());
    int32_t l = 0;
    EXPECT_EQ(p.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 5);
}

TEST(DataSources, ElementsOfArraysCollectionsAndBlobs)
{
    LinkBuilder b;
    b.fServices.Define(1, "aThree", LongArray({1, 2, 3}));
    unsigned char name[256];
    PascalName("aThree", name);
    // Made on the heap because this test gives up its reference with Release below while the
    // element sources made from it are still in scope.
    auto* parent = new VDataSource_variable(&b.fContext, 1, name, kDSOpt_Convert);
    ovak::VRefPtr<VDataSource_element> e0(VDataSource_element::CreateWithIndex(parent, 0, false, 4), false);
    ovak::VRefPtr<VDataSource_element> e4(VDataSource_element::CreateWithIndex(parent, 4, false, 4), false);
    int32_t l = -1;
    // Element 0 is a valid target and holds 0, though only elements 1 to 3 were given values. The
    // first index out of range is 4.
    EXPECT_EQ(e0->GetLong(l), kDS_OK);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(e4->GetLong(l), kDS_OutOfRange);

    EXPECT_EQ(parent->SetLong(2), kDS_OK);
    ovak::VRefPtr<VDataSource_element> index(
        VDataSource_element::CreateWithSpecialIndex(parent, VDataSource_element::kCurrentIndexMode, 4), false);
    EXPECT_EQ(index->GetLong(l), kDS_OK);
    EXPECT_EQ(l, 2);
    uint32_t s = parent->GetStamp();
    EXPECT_EQ(index->SetLong(3), kDS_OK);
    EXPECT_EQ(GetArrayCurrentIndex(b.fServices.Find(1, "aThree")->fValue), 3);
    EXPECT_NE(parent->GetStamp(), s);
    EXPECT_EQ(index->SetBool(true), kDS_WrongKind);
    parent->Release();

    // A BLOB of three bytes.
    Cell blob = Undefined();
    VDataSource_value bv(&blob, true, 4);
    EXPECT_EQ(bv.SetBlobData("abc", 3), kDS_OK);
    // BLOB indexes count from 0, so 2 is 'c' and 3 is past the end. The parent is a local variable
    // here; the elements are declared after it and so are destroyed before it.
    ovak::VRefPtr<VDataSource_element> byte2(VDataSource_element::CreateWithIndex(&bv, 2, false, 4), false);
    ovak::VRefPtr<VDataSource_element> byte3(VDataSource_element::CreateWithIndex(&bv, 3, false, 4), false);
    EXPECT_EQ(byte2->GetLong(l), kDS_OK);
    EXPECT_EQ(l, 'c');
    // Only the low byte is kept: 300 is 256 + 44, and 44 is stored without an error.
    EXPECT_EQ(byte2->SetLong(300), kDS_OK);
    EXPECT_EQ(uint8_t((*cv_Get<char**>(blob, kCVOffBlobHandle))[2]), 44);
    EXPECT_EQ(byte3->GetLong(l), kDS_OutOfRange);
    // The data sources are only views of the cell, so the test frees the BLOB itself.
    effcv(&blob);

    // A collection of 5 elements, with booleans as numbers.
    auto* array = new ovak::VJSONArray();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(array->Push(i == 0 ? ovak::VJSONValue::Bool(false) : ovak::VJSONValue(double(i * 7))));
    Cell col = Undefined();
    col.fKind = CV_Collection;
    // The cell takes over the reference from creation, and effcv at the end releases it. The array
    // pointer stays usable for the checks because the cell lives until then.
    cv_Set<void*>(col, kCVOffPayload, array);
    VDataSource_value cv(&col, false, 4);
    ovak::VRefPtr<VDataSource_element> c5(VDataSource_element::CreateWithIndex(&cv, 5, true, 4), false);
    EXPECT_EQ(c5->GetLong(l), kDS_OutOfRange);
    // Index 5 is just past the last element, 4. Writing there is refused and does not append.
    EXPECT_EQ(c5->SetLong(1), kDS_OutOfRange);
    ovak::VRefPtr<VDataSource_element> c0(
        VDataSource_element::CreateWithIndex(&cv, 0, true, 4 | kDSOpt_BoolsAsNumbers), false);
    ovak::VRefPtr<VDataSource_element> c1(
        VDataSource_element::CreateWithIndex(&cv, 1, true, 4 | kDSOpt_BoolsAsNumbers), false);
    // The element was false and gets the number 1: it becomes true and stays a boolean. In the
    // other direction, true written over the number 7 is stored as the number 1.
    EXPECT_EQ(c0->SetLong(1), kDS_OK);
    EXPECT_TRUE(array->GetAt(0).IsTrue());
    EXPECT_EQ(c1->SetBool(true), kDS_OK);
    EXPECT_TRUE(array->GetAt(1).IsNumber());
    EXPECT_EQ(array->GetAt(1).GetNumber(), 1.0);
    // With false as the third argument the index is not a subscript, and a collection accepts only
    // subscripts, so even a valid index is refused.
    ovak::VRefPtr<VDataSource_element> notSub(VDataSource_element::CreateWithIndex(&cv, 1, false, 4), false);
    EXPECT_EQ(notSub->SetLong(1), kDS_WrongKind);
    effcv(&col);
}

TEST(DataSources, PointerKeepsItsTargetUntilRecomputed)
{
    LinkBuilder b;
    b.fServices.Define(1, "vA", Long(1));
    b.fServices.Define(1, "vB", Long(2));
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fKind = 1;
    PascalName("vA", r.fName);
    // -1 in both index fields makes this a pointer to the variable itself and not to an element.
    r.fIndex = -1;
    r.fExtra = -1;
    Cell ptr = Undefined();
    ptr.fKind = CV_Pointer;
    cv_Set<void*>(ptr, kCVOffPayload, V8ZPointer::CreateFromLegacy(r));
    b.fServices.Define(1, "vPtr", ptr);
    unsigned char name[256];
    PascalName("vPtr", name);
    auto* source = new VDataSource_variable(&b.fContext, 1, name, 4);
    VDataSource_pointer p(source, 4);
    // The pointer source still reads this variable when it is recomputed, so it has to hold a
    // reference of its own; the test's reference ends here.
    source->Release();
    int32_t l = 0;
    EXPECT_EQ(p.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 1);

    PascalName("vB", r.fName);
    Cell other = Undefined();
    other.fKind = CV_Pointer;
    cv_Set<void*>(other, kCVOffPayload, V8ZPointer::CreateFromLegacy(r));
    // Replaces the pointer held by vPtr, but p resolved its target at the first read and goes on
    // reading vA. Code that changes a pointer must call Recompute for its dependants to notice.
    b.fServices.Define(1, "vPtr", other);
    EXPECT_EQ(p.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 1);   // the old target
    p.Recompute(0);
    EXPECT_EQ(p.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 2);
    // Its source pointer is the pointer the variable holds now.
    ovak::VRefPtr<V8ZPointer> held = ovak::AdoptRef(p.RetainSourcePointer());
    ASSERT_TRUE(held);
    EXPECT_EQ(held.Get(), static_cast<V8ZPointer*>(cv_Get<void*>(other, kCVOffPayload)));

    Cell nil = Undefined();
    // The payload stays null, which makes this cell a nil pointer. Reading through it finds no
    // target, writing is refused as read-only, and there is no source pointer to retain.
    nil.fKind = CV_Pointer;
    VDataSource_value nilSource(&nil, false, 4);
    VDataSource_pointer q(&nilSource, 4);
    Cell out;
    EXPECT_EQ(q.GetValue(out), kDS_NoTarget);
    EXPECT_EQ(q.SetLong(1), kDS_ReadOnly);
    EXPECT_EQ(q.RetainSourcePointer(), nullptr);
}

TEST(DataSources, ExpressionEvaluatesOncePerStamp)
{
    LinkBuilder b;
    calcrec** f = reinterpret_cast<calcrec**>(nouvhandle(32, 0));
    VDataSource_expression e(&b.fContext, f, false, 0);
    // The formula is disposed of before the first evaluation, so the expression must have made its
    // own copy; keeping this handle would leave it with freed memory.
    effhandle(reinterpret_cast<char**>(f));
    // Set after the expression was constructed and still the value it returns: evaluation waits
    // for the first read. The second read below uses the kept result, hence one run.
    b.fServices.fNextResult = Long(4);
    int32_t l = 0;
    EXPECT_EQ(e.GetLong(l), kDS_OK);
    EXPECT_EQ(e.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(b.fServices.fRuns, 1);
    uint32_t s = e.GetStamp();
    e.TouchStamp();
    // The run count is already 2 before another read, so TouchStamp evaluates at once and does not
    // merely mark the result as old.
    EXPECT_EQ(b.fServices.fRuns, 2);
    EXPECT_NE(e.GetStamp(), s);
    EXPECT_EQ(e.SetLong(1), kDS_ReadOnly);

    b.fServices.fNextError = 12;
    e.TouchStamp();
    Cell out;
    // A failed evaluation does not fail the read: it answers kDS_OK with an undefined value, and
    // the error number has to be asked for separately.
    EXPECT_EQ(e.GetValue(out), kDS_OK);
    EXPECT_EQ(out.fKind, CV_Undefined);
    EXPECT_EQ(e.GetLastExecutionError(), 12);

    // With true as the third argument a failure is returned as a text that contains the error
    // number, so it can be displayed where a value was expected.
    VDataSource_expression text(&b.fContext, nullptr, true, 0);
    EXPECT_EQ(text.GetValue(out), kDS_OK);
    EXPECT_EQ(out.fKind, CV_StrUnicode);
    EXPECT_NE(AsText(out).find("12"), std::string::npos);
}

TEST(DataSources, ChildrenOfObjectsAndCollections)
{
    // An object: its members in name order, each read through its own
    // data source; shared, the locker comes first; a null object: none.
    Cell cell = Undefined();
    VDataSource_value source(&cell, true, 4);
    auto object = ovak::AdoptRef(new ovak::VJSONObject());
    ASSERT_TRUE(object->SetPropertyAsString(ovak::VString("zeta"), ovak::VString("last")));
    ASSERT_TRUE(object->SetPropertyAsNumber(ovak::VString("alpha"), 1));
    ASSERT_TRUE(object->SetPropertyAsNumber(ovak::VString("Mid"), 2));
    ASSERT_EQ(source.SetJSONObject(object.Get()), kDS_OK);
    std::vector<ovak::VRefPtr<VDataSource>> children;
    source.CreateChildrenDataSources(1, true, children);   // the limit is for elements only
    // Names the current children: the member name for data sources of object members, "#" for the
    // others, such as collection elements. The vector is captured by reference, so each call sees
    // the children made last.
    auto names = [&children] {
        std::vector<std::string> out;
        for (auto& child : children)
            if (auto* member = dynamic_cast<VDataSource_ds*>(child.Get()))
                out.push_back(member->GetMemberName().ToStdString());
            else
                out.push_back("#");
        return out;
    };
    // Case does not count in this order: "Mid" comes between "alpha" and "zeta", where a
    // comparison of character codes would put it first.
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Mid", "zeta"}));   // the language's order
    ovak::VString text;
    EXPECT_EQ(children[2]->GetString(text), kDS_OK);
    EXPECT_EQ(text.ToStdString(), "last");
    children.clear();
    auto locker = ovak::AdoptRef(new ovak::VStorageLocker());
    object->SetStorage(locker.Get());
    source.CreateChildrenDataSources(100, true, children);
    EXPECT_EQ(names(), (std::vector<std::string>{"__LockerID", "alpha", "Mid", "zeta"}));
    children.clear();
    object->SetStorage(nullptr);
    ASSERT_EQ(source.SetJSONObject(nullptr), kDS_OK);
    source.CreateChildrenDataSources(100, true, children);
    EXPECT_TRUE(children.empty());

    // A collection: its length, then its elements up to the limit (the
    // element at the limit excluded).
    auto collection = ovak::AdoptRef(new ovak::VJSONArray());
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(collection->Push(ovak::VJSONValue(double(10 * i))));
    ASSERT_EQ(source.SetJSONArray(collection.Get()), kDS_OK);
    source.CreateChildrenDataSources(3, true, children);
    // The limit of 3 allows elements 0, 1 and 2, holding 0, 10 and 20, which makes four children
    // with the length. The length still counts all 5 elements, whatever the limit.
    EXPECT_EQ(names(), (std::vector<std::string>{"length", "#", "#", "#"}));
    int32_t value = -1;
    EXPECT_EQ(children[0]->GetLong(value), kDS_OK);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(children[3]->GetLong(value), kDS_OK);
    EXPECT_EQ(value, 20);
    // The children read through the source and its cell, so they are dropped before the cell is
    // freed.
    children.clear();
    effcv(&cell);
}

TEST(DataSources, ChildrenOfArraysBlobsAndPointers)
{
    LinkBuilder b;
    b.fServices.Define(1, "aThree", LongArray({4, 5, 6}));
    b.fServices.Define(1, "vTarget", Long(9));
    unsigned char name[256];
    PascalName("aThree", name);
    ovak::VRefPtr<VDataSource_variable> array(new VDataSource_variable(&b.fContext, 1, name, 4), false);
    std::vector<ovak::VRefPtr<VDataSource>> children;
    // The current index first, then elements 0 to 3.
    array->CreateChildrenDataSources(100, true, children);
    ASSERT_EQ(children.size(), 5u);
    std::vector<int32_t> values;
    for (auto& child : children) {
        int32_t l = -1;
        EXPECT_EQ(child->GetLong(l), kDS_OK);
        values.push_back(l);
    }
    // The first 0 is the current index, as nothing is selected yet; the second is element 0,
    // followed by the three values.
    EXPECT_EQ(values, (std::vector<int32_t>{0, 0, 4, 5, 6}));
    // The limit is the last index shown.
    children.clear();
    // With false there is no child for the current index, so a limit of 1 gives two children:
    // elements 0 and 1. For collections the same limit is exclusive and would give element 0 only.
    array->CreateChildrenDataSources(1, false, children);
    EXPECT_EQ(children.size(), 2u);

    // A BLOB: one child per byte up to the limit; an empty one: none.
    Cell blob = Undefined();
    VDataSource_value bv(&blob, true, 4);
    children.clear();
    bv.CreateChildrenDataSources(100, true, children);
    EXPECT_TRUE(children.empty());
    ASSERT_EQ(bv.SetBlobData("abcd", 4), kDS_OK);
    bv.CreateChildrenDataSources(100, true, children);
    ASSERT_EQ(children.size(), 4u);
    int32_t l = 0;
    EXPECT_EQ(children[3]->GetLong(l), kDS_OK);
    EXPECT_EQ(l, 'd');
    children.clear();
    bv.CreateChildrenDataSources(1, true, children);
    // The limit is inclusive for bytes too: 1 gives bytes 0 and 1.
    EXPECT_EQ(children.size(), 2u);
    children.clear();
    effcv(&blob);

    // A pointer: its target; a nil pointer and a plain value: none.
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fKind = 1;
    PascalName("vTarget", r.fName);
    r.fIndex = -1;
    r.fExtra = -1;
    Cell ptr = Undefined();
    ptr.fKind = CV_Pointer;
    cv_Set<void*>(ptr, kCVOffPayload, V8ZPointer::CreateFromLegacy(r));
    b.fServices.Define(1, "vPtr", ptr);
    PascalName("vPtr", name);
    ovak::VRefPtr<VDataSource_variable> pointer(new VDataSource_variable(&b.fContext, 1, name, 4), false);
    pointer->CreateChildrenDataSources(100, true, children);
    // Following the pointer gives a single child, which reads the value of vTarget and not the
    // pointer.
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetLong(l), kDS_OK);
    EXPECT_EQ(l, 9);
    children.clear();
    Cell nil = Undefined();
    nil.fKind = CV_Pointer;
    VDataSource_value nilSource(&nil, false, 4);
    nilSource.CreateChildrenDataSources(100, true, children);
    Cell number = Long(3);
    VDataSource_value numberSource(&number, false, 4);
    // Added to the same vector as the nil pointer's children, so the one check below covers both
    // sources.
    numberSource.CreateChildrenDataSources(100, true, children);
    EXPECT_TRUE(children.empty());
}

TEST(DataSources, ParameterOfAStackFrameFollowsItsFrame)
{
    VDBLanguageRoot root(nullptr);
    VDBLanguageContext_interpreted context(&root);
    // Two frames, each a method called with parameters of its own.
    Cell outerCells[] = {Undefined(), Long(10)};
    Cell innerCells[] = {Undefined(), Long(20), Long(21)};
    calcblock outer(&context), inner(&context);
    outer.fParameters = outerCells;
    outer.fParameterCount = 1;
    inner.fParameters = innerCells;
    inner.fParameterCount = 2;
    innerCells[2].fSpare = 1;   // $2 declared
    cctLink outerLink, innerLink;
    outerLink.fBlock = &outer;
    innerLink.fBlock = &inner;
    context.PushFrame(&outerLink, ovak::VString("outer"));
    // Read right after the push, since this answers the ID of the frame on top; after the next
    // push it would be the inner one.
    const uint32_t outerID = context.GetCurrentFrameID();
    context.PushFrame(&innerLink, ovak::VString("inner"));
    const uint32_t innerID = context.GetCurrentFrameID();

    // Bound to the outer frame by its ID, so it reads 10 although the inner frame is on top.
    VDataSource_contextParameter p1(&context, outerID, 1, 4);
    int32_t l = 0;
    EXPECT_EQ(p1.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 10);
    EXPECT_TRUE(p1.CanChangeKind());
    // Recompute moves the parameter to the frame whose ID it is given: the same object now reads
    // $1 of the inner call, 20.
    p1.Recompute(innerID);
    EXPECT_EQ(p1.GetLong(l), kDS_OK);
    EXPECT_EQ(l, 20);
    EXPECT_EQ(p1.SetString(ovak::VString("x")), kDS_OK);   // undeclared: takes the new kind
    EXPECT_EQ(AsText(innerCells[1]), "x");
    VDataSource_contextParameter p2(&context, innerID, 2, 4);
    EXPECT_FALSE(p2.CanChangeKind());
    // The real number is converted to the declared kind, so the cell remains a long integer.
    EXPECT_EQ(p2.SetReal(7.0), kDS_OK);
    EXPECT_EQ(innerCells[2].fKind, CV_Long);   // declared: keeps its kind
    // Out of range, or a frame that no longer runs: no target.
    VDataSource_contextParameter p3(&context, innerID, 3, 4);
    EXPECT_EQ(p3.GetLong(l), kDS_NoTarget);
    context.PopFrame();
    // The cells still exist as locals of this test, but the ID no longer names a running frame.
    // Each access looks the frame up again, which keeps it from reading parameters of a finished
    // call.
    EXPECT_EQ(p2.GetLong(l), kDS_NoTarget);
    EXPECT_EQ(p2.SetLong(1), kDS_NoTarget);
    EXPECT_FALSE(p2.CanChangeKind());
    // A formula can still be made after the frame is gone. It belongs to the caller, who disposes
    // of it.
    calcrec** formula = p2.CreateFormula();
    EXPECT_NE(formula, nullptr);
    DisposeFormula(formula);
    context.PopFrame();
    // This cell became a text through SetString and now owns storage. The frames do not free their
    // parameter cells, so the test has to; the other cells hold plain numbers.
    effcv(&innerCells[1]);
}

// The pointer of an element at a fixed index: the parent's pointer made a
// pointer to that element (then to an element of a two-dimensional array);
// none past two indexes, for an index read from a source, for the current
// element and for a subscript. The base pointer of an element pointer is
// the whole variable's.
TEST(DataSources, ElementPointersAndBasePointers)
{
    LinkBuilder b;
    b.fServices.Define(1, "aList", LongArray({10, 20, 30}));
    unsigned char name[256];
    PascalName("aList", name);
    VDataSource_variable whole(&b.fContext, 1, name, kDSOpt_Convert);
    ovak::VRefPtr<V8ZPointer> wholePointer = ovak::AdoptRef(whole.RetainSourcePointer());
    ASSERT_TRUE(wholePointer);
    // GetLegacyPointer fills a copy, which is reused for each pointer below. An index of -1 means
    // that the pointer names no element.
    pointeurrec record;
    wholePointer->GetLegacyPointer(record);
    ASSERT_EQ(int32_t(record.fIndex), -1);

    ovak::VRefPtr<VDataSource_element> e3(VDataSource_element::CreateWithIndex(&whole, 3, false, 4), false);
    ovak::VRefPtr<V8ZPointer> p3 = ovak::AdoptRef(e3->RetainSourcePointer());
    ASSERT_TRUE(p3);
    p3->GetLegacyPointer(record);
    EXPECT_EQ(int32_t(record.fIndex), 3);
    EXPECT_EQ(p3->GetSecondIndex(), -1);
    // The pointer is put together from the two indexes alone: aList has only three elements, and
    // they are numbers and not rows, yet element 5 of element 3 gets its pointer.
    ovak::VRefPtr<VDataSource_element> e35(VDataSource_element::CreateWithIndex(e3.Get(), 5, false, 4), false);
    ovak::VRefPtr<V8ZPointer> p35 = ovak::AdoptRef(e35->RetainSourcePointer());
    ASSERT_TRUE(p35);
    p35->GetLegacyPointer(record);
    EXPECT_EQ(int32_t(record.fIndex), 3);
    EXPECT_EQ(p35->GetSecondIndex(), 5);
    ovak::VRefPtr<VDataSource_element> e351(VDataSource_element::CreateWithIndex(e35.Get(), 1, false, 4), false);
    // A pointer has room for two indexes, so the third level has none. CreateElementPointer
    // refuses in the same way when it is called on a pointer that already has both.
    EXPECT_EQ(e351->RetainSourcePointer(), nullptr);
    EXPECT_EQ(p35->CreateElementPointer(1), nullptr);

    ovak::VRefPtr<VDataSource_element> subscript(VDataSource_element::CreateWithIndex(&whole, 2, true, 4), false);
    EXPECT_EQ(subscript->RetainSourcePointer(), nullptr);
    ovak::VRefPtr<VDataSource_element> current(
        VDataSource_element::CreateWithSpecialIndex(&whole, VDataSource_element::kCurrentElementMode, 4), false);
    EXPECT_EQ(current->RetainSourcePointer(), nullptr);
    ovak::VRefPtr<VDataSource_element> byIndex(VDataSource_element::CreateWithIndexSource(&whole, e3.Get(), false, 4),
                                               false);
    EXPECT_EQ(byIndex->RetainSourcePointer(), nullptr);

    // Base pointers: the element's is a new pointer without indexes; the
    // whole variable's is itself.
    ovak::VRefPtr<V8ZPointer> base = ovak::AdoptRef(p35->RetainBasePointer());
    ASSERT_TRUE(base);
    base->GetLegacyPointer(record);
    EXPECT_EQ(int32_t(record.fIndex), -1);
    EXPECT_EQ(base->GetSecondIndex(), -1);
    // The base was newly made, so it is compared by target and not by address. The base of a
    // pointer without indexes is the same object with one more reference, and there the addresses
    // must match.
    EXPECT_TRUE(V8ZPointer::Equal(nullptr, base.Get(), wholePointer.Get()));
    ovak::VRefPtr<V8ZPointer> same = ovak::AdoptRef(wholePointer->RetainBasePointer());
    EXPECT_EQ(same.Get(), wholePointer.Get());
    ovak::VRefPtr<V8ZPointer> field = ovak::AdoptRef(V8ZPointer::CreateFieldPointer(1, 2));
    ASSERT_TRUE(field);
    // A field has no elements, so no element pointer can be derived from it.
    EXPECT_EQ(field->CreateElementPointer(1), nullptr);
}
