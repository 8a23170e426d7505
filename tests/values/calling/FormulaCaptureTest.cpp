// Variable parameters and captured values: a formula's variables and
// method parameters rewritten into parameters of captured copies, and the
// capture of the references that follow a formula parameter.
#include <gtest/gtest.h>

#include "LinkBuilder.h"
#include "language/tokens/V8ZFormulaBuilder.h"
#include "platform/mac/MacHandles.h"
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
    v.scope = 1;
    PascalName("v", v.name);
    EXPECT_TRUE(b.PutField(1, 2));
    EXPECT_TRUE(b.PutOperation(stegal));
    EXPECT_TRUE(b.PutParameter(inParameter));
    EXPECT_TRUE(b.PutOperation(stplus));
    EXPECT_TRUE(b.PutVariable(v));
    return b.Create();
}

std::vector<std::pair<int, int>> Tokens(calcrec** inFormula)
{
    std::vector<std::pair<int, int>> out;
    short pos = 0;
    champoper t;
    for (getchamp(inFormula, &t, &pos); t.kind != plusrien; getchamp(inFormula, &t, &pos)) {
        int16_t number = 0;
        std::memcpy(&number, t.payload, sizeof number);
        out.emplace_back(t.kind, t.kind == parametre ? number : 0);
    }
    return out;
}

void DisposeValues(char**& ioValues, int inCount)
{
    if (ioValues == nullptr)
        return;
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
    const std::vector<std::pair<int, int>> expected = {
        {xcritere, 0}, {operation, 0}, {parametre, 1}, {operation, 0}, {parametre, 2}};
    EXPECT_EQ(Tokens(rewritten), expected);
    Cell* cells = reinterpret_cast<Cell*>(*values);
    EXPECT_EQ(cells[0].fKind, CV_Undefined);
    EXPECT_EQ(cv_Get<int32_t>(cells[1], kCVOffPayload), 5);
    EXPECT_EQ(cv_Get<int32_t>(cells[2], kCVOffPayload), 7);
    DisposeValues(values, count);
    DisposeFormula(rewritten);
    DisposeFormula(formula);

    // $3 in a method called with two parameters.
    formula = FieldEqualsParameterPlusVariable(3);
    EXPECT_FALSE(ExtractVariablesFromLockedFormula(b.Link(), formula, values, count, rewritten));
    EXPECT_EQ(w.Numbers(), Errors{48});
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
    char** values = reinterpret_cast<char**>(1);
    EXPECT_TRUE(CopyParametersValues(b.Link(), b.fLink.fParameters, 0, values));
    EXPECT_EQ(values, nullptr);

    EXPECT_TRUE(CopyParametersValues(b.Link(), b.fLink.fParameters, 2, values));
    ASSERT_NE(values, nullptr);
    Cell* cells = reinterpret_cast<Cell*>(*values);
    EXPECT_EQ(AsText(cells[1]), "Ann");
    EXPECT_EQ(cv_Get<int32_t>(cells[2], kCVOffPayload), 30);
    // A copy: changing the variable leaves the captured value.
    b.fServices.Define(1, "vName", Text("Bob"));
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
    EXPECT_EQ(std::string(reinterpret_cast<char*>(def.name + 1), def.name[0]), "vName");
    EXPECT_TRUE(GetVariableParam(b.Link(), 4, def, true));
    EXPECT_FALSE(GetVariableParam(b.Link(), 3, def, false));
    EXPECT_TRUE(w.Numbers().empty());
    EXPECT_FALSE(GetVariableParam(b.Link(), 3, def, true));
    EXPECT_EQ(w.Numbers(), Errors{30});
}
