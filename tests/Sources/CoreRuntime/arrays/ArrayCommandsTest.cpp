// The array commands as method lines: declaring by kind (also with a string
// length and two dimensions), inserting, deleting, appending, copying,
// finding, counting, finding in sorted arrays and sorting parallel arrays on
// one or several keys, with the numbered errors of bad parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/ValueCall.h"
#include "InterpreterHarness.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

using interp_test::Harness;

namespace {

// Reads a variable's array into doubles whatever its element kind, so one helper serves integer
// and real arrays. A missing variable and one that is not an array both give an empty vector, as
// an empty array does; a test that must tell them apart checks the kind as well.
std::vector<double> Longs(Harness& h, const char* inName)
{
    std::vector<double> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    // Elements count from 1 up to and including the array's count, so a vector index is one less
    // than the element number.
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
        out.push_back(GetRealFromArray(*cell, i));
    return out;
}

// The text counterpart of Longs, with the same empty answer for a missing variable or one that is
// not an array.
std::vector<std::string> Texts(Harness& h, const char* inName)
{
    std::vector<std::string> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i) {
        // A new string for each element, so nothing read for one element carries over to the next.
        // The call's own result is dropped, so a failed read shows only through the text compared
        // by the test.
        ovak::VString s;
        (void)GetStringFromArrayWithFormat(*cell, i, s, 0, ovak::VString(), nullptr);
        out.push_back(s.ToStdString());
    }
    return out;
}

// Sets operator parameter n (1-based) of a prepared call to `<` or `>`.
void SetOperator(vctest::Call& ioCall, int32_t inCommand, int inNumber, uint8_t inCode)
{
    // Overwrites the first payload byte of an operator that Star() has already put in the call, so
    // it must run after the parameters are added and before Command. The number counts every
    // parameter, not only the operators: in array, operator, array, operator, the operators are 2
    // and 4.
    ioCall.Link(inCommand)->fParameters[inNumber - 1]->fPayload[0] = inCode;
}

}  // namespace

TEST(ArrayCommands, DeclaringByKindAndSize)
{
    // The size is what Array length must answer. With a string length the count is the last
    // argument, so (20;aX;3) gives 3; with two dimensions it is the number of rows, so (aX;2;3)
    // gives 2 and the kind is CV_Array2D, whatever the element kind.
    struct Case {
        const char* fLine;
        uint8_t fKind;
        int fSize;
    } cases[] = {
        {"Declare longint array(aX;0)", CV_LongArray, 0},    {"Declare real array(aX;2)", CV_RealArray, 2},
        {"Declare integer array(aX;1)", CV_ShortArray, 1},   {"Declare text array(aX;3)", CV_StrUnicodeArray, 3},
        {"Declare string array(20;aX;3)", CV_StrUnicodeArray, 3},
        {"Declare boolean array(aX;9)", CV_BoolArray, 9},    {"Declare date array(aX;1)", CV_DateArray, 1},
        {"Declare time array(aX;1)", CV_TimeArray, 1},       {"Declare object array(aX;1)", CV_ObjectArray, 1},
        {"Declare blob array(aX;1)", CV_BlobArray, 1},       {"Declare pointer array(aX;1)", CV_PointerArray, 1},
        {"Declare picture array(aX;1)", CV_PictArray, 1},    {"Declare longint array(aX;2;3)", CV_Array2D, 2},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps aX from starting with the kind and size of the case
        // before.
        Harness h;
        ASSERT_EQ(h.Run(std::string(c.fLine) + "\nvN:=Array length(aX)"), 0) << c.fLine;
        EXPECT_EQ(h.Kind("aX"), c.fKind) << c.fLine;
        EXPECT_EQ(h.Real("vN"), c.fSize) << c.fLine;
    }
}

TEST(ArrayCommands, RedeclaringResizesAndKeepsElements)
{
    Harness h;
    // Element 2 was never assigned and elements 4 and 5 are new, so all three must read 0, while 4
    // and 6 keep their places.
    ASSERT_EQ(h.Run("Declare longint array(aL;3)\naL{1}:=4\naL{3}:=6\nDeclare longint array(aL;5)"), 0);
    EXPECT_EQ(Longs(h, "aL"), (std::vector<double>{4, 0, 6, 0, 0}));
}

TEST(ArrayCommands, InsertingAndDeleting)
{
    Harness h;
    // Without a count one element goes in, before position 2: {1, 2, 3, 4} becomes {1, 0, 2, 3,
    // 4}.
    ASSERT_EQ(h.Run("Declare longint array(aL;4)\naL{1}:=1\naL{2}:=2\naL{3}:=3\naL{4}:=4\n"
                    "Insert array elements(aL;2)\nvA:=Array length(aL)"),
              0);
    EXPECT_EQ(h.Real("vA"), 5);
    EXPECT_EQ(Longs(h, "aL"), (std::vector<double>{1, 0, 2, 3, 4}));
    // Position 6 is one past the last of five elements, so the insertion extends the array to {1,
    // 0, 2, 3, 4, 0, 0}; deleting three from position 1 then leaves {3, 4, 0, 0}.
    ASSERT_EQ(h.Run("Insert array elements(aL;6;2)\nDelete array elements(aL;1;3)"), 0);
    EXPECT_EQ(Longs(h, "aL"), (std::vector<double>{3, 4, 0, 0}));
    // Without a count a single element is deleted, here the 4 at position 2.
    ASSERT_EQ(h.Run("Delete array elements(aL;2)"), 0);
    EXPECT_EQ(Longs(h, "aL"), (std::vector<double>{3, 0, 0}));
}

TEST(ArrayCommands, AppendingCreatesOrConverts)
{
    Harness h;
    // aNew and aN are not declared first, so the appended value decides what is created. aR
    // already has one element, which stays 0 ahead of the appended 2.
    ASSERT_EQ(h.Run("Append to array(aNew;\"first\")\nAppend to array(aNew;\"second\")\n"
                    "Declare real array(aR;1)\nAppend to array(aR;2)\nAppend to array(aN;3)"),
              0);
    EXPECT_EQ(h.Kind("aNew"), CV_StrUnicodeArray);
    EXPECT_EQ(Texts(h, "aNew"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Longs(h, "aR"), (std::vector<double>{0, 2}));
    // Only that aN became an array is required here; its exact numeric kind is left open.
    EXPECT_TRUE(IsArrayKind(h.Kind("aN")));
    EXPECT_EQ(Longs(h, "aN"), (std::vector<double>{3}));
}

TEST(ArrayCommands, ArrayCommandsInAMethodLoopChangeTheVariableItself)
{
    // Lines of a method run many times: the calls hand the array variable
    // itself, which grows past several allocations; the results and the
    // errors are those of the same commands run once.
    struct Case {
        const char* fMethod;
        const char* fArray;
        std::vector<double> fFirst;   // its first elements
        // Includes the elements declared before the loop: one declared and 3000 appended make
        // 3001.
        int fLength;
        // Covers the elements beyond the first three. Appending 1 to 5000 gives 5000 * 5001 / 2 =
        // 12502500; inserting 1 to 10 at the front and deleting three leaves 7 down to 1, which is
        // 28. The values are whole numbers or halves, so the doubles add up exactly.
        double fSum;
    } cases[] = {
        {"Declare longint array(aX;0)\nFor ($i;1;5000)\nAppend to array(aX;$i)\nEnd for",
         "aX",
         {1, 2, 3},
         5000,
         12502500},
        {"Declare longint array(aX;1)\nFor ($i;1;3000)\nAppend to array(aX;$i*2)\nEnd for",
         "aX",
         {0, 2, 4},
         3001,
         9003000},
        {"Declare real array(aX;0)\nFor ($i;1;2000)\nAppend to array(aX;$i/2)\nEnd for",
         "aX",
         {0.5, 1, 1.5},
         2000,
         1000500},
        {"Declare longint array($a;0)\nFor ($i;1;1000)\nAppend to array($a;$i)\nEnd for\nCopy array($a;aX)",
         "aX",
         {1, 2, 3},
         1000,
         500500},
        {"Declare longint array(aX;0)\nFor ($i;1;10)\nInsert array elements(aX;1)\naX{1}:=$i\nEnd for\n"
         "For ($i;1;3)\nDelete array elements(aX;1)\nEnd for",
         "aX",
         {7, 6, 5},
         7,
         28},
        {"Declare longint array(aX;0)\nvN:=0\nWhile (Array length(aX)<700)\nAppend to array(aX;vN)\nvN:=vN+1\n"
         "End while",
         "aX",
         {0, 1, 2},
         700,
         244650},
    };
    for (const Case& c : cases) {
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", c.fMethod);
        ASSERT_EQ(h.Run("m"), 0) << c.fMethod;
        const std::vector<double> values = Longs(h, c.fArray);
        // This check has to stop the test, since the next line takes the first three elements
        // without looking at the length.
        ASSERT_EQ(int(values.size()), c.fLength) << c.fMethod;
        EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 3), c.fFirst) << c.fMethod;
        double sum = 0;
        for (double v : values)
            sum += v;
        EXPECT_EQ(sum, c.fSum) << c.fMethod;
    }
    // Refused on the first turn (error 54), the variable left as it was.
    struct Failure {
        const char* fMethod;
        // Run on the same harness after the refused method, to read what the variable holds then.
        // For the two-dimensional arrays the expected 2 is the row count.
        const char* fCheck;
        double fValue;
    } failures[] = {
        {"Declare longint array(aX;2;3)\nFor ($i;1;3)\nAppend to array(aX;$i)\nEnd for", "vN:=Array length(aX)", 2},
        {"Declare longint array(aX;0)\nFor ($i;1;3)\nAppend to array(aX;\"t\")\nEnd for", "vN:=Array length(aX)", 0},
        {"vX:=5\nFor ($i;1;3)\nAppend to array(vX;$i)\nEnd for", "vN:=vX", 5},
        {"Declare longint array(aX;2;3)\nFor ($i;1;3)\nInsert array elements(aX;1)\nEnd for", "vN:=Array length(aX)",
         2},
    };
    for (const Failure& f : failures) {
        Harness h;
        h.DeclareMethods({"m"});
        h.AddMethod("m", f.fMethod);
        EXPECT_EQ(h.Run("m"), 54) << f.fMethod;
        // The check must itself end with 0, so the error 54 of the method may not carry over into
        // the next run.
        ASSERT_EQ(h.Run(f.fCheck), 0) << f.fMethod;
        EXPECT_EQ(h.Real("vN"), f.fValue) << f.fMethod;
    }
}

TEST(ArrayCommands, CopyingIsIndependent)
{
    Harness h;
    // aD starts as a longint array of seven elements, so the copy has to replace both kind and
    // size. The assignment to aS{1} after the copy shows that the two arrays share no elements.
    ASSERT_EQ(h.Run("Declare text array(aS;2)\naS{1}:=\"x\"\naS{2}:=\"y\"\nDeclare longint array(aD;7)\n"
                    "Copy array(aS;aD)\naS{1}:=\"changed\""),
              0);
    EXPECT_EQ(h.Kind("aD"), CV_StrUnicodeArray);
    EXPECT_EQ(Texts(h, "aD"), (std::vector<std::string>{"x", "y"}));
}

TEST(ArrayCommands, FindingAndCounting)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(aL;4)\naL{1}:=5\naL{2}:=7\naL{3}:=5\naL{4}:=9"), 0);
    // The optional last argument is the position to start from: from 2, the value 5 is found at 3
    // and counted once. A start of -1, or of 5 in an array of four, finds nothing: -1 for a
    // search, 0 for a count.
    struct Case {
        const char* fExpr;
        double fValue;
    } cases[] = {
        {"Find in array(aL;5)", 1},  {"Find in array(aL;5;2)", 3},  {"Find in array(aL;5;-1)", -1},
        {"Find in array(aL;8)", -1}, {"Find in array(aL;9;5)", -1}, {"Count in array(aL;5)", 2},
        {"Count in array(aL;5;2)", 1}, {"Count in array(aL;8)", 0}, {"Count in array(aL;5;-1)", 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(h.Run(std::string("vR:=") + c.fExpr), 0) << c.fExpr;
        EXPECT_EQ(h.Real("vR"), c.fValue) << c.fExpr;
    }
    ASSERT_EQ(h.Run("Declare text array(aS;3)\naS{1}:=\"pear\"\naS{2}:=\"apple\"\naS{3}:=\"plum\"\n"
                    "vT:=Find in array(aS;\"apple\")"),
              0);
    EXPECT_EQ(h.Real("vT"), 2);
}

TEST(ArrayCommands, FindingInEveryKindOfArrayArgument)
{
    // The same searches on a local, a process and an interprocess array,
    // once and in a method loop: the same answers, and the same error for
    // what is not a one-dimensional array.
    Harness h;
    h.DeclareMethods({"m"});
    // These arrays are made once and serve every turn below; a2 is the two-dimensional one that
    // the searches must refuse.
    ASSERT_EQ(h.Run("Declare longint array(aL;4)\naL{1}:=5\naL{2}:=7\naL{3}:=5\naL{4}:=9\n"
                    "Declare longint array(<>aL;0)\nCopy array(aL;<>aL)\nDeclare longint array(a2;2;4)"),
              0);
    for (const char* array : {"aL", "$l", "<>aL"}) {
        SCOPED_TRACE(array);
        const std::string a(array);
        // The local array is filled inside the method that searches it, while the process and
        // interprocess arrays keep what the first run gave them.
        const std::string local = a == "$l" ? "Declare longint array($l;0)\nCopy array(aL;$l)\n" : "";
        // Each turn gives "m" a new text under the name declared once above. The 50 searches from
        // position 2 each find 3, so vF is 150; the 50 counts each find two, so vC is 100.
        h.AddMethod("m", local + "vF:=0\nvC:=0\nFor ($i;1;50)\nvF:=vF+Find in array(" + a + ";5;2)\n" +
                             "vC:=vC+Count in array(" + a + ";5)\nEnd for\n" + "vS:=Find in sorted array(" + a +
                             ";9;>;vPos;vLast)\nvN:=Find in array(" + a + ";8)");
        ASSERT_EQ(h.Run("m"), 0);
        EXPECT_EQ(h.Real("vF"), 150);
        EXPECT_EQ(h.Real("vC"), 100);
        EXPECT_TRUE(h.Bool("vS"));
        // The elements are 5, 7, 5, 9, so the 9 looked for is both the largest and the last.
        EXPECT_EQ(h.Real("vPos"), 4);
        EXPECT_EQ(h.Real("vN"), -1);
    }
    for (const char* wrong : {"vScalar", "a2"}) {
        SCOPED_TRACE(wrong);
        h.AddMethod("m", std::string("vScalar:=3\nvF:=Find in array(") + wrong + ";5)\nvS:=Find in sorted array(" +
                             wrong + ";5;>)");
        EXPECT_NE(h.Run("m"), 0);
        // Compares the two error numbers instead of naming one, so that a two-dimensional array is
        // refused exactly as a plain number is. vScalar still holds the 3 that the method gave it.
        ASSERT_EQ(h.Run("vF:=Find in array(vScalar;5)"), h.Run(std::string("vG:=Find in array(") + wrong + ";5)"));
    }
}

TEST(ArrayCommands, FindingInASortedArrayReportsTheLastDuplicate)
{
    Harness h;
    // The 3 fills positions 2 to 4, so the first and last positions differ; the 8 occurs once, so
    // both are 5; the 4 is absent.
    ASSERT_EQ(h.Run("Declare longint array(aL;5)\naL{1}:=1\naL{2}:=3\naL{3}:=3\naL{4}:=3\naL{5}:=8\n"
                    "vF:=Find in sorted array(aL;3;>;vPos;vLast)\n"
                    "vG:=Find in sorted array(aL;8;>;vPos2;vLast2)\n"
                    "vH:=Find in sorted array(aL;4;>;vPos3;vLast3)"),
              0);
    EXPECT_TRUE(h.Bool("vF"));
    EXPECT_EQ(h.Real("vPos"), 2);
    EXPECT_EQ(h.Real("vLast"), 4);
    EXPECT_TRUE(h.Bool("vG"));
    EXPECT_EQ(h.Real("vPos2"), 5);
    EXPECT_EQ(h.Real("vLast2"), 5);
    EXPECT_FALSE(h.Bool("vH"));
    // For a value not found, the two positions must agree; which position that is stays untested.
    EXPECT_EQ(h.Real("vLast3"), h.Real("vPos3"));
}

TEST(ArrayCommands, FindingInADescendingArray)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(aL;4)\naL{1}:=9\naL{2}:=6\naL{3}:=6\naL{4}:=1"), 0);
    vctest::Call call(h);
    // The operator is the third parameter, after the array and the value, hence the 3 given to
    // SetOperator below.
    call.Variable("aL").Long(6).Star().Variable("vPos").Variable("vLast");
    SetOperator(call, 1333, 3, stinf);
    ovak::VJSONValue found = call.Command(1333);
    EXPECT_TRUE(found.IsTrue());
    EXPECT_EQ(h.Real("vPos"), 2);
    EXPECT_EQ(h.Real("vLast"), 3);
}

TEST(ArrayCommands, SortingKeepsParallelArraysPaired)
{
    Harness h;
    // With no operator the sort is ascending. Each text starts beside its number (3 with "c", 1
    // with "a"), so a row that comes apart shows in aV.
    ASSERT_EQ(h.Run("Declare longint array(aK;4)\naK{1}:=3\naK{2}:=1\naK{3}:=4\naK{4}:=2\n"
                    "Declare text array(aV;4)\naV{1}:=\"c\"\naV{2}:=\"a\"\naV{3}:=\"d\"\naV{4}:=\"b\"\n"
                    "Sort arrays(aK;aV)"),
              0);
    EXPECT_EQ(Longs(h, "aK"), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Texts(h, "aV"), (std::vector<std::string>{"a", "b", "c", "d"}));

    // This sort starts from the ascending order left by the first one, so the descending result is
    // an exact reversal of both arrays.
    vctest::Call call(h);
    call.Variable("aK").Star().Variable("aV");
    SetOperator(call, 229, 2, stinf);
    (void)call.Command(229);
    EXPECT_EQ(Longs(h, "aK"), (std::vector<double>{4, 3, 2, 1}));
    EXPECT_EQ(Texts(h, "aV"), (std::vector<std::string>{"d", "c", "b", "a"}));
}

TEST(ArrayCommands, SortingRefusesNonArrays)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(aK;2)\naK{1}:=2\naK{2}:=1\nvX:=5"), 0);
    // One collector spans both calls, so the last check expects two entries: 52 for a non-array in
    // second place, then 52 for one in first place.
    vctest::Errors errors;
    vctest::Call call(h);
    call.Variable("aK").Variable("vX");
    (void)call.Command(229);
    EXPECT_EQ(errors.Numbers(), std::vector<int>{52});
    vctest::Call first(h);
    first.Variable("vX");
    (void)first.Command(229);
    EXPECT_EQ(errors.Numbers(), (std::vector<int>{52, 52}));
}

TEST(ArrayCommands, MultiSortWithPointersAndCriteria)
{
    Harness h;
    // The criteria match the pointers by position: a1 ascending, a2 only carried along, a3
    // descending. The rows with 1 in a1 come first, 40 before 20, then those with 2, 30 before 10,
    // which takes a2 to z, x, y, w.
    ASSERT_EQ(h.Run("Declare longint array(a1;4)\na1{1}:=2\na1{2}:=1\na1{3}:=2\na1{4}:=1\n"
                    "Declare text array(a2;4)\na2{1}:=\"w\"\na2{2}:=\"x\"\na2{3}:=\"y\"\na2{4}:=\"z\"\n"
                    "Declare longint array(a3;4)\na3{1}:=10\na3{2}:=20\na3{3}:=30\na3{4}:=40\n"
                    "Declare pointer array(aP;3)\naP{1}:=->a1\naP{2}:=->a2\naP{3}:=->a3\n"
                    "Declare longint array(aC;3)\naC{1}:=1\naC{2}:=0\naC{3}:=-1"),
              0);
    vctest::Errors errors;
    vctest::Call call(h);
    call.Variable("aP").Variable("aC");
    (void)call.Command(718);
    EXPECT_TRUE(errors.Numbers().empty());
    EXPECT_EQ(Longs(h, "a1"), (std::vector<double>{1, 1, 2, 2}));
    EXPECT_EQ(Longs(h, "a3"), (std::vector<double>{40, 20, 30, 10}));
    EXPECT_EQ(Texts(h, "a2"), (std::vector<std::string>{"z", "x", "y", "w"}));
}

TEST(ArrayCommands, MultiSortWithOperatorsAndItsErrors)
{
    Harness h;
    ASSERT_EQ(h.Run("Declare longint array(a1;3)\na1{1}:=2\na1{2}:=1\na1{3}:=2\n"
                    "Declare longint array(a2;3)\na2{1}:=5\na2{2}:=6\na2{3}:=7\n"
                    "Declare longint array(aShort;2)\nvX:=1"),
              0);
    {
        vctest::Errors errors;
        vctest::Call call(h);
        // Each operator follows the array it applies to: a1 ascending, then a2 descending among
        // equal values of a1. The two rows with 2 therefore come out as 7 before 5.
        call.Variable("a1").Star().Variable("a2").Star();
        SetOperator(call, 718, 2, stsup);
        SetOperator(call, 718, 4, stinf);
        (void)call.Command(718);
        EXPECT_TRUE(errors.Numbers().empty());
        EXPECT_EQ(Longs(h, "a1"), (std::vector<double>{1, 2, 2}));
        EXPECT_EQ(Longs(h, "a2"), (std::vector<double>{6, 7, 5}));
    }
    struct Case {
        std::vector<const char*> fArrays;   // "*" for `>`
        int fError;
    } cases[] = {
        {{"a1", "*", "aShort"}, 74},   // sizes differ: nothing sorted
        {{"a1", "a2"}, 78},            // no key
        {{"a1", "*", "vX"}, 76},       // not an array
    };
    for (const Case& c : cases) {
        // The values are put in descending order before each case, so that even a partly done
        // ascending sort would show in the last check.
        ASSERT_EQ(h.Run("a1{1}:=9\na1{2}:=8\na1{3}:=7"), 0);
        vctest::Errors errors;
        vctest::Call call(h);
        for (const char* a : c.fArrays) {
            if (std::string(a) == "*")
                call.Star();
            else
                call.Variable(a);
        }
        // The operators are set in a second pass, once the whole list is in the call; i + 1 turns
        // the index into the parameter number counted from 1.
        for (size_t i = 0; i < c.fArrays.size(); ++i)
            if (std::string(c.fArrays[i]) == "*")
                SetOperator(call, 718, int(i) + 1, stsup);
        (void)call.Command(718);
        EXPECT_EQ(errors.Numbers(), std::vector<int>{c.fError});
        EXPECT_EQ(Longs(h, "a1"), (std::vector<double>{9, 8, 7}));
    }
}

TEST(ArrayCommands, BadParametersRaiseNumberedErrors)
{
    Harness h;
    ASSERT_EQ(h.Run("vX:=5"), 0);
    EXPECT_EQ(h.Run("vN:=Array length(vX)"), 52);
}

TEST(ArrayCommands, TwoDimensionalArraysAreDeclaredAgainSafely)
{
    Harness h;
    // Redeclares the same variable with more rows, then with another element kind and fewer rows,
    // then with none, reading the row count after each.
    ASSERT_EQ(h.Run("Declare longint array(aX;2;3)\nDeclare longint array(aX;4;5)\nvN:=Array length(aX)\n"
                    "Declare real array(aX;3;2)\nvM:=Array length(aX)\nDeclare longint array(aX;0;0)\n"
                    "vZ:=Array length(aX)"),
              0);
    EXPECT_EQ(h.Real("vN"), 4);
    EXPECT_EQ(h.Real("vM"), 3);
    EXPECT_EQ(h.Real("vZ"), 0);
    ASSERT_EQ(h.Run("Declare text array(aY;2;7)"), 0);
    const champvar_template<256>* cell = h.Cell("aY");
    ASSERT_NE(cell, nullptr);
    // Must stop the test on failure, because the loop below reads the array's memory as a sequence
    // of row records.
    ASSERT_EQ(cell->fKind, CV_Array2D);
    for (int row = 1; row <= 2; ++row) {
        champvar_template<256> r;
        // Only kCVRowSize bytes are copied from the row, so the rest of r has to be zero before it
        // is read as a whole variable.
        std::memset(&r, 0, sizeof r);
        // The row records lie one after another, kCVRowSize bytes each, and rows count from 1: row
        // 1 starts kCVRowSize bytes in and row 2 at twice that, leaving the record at offset 0
        // unread.
        std::memcpy(&r, reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(*cell)) + size_t(row) * kCVRowSize,
                    kCVRowSize);
        // Each row is an array of its own, with the declared element kind and the second
        // dimension, 7, as its count.
        EXPECT_EQ(r.fKind, CV_StrUnicodeArray) << row;
        EXPECT_EQ(cv_ArrayCount(r), 7) << row;
    }
}
