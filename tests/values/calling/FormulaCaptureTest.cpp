// Variable parameters and captured values: a formula's variables and
// method parameters rewritten into parameters of captured copies, and the
// capture of the references that follow a formula parameter.
#include <gtest/gtest.h>

#include "LinkBuilder.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "platform/mac/MacHandles.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VFormulaParams.h"

using namespace dstest;
using namespace ovak;
using Errors = std::vector<int>;

namespace {

// [1]2 = $n + v
calcrec** FieldEqualsParameterPlusVariable(int inParameter)
{
    V8ZFormulaBuilder b;
    vardef v{};
    v.index1 = v.index2 = -1;
    // Scope 1 must agree with the scope passed to Define, since the variable store builds its key
    // from scope and name.
    v.scope = 1;
    PascalName("v", v.name);
    EXPECT_TRUE(b.PutField(1, 2));
    EXPECT_TRUE(b.PutOperation(stegal));
    EXPECT_TRUE(b.PutParameter(inParameter));
    EXPECT_TRUE(b.PutOperation(stplus));
    EXPECT_TRUE(b.PutVariable(v));
    return b.Create();
}

// Flattens a formula into pairs of token kind and number. The number is kept for parametre tokens
// and reported as 0 for other kinds, so the tests can compare the shape of a formula without its
// names.
std::vector<std::pair<int, int>> Tokens(calcrec** inFormula)
{
    std::vector<std::pair<int, int>> out;
    short pos = 0;
    champoper t;
    // getchamp moves pos past the token it reads; a token of kind plusrien marks the end and is
    // not added to the list.
    for (getchamp(inFormula, &t, &pos); t.kind != plusrien; getchamp(inFormula, &t, &pos)) {
        int16_t number = 0;
        std::memcpy(&number, t.payload, sizeof number);
        out.emplace_back(t.kind, t.kind == parametre ? number : 0);
    }
    return out;
}

// Frees a captured list: the cells first, since they may own handles, then the handle that holds
// them. The caller's pointer is set to null, and a null list is accepted.
void DisposeValues(char**& ioValues, int inCount)
{
    if (ioValues == nullptr)
        return;
    // The list has one cell more than its count because cell 0 is a slot of its own: with a count
    // of 2, cells 0, 1 and 2 are freed.
    for (int i = 0; i <= inCount; ++i)
        DisposeCV(reinterpret_cast<Cell*>(*ioValues) + i);
    effhandle(ioValues);
    ioValues = nullptr;
}

}  // namespace

TEST(FormulaCapture, VariablesAndParametersBecomeCapturedParameters)
{
    LinkBuilder b;
    b.fServices.Define(1, "v", Long(7));
    // The first cell is $0, so $1 is 5 and $2 is 6. The method is thus called with two parameters.
    b.MethodParameters({Undefined(), Long(5), Long(6)});
    calcrec** formula = FieldEqualsParameterPlusVariable(1);
    char** values = nullptr;
    int count = -1;
    calcrec** rewritten = nullptr;
    ErrorWatch w;
    EXPECT_TRUE(ExtractVariablesFromLockedFormula(b.Link(), formula, values, count, rewritten));
    EXPECT_TRUE(w.Numbers().empty());
    ASSERT_EQ(count, 2);
    ASSERT_NE(rewritten, nullptr);
    // Captured values are numbered in order of appearance. $1 stays parameter 1 with value 5,
    // while v becomes parameter 2 with value 7, which is unrelated to the method's own $2 of 6.
    const std::vector<std::pair<int, int>> expected = {
        {xcritere, 0}, {operation, 0}, {parametre, 1}, {operation, 0}, {parametre, 2}};
    EXPECT_EQ(Tokens(rewritten), expected);
    Cell* cells = reinterpret_cast<Cell*>(*values);
    EXPECT_EQ(cells[0].fKind, CV_Undefined);
    EXPECT_EQ(cv_Get<int32_t>(cells[1], kCVOffPayload), 5);
    EXPECT_EQ(cv_Get<int32_t>(cells[2], kCVOffPayload), 7);
    // The values, the rewritten formula and the source formula are separate allocations, and the
    // caller disposes of the three.
    DisposeValues(values, count);
    DisposeFormula(rewritten);
    DisposeFormula(formula);

    // $3 in a method called with two parameters.
    formula = FieldEqualsParameterPlusVariable(3);
    EXPECT_FALSE(ExtractVariablesFromLockedFormula(b.Link(), formula, values, count, rewritten));
    EXPECT_EQ(w.Numbers(), Errors{48});
    // The capture stops at $3, which already counts as one value, so v is not reached. The list
    // must still be disposed of with that count after a failure.
    EXPECT_EQ(count, 1);
    DisposeValues(values, count);
    DisposeFormula(rewritten);
    DisposeFormula(formula);
}

TEST(FormulaCapture, CopyParametersValuesAndVariableParam)
{
    LinkBuilder b;
    b.fServices.Define(1, "vName", Text("Ann"));
    b.fServices.Define(1, "vAge", Long(30));
    b.Variable("vName").Variable("vAge").Field(1, 1).Variable("vName", tokenVariable);
    ErrorWatch w;
    // A non-null start value, so that the null expected after copying zero parameters proves the
    // output was written.
    char** values = reinterpret_cast<char**>(1);
    EXPECT_TRUE(CopyParametersValues(b.Link(), b.fLink.fParameters, 0, values));
    EXPECT_EQ(values, nullptr);

    EXPECT_TRUE(CopyParametersValues(b.Link(), b.fLink.fParameters, 2, values));
    ASSERT_NE(values, nullptr);
    Cell* cells = reinterpret_cast<Cell*>(*values);
    // Captured cells use the parameter positions as indexes: position 1 is in cells[1] and
    // position 2 in cells[2].
    EXPECT_EQ(AsText(cells[1]), "Ann");
    EXPECT_EQ(cv_Get<int32_t>(cells[2], kCVOffPayload), 30);
    // A copy: changing the variable leaves the captured value.
    b.fServices.Define(1, "vName", Text("Bob"));
    // Define frees the text held by the variable before storing the new one, so a capture that
    // shared its handle would now read freed memory.
    EXPECT_EQ(AsText(cells[1]), "Ann");
    DisposeValues(values, 2);

    // A field without a table context cannot be read: the list is still given.
    EXPECT_FALSE(CopyParametersValues(b.Link(), b.fLink.fParameters, 3, values));
    EXPECT_EQ(w.Numbers(), Errors{48});
    EXPECT_NE(values, nullptr);
    DisposeValues(values, 3);
    w.Reset();

    vardef def{};
    EXPECT_TRUE(GetVariableParam(b.Link(), 1, def, true));
    EXPECT_EQ(def.scope, 1);
    // The name is a Pascal string: its length is in byte 0 and the characters start at byte 1,
    // with no terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(def.name + 1), def.name[0]), "vName");
    // Position 4 refers to the same variable through the other token kind, tokenVariable, which is
    // accepted too.
    EXPECT_TRUE(GetVariableParam(b.Link(), 4, def, true));
    // The last argument decides whether a refusal is reported. With false the field is refused
    // silently; with true the same refusal raises error 30.
    EXPECT_FALSE(GetVariableParam(b.Link(), 3, def, false));
    EXPECT_TRUE(w.Numbers().empty());
    EXPECT_FALSE(GetVariableParam(b.Link(), 3, def, true));
    EXPECT_EQ(w.Numbers(), Errors{30});
}

namespace {

// f(a; b(c; d); e) with a..e variables and b a command: the tokens of the
// call, and the offset just after its opening parenthesis.
calcrec** CallWithNestedArguments(short& outAfterOpen, short& outAtB, short* outAtComma = nullptr)
{
    V8ZFormulaBuilder b;
    auto variable = [&b](const char* inName) {
        vardef v{};
        v.index1 = v.index2 = -1;
        v.scope = 1;
        PascalName(inName, v.name);
        EXPECT_TRUE(b.PutVariable(v));
    };
    // The command numbers are not checked by the tests, since Tokens keeps numbers for parametre
    // tokens alone.
    EXPECT_TRUE(b.PutCommand(12));
    EXPECT_TRUE(b.PutKeyword(pareng));
    // The builder's size between two tokens is the offset at which the next token will start. That
    // is how the three offsets are obtained.
    outAfterOpen = short(b.GetSize());
    variable("a");
    if (outAtComma != nullptr)
        *outAtComma = short(b.GetSize());
    EXPECT_TRUE(b.PutKeyword(virgule));
    outAtB = short(b.GetSize());
    EXPECT_TRUE(b.PutCommand(13));
    EXPECT_TRUE(b.PutKeyword(pareng));
    variable("c");
    EXPECT_TRUE(b.PutKeyword(virgule));
    variable("d");
    EXPECT_TRUE(b.PutKeyword(parend));
    EXPECT_TRUE(b.PutKeyword(virgule));
    variable("e");
    EXPECT_TRUE(b.PutKeyword(parend));
    return b.Create();
}

std::vector<int> Kinds(calcrec** inFormula)
{
    std::vector<int> out;
    for (const auto& [kind, number] : Tokens(inFormula))
        out.push_back(kind);
    return out;
}

}  // namespace

TEST(FormulaParams, SubFormulaStopsAtItsOwnSeparatorAndKeepsNestedCalls)
{
    short afterOpen = 0, atB = 0;
    calcrec** code = CallWithNestedArguments(afterOpen, atB);
    ASSERT_NE(code, nullptr);
    // The offset is both input and output: each call starts where the previous one stopped, so the
    // arguments have to be parsed in order.
    short offset = afterOpen;
    int32_t count = -1;
    calcrec** a = ParseSubFormula(code, offset, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Kinds(a), std::vector<int>{variab});
    EXPECT_EQ(offset, atB);   // the separator was consumed
    DisposeFormula(a);

    calcrec** b = ParseSubFormula(code, offset, count);
    // The separator between c and d belongs to the nested call and does not end the argument. The
    // six tokens are the command, its two parentheses, c, the separator and d.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(Kinds(b), (std::vector<int>{fonction, pareng, variab, virgule, variab, parend}));
    DisposeFormula(b);

    // The last argument: the call's closing parenthesis stays unread.
    calcrec** e = ParseSubFormula(code, offset, count);
    EXPECT_EQ(count, 1);
    champoper next;
    // Reads ahead through a copy of the offset, so that the offset itself still points at the
    // closing parenthesis for the last call.
    short after = offset;
    getchamp(code, &next, &after);
    EXPECT_EQ(next.kind, parend);
    DisposeFormula(e);
    // Nothing left of the argument: none.
    EXPECT_EQ(ParseSubFormula(code, offset, count), nullptr);
    EXPECT_EQ(count, 0);
    DisposeFormula(code);
}

TEST(FormulaParams, InterpretedAndCompiledFormulaParameters)
{
    short afterOpen = 0, atB = 0, atComma = 0;
    calcrec** code = CallWithNestedArguments(afterOpen, atB, &atComma);
    LinkBuilder b;
    Cell first = Undefined(), second = Undefined();
    // The pair of cells describes where the argument's code starts: atB is the first token after
    // the separator, so the formula read back is b(c; d) with its six tokens.
    MakeFormulaParam(code, atB, &first, &second);
    b.Value(first, kParamMode_Reference).Value(second).Value(Undefined());
    // Starts as the opposite of the expected answer, to show that ParseFormula sets it.
    bool compiled = true;
    calcrec** formula = ParseFormula(b.Link(), 1, &compiled);
    EXPECT_FALSE(compiled);
    EXPECT_EQ(Kinds(formula).size(), 6u);
    DisposeFormula(formula);
    // An argument with nothing before its separator: none.
    cv_Set(b.Param(2), kCVOffPayload, int32_t(atComma));
    EXPECT_EQ(ParseFormula(b.Link(), 1, &compiled), nullptr);

    // Compiled code: -1 in the second position, the compiled formula in the
    // first and its context in the third.
    int compiledCode = 0, compiledContext = 0;
    LinkBuilder c;
    Cell ref = Undefined(), ctx = Undefined();
    ref.fKind = CV_Long8;
    ctx.fKind = CV_Long8;
    void* p = &compiledCode;
    std::memcpy(ref.fPayload, &p, sizeof p);
    p = &compiledContext;
    std::memcpy(ctx.fPayload, &p, sizeof p);
    c.Value(ref, kParamMode_Compiled).Value(Long(-1)).Value(ctx, kParamMode_Compiled);
    formula = ParseFormula(c.Link(), 1, &compiled);
    ASSERT_NE(formula, nullptr);
    EXPECT_TRUE(compiled);
    // The marker in the header's tokenLength is what tells a compiled formula from a list of
    // tokens, which has to be known before its content is read.
    EXPECT_EQ((*formula)->tokenLength, kCompiledFormulaMarker);
    void* outCode = nullptr;
    void* outContext = nullptr;
    EXPECT_TRUE(GetCompiledFormulaReferences(formula, outCode, outContext));
    EXPECT_EQ(outCode, &compiledCode);
    EXPECT_EQ(outContext, &compiledContext);
    DisposeFormula(formula);
    // An empty first position gives none.
    c.Param(1) = Undefined();
    // Undefined() has cleared the whole cell, including its mode. The compiled mode is set again
    // so that the empty cell is the one thing that differs from the case above.
    c.Param(1).fSpare = kParamMode_Compiled;
    EXPECT_EQ(ParseFormula(c.Link(), 1, &compiled), nullptr);
    EXPECT_FALSE(compiled);
    // An interpreted formula is no compiled one.
    EXPECT_FALSE(GetCompiledFormulaReferences(code, outCode, outContext));
    // The formulas returned by the parsing calls were disposed of separately; the source code
    // stayed the test's own throughout.
    DisposeFormula(code);
}
