// Questions asked of tokenized formulas: the single token of a text, the
// assignment and command searches, the side-effect-free check, the balance
// check with its messages and the constant subscripts after an array name.
// Formulas come from the shared English language definition.
#include <gtest/gtest.h>

#include <string>

#include "language/definition/VLegacyLanguage.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/VLocalizedStrings.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "language/formulas/FormulaTokenize.h"
#include "tests/values/support/SharedLanguage.h"

using ovak::VString;

namespace {

// Formulas are tokenized against the shared language definition, so it has to be set up before a
// test body builds its first Formula.
class FormulaHelpers : public ::testing::Test {
protected:
    void SetUp() override { values_test::InitSharedLanguage(); }
};

// A formula of one text, freed at the end of the scope.
struct Formula {
    explicit Formula(const char* inText) : fHandle(wTokenize(nullptr, VString(inText), nullptr, false, false)) {}
    // Takes over a handle built elsewhere, here by V8ZFormulaBuilder::Create. The destructor
    // disposes it, so a handle must belong to one Formula only and a Formula must not be copied.
    explicit Formula(calcrec** inHandle) : fHandle(inHandle) {}
    ~Formula() { DisposeFormula(fHandle); }
    calcrec** fHandle;
};

// Folds the result and the message into one string. The message starts as "untouched", so a check
// that passes but still writes to it yields "ok but changed", which matches no expected value.
std::string CheckMessage(calcrec** inFormula, bool inRefuseAssignment = false)
{
    VString message("untouched");
    bool ok = wCheckCalc(inFormula, inRefuseAssignment, message);
    if (ok)
        return message == "untouched" ? "ok" : "ok but changed";
    return message.ToStdString();
}

// Expected texts are looked up by number, so the cases don't depend on the wording of the
// messages.
std::string Message(int inIndex)
{
    VString t;
    gs(t, 872, inIndex);
    return t.ToStdString();
}

champoper RefusedCommand()
{
    champoper t{};
    t.kind = errchar;
    t.payload[2] = 1;
    t.payload[3] = 'x';
    return t;
}

}  // namespace

TEST_F(FormulaHelpers, SingleTokensAndTheirNames)
{
    // Starts with a stale name of length 9, so the zero found afterwards shows that a text without
    // a single token resets the length byte.
    unsigned char name[32] = {9, 'l', 'e', 'f', 't', 'o', 'v', 'e', 'r', '!'};
    EXPECT_EQ(GetSingleTokenType(nullptr, VString("vA+vB"), name, sizeof name), plusrien);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(GetSingleTokenType(nullptr, VString(""), name, sizeof name), plusrien);
    EXPECT_EQ(GetSingleTokenType(nullptr, VString("vCustomers"), name, sizeof name), variab);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "vCustomers");
    // The size counts the length byte: 4 bytes leave room for three characters, and "vCustomers"
    // is cut to "vCu".
    EXPECT_EQ(GetSingleTokenType(nullptr, VString("vCustomers"), name, 4), variab);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "vCu");
    // The "<>" prefix shows up in the token type and is left out of the copied name.
    EXPECT_EQ(GetSingleTokenType(nullptr, VString("<>vShared"), name, sizeof name), globglobvar);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "vShared");
    EXPECT_EQ(GetSingleTokenType(nullptr, VString("$local"), name, sizeof name), localvar);
    EXPECT_EQ(name[0], 0);   // only process and interprocess names are copied
    // A null buffer of size 0 is accepted when only the type is wanted.
    EXPECT_EQ(GetSingleTokenType(nullptr, VString("12"), nullptr, 0), constante);
}

TEST_F(FormulaHelpers, AssignmentsCommandsAndSimpleExpressions)
{
    Formula assign("vA:=Length of a text(\"abc\")");
    Formula sum("vA+Length of a text(vB)");
    Formula plain("(vA*2)+vB{3}");
    EXPECT_TRUE(IsAssignmentFormula(assign.fHandle));
    EXPECT_FALSE(IsAssignmentFormula(sum.fHandle));
    EXPECT_FALSE(IsAssignmentFormula(nullptr));

    bool none = false;
    EXPECT_TRUE(wFindCommandInCalc(sum.fHandle, 16, &none));   // Length
    EXPECT_FALSE(none);
    // The flag tells a formula without any command from one that merely lacks the command searched
    // for: here 16 is present and 17 is not, so the search fails and the flag stays false.
    EXPECT_FALSE(wFindCommandInCalc(sum.fHandle, 17, &none));
    EXPECT_FALSE(none);
    EXPECT_FALSE(wFindCommandInCalc(plain.fHandle, 16, &none));
    EXPECT_TRUE(none);

    EXPECT_TRUE(wIsCalcSimpleExpression(sum.fHandle));
    EXPECT_TRUE(wIsCalcSimpleExpression(plain.fHandle));
    EXPECT_FALSE(wIsCalcSimpleExpression(assign.fHandle));
    Formula sideEffect("Show alert(\"x\")");
    // Checked first, so that the refusal below comes from the command and not from a text that
    // failed to tokenize.
    ASSERT_NE(sideEffect.fHandle, nullptr);
    EXPECT_FALSE(wIsCalcSimpleExpression(sideEffect.fHandle));
    Formula member("vO.name");
    EXPECT_FALSE(wIsCalcSimpleExpression(member.fHandle));
}

TEST_F(FormulaHelpers, BalanceCheckMessagesInOrder)
{
    // Order matters as well as number: ")(" has one of each parenthesis and still gives message 3,
    // the same as a lone closing one.
    struct {
        const char* fText;
        int fMessage;   // 0: passes
    } cases[] = {
        {"(vA+1)", 0},  {"(vA", 4},       {"vA)", 3},        {")(", 3},       {"vA{1", 2},
        {"vA}1{", 1},   {"vT[[1]]", 0},   {"vT[[1", 6},
    };
    for (const auto& c : cases) {
        Formula f(c.fText);
        ASSERT_NE(f.fHandle, nullptr) << c.fText;
        EXPECT_EQ(CheckMessage(f.fHandle), c.fMessage == 0 ? "ok" : Message(c.fMessage)) << c.fText;
    }

    Formula assign("vA:=1");
    EXPECT_EQ(CheckMessage(assign.fHandle), "ok");
    // The same assignment passed above; only the second argument turns it into an error.
    EXPECT_EQ(CheckMessage(assign.fHandle, true), Message(9));

    // A refused command wins over a missing parenthesis.
    V8ZFormulaBuilder builder;
    ASSERT_TRUE(builder.Put(RefusedCommand()));
    ASSERT_TRUE(builder.PutKeyword(pareng));
    Formula refused(builder.Create());
    EXPECT_EQ(CheckMessage(refused.fHandle), Message(8));

    // A closing character subscript before its opening one.
    builder.Clear();
    // The builder is reused, so it is cleared first to keep the previous formula's tokens out of
    // this one.
    ASSERT_TRUE(builder.PutKeyword(rightstring));
    ASSERT_TRUE(builder.PutKeyword(leftstring));
    Formula early(builder.Create());
    EXPECT_EQ(CheckMessage(early.fHandle), Message(5));

    builder.Clear();
    ASSERT_TRUE(builder.PutKeyword(si));
    Formula keyword(builder.Create());
    EXPECT_EQ(CheckMessage(keyword.fHandle), Message(10));
    EXPECT_FALSE(wIsCalcSimpleExpression(keyword.fHandle));
}

TEST_F(FormulaHelpers, ConstantSubscriptsAfterAnArrayName)
{
    // Reading the first token moves the position past the array name, to where the subscripts
    // start. The token itself is passed on too, for comparison with a name used as subscript. The
    // 99s show that both outputs are written in every case.
    auto indices = [](const char* inText, int32_t& outA, int32_t& outB) {
        Formula f(inText);
        champoper array;
        short position = 0;
        getchamp(f.fHandle, &array, &position);
        outA = outB = 99;
        return GetArrayIndicesFromCalc(f.fHandle, position, outA, outB, array);
    };
    int32_t a, b;
    EXPECT_TRUE(indices("aT{3}{4}", a, b));
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    // A real subscript is truncated, not rounded: 2.9 gives 2. A missing second subscript reads as
    // -1.
    EXPECT_TRUE(indices("aT{2.9}", a, b));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, -1);
    // The array's own name as subscript gives -2; another variable, as in "aT{vOther}" below, is
    // refused.
    EXPECT_TRUE(indices("aT{aT}", a, b));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, -1);
    // No subscript at all is a success with -1 twice, the same values as a failure, so callers
    // must test the return value.
    EXPECT_TRUE(indices("aT", a, b));
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    // Failure leaves no partial result: "aT{3}{vI}" gives -1 for the first subscript too, although
    // 3 is valid.
    for (const char* bad : {"aT{vI+1}", "aT{vOther}", "aT{3}{vI}", "aT{3}+1", "aT{3}{4}{5}", "aT+1"}) {
        EXPECT_FALSE(indices(bad, a, b)) << bad;
        EXPECT_EQ(a, -1) << bad;
        EXPECT_EQ(b, -1) << bad;
    }
}

TEST_F(FormulaHelpers, TextOfAFormula)
{
    Formula f("vA+Length of a text(\"abc\")");
    VString text("old");
    EXPECT_EQ(wDetokenize(nullptr, f.fHandle, text, false), 0);
    EXPECT_EQ(text.ToStdString(), "vA+Length of a text(\"abc\")");
    // A null formula is no error: it returns 0 and empties the text, which still held the previous
    // result.
    EXPECT_EQ(wDetokenize(nullptr, nullptr, text, false), 0);
    EXPECT_TRUE(text.IsEmpty());
}
