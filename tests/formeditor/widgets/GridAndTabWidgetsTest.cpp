// The button grid and the tab control through the property protocol: their
// properties with flags and undo, the counts kept at one at least, the
// properties a button grid never offers, the tabs from embedded labels,
// the memorized value and the best size.
#include <gtest/gtest.h>

#include <string>

#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/widgets/detail/VJsonWidgeButtonGrid.h"
#include "formeditor/widgets/detail/VJsonWidgetTabControl.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

// Each row goes through set, undo, redo and reset in a fresh document. The flags and the stored
// text are checked after the set, the whole object after the undo, and the key's absence after the
// reset.
TEST(GridAndTabWidgets, EachPropertySetsResetsAndUndoes)
{
    struct Row {
        const char* type;
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        // Differs from the value only where a count is below one: "0" and "-4" are both stored as
        // "1".
        const char* stored;
        // A count taken as given, such as 2 rows, needs no refresh of the list, but one raised to
        // 1 does, because the stored number is no longer the one that was entered.
        bool refresh;
        bool redraw;
    } rows[] = {
        {"buttonGrid", 310, "rowCount", "2", "2", false, true},
        {"buttonGrid", 311, "columnCount", "3", "3", false, true},
        {"buttonGrid", 311, "columnCount", "0", "1", true, true},
        {"buttonGrid", 310, "rowCount", "-4", "1", true, true},
        {"buttonGrid", 517, "borderStyle", R"("double")", R"("double")", false, false},
        {"buttonGrid", 614, "action", R"("gotoPage")", R"("gotoPage")", true, true},
        {"buttonGrid", 241, "dataSource", R"("vGrid")", R"("vGrid")", true, true},
        {"tab", 204, "dataSourceTypeHint", R"("integer")", R"("integer")", false, false},
        {"tab", 241, "dataSource", R"("vTab")", R"("vTab")", true, true},
        {"tab", 544, "labelsPlacement", R"("bottom")", R"("bottom")", false, true},
        {"tab", 590, "memorizeValue", "true", "true", false, false},
        {"tab", 614, "action", R"("gotoPage")", R"("gotoPage")", false, true},
    };
    for (const Row& row : rows) {
        // The value is part of the trace because 310 and 311 each occur twice, and type and id
        // alone would not tell the rows apart.
        SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.id) + " " + row.value);
        WidgetDocument doc;
        VJsonLayoutObject* widget = Load(doc.fDocument, std::string(R"({"type":")") + row.type +
                                                            R"(","left":0,"top":0,"width":200,"height":100})");
        ASSERT_NE(widget, nullptr);
        const std::string before = ObjectText(*widget);
        const SetResult set = SetWithUndo(doc.fDocument, *widget, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(set.refreshList, row.refresh);
        EXPECT_EQ(set.redraw, row.redraw);
        EXPECT_EQ(KeyText(*widget, row.key), row.stored);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*widget), before);
        // The undo has just removed the key, so the set is redone first; otherwise the reset would
        // have nothing to remove and the check below would prove nothing.
        ASSERT_TRUE(doc.fDocument.Redo());
        EXPECT_TRUE(widget->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*widget, row.key), "undefined");
    }
}

TEST(GridAndTabWidgets, AButtonGrid)
{
    WidgetDocument doc;
    auto* grid = Load<VJsonWidgeButtonGrid>(doc.fDocument, R"({"type":"buttonGrid","columnCount":3,"rowCount":2})");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetObjectKind(), 19);
    // Columns come first: 3 columns and 2 rows give "3;2".
    EXPECT_EQ(grid->GetGridFormat().ToStdString(), "3;2");
    // Without "borderStyle" it reports "none" without an error.
    int error = -1;
    EXPECT_EQ(Shown(*grid, 517, &error), "0");
    EXPECT_EQ(error, 0);
    for (::LayoutObject::ObjectProperty id : {204, 221, 222, 227, 237, 249, 250, 255, 270, 351})
        EXPECT_EQ(grid->CanHandleProperty(id), 0) << id;
    // A variable-only data source is not asked of a grid.
    EXPECT_FALSE(grid->DataSourceMustBeVariableName());
}

// Follows the tabs through their sources: the object's name, then the data source, then embedded
// labels, then a list's name. All the objects share one document and so get different names.
TEST(GridAndTabWidgets, ATabControlsTabsComeFromItsLabels)
{
    WidgetDocument doc;
    auto* fresh = Load<VJsonWidgetTabControl>(doc.fDocument, R"({"type":"tab"})", "Tab1");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetObjectKind(), 31);
    ASSERT_EQ(fresh->GetTabTitles().size(), 1u);
    // With neither labels nor data source there is still one tab, titled with the object's name in
    // quotes. Once the data source is set its text takes over, without quotes.
    EXPECT_EQ(fresh->GetTabTitles()[0].ToStdString(), "\"Tab1\"");
    bool isDefault = false;
    EXPECT_EQ(Shown(*fresh, 630, nullptr, &isDefault), "undefined");
    EXPECT_TRUE(isDefault);
    (void)SetWithUndo(doc.fDocument, *fresh, 241, R"("vPage")");
    EXPECT_EQ(fresh->GetTabTitles()[0].ToStdString(), "vPage");
    // Only a variable: an expression is refused, the text before stays.
    VJSONLayoutCommand command(241);
    command.SetString(VString("vPage+1"), true);
    bool refresh = false, redraw = false;
    // The command is built by hand, not through SetWithUndo, because the refusal is also reported
    // through it: it goes in holding "vPage+1" and comes back holding "vPage", with the key
    // untouched.
    EXPECT_FALSE(fresh->SetProperty(241, &command, refresh, redraw));
    EXPECT_EQ(command.GetString().ToStdString(), "vPage");
    EXPECT_EQ(KeyText(*fresh, "dataSource"), R"("vPage")");

    auto* tabs = Load<VJsonWidgetTabControl>(
        doc.fDocument, R"({"type":"tab","labels":["General","Address","Notes"],"labelsPlacement":"Bottom"})", "T2");
    const std::vector<VString> titles = tabs->GetTabTitles();
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[1].ToStdString(), "Address");
    // As with the combo box, an embedded array is shown as -2, and it no longer counts as the
    // default.
    EXPECT_EQ(Shown(*tabs, 630, nullptr, &isDefault), "-2");
    EXPECT_FALSE(isDefault);
    EXPECT_FALSE(tabs->AreTabsAtTheBottom());   // the word is compared exactly
    // A choice list's name draws one tab with the caption.
    auto* named = Load<VJsonWidgetTabControl>(doc.fDocument, R"({"type":"tab","labels":"Pages"})", "T3");
    // A string in "labels" is shown as that name, not as -2, and is not expanded into its items.
    EXPECT_EQ(Shown(*named, 630), R"("Pages")");
    EXPECT_EQ(named->GetTabTitles().size(), 1u);

    // "memorizeValue" is offered while the form memorizes its geometry,
    // and setting it moves the geometry stamp.
    EXPECT_EQ(tabs->CanHandleProperty(590), 0);
    VLayoutDocumentProps& props = doc.fDocument.GetProps();
    // The form's setting is changed directly on the document's properties, and the tab control's
    // answer follows without being loaded again.
    props.fMemorizeGeometry.Set(true, props.GetAccessor(), nullptr);
    EXPECT_EQ(tabs->CanHandleProperty(590), 1);
    // Taken after the form's setting has changed, so that only the set of "memorizeValue" can
    // account for the move.
    const auto stamp = doc.fDocument.GetGeometryStamp();
    (void)SetWithUndo(doc.fDocument, *tabs, 590, "true");
    EXPECT_NE(doc.fDocument.GetGeometryStamp(), stamp);
}

// Small sizes are raised and sufficient ones kept: 20 by 10 becomes 150 by the text height plus
// 50, while 200 by 100 stays.
TEST(GridAndTabWidgets, ATabControlsBestSize)
{
    WidgetDocument doc;
    auto* small =
        Load<VJsonWidgetTabControl>(doc.fDocument, R"({"type":"tab","left":0,"top":0,"width":20,"height":10})", "S");
    short w = 0, h = 0;
    small->BestSize(w, h);
    short textHeight = 0, ascent = 0;
    // The expected height is worked out from the object's own font, so the check holds whatever
    // height the platform's font has.
    ASSERT_TRUE(small->GetFontHeight(textHeight, ascent));
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, textHeight + 50);
    auto* large =
        Load<VJsonWidgetTabControl>(doc.fDocument, R"({"type":"tab","left":0,"top":0,"width":200,"height":100})", "L");
    large->BestSize(w, h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
}
