// Sort-order operators written in method lines: `>` sorts ascending and `<`
// descending, for the one-key sort, the multi-key sort and the search in a
// sorted array. The operator reaches the command as the operator token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

using interp_test::Harness;

namespace {

// Copies elements 1 to the array's count, leaving element 0 out. A missing variable or one that is
// no array gives an empty vector, so the caller's comparison fails instead of reading a null cell.
std::vector<double> sol_Longs(Harness& h, const char* inName)
{
    std::vector<double> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
        out.push_back(GetRealFromArray(*cell, i));
    return out;
}

// Each aV value is ten times the aK value at its index, so a pair that was split by a sort shows
// at once. The closing newline lets a case append its own line.
const char* const sol_kArrays =
    "Declare longint array(aK;4)\naK{1}:=3\naK{2}:=1\naK{3}:=4\naK{4}:=2\n"
    "Declare longint array(aV;4)\naV{1}:=30\naV{2}:=10\naV{3}:=40\naV{4}:=20\n";

}  // namespace

TEST(SortOperatorLines, OrderFollowsTheOperator)
{
    // In the first two cases aV is not passed and must keep 30, 10, 40, 20. With both arrays, the
    // operator may follow either one, and without an operator the order is ascending.
    struct Case {
        const char* fLine;
        std::vector<double> fKeys;
        std::vector<double> fValues;
    } cases[] = {
        {"Sort arrays(aK;<)", {4, 3, 2, 1}, {30, 10, 40, 20}},
        {"Sort arrays(aK;>)", {1, 2, 3, 4}, {30, 10, 40, 20}},
        {"Sort arrays(aK;aV;<)", {4, 3, 2, 1}, {40, 30, 20, 10}},
        {"Sort arrays(aK;<;aV)", {4, 3, 2, 1}, {40, 30, 20, 10}},
        {"Sort arrays(aK;aV)", {1, 2, 3, 4}, {10, 20, 30, 40}},
        {"Sort arrays on keys(aK;<;aV)", {4, 3, 2, 1}, {40, 30, 20, 10}},
        {"Sort arrays on keys(aK;>;aV)", {1, 2, 3, 4}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        Harness h;
        // A nonzero result ends the whole test here, so the later cases do not run.
        ASSERT_EQ(h.Run(std::string(sol_kArrays) + c.fLine), 0) << c.fLine;
        EXPECT_EQ(sol_Longs(h, "aK"), c.fKeys) << c.fLine;
        EXPECT_EQ(sol_Longs(h, "aV"), c.fValues) << c.fLine;
    }
}

TEST(SortOperatorLines, MultiKeySortWithMixedOrders)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(a1;4)\na1{1}:=2\na1{2}:=1\na1{3}:=2\na1{4}:=1\n"
                    "Declare longint array(a2;4)\na2{1}:=5\na2{2}:=6\na2{3}:=7\na2{4}:=8\n"
                    "Sort arrays on keys(a1;>;a2;<)"),
              0);
    EXPECT_EQ(sol_Longs(h, "a1"), (std::vector<double>{1, 1, 2, 2}));
    // The rows with a1 = 1 hold 6 and 8, those with a1 = 2 hold 5 and 7; each group descends by
    // itself.
    EXPECT_EQ(sol_Longs(h, "a2"), (std::vector<double>{8, 6, 7, 5}));
}

TEST(SortOperatorLines, FindingInADescendingArray)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(aL;4)\naL{1}:=9\naL{2}:=6\naL{3}:=6\naL{4}:=1\n"
                    "vF:=Find in sorted array(aL;6;<;vPos;vLast)\n"
                    "vG:=Find in sorted array(aL;1;<;vPos2)"),
              0);
    EXPECT_TRUE(h.Bool("vF"));
    // The value 6 stands at 2 and 3, so the two variables receive the first and last positions.
    EXPECT_EQ(h.Real("vPos"), 2);
    EXPECT_EQ(h.Real("vLast"), 3);
    EXPECT_TRUE(h.Bool("vG"));
    EXPECT_EQ(h.Real("vPos2"), 4);
}
