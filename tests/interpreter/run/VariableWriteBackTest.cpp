// Array accessors write a grown or restructured array back into the
// interpreted context's variable store: the store must take the cell over
// without freeing the storage it already holds (the accessor changed that
// very storage in place). Run under AddressSanitizer to see the fault itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "platform/core/VString.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSourceProxy.h"

using interp_test::Harness;

namespace {

constexpr uint8_t kProcessScope = 1;

std::vector<double> vwb_Elements(Harness& h, const char* inName)
{
    std::vector<double> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
        out.push_back(GetRealFromArray(*cell, i));
    return out;
}

}  // namespace

TEST(VariableWriteBack, GrownArrayKeepsItsStorage)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(aL;2)\naL{1}:=5\naL{2}:=6"), 0);
    {
        VDataSource_array array(&h.Context(), kProcessScope, ovak::VString("aL"));
        ASSERT_EQ(array.AddLong(7), kDS_OK);
        ASSERT_EQ(array.Flush(), kDS_OK);
        ASSERT_EQ(array.InsertElements(1, 1), kDS_OK);
        ASSERT_EQ(array.SetLong(1, 4), kDS_OK);
    }
    EXPECT_EQ(vwb_Elements(h, "aL"), (std::vector<double>{4, 5, 6, 7}));
    // The method goes on using (and at the end frees) the same storage.
    ASSERT_EQ(h.Run("aL{4}:=8\nDeclare longint array(aL;6)\nvN:=Array length(aL)"), 0);
    EXPECT_EQ(h.Real("vN"), 6);
    EXPECT_EQ(vwb_Elements(h, "aL"), (std::vector<double>{4, 5, 6, 8, 0, 0}));
}

TEST(VariableWriteBack, TwoDimensionalArrayResizedInPlace)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(a2;2;3)\na2{1}{1}:=9"), 0);
    {
        VDataSource_array array(&h.Context(), kProcessScope, ovak::VString("a2"));
        // Same row kind: nothing replaced; the rows grow in place, then one more row.
        ASSERT_EQ(array.Redefine2D(CV_LongArray, 0), kDS_OK);
        ASSERT_EQ(array.Resize2D(4, false), kDS_OK);
        ASSERT_EQ(array.InsertElements(3, 1), kDS_OK);
    }
    ASSERT_EQ(h.Run("vRows:=Array length(a2)\nvFirst:=a2{1}{1}\na2{1}{4}:=5\nvFourth:=a2{1}{4}\n"
                    "Declare longint array(a2;1;1)\nvAfter:=Array length(a2)"),
              0);
    EXPECT_EQ(h.Real("vRows"), 3);
    EXPECT_EQ(h.Real("vFirst"), 9);
    EXPECT_EQ(h.Real("vFourth"), 5);
    EXPECT_EQ(h.Real("vAfter"), 1);
}
