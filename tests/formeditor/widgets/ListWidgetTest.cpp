// The hierarchical list through the property protocol: "enterable" that
// makes it focusable with one undo, the focus ring offered with focus, the
// selection mode words, a data source that must be a variable, and its
// best and accepted heights in whole lines.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/widgets/detail/VJsonWidgetList.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

using L = VJsonWidgetList;

VJsonWidgetList* List(WidgetDocument& ioDoc, const std::string& inKeys = "", int inHeight = 40)
{
    return Load<VJsonWidgetList>(ioDoc.fDocument, R"({"type":"list","left":0,"top":0,"width":120,"height":)" +
                                                      std::to_string(inHeight) + R"(,"dataSource":"vTree")" + inKeys +
                                                      "}");
}

}   // namespace

TEST(ListWidget, EnterableMakesItFocusableInOneUndoStep)
{
    WidgetDocument doc;
    VJsonWidgetList* list = List(doc, R"(,"focusable":false)");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CanHandleProperty(L::kProp_HideFocusRing), -1);
    const std::string before = ObjectText(*list);
    const SetResult set = SetWithUndo(doc.fDocument, *list, L::kProp_Enterable, "true");
    EXPECT_TRUE(set.handled);
    EXPECT_TRUE(set.refreshList);
    EXPECT_EQ(KeyText(*list, "enterable"), "true");
    EXPECT_NE(KeyText(*list, "focusable"), "false");   // true, or the type's default
    EXPECT_EQ(list->CanHandleProperty(L::kProp_HideFocusRing), 1);
    EXPECT_GT(doc.fDocument.GetEntryOrderIndex(list, false, false), 0);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*list), before);

    // Made not enterable again, it stays focusable.
    WidgetDocument other;
    VJsonWidgetList* focused = List(other, R"(,"enterable":true,"focusable":true)");
    ASSERT_NE(focused, nullptr);
    (void)SetWithUndo(other.fDocument, *focused, L::kProp_Enterable, "false");
    EXPECT_EQ(KeyText(*focused, "focusable"), "true");

    // A new kind touches nothing else.
    const std::string kept = ObjectText(*focused);
    (void)SetWithUndo(other.fDocument, *focused, L::kProp_DataSourceTypeHint, R"("text")");
    EXPECT_EQ(KeyText(*focused, "dataSourceTypeHint"), R"("text")");
    ASSERT_TRUE(other.fDocument.Undo());
    EXPECT_EQ(ObjectText(*focused), kept);
}

TEST(ListWidget, SelectionModeAndDataSource)
{
    const struct {
        const char* keys;
        L::e_list_selectionmode mode;
    } rows[] = {
        {R"(,"selectionMode":"multiple")", L::e_selection_multiple},
        {R"(,"selectionMode":1)", L::e_selection_multiple},
        {R"(,"selectionMode":"several")", L::e_selection_single},
        {"", L::e_selection_single},
    };
    for (const auto& row : rows) {
        WidgetDocument doc;
        VJsonWidgetList* list = List(doc, row.keys);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetSelectionMode(), row.mode) << row.keys;
    }
    WidgetDocument doc;
    VJsonWidgetList* list = List(doc);
    ASSERT_NE(list, nullptr);
    SetResult set = SetWithUndo(doc.fDocument, *list, L::kProp_DataSource, R"("[Table]Field")");
    EXPECT_FALSE(set.handled);
    EXPECT_EQ(KeyText(*list, "dataSource"), R"("vTree")");
    set = SetWithUndo(doc.fDocument, *list, L::kProp_DataSource, R"("vOther")");
    EXPECT_TRUE(set.handled);
    EXPECT_EQ(KeyText(*list, "dataSource"), R"("vOther")");
}

TEST(ListWidget, HeightsAreWholeLines)
{
    WidgetDocument doc;
    VJsonWidgetList* list = List(doc, R"(,"scrollbarHorizontal":"visible","scrollbarVertical":"automatic",)"
                                      R"("borderStyle":"solid")");
    ASSERT_NE(list, nullptr);
    // The font's line height: what a one-point-high size is accepted as.
    short w = 5, line = 1;
    list->DoAcceptSize(nullptr, &w, &line, true);
    ASSERT_GT(line, 1);
    auto upToLines = [&](int inHeight) { return (inHeight + line - 1) - (inHeight + line - 1) % line; };

    short bw = 0, bh = 0;
    list->BestSize(bw, bh);
    EXPECT_EQ(bw, 120);
    EXPECT_EQ(bh, upToLines(65));   // 40 high: at least 65, then whole lines
    WidgetDocument tall;
    VJsonWidgetList* high = List(tall, "", 100);
    ASSERT_NE(high, nullptr);
    high->BestSize(bw, bh);
    EXPECT_EQ(bh, upToLines(100));

    short aw = 0, ah = 40;
    list->DoAcceptSize(nullptr, &aw, &ah, true);
    EXPECT_EQ(aw, 1);
    EXPECT_EQ(ah, std::max<int>(line, 40 - 40 % line));
    ah = 40;
    list->DoAcceptSize(nullptr, &aw, &ah, false);
    EXPECT_EQ(ah, 40);   // not applied: unchanged

    VRecordingGraphicContext gc;
    list->DrawObject(gc, nullptr, 0, 0);
    EXPECT_EQ(gc.GetStateDepth(), 0);
    EXPECT_NE(gc.GetLog().find("vTree"), std::string::npos) << gc.GetLog();
}

// The automatic font chosen makes the height whole lines of it; the
// font's undo gives the height back with the font.
TEST(ListWidget, AFontsUndoGivesTheHeightBack)
{
    WidgetDocument doc;
    VJsonWidgetList* list = List(doc, "", 91);
    ASSERT_NE(list, nullptr);
    const std::string before = ObjectText(*list);
    const std::string automatic = Shown(*list, 231);
    ASSERT_EQ(automatic, R"("normal")");
    (void)SetWithUndo(doc.fDocument, *list, 231, automatic);
    short w = 5, line = 1;
    list->DoAcceptSize(nullptr, &w, &line, true);
    ASSERT_GT(line, 1);
    EXPECT_EQ(list->GetHeight() % line, 0);
    EXPECT_NE(list->GetHeight(), 91);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*list), before);
    EXPECT_EQ(list->GetHeight(), 91);
}
