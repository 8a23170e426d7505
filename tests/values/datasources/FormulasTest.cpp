// The formulas data sources give back: the tokens of each binding kind, read
// back token by token.
#include <gtest/gtest.h>

#include "../calling/LinkBuilder.h"
#include "values/tokens/V8ZFormulaBuilder.h"
#include "values/datasources/VDataSources.h"

using namespace dstest;

namespace {

// The kinds of a formula's tokens, and the formula disposed of.
std::vector<int> Kinds(calcrec** inFormula)
{
    std::vector<int> out;
    if (inFormula == nullptr)
        return out;
    short pos = 0;
    champoper t;
    for (getchamp(inFormula, &t, &pos); t.kind != plusrien; getchamp(inFormula, &t, &pos))
        out.push_back(t.kind);
    DisposeFormula(inFormula);
    return out;
}

}  // namespace

TEST(DataSourceFormulas, EachKindGivesTheTokensOfItsBinding)
{
    LinkBuilder b;
    b.fServices.Define(1, "vList", Long(0));
    b.MethodParameters({Undefined(), Long(1)});
    unsigned char name[256];
    PascalName("vList", name);

    Cell three = Long(3);
    VDataSource_const_value constant(&three, 4);
    EXPECT_EQ(Kinds(constant.CreateFormula()), std::vector<int>{constante});

    VDataSource_parameter parameter(&b.fBlock, 1, 4);
    EXPECT_EQ(Kinds(parameter.CreateFormula()), std::vector<int>{parametre});

    auto* variable = new VDataSource_variable(&b.fContext, 1, name, 4);
    EXPECT_EQ(Kinds(variable->CreateFormula()), std::vector<int>{variab});

    // An element with a fixed index: the variable, [, the constant, ].
    ovak::VRefPtr<VDataSource_element> element =
        ovak::AdoptRef(VDataSource_element::CreateWithIndex(variable, 3, false, 4));
    ASSERT_TRUE(element);
    EXPECT_EQ(Kinds(element->CreateFormula()), (std::vector<int>{variab, leftbracket, constante, rightbracket}));
    ovak::VRefPtr<VDataSource_element> subscript =
        ovak::AdoptRef(VDataSource_element::CreateWithIndex(variable, 2, true, 4));
    EXPECT_EQ(Kinds(subscript->CreateFormula()),
              (std::vector<int>{variab, tokenLeftSubscript, constante, tokenRightSubscript}));
    ovak::VRefPtr<VDataSource_element> current = ovak::AdoptRef(
        VDataSource_element::CreateWithSpecialIndex(variable, VDataSource_element::kCurrentElementMode, 4));
    EXPECT_EQ(Kinds(current->CreateFormula()), (std::vector<int>{variab, leftbracket, variab, rightbracket}));

    // A pointer's target: the pointer source, then the dereference.
    VDataSource_pointer pointer(variable, 4);   // retains its source
    EXPECT_EQ(Kinds(pointer.CreateFormula()), (std::vector<int>{variab, pointeur}));
    variable->Release();

    // An expression gives a copy of its formula.
    V8ZFormulaBuilder builder;
    ASSERT_TRUE(builder.PutParameter(1));
    ASSERT_TRUE(builder.PutOperation(stplus));
    ASSERT_TRUE(builder.PutConstant(2.0));
    calcrec** formula = builder.Create();
    VDataSource_expression expression(&b.fContext, formula, false, 4);
    DisposeFormula(formula);
    EXPECT_EQ(Kinds(expression.CreateFormula()), (std::vector<int>{parametre, operation, constante}));

    VDataSource_null none;
    EXPECT_EQ(none.CreateFormula(), nullptr);

    // A value source gives a constant only for a kind the language writes
    // as one: an array or a BLOB (the private value of an accessor) gives
    // no formula.
    for (uint8_t kind : {uint8_t(16), uint8_t(30)}) {
        Cell cell;
        BuildEmptyCV(kind, 0, &cell);
        VDataSource_value value(&cell, false, 4);
        EXPECT_EQ(value.CreateFormula(), nullptr) << int(kind);
        effcv(&cell);
    }
    Cell text = Text("Paris");
    VDataSource_value value(&text, false, 4);
    EXPECT_EQ(Kinds(value.CreateFormula()), std::vector<int>{constante});
    effcv(&text);
}
