// Expressions: strict left-to-right evaluation, operators on kind pairs,
// variables, characters of texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "InterpreterHarness.h"
#include "interpreter/run/VOperators.h"
#include "values/Conversions.h"

using interp_test::Harness;

TEST(Expressions, StrictlyLeftToRight)
{
    // No precedence within a level: 2+3*4 is (2+3)*4.
    struct Case {
        const char* fExpr;
        double fValue;
    } cases[] = {
        {"2+3*4", 20}, {"2+(3*4)", 14}, {"10-2-3", 5}, {"-2^2", 4}, {"2^3", 8}, {"7\\2", 3}, {"7%3", 1},
        {"7/2", 3.5},  {"1--2", 3},
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run(std::string("vR:=") + c.fExpr), 0) << c.fExpr;
        EXPECT_DOUBLE_EQ(h.Real("vR"), c.fValue) << c.fExpr;
    }
}

TEST(Expressions, TextsAndCharacters)
{
    Harness h;
    EXPECT_EQ(h.Run("vT:=\"ab\"+\"cd\"\nvC:=vT[[3]]\nvR:=\"ab\"*3\nvE:=\"ab\"*0\nvT[[1]]:=\"X\"\n"
                    "vEq:=(\"abc\"=\"ABC\")\nvLt:=(\"abc\"<\"abd\")"),
              0);
    EXPECT_EQ(h.Text("vT"), "Xbcd");
    EXPECT_EQ(h.Text("vC"), "c");
    EXPECT_EQ(h.Text("vR"), "ababab");
    EXPECT_EQ(h.Text("vE"), "");
    EXPECT_TRUE(h.Bool("vEq"));
    EXPECT_TRUE(h.Bool("vLt"));
    EXPECT_EQ(h.Run("vT:=\"ab\"\nvC:=vT[[3]]"), 53);
    // A position outside the text changes nothing, -1 as well as 0.
    for (const char* position : {"0", "-1", "3"}) {
        EXPECT_EQ(h.Run(std::string("vT:=\"ab\"\nvT[[") + position + "]]:=\"X\""), 53) << position;
        EXPECT_EQ(h.Text("vT"), "ab") << position;
        EXPECT_EQ(h.Run(std::string("vO:=Object new(\"t\";\"ab\")\nvO.t[[") + position + "]]:=\"X\"\nvT:=vO.t"), 53)
            << position;
    }
}

// A character assigned to an element replaces that character of the
// element alone: in one and two dimensions, element 0, through a pointer,
// with a text that another variable shares. An element or a position
// outside, or an element that holds no text, is an error and leaves the
// array as it was.
TEST(Expressions, CharactersOfElementsAssigned)
{
    Harness h;
    EXPECT_EQ(h.Run("Declare text array(vA;3)\nvA{1}:=\"abc\"\nvA{0}:=\"z\"\nvK:=vA{1}\nvA{1}[[2]]:=\"XY\"\n"
                    "vA{0}[[1]]:=vA{1}\n$p:=->vA\n$p->{1}[[3]]:=\"!\"\nDeclare text array($g;2;2)\n$g{2}{1}:=\"pq\"\n"
                    "$g{2}{1}[[1]]:=\"Q\"\nvS:=vA{1}+\"/\"+vA{0}+\"/\"+vK+\"/\"+$g{2}{1}+\"/\"+$g{1}{1}"),
              0);
    EXPECT_EQ(h.Text("vS"), "aX!/a/abc/Qq/");
    struct Case {
        const char* fStatement;
        int fError;
    };
    for (const Case& c :
         {Case{"vA{4}[[1]]:=\"x\"", 53}, Case{"vA{-1}[[1]]:=\"x\"", 53}, Case{"vA{1}[[4]]:=\"x\"", 53},
          Case{"vA{1}[[0]]:=\"x\"", 53}, Case{"vA{1}[[1]]:=\"\"", 53}, Case{"vA{2}[[1]]:=\"x\"", 53},
          Case{"Declare longint array(vL;2)\nvL{1}[[1]]:=\"x\"", 8}, Case{"vN:=3\nvN{1}[[1]]:=\"x\"", 52}}) {
        SCOPED_TRACE(c.fStatement);
        ASSERT_EQ(h.Run("Declare text array(vA;2)\nvA{1}:=\"abc\""), 0);
        EXPECT_EQ(h.Run(c.fStatement), c.fError);
        EXPECT_EQ(h.Run("vS:=vA{1}+\"/\"+vA{2}+\"/\"+Value to text(Array length(vA))"), 0);
        EXPECT_EQ(h.Text("vS"), "abc//2");
    }
}

// An index of -1 is outside every array, read or assigned, through the
// evaluator and through a decoded line alike: the index error, the array
// and its current element left as they were.
TEST(Expressions, AnElementIndexOfMinusOneIsOutsideTheArray)
{
    Harness h;
    for (const char* statement :
         {"vR:=vA{-1}", "vA{-1}:=2", "vA{0-1}:=2", "$i:=-1\nvA{$i}:=2", "vA{-1}[[1]]:=\"x\"", "$a{-1}:=2",
          "$i:=-1\n$a{$i}:=2", "vR:=vG{1}{-1}", "vG{1}{-1}:=2", "vG{-1}{1}:=2", "vP:=->vA{-1}\nvR:=vP->"}) {
        SCOPED_TRACE(statement);
        ASSERT_EQ(h.Run("Declare longint array(vA;3)\nvA{2}:=7\nvA:=2\nDeclare longint array(vG;2;2)\nvR:=-9"), 0);
        EXPECT_EQ(h.Run(std::string("Declare longint array($a;3)\n") + statement), 53);
        EXPECT_EQ(h.Real("vR"), -9.0);
        EXPECT_EQ(h.Run("vR:=vA+(vA{2}*10)+(Array length(vA)*100)"), 0);
        EXPECT_EQ(h.Real("vR"), 372.0);
    }
}

// A character of a call's result is taken from that result, not from the
// expression before the call.
TEST(Expressions, CharacterOfACallsResult)
{
    Harness h;
    h.AddMethod("Shout", "$0:=Upper case($1)+\"!\"");
    EXPECT_EQ(h.Run("vA:=\"<\"+Shout(\"ab\")[[2]]\nvB:=\"<\"+Upper case(\"xy\")[[1]]+\">\"\n"
                    "vC:=Shout(\"ab\")[[3]]+Shout(\"cd\")[[1]]"),
              0);
    EXPECT_EQ(h.Text("vA"), "<B");
    EXPECT_EQ(h.Text("vB"), "<X>");
    EXPECT_EQ(h.Text("vC"), "!C");
    EXPECT_EQ(h.Run("vA:=\"<<<\"+Shout(\"ab\")[[4]]"), 53);
}

TEST(Expressions, RealToleranceAndDates)
{
    Harness h;
    EXPECT_EQ(h.Run("vB:=(0.1+0.2=0.3)\nvD:=!2020-03-01!-!2020-02-01!\nvN:=!2020-02-28!+2"), 0);
    EXPECT_TRUE(h.Bool("vB"));
    EXPECT_DOUBLE_EQ(h.Real("vD"), 29.0);
    EXPECT_EQ(h.Kind("vN"), CV_Date);
}

namespace {

champvar_template<256> MakeLong(int32_t v)
{
    champvar_template<256> c{};
    c.fKind = CV_Long;
    cv_Set(c, kCVOffPayload, v);
    return c;
}
champvar_template<256> MakeKind(uint8_t k)
{
    champvar_template<256> c{};
    c.fKind = k;
    return c;
}

}  // namespace

TEST(Operators, LongintRules)
{
    struct Case {
        int32_t fLeft;
        unsigned char fOp;
        int32_t fRight;
        uint8_t fKind;
        double fValue;
    } cases[] = {
        {2147483647, stplus, 1, CV_Long, -2147483648.0},  // 32-bit wrap-around
        {7, stdivent, 0, CV_Long, 0},
        {7, stmodulo, 0, CV_Long, 0},
        {1, stshiftleft, 32, CV_Long, 0},
        {7, stdivise, 2, CV_Real, 3.5},                   // a longint division is real
        {12, stet, 10, CV_Long, 8},
        {1, stbitset, 3, CV_Long, 9},
    };
    for (const Case& c : cases) {
        auto l = MakeLong(c.fLeft), r = MakeLong(c.fRight), out = MakeKind(CV_Undefined);
        EXPECT_EQ(do_oper(&l, &r, c.fOp, &out, 0, nullptr), 0);
        EXPECT_EQ(out.fKind, c.fKind);
        double d = 0;
        EXPECT_TRUE(CVToReal(out, &d, false));
        EXPECT_EQ(d, c.fValue) << c.fLeft << " op " << int(c.fOp) << " " << c.fRight;
    }
    auto l = MakeLong(5), r = MakeLong(40), out = MakeKind(CV_Undefined);
    EXPECT_EQ(do_oper(&l, &r, stbittest, &out, 0, nullptr), 0);
    EXPECT_EQ(out.fKind, CV_Bool);
    EXPECT_EQ(out.fPayload[0], 0);
}

// The bit operators take a real as the longint it rounds to, and leave
// the operands' cells as they were, byte for byte (the caller still holds
// the reals, their marks and whatever lies after their values).
TEST(Operators, BitOperatorsOnRealsLeaveTheOperandsAsTheyWere)
{
    const auto real = [](double inValue) {
        champvar_template<256> c;
        std::memset(&c, 0xA5, sizeof c);
        c.fKind = CV_Real;
        c.fSpare = 3;
        cv_Set(c, kCVOffPayload, inValue);
        return c;
    };
    struct Case {
        double fLeft;
        unsigned char fOp;
        double fRight;
        int32_t fValue;
    } cases[] = {
        {6.2, stet, 3.9, 4},          // 6 & 4
        {6.2, stou, 1.1, 7},          // 6 | 1
        {12.2, stxor, 10.9, 7},       // 12 ^ 11
        {1.2, stshiftleft, 3.1, 8},   // 1 << 3
        {1.0, stbitset, 2.8, 9},      // bit 3 of 1 set
    };
    for (const Case& c : cases) {
        auto l = real(c.fLeft), r = real(c.fRight), out = MakeKind(CV_Undefined);
        const auto l0 = l, r0 = r;
        EXPECT_EQ(do_oper(&l, &r, c.fOp, &out, 0, nullptr), 0);
        EXPECT_EQ(out.fKind, CV_Long);
        EXPECT_EQ(cv_Get<int32_t>(out, kCVOffPayload), c.fValue) << c.fLeft << " op " << int(c.fOp) << " " << c.fRight;
        EXPECT_EQ(std::memcmp(&l, &l0, sizeof l), 0);
        EXPECT_EQ(std::memcmp(&r, &r0, sizeof r), 0);
    }
    // A longint beside a real, and the bit test.
    auto l = MakeLong(5), r = real(2.1), out = MakeKind(CV_Undefined);
    const auto r0 = r;
    EXPECT_EQ(do_oper(&l, &r, stbittest, &out, 0, nullptr), 0);
    EXPECT_EQ(out.fKind, CV_Bool);
    EXPECT_EQ(out.fPayload[0], 1);
    EXPECT_EQ(std::memcmp(&r, &r0, sizeof r), 0);
}

TEST(Operators, NullUndefinedAndIncompatibleKinds)
{
    auto undef = MakeKind(CV_Undefined), null = MakeKind(CV_Null), obj = MakeKind(CV_Object), out = MakeKind(CV_Undefined);
    undef.fKind = CV_Undefined;
    // Undefined = Null is true (operation 6, not the start marker).
    EXPECT_EQ(do_oper(&undef, &null, stegal, &out, 0, nullptr), 0);
    EXPECT_EQ(out.fPayload[0], 1);
    EXPECT_EQ(do_oper(&obj, &null, stegal, &out, 0, nullptr), 0);
    EXPECT_EQ(out.fPayload[0], 1);
    EXPECT_EQ(do_oper(&obj, &obj, stegal, &out, 0, nullptr), 15);
    auto l = MakeLong(1);
    auto b = MakeKind(CV_Bool);
    EXPECT_EQ(do_oper(&l, &b, stplus, &out, 0, nullptr), 15);
    EXPECT_EQ(out.fKind, CV_Undefined);
    EXPECT_EQ(do_oper(&b, &b, stplus, &out, 0, nullptr), 11);
}

TEST(Operators, LongintWithLong8GivesLong8)
{
    auto l = MakeLong(3), r = MakeKind(CV_Long8), out = MakeKind(CV_Undefined);
    cv_Set(r, kCVOffPayload, int64_t(1) << 40);
    EXPECT_EQ(do_oper(&l, &r, stplus, &out, 0, nullptr), 0);
    EXPECT_EQ(out.fKind, CV_Long8);
    EXPECT_EQ(cv_Get<int64_t>(out, kCVOffPayload), (int64_t(1) << 40) + 3);
}

// Kind pairs from method text: the result kind of each rule, and the error
// of an operator that the pair of kinds does not have.
TEST(Operators, ResultKindsOfKindPairs)
{
    struct Case {
        const char* fExpr;
        int fError;
        uint8_t fKind;   // when no error
    } cases[] = {
        {"1.5+2", 0, CV_Real},
        {"2^3", 0, CV_Real},
        {"2.4&3", 0, CV_Long},                        // reals become longints for bit operators
        {"\"a\"+\"b\"", 0, CV_StrUnicode},
        {"\"ab\"*2", 0, CV_StrUnicode},
        {"2*\"ab\"", 0, CV_StrUnicode},               // the number on either side
        {"\"a\"-\"b\"", 13, 0},
        {"\"ab\"+2", 15, 0},
        {"(\"a\"=\"a\")", 0, CV_Bool},
        {"!2020-01-02!-!2020-01-01!", 0, CV_Real},
        {"!2020-01-02!+1", 0, CV_Date},
        {"1+!2020-01-02!", 0, CV_Date},
        {"!2020-01-02!*2", 15, 0},
        {"!2020-01-02!*!2020-01-01!", 14, 0},
        {"(!2020-01-02!>!2020-01-01!)", 0, CV_Bool},
        {"True&False", 0, CV_Bool},
        {"True+True", 11, 0},
        {"True+1", 15, 0},
        {"?01:00:00?+?00:00:01?", 0, CV_Time},
        {"?01:00:00?/?00:00:02?", 0, CV_Real},
        {"?01:00:00?*?00:00:02?", 0, CV_Real},
        {"?01:00:00?\\?00:00:00?", 0, CV_Time},
        {"?01:00:00?&?00:00:01?", 12, 0},
        {"?00:00:10?+5", 0, CV_Real},
        {"1.5&True", 15, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        EXPECT_EQ(h.Run(std::string("vR:=") + c.fExpr), c.fError) << c.fExpr;
        if (c.fError == 0) {
            EXPECT_EQ(int(h.Kind("vR")), int(c.fKind)) << c.fExpr;
        }
    }
}

TEST(Expressions, DivisionByZeroGivesTheStatedValuesWithoutAnError)
{
    // Number constants are reals: "/" follows the floating-point rules, "\" is
    // the floor of l / r, "%" gives 0 for a divisor of 0 (the remainder
    // command's not-a-number is pinned with the math commands).
    Harness h;
    EXPECT_EQ(h.Run("vA:=1/0\nvN:=-1/0\nvB:=7%0\nvC:=7\\0\nvD:=7.5%0\nvE:=0/0"), 0);
    EXPECT_TRUE(std::isinf(h.Real("vA")) && h.Real("vA") > 0);
    EXPECT_TRUE(std::isinf(h.Real("vN")) && h.Real("vN") < 0);
    EXPECT_EQ(h.Real("vB"), 0.0);
    EXPECT_TRUE(std::isinf(h.Real("vC")) && h.Real("vC") > 0);
    EXPECT_EQ(h.Real("vD"), 0.0);
    EXPECT_TRUE(std::isnan(h.Real("vE")));
}
