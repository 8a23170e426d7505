// The form-level properties of a JSON form over its root object: a new form
// reads without error from the "form" defaults, values of the wrong kind
// are marked and kept, window sizing and destination words, copies that
// share nothing with the form, resets and the geometry stamp.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VLayoutDocumentProps.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

// Props over a root read from text (kept alive by the fixture).
struct PropsOver {
    explicit PropsOver(const char* inJSON) : fRoot(Parse(inJSON))
    {
        fProps.SetLoadedSettings(fRoot.Get());
        fProps.Load();
    }
    VRefPtr<VJSONObject> fRoot;
    VLayoutDocumentProps fProps;
};

TEST(LayoutDocumentProps, ANewFormReadsEverySlotWithoutError)
{
    PropsOver form("{}");
    for (const VJSONLayoutProp* slot : form.fProps.GetSlots())
        EXPECT_EQ(slot->GetError(), 0) << slot->GetKey()->ToStdString();
    EXPECT_EQ(form.fProps.GetSlots().size(), 26u);
    EXPECT_EQ(form.fProps.Get_WindowSizingX(), VLayoutDocumentProps::e_variable);
    EXPECT_EQ(form.fProps.Get_WindowSizingY(), VLayoutDocumentProps::e_variable);
    // Reading wrote nothing into the form.
    EXPECT_EQ(Text(form.fRoot.Get()), "{}");
}

TEST(LayoutDocumentProps, WordsOfTheFormAndValuesOfTheWrongKind)
{
    struct Case {
        const char* json;
        const char* key;   // the slot looked at
        int error;
        int sizingX;   // Get_WindowSizingX
        short destination;
    };
    const Case cases[] = {
        {R"({"windowSizingX":"fixed"})", "windowSizingX", 0, VLayoutDocumentProps::e_fixed, 1},
        {R"({"windowSizingX":"Fixed"})", "windowSizingX", 1, VLayoutDocumentProps::e_fixed, 1},
        {R"({"windowSizingX":3})", "windowSizingX", 1, VLayoutDocumentProps::e_fixed, 1},
        {R"({"destination":"listScreen"})", "destination", 0, VLayoutDocumentProps::e_variable, 2},
        {R"({"destination":"listPrinter"})", "destination", 0, VLayoutDocumentProps::e_variable, 4},
        {R"({"destination":"elsewhere"})", "destination", 0, VLayoutDocumentProps::e_variable, 0},
        {R"({"windowMinWidth":"wide"})", "windowMinWidth", 1, VLayoutDocumentProps::e_variable, 1},
        {R"({"memorizeGeometry":1})", "memorizeGeometry", 1, VLayoutDocumentProps::e_variable, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PropsOver form(c.json);
        const VJSONLayoutProp* slot = form.fProps.FindSlot(VString(c.key));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetError(), c.error);
        EXPECT_EQ(int(form.fProps.Get_WindowSizingX()), c.sizingX);
        EXPECT_EQ(form.fProps.Get_Destination(), c.destination);
        // Kept as the form has it.
        EXPECT_EQ(Text(form.fRoot.Get()), c.json);
    }
    // A sizing word other than the two is refused, the stored one kept.
    PropsOver form(R"({"windowSizingY":"fixed"})");
    form.fProps.fWindowSizingY.Set(VString("sometimes"), form.fProps.GetAccessor(), nullptr);
    EXPECT_EQ(form.fProps.fWindowSizingY.GetError(), 1);
    EXPECT_EQ(Text(form.fRoot.Get()), R"({"windowSizingY":"fixed"})");
    form.fProps.fWindowSizingY.Set(VLayoutDocumentProps::e_variable, form.fProps.GetAccessor(), nullptr);
    EXPECT_EQ(Text(form.fRoot.Get()), R"({"windowSizingY":"variable"})");
}

TEST(LayoutDocumentProps, CopiesResetsAndTheGeometryStamp)
{
    PropsOver form(R"({"pageFormat":{"paperName":"A4"},"geometryStamp":41,"windowTitle":"T"})");
    VJSONValue copy;
    ASSERT_TRUE(form.fProps.GetJSONProperty(VString("pageFormat"), copy, false));
    ASSERT_NE(copy.GetObject(), nullptr);
    EXPECT_NE(copy.GetObject(), form.fRoot->GetProperty(VString("pageFormat")).GetObject());
    EXPECT_EQ(Text(copy.GetObject()), R"({"paperName":"A4"})");

    PropsOver bare("{}");
    VJSONValue none;
    ASSERT_TRUE(bare.fProps.GetJSONProperty(VString("pageFormat"), none, false));
    EXPECT_TRUE(none.IsUndefined());
    ASSERT_TRUE(bare.fProps.GetJSONProperty(VString("pageFormat"), none, true));
    ASSERT_NE(none.GetObject(), nullptr);
    EXPECT_FALSE(bare.fProps.GetJSONProperty(VString("noSuchKey"), none, true));

    form.fProps.TouchGeometryStamp();
    form.fProps.TouchGeometryStamp();
    EXPECT_EQ(form.fRoot->GetProperty(VString("geometryStamp")).GetNumber(), 43);

    EXPECT_FALSE(form.fProps.ResetProperty(VString("noSuchKey")));
    EXPECT_TRUE(form.fProps.ResetProperty(VString("windowTitle")));
    EXPECT_FALSE(form.fRoot->HasProperty(VString("windowTitle")));
    EXPECT_TRUE(form.fProps.fWindowTitle.IsDefault());
}

TEST(LayoutDocumentProps, TheDocumentReadsItsPropertiesAndTouchesTheStampWithoutAnUndoStep)
{
    RegisterTestWidgets();
    VJSONLayoutDocument document(nullptr, VFilePath());
    VRefPtr<VJSONObject> root(Parse(R"({"destination":"listScreen","geometryStamp":7,"pages":[null,{"objects":{}}]})"));
    ASSERT_EQ(document.LoadFromJSON(root.Get(), false), 1);
    EXPECT_EQ(document.GetFormDestination(), VLayoutDocumentProps::kListScreen);
    EXPECT_EQ(document.GetProps().Get_GeometryStamp(), 7);
    document.TouchGeometryStamp();
    EXPECT_EQ(root->GetProperty(VString("geometryStamp")).GetNumber(), 8);
    EXPECT_EQ(document.CountUndoSteps(), 0u);
}

}   // namespace
