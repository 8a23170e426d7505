// Formulas reduced to data sources: lone variables of each scope, array
// elements by constant, by the array's own name and by a computed index,
// object members, pointer targets, bare commands and what stays an
// expression.
#include <gtest/gtest.h>

#include <string>

#include "tests/interpreter/support/InterpreterHarness.h"
#include "values/DataSourcesFromCalc8Z.h"
#include "tests/values/support/SharedLanguage.h"
#include "values/FormulaTokenize.h"
#include "values/datasources/VDataSources.h"

using ovak::VString;

namespace {

// The source of a formula text, released with the holder.
struct Bound {
    Bound(VDBLanguageContext* inContext, const char* inText, bool inInContext = false)
    {
        calcrec** f = wTokenize(nullptr, VString(inText), nullptr, false, false);
        EXPECT_NE(f, nullptr) << inText;
        fSource = inInContext ? CreateDataSourceFromCalcInContext(inContext, f, false, 0, 0)
                              : CreateDataSourceFromCalc(inContext, f, false, 0);
        DisposeFormula(f);
    }
    ~Bound()
    {
        if (fSource != nullptr)
            fSource->Release();
    }
    template <class T>
    T* As() const
    {
        return dynamic_cast<T*>(fSource);
    }
    VDataSource* fSource = nullptr;
};

template <class T>
T* ParentAs(VDataSource* inSource)
{
    VDataSource* parent = inSource != nullptr ? inSource->RetainParentSource() : nullptr;
    T* result = dynamic_cast<T*>(parent);
    if (parent != nullptr)
        parent->Release();   // still held by the child
    return result;
}

}  // namespace

TEST(DataSourcesFromCalc, VariablesElementsAndExpressions)
{
    values_test::InitSharedLanguage();
    interp_test::Harness harness;
    VDBLanguageContext* context = &harness.Context();
    ASSERT_EQ(harness.Run("Declare longint array(aL;5)\naL{3}:=33\naL:=2\nvI:=1\nvN:=7\n<>vShared:=8"), 0);

    {
        Bound b(context, "vN");
        ASSERT_NE(b.As<VDataSource_variable>(), nullptr);
        vardef def;
        b.As<VDataSource_variable>()->GetVarDef(def);
        EXPECT_EQ(def.scope, 1);
    }
    {
        Bound b(context, "<>vShared");
        ASSERT_NE(b.As<VDataSource_variable>(), nullptr);
        vardef def;
        b.As<VDataSource_variable>()->GetVarDef(def);
        EXPECT_EQ(def.scope, 2);
    }
    {
        Bound b(context, "$local");
        ASSERT_NE(b.As<VDataSource_variable>(), nullptr);
        vardef def;
        b.As<VDataSource_variable>()->GetVarDef(def);
        EXPECT_EQ(def.scope, 0);
    }
    {
        Bound b(context, "vN+1");
        EXPECT_NE(b.As<VDataSource_expression>(), nullptr);
    }
    {
        Bound b(context, "aL{3}");
        auto* e = b.As<VDataSource_element>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetIndex(nullptr, nullptr), 3);
        EXPECT_NE(ParentAs<VDataSource_variable>(e), nullptr);
    }
    {
        Bound b(context, "aL{aL}");
        ASSERT_NE(b.As<VDataSource_element>(), nullptr);
        EXPECT_NE(ParentAs<VDataSource_variable>(b.fSource), nullptr);
    }
    {
        Bound b(context, "aL{vI+2}");
        auto* e = b.As<VDataSource_element>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetIndex(nullptr, nullptr), 3);   // the index expression, evaluated
    }
    {
        // A numbered parameter is bound only in a frame; elsewhere evaluated.
        Bound b(context, "$1");
        EXPECT_NE(b.As<VDataSource_expression>(), nullptr);
    }
    {
        Bound b(context, "Current date");
        EXPECT_NE(b.As<VDataSource_expression>(), nullptr);
    }
    EXPECT_EQ(CreateDataSourceFromCalc(context, nullptr, false, 0), nullptr);
    EXPECT_EQ(CreateDataSourceFromCalc(nullptr, nullptr, false, 0), nullptr);
}

TEST(DataSourcesFromCalc, PointersAndObjectMembers)
{
    values_test::InitSharedLanguage();
    interp_test::Harness harness;
    VDBLanguageContext* context = &harness.Context();
    ASSERT_EQ(harness.Run("vN:=7\nvP:=->vN"), 0);
    ASSERT_TRUE(harness.SetJSON("vO", "{\"name\":\"x\",\"list\":[1,2]}"));
    {
        Bound b(context, "vP->");
        ASSERT_NE(b.As<VDataSource_pointer>(), nullptr);
    }
    {
        Bound b(context, "vO[\"name\"]");
        auto* e = b.As<VDataSource_element>();
        ASSERT_NE(e, nullptr);
        EXPECT_NE(ParentAs<VDataSource_variable>(e), nullptr);
    }
    {
        Bound b(context, "vO.list[1]");
        // The member before the bracket has no source of its own: the inner
        // part does not reduce and the whole formula is evaluated.
        EXPECT_NE(b.fSource, nullptr);
    }
}
