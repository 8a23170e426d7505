// The editor's formula property over a real structure: the kind of formula
// its text is, and the field a single-field formula names; the canonical
// parts of an object of a table's form.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "database/V8ZDatabase_engine.h"
#include "formeditor/VJSONFormPropsAccessor.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJsonLayoutObjectProps_Formula.h"
#include "forms/model/VJSONFormKeys.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "tests/values/support/SharedLanguage.h"
#include "tests/values/support/SubtableBase.h"

using namespace ovak;

namespace {

using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;

class FormulaPropTest : public values_test::SubtableBase {};

}   // namespace

TEST_F(FormulaPropTest, KindsAndTheFieldOfASingleField)
{
    values_test::InitSharedLanguage();
    struct Case {
        const char* text;
        int kind;
        const char* decorated;   // GetFieldInfo's name, null when it answers false
        const char* plain;
        short field;
    } cases[] = {
        {"[Clients]Name", Formula::kFormula_Field, "[Clients]Name", "Name", 1},
        {" [Clients]Code ", Formula::kFormula_Field, "[Clients]Code", "Code", 2},
        {"", Formula::kFormula_Variable, nullptr, nullptr, -1},
        {"vName", Formula::kFormula_Variable, nullptr, nullptr, -1},
        {"$local", Formula::kFormula_Variable, nullptr, nullptr, -1},
        {"[Clients]Name+\"!\"", Formula::kFormula_Expression, nullptr, nullptr, -1},
        {"[Nowhere]Name", Formula::kFormula_NotTokenized, nullptr, nullptr, -1},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        ASSERT_TRUE(json->SetProperty(VJSONFormKeys::dataSource, VJSONValue(VString(c.text))));
        VJSONFormPropsAccessor accessor(json.Get(), nullptr);
        Formula source;
        source.Init(VString(), &VJSONFormKeys::dataSource, false);
        source.SetFormulaContext(fDatabase, nullptr);
        source.Load(accessor);
        EXPECT_EQ(source.GetFormulaKind(), c.kind) << c.text;
        VString name("x");
        VDB8ZTableProxy* table = nullptr;
        short field = 0;
        const bool found = source.GetFieldInfo(name, table, field, true);
        EXPECT_EQ(found, c.decorated != nullptr) << c.text;
        EXPECT_EQ(field, c.field) << c.text;
        if (!found) {
            EXPECT_TRUE(name.IsEmpty()) << c.text;
            EXPECT_EQ(table, nullptr) << c.text;
            continue;
        }
        EXPECT_EQ(name.ToStdString(), c.decorated);
        EXPECT_EQ(table, GetCritHandle(1));
        ASSERT_TRUE(source.GetFieldInfo(name, table, field, false));
        EXPECT_EQ(name.ToStdString(), c.plain);
    }
}

TEST_F(FormulaPropTest, ANewValueIsTokenizedAgain)
{
    values_test::InitSharedLanguage();
    VRefPtr<VJSONObject> json(new VJSONObject, false);
    VJSONFormPropsAccessor accessor(json.Get(), nullptr);
    Formula source;
    source.Init(VString(), &VJSONFormKeys::dataSource, false);
    source.SetFormulaContext(fDatabase, nullptr);
    source.Load(accessor);
    EXPECT_EQ(source.GetFormulaKind(), Formula::kFormula_Variable);
    source.Set(VString("[Clients]Code"), accessor, nullptr);
    EXPECT_EQ(source.GetFormulaKind(), Formula::kFormula_Field);
    std::unique_ptr<VJSONLayoutProp> clone(source.Clone());
    auto* copy = static_cast<Formula*>(clone.get());
    EXPECT_EQ(copy->GetFormulaKind(), Formula::kFormula_Field);
    EXPECT_NE(copy->GetFormula(), source.GetFormula());   // each keeps its own tokens
    source.Set(VString("vCode"), accessor, nullptr);
    EXPECT_EQ(source.GetFormulaKind(), Formula::kFormula_Variable);
}

TEST_F(FormulaPropTest, TheCanonicalPartsOfAnObjectOfATableForm)
{
    VJSONLayoutDocument document(fDatabase, VFilePath(VString("/nowhere/Clients/Entry/form.8ZForm")));
    document.SetCritRoot(GetCritHandle(1));
    std::unique_ptr<testwidgets::TestButton> button(testwidgets::MakeButton(R"({"type":"button"})", &document, "Save"));
    std::vector<VString> parts;
    button->GetCanonicalURL(parts);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].ToStdString(), "Save");
    EXPECT_EQ(parts[1].ToStdString(), "Entry");
    EXPECT_EQ(parts[2].ToStdString(), "[Clients]");
    // Without a name of its own the object has no canonical parts.
    button->SetName(VString());
    button->GetCanonicalURL(parts);
    EXPECT_TRUE(parts.empty());
}
