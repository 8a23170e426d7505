// The web area and the spreadsheet area through the property protocol:
// their properties with undo, the options that apply by engine and by
// interface, the engine's word table, and the placeholder with and
// without the web view component.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgetAreas.h"
#include "platform/core/VComponentManager.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

// The web view component is absent while it lives.
struct WithoutWebView {
    // The availability is set through a static call and is therefore shared by the whole program,
    // so an object of this type belongs in the smallest block that needs the component absent.
    WithoutWebView() { VComponentManager::SetComponentAvailable(VString("webv"), false); }
    // The destructor puts back true, not a remembered earlier value. The type therefore expects
    // the component to be available beforehand, and an inner object in a nested pair would end the
    // absence for the outer one too.
    ~WithoutWebView() { VComponentManager::SetComponentAvailable(VString("webv"), true); }
};

}   // namespace

// Takes a bare area through set, undo, redo and reset for one property a row. The fixture holds
// just the type, so a set has to create its key and an undo has to remove it again.
TEST(AreaWidgets, PropertiesSetResetAndUndo)
{
    // The value sent and the value stored are separate columns because a choice may arrive as a
    // number and is written as its word: property 523 sent as 1 is stored as "automatic", and 563
    // sent as 1 as "embedded".
    struct Row {
        const char* type;
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        const char* stored;
        bool refresh;
    } rows[] = {
        {"webArea", 241, "dataSource", R"("vWeb")", R"("vWeb")", true},
        {"webArea", 517, "borderStyle", R"("solid")", R"("solid")", false},
        {"webArea", 523, "contextMenu", "1", R"("automatic")", false},
        {"webArea", 523, "contextMenu", R"("automatic")", R"("automatic")", false},
        {"webArea", 540, "urlSource", R"("vURL")", R"("vURL")", false},
        {"webArea", 541, "progressSource", R"("vProgress")", R"("vProgress")", false},
        {"webArea", 563, "webEngine", "1", R"("embedded")", true},
        {"webArea", 591, "methodsAccessibility", R"("all")", R"("all")", false},
        {"view", 241, "dataSource", R"("vSheet")", R"("vSheet")", true},
        {"view", 628, "userInterface", R"("ribbon")", R"("ribbon")", true},
        {"view", 629, "withFormulaBar", "true", "true", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.id) + " " + row.value);
        // A new document for each row keeps the undo steps and keys of one property out of the
        // next row's checks.
        WidgetDocument doc;
        VJsonLayoutObject* area = Load(doc.fDocument, std::string(R"({"type":")") + row.type + R"("})");
        ASSERT_NE(area, nullptr);
        // The object's whole JSON text is kept, not just the tested key, so an undo that left a
        // stray key behind would fail as well.
        const std::string before = ObjectText(*area);
        const SetResult set = SetWithUndo(doc.fDocument, *area, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_EQ(KeyText(*area, row.key), row.stored);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*area), before);
        // The redo puts the key back before the reset. After the undo the key is gone already, and
        // "undefined" below would then prove nothing about ResetProperty.
        ASSERT_TRUE(doc.fDocument.Redo());
        EXPECT_TRUE(area->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*area, row.key), "undefined");
    }
}

TEST(AreaWidgets, OptionsApplyByEngineAndInterface)
{
    WidgetDocument doc;
    auto* web = Load<VJsonWidgetWebArea>(doc.fDocument, R"({"type":"webArea"})", "Web1");
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->GetObjectKind(), 41);
    // Without a "webEngine" key property 591 answers -1, and setting the embedded engine turns the
    // same question into 1. The answer is worked out from the current engine, not fixed when the
    // area is read.
    EXPECT_EQ(web->CanHandleProperty(591), -1);
    (void)SetWithUndo(doc.fDocument, *web, 563, R"("embedded")");
    EXPECT_EQ(web->CanHandleProperty(591), 1);

    auto* sheet = Load<VJsonWidgetTabulon>(doc.fDocument, R"({"type":"view","userInterface":"ribbon"})", "Sheet1");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetObjectKind(), 43);
    EXPECT_EQ(sheet->CanHandleProperty(629), -1);
    (void)SetWithUndo(doc.fDocument, *sheet, 628, R"("none")");
    EXPECT_EQ(sheet->CanHandleProperty(629), 1);

    // The engine's words: an unknown one reads as the embedded engine.
    VJsonWidgetWebArea::e_webengine engine = VJsonWidgetWebArea::e_engine_system;
    int error = 0;
    // The variable starts as the system engine so that the next check can see the failed call
    // write to it: the result is false, the error is 1, and the engine is still set to a usable
    // value.
    EXPECT_FALSE(VJsonWidgetWebArea::Prop2Enum(VString("chromium"), engine, error));
    EXPECT_EQ(engine, VJsonWidgetWebArea::e_engine_embedded);
    EXPECT_EQ(error, 1);
    // The other direction falls back in the same way: the number 7 gives the word "embedded", not
    // a null pointer.
    EXPECT_STREQ(VJsonWidgetWebArea::Enum2Prop(VJsonWidgetWebArea::e_webengine(7), error), "embedded");
    EXPECT_EQ(error, 1);
    // The same fallback seen from a stored key: showing the value reports error 1, while property
    // 591 applies just as it does for an area set to the embedded engine.
    auto* unknown = Load<VJsonWidgetWebArea>(doc.fDocument, R"({"type":"webArea","webEngine":"chromium"})", "W2");
    int shownError = 0;
    (void)Shown(*unknown, 563, &shownError);
    EXPECT_EQ(shownError, 1);
    EXPECT_EQ(unknown->CanHandleProperty(591), 1);
}

TEST(AreaWidgets, ThePlaceholderFollowsTheWebViewComponent)
{
    WidgetDocument doc;
    auto* web = Load<VJsonWidgetWebArea>(doc.fDocument, R"({"type":"webArea","width":200,"height":100})", "Web1");
    auto* sheet = Load<VJsonWidgetTabulon>(doc.fDocument, R"({"type":"view","width":200,"height":100})", "Sheet1");
    VString picture, caption;
    web->GetPlaceholder(picture, caption);
    EXPECT_EQ(picture.ToStdString(), "Images/WebViewer/WV_Allowed.png");
    EXPECT_EQ(caption.ToStdString(), "\"Web1\"");
    sheet->GetPlaceholder(picture, caption);
    EXPECT_EQ(picture.ToStdString(), "Images/Tabulon/8ZTabulonIcon.png");

    VRecordingGraphicContext with;
    // Drawn while the component is still available, into a context of its own, so that its log can
    // be compared with the later drawing.
    web->DrawObject(with, nullptr, 0, 0);
    {
        WithoutWebView absent;
        // The casts give both pointers their common base type, since a braced list in a range loop
        // needs one element type. The spreadsheet area is included because its placeholder depends
        // on the same component.
        for (VJsonWidgetViewArea* area : {(VJsonWidgetViewArea*)web, (VJsonWidgetViewArea*)sheet}) {
            area->GetPlaceholder(picture, caption);
            EXPECT_EQ(picture.ToStdString(), "Images/WebViewer/WV_Forbidden.png");
            EXPECT_EQ(caption.ToStdString(), "WA_ComponentNotLoaded");   // no strings loaded in this program
        }
        VRecordingGraphicContext without;
        web->DrawObject(without, nullptr, 0, 0);
        // Both draw a picture from the resources, and each its own text.
        EXPECT_NE(with.GetLog().find("image src=0,0,48,48"), std::string::npos) << with.GetLog();
        // Both pictures are drawn from a source of 48 by 48, so this search shows that a picture
        // was drawn but not which one. The caption and the comparison of the logs tell the two
        // drawings apart.
        EXPECT_NE(without.GetLog().find("image src=0,0,48,48"), std::string::npos) << without.GetLog();
        EXPECT_NE(without.GetLog().find("WA_ComponentNotLoaded"), std::string::npos);
        EXPECT_NE(without.GetLog(), with.GetLog());
    }
}
