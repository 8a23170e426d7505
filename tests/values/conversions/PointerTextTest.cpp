// Pointers shown as text: variables of each scope with and without an
// element, null pointers, fields, tables and subtable paths named from a
// real structure, and the elements of both pointer array kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "values/context/V8ZPointer.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/ValueText8Z.h"
#include "tests/values/support/SubtableBase.h"

using ovak::VString;
using Cell = champvar_template<256>;

namespace {

pointeurrec Variable(uint8_t inScope, const char* inName, int32_t inIndex = -1)
{
    pointeurrec r{};
    r.fIsVariable = 1;
    r.fKind = inScope;
    r.fName[0] = uint8_t(std::strlen(inName));
    std::memcpy(r.fName + 1, inName, r.fName[0]);
    r.fIndex = inIndex;
    return r;
}

pointeurrec Field(int16_t inTable, int16_t inField, std::initializer_list<int16_t> inPath = {})
{
    pointeurrec r{};
    const int16_t depth = int16_t(inPath.size());
    std::memcpy(r.fName, &inField, 2);
    std::memcpy(r.fName + 2, &inTable, 2);
    std::memcpy(r.fName + 4, &depth, 2);
    int i = 0;
    for (int16_t entry : inPath)
        std::memcpy(r.fName + 6 + 2 * i++, &entry, 2);
    return r;
}

Cell PointerCell(const pointeurrec& inRecord)
{
    Cell c;
    std::memset(&c, 0, sizeof c);
    c.fKind = CV_Pointer;
    cv_Set(c, kCVOffPayload, V8ZPointer::CreateFromLegacy(inRecord));   // the cell owns the count
    return c;
}

std::string PointerShown(const Cell& inCell, int32_t inPosition = -1)
{
    VString t("left over");
    wChampVarToString(&inCell, inPosition, t, 0, nullptr);
    return t.ToStdString();
}

std::string PointerText(const pointeurrec& inRecord)
{
    VString t;
    wPointerToString(&inRecord, t, nullptr);
    return t.ToStdString();
}

}  // namespace

TEST(PointerText, VariablesOfEachScopeAndNull)
{
    struct Case {
        pointeurrec fRecord;
        const char* fText;
    };
    const Case cases[] = {
        {Variable(1, "vN"), "->vN"},
        {Variable(0, "count", 3), "->$count{3}"},
        {Variable(2, "shared"), "-><>shared"},
        {Variable(2, "list", 0), "-><>list{0}"},
    };
    for (const Case& c : cases) {
        Cell cell = PointerCell(c.fRecord);
        EXPECT_EQ(PointerShown(cell), c.fText);
        EXPECT_EQ(PointerText(c.fRecord), c.fText);
        DisposeCV(&cell);
    }
    V8ZPointer* p = V8ZPointer::CreateFromLegacy(Variable(0, "count", 3));
    VString t;
    p->ToString(nullptr, t, false);
    EXPECT_EQ(t.ToStdString(), "$count{3}");
    p->Release();

    V8ZPointer::ToString(nullptr, nullptr, t);
    EXPECT_EQ(t.ToStdString(), "Nil");
    wPointerToString(nullptr, t, nullptr);
    EXPECT_EQ(t.ToStdString(), "Nil");
    EXPECT_EQ(PointerText(Variable(1, "")), "Nil");   // the nil record

    // A legacy pointer cell holds its record in a handle; none, or one too
    // short for a record, is the null pointer.
    Cell legacy;
    std::memset(&legacy, 0, sizeof legacy);
    legacy.fKind = CV_LegacyPtr;
    EXPECT_EQ(PointerShown(legacy), "Nil");
    char** h = nouvhandle(int32_t(sizeof(pointeurrec)));
    pointeurrec r = Variable(1, "vN", 2);
    std::memcpy(*h, &r, sizeof r);
    cv_Set<char**>(legacy, kCVOffPayload, h);
    EXPECT_EQ(PointerShown(legacy), "->vN{2}");
    ASSERT_EQ(sethsize(h, 10), 0);
    EXPECT_EQ(PointerShown(legacy), "Nil");
    effhandle(h);
}

class PointerFieldText : public values_test::SubtableBase {};

TEST_F(PointerFieldText, FieldsTablesAndSubtablePaths)
{
    struct Case {
        pointeurrec fRecord;
        const char* fText;
    };
    const Case cases[] = {
        {Field(1, 2), "->[Clients]Code"},
        {Field(2, 0), "->[Invoices]"},
        {Field(0, 1), "->[]"},
        {Field(2, 2, {2}), "->[Invoices]Lines'Qty"},
        // The path stops at a field that is no subtable.
        {Field(2, 2, {2, 1}), "->[Invoices]Lines'Qty"},
        // A path on a field that is no subtable is not followed.
        {Field(1, 1, {2}), "->[Clients]Name"},
    };
    for (const Case& c : cases) {
        Cell cell = PointerCell(c.fRecord);
        EXPECT_EQ(PointerShown(cell), c.fText);
        DisposeCV(&cell);
    }
}

TEST(PointerText, ElementsOfPointerArrays)
{
    for (uint8_t kind : {uint8_t(CV_PointerArray), uint8_t(CV_LegacyPtrArray)}) {
        Cell array;
        std::memset(&array, 0, sizeof array);
        ASSERT_EQ(NewArray(&array, kind, 0, 2), kCV_OK);
        Cell element = PointerCell(Variable(0, "x", 1));
        ASSERT_EQ(SetArrayCVElem(&array, 1, -1, &element, kCVSetConvert), kCV_OK);
        DisposeCV(&element);
        EXPECT_EQ(PointerShown(array, 1), "->$x{1}") << int(kind);
        EXPECT_EQ(PointerShown(array, 2), "Nil") << int(kind);
        EXPECT_EQ(PointerShown(array, 3), "") << int(kind);
        DisposeCV(&array);
    }
}
