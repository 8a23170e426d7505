// The list box of project forms in the editor: its height texts, a list box
// of each kind read and written back unchanged with its column triples,
// bad "columns", the property list's answers by kind, a kind change and
// its undo, the live grid's state after each change, and the column
// operations (the count property, insert, remove, move, duplicate, the
// grid's own changes) with their undo and redo.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "listbox/VColHeaderScrolledView.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/gui/VListHeader.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

namespace {

using LB = VJsonWidgetListBox;

std::string LbThreeColumns(const char* inKind)
{
    return std::string(R"({"type":"listbox","left":10,"top":10,"width":300,"height":120,"listboxType":")") + inKind +
           R"(","showHeaders":true,"showFooters":true,"columns":[)"
           R"({"name":"Column1","width":90,"header":{"name":"Header1","text":"Name"},"footer":{"name":"Footer1"}},)"
           R"({"name":"Column2","width":70,"header":{"name":"Header2","text":"City"},"footer":{"name":"Footer2"}},)"
           R"({"name":"Column3","width":60,"header":{"name":"Header3","text":"Age"},"footer":{"name":"Footer3"}}]})";
}

// The JSON text of an object as ObjectText writes it: keys in their order.
std::string LbText(const std::string& inJSON) { return JSONText(ParseValue(inJSON)); }

// The list box's JSON with its columns, headers and footers, every key in
// its place.
std::string LbDeepText(VJsonLayoutObject& ioObject) { return JSONText(ioObject.GetJson()); }

// The chain as "kind:position:name" entries.
std::vector<std::string> LbChain(const LB& inBox)
{
    std::vector<std::string> chain;
    for (::LayoutObject* child = inBox.GetFirst(); child != nullptr; child = child->GetNextObject()) {
        auto* part = static_cast<VJsonGridSubObject*>(child);
        chain.push_back(std::to_string(part->GetSubObjectKind()) + ":" + std::to_string(part->GetPos()) + ":" +
                        part->GetName().ToStdString());
    }
    return chain;
}

// The names of the columns in order.
std::vector<std::string> LbColumnNames(const LB& inBox)
{
    std::vector<std::string> names;
    for (int pos = 1; pos <= inBox.CountColumns(); ++pos)
        names.push_back(inBox.GetSubObjectColumn(pos)->GetName().ToStdString());
    return names;
}

// What must hold after every operation: the chain canonical and complete,
// the count, the selection arrays and the grid in step.
void LbExpectConsistent(const LB& inBox)
{
    const int n = inBox.CountColumns();
    EXPECT_EQ(inBox._GetColumnCount(), n);
    EXPECT_EQ(inBox.GetGridView()->GetColumnCount(), n);
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(inBox.CountSelectionEntries(kind), size_t(n));
    int expected = 0;
    for (::LayoutObject* child = inBox.GetFirst(); child != nullptr; child = child->GetNextObject()) {
        auto* part = static_cast<VJsonGridSubObject*>(child);
        const int slot = expected++;
        EXPECT_EQ(part->GetPos(), slot / 3 + 1);
        EXPECT_EQ(part->GetSubObjectKind(), slot % 3 + 1);
    }
    EXPECT_EQ(expected, 3 * n);
}

}   // namespace

TEST(ListBoxWidget, HeightTextsDecodeAndRebuild)
{
    struct Case {
        const char* text;
        bool decodes;
        int value;
        EGridHeightUnit unit;
    } cases[] = {
        {"20", true, 20, kGridHeight_Pixels},
        {"20px", true, 20, kGridHeight_Pixels},
        {"2em", true, 2, kGridHeight_Lines},
        {"2 em", true, 2, kGridHeight_Lines},
        {"2pt", false, 0, kGridHeight_Pixels},
        {"-1", false, 0, kGridHeight_Pixels},
        {"", false, 0, kGridHeight_Pixels},
        {"1.5em", false, 0, kGridHeight_Pixels},
        {"99999999999px", false, 0, kGridHeight_Pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -7;
        EGridHeightUnit unit = EGridHeightUnit(9);
        EXPECT_EQ(LB::GridHeight_Decode(VString(c.text), value, unit) == 0, c.decodes);
        EXPECT_EQ(value, c.decodes ? c.value : -7);   // a failure leaves the outputs
        EXPECT_EQ(unit, c.decodes ? c.unit : EGridHeightUnit(9));
    }
    VString text("20px");
    EXPECT_EQ(LB::GridHeight_SetUnit(text, kGridHeight_Lines), 0);
    EXPECT_EQ(text.ToStdString(), "20em");
    text = VString("3em");
    EXPECT_EQ(LB::GridHeight_SetValue(text, 5), 0);
    EXPECT_EQ(text.ToStdString(), "5em");
    text = VString("wide");
    EXPECT_NE(LB::GridHeight_SetValue(text, 5), 0);
    EXPECT_EQ(text.ToStdString(), "wide");
    EXPECT_NE(LB::GridHeight_Make(4, EGridHeightUnit(3), text), 0);
    EXPECT_TRUE(text.IsEmpty());
}

TEST(ListBoxWidget, EachKindReadsItsTriplesAndWritesBackUnchanged)
{
    for (const char* kind : {"array", "currentSelection", "namedSelection", "collection"}) {
        SCOPED_TRACE(kind);
        WidgetDocument doc;
        const std::string json = LbThreeColumns(kind);
        auto* box = Load<LB>(doc.fDocument, json, "List Box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->CountColumns(), 3);
        EXPECT_EQ(LbChain(*box),
                  (std::vector<std::string>{"1:1:Column1", "2:1:Header1", "3:1:Footer1", "1:2:Column2", "2:2:Header2",
                                            "3:2:Footer2", "1:3:Column3", "2:3:Header3", "3:3:Footer3"}));
        LbExpectConsistent(*box);
        for (int pos = 1; pos <= 3; ++pos)
            EXPECT_FALSE(box->IsSubObjectSelected(pos, 1));
        EXPECT_EQ(ObjectText(*box), LbText(json));
        // The kind reads as its number.
        EXPECT_EQ(Shown(*box, LB::kProp_ListBoxType), std::to_string(std::string(kind) == "array"              ? 0
                                                                     : std::string(kind) == "currentSelection" ? 1
                                                                     : std::string(kind) == "namedSelection"   ? 2
                                                                                                               : 3));
        // The grid took the columns' widths and the headers' titles.
        VGridView* grid = box->GetGridView();
        EXPECT_EQ(grid->GetColumn(1)->GetWidth(), 90);
        EXPECT_EQ(grid->GetColumn(3)->GetWidth(), 60);
        EXPECT_EQ(grid->GetColumn(2)->GetHeader()->GetTitle().ToStdString(), "City");
    }
}

TEST(ListBoxWidget, BadColumnsAndWordsFallBack)
{
    WidgetDocument doc;
    // "columns" that is no array makes no column and stays as read.
    auto* none = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":{"a":1},"listboxType":"grid"})", "LB1");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->CountColumns(), 0);
    EXPECT_EQ(none->GetDataKind(), kGrid_Array);   // an unknown kind reads as an array
    int error = 0;
    (void)Shown(*none, LB::kProp_ListBoxType, &error);
    EXPECT_EQ(error, 1);
    LbExpectConsistent(*none);

    // An element that is no object still gives a column, built from
    // defaults, and a column without header or footer keys gets both parts;
    // written back, empty parts leave no key.
    auto* mixed = Load<LB>(doc.fDocument,
                           R"({"type":"listbox","scrollbarVertical":"sideways","columns":[5,{"name":"c2"}]})", "LB2");
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->CountColumns(), 2);
    LbExpectConsistent(*mixed);
    ASSERT_NE(mixed->GetHeader(2), nullptr);
    ASSERT_NE(mixed->GetFooter(2), nullptr);
    EXPECT_EQ(mixed->GetGridView()->GetVScrollBarMode(), kGridScrollBar_Auto);   // an unknown mode
    EXPECT_EQ(KeyText(*mixed, "columns"), R"([{},{"name":"c2"}])");

    // A list box with no column key and no column writes none.
    auto* bare = Load<LB>(doc.fDocument, R"({"type":"listbox"})", "LB3");
    EXPECT_EQ(KeyText(*bare, "columns"), "undefined");
    // One whose columns all went writes an empty array.
    auto* emptied = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[{"name":"x"}]})", "LB4");
    emptied->RemoveColumns_Silent(1, 1, false);
    EXPECT_EQ(KeyText(*emptied, "columns"), "[]");
}

TEST(ListBoxWidget, PropertiesApplyByKind)
{
    struct Case {
        const char* kind;
        ::LayoutObject::ObjectProperty id;
        int status;
    } cases[] = {
        {"namedSelection", LB::kProp_SelectionName, 1},
        {"namedSelection", LB::kProp_HighlightSet, 1},
        {"namedSelection", LB::kProp_DataSource, 1},
        {"namedSelection", LB::kProp_Table, -1},
        {"namedSelection", LB::kProp_CollectionSource, -1},
        {"namedSelection", LB::kProp_CurrentItemSource, -1},
        {"namedSelection", LB::kProp_SelectedItemsSource, -1},
        {"namedSelection", LB::kProp_MetaSource, -1},
        {"namedSelection", LB::kProp_RowStyleFormula, 1},
        {"namedSelection", LB::kProp_RowHeightSource, -1},
        {"array", LB::kProp_SelectionName, -1},
        {"array", LB::kProp_RowStyleSource, 1},
        {"array", LB::kProp_RowStyleFormula, -1},
        {"array", LB::kProp_Action, 1},
        {"array", LB::kProp_MovableRows, 1},
        {"array", LB::kProp_RowHeightSource, 1},
        {"collection", LB::kProp_DataSource, -1},
        {"collection", LB::kProp_CollectionSource, 1},
        {"collection", LB::kProp_MetaSource, 1},
        {"collection", LB::kProp_MovableRows, -1},
        {"currentSelection", LB::kProp_DoubleClickInRowAction, 1},
        {"currentSelection", LB::kProp_SelectionName, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.id));
        WidgetDocument doc;
        auto* box = Load<LB>(doc.fDocument, std::string(R"({"type":"listbox","listboxType":")") + c.kind + "\"}");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->CanHandleProperty(c.id), c.status);
    }
    // States: the focus ring with focus, header and footer heights with
    // their strips, the fill colours unless the fill is transparent.
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","focusable":false,"fill":"transparent"})");
    ASSERT_NE(box, nullptr);
    for (::LayoutObject::ObjectProperty id : {LB::kProp_HideFocusRing, LB::kProp_HeaderHeight,
                                              LB::kProp_FooterHeightUnit, LB::kProp_Fill, LB::kProp_AlternateFill})
        EXPECT_EQ(box->CanHandleProperty(id), -1) << id;
    EXPECT_EQ(Shown(*box, LB::kProp_FillTransparent), "true");
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ShowHeaders, "true");
    EXPECT_EQ(box->CanHandleProperty(LB::kProp_HeaderHeight), 1);
    // The resizing mode is offered only where it is given.
    EXPECT_EQ(box->CanHandleProperty(LB::kProp_ResizingMode), 0);
    auto* legacy = Load<LB>(doc.fDocument, R"({"type":"listbox","resizingMode":"legacy"})", "LB2");
    EXPECT_EQ(legacy->CanHandleProperty(LB::kProp_ResizingMode), 1);
    EXPECT_EQ(Shown(*legacy, LB::kProp_ResizingMode), "0");
    EXPECT_EQ(legacy->GetGridView()->GetColumnResizing(), kColumnResizing_Legacy);
    (void)SetWithUndo(doc.fDocument, *legacy, LB::kProp_ResizingMode, "1");
    EXPECT_EQ(KeyText(*legacy, "resizingMode"), R"("rightToLeft")");
    EXPECT_EQ(legacy->GetGridView()->GetColumnResizing(), kColumnResizing_Proportional);
    // Formula kinds beyond the table have no property and no text.
    EXPECT_EQ(box->GetPropertyForFormulaKind(5), -1);
    EXPECT_EQ(box->GetPropertyForFormulaKind(1), LB::kProp_RowStyleFormula);
    VString formula("unchanged");
    box->GetFormula(5, formula);
    EXPECT_TRUE(formula.IsEmpty());
}

TEST(ListBoxWidget, AKindChangeResetsTheOldKindsPropertiesAndUndoesAsOne)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument,
                         R"({"type":"listbox","listboxType":"currentSelection","table":3,)"
                         R"("doubleClickInRowAction":"editSubrecord","detailForm":"Detail","highlightSet":"$hs",)"
                         R"("selectionName":"kept","rowHeight":"2em"})");
    ASSERT_NE(box, nullptr);
    const std::string before = ObjectText(*box);
    const SetResult set = SetWithUndo(doc.fDocument, *box, LB::kProp_ListBoxType, R"("array")");
    EXPECT_TRUE(set.handled);
    EXPECT_TRUE(set.refreshList);
    EXPECT_EQ(box->GetDataKind(), kGrid_Array);
    for (const char* key : {"table", "doubleClickInRowAction", "detailForm", "highlightSet"})
        EXPECT_EQ(KeyText(*box, key), "undefined") << key;
    EXPECT_EQ(KeyText(*box, "selectionName"), R"("kept")");   // not the old kind's
    const std::string after = ObjectText(*box);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*box), before);
    EXPECT_EQ(box->GetDataKind(), kGrid_CurrentSelection);
    EXPECT_EQ(Shown(*box, LB::kProp_Table), "3");
    ASSERT_TRUE(doc.fDocument.Redo());
    EXPECT_EQ(ObjectText(*box), after);
    // An unknown kind from the list is refused after the cleanup.
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ListBoxType, "9");
    EXPECT_EQ(box->GetDataKind(), kGrid_Array);
}

TEST(ListBoxWidget, TheGridFollowsEveryPushedProperty)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, LbThreeColumns("array"));
    ASSERT_NE(box, nullptr);
    VGridView& grid = *box->GetGridView();
    EXPECT_TRUE(grid.IsColHeadersShown());
    EXPECT_TRUE(grid.IsColFootersShown());

    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_Fill, R"("#102030")");
    EXPECT_EQ(grid.GetBackgroundColor().GetEvenColor(), VColor(0x10, 0x20, 0x30));
    // Without an alternate colour the odd rows take the fill.
    EXPECT_EQ(grid.GetBackgroundColor().GetOddColor(), VColor(0x10, 0x20, 0x30));
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_AlternateFill, R"("#FFEE00")");
    EXPECT_EQ(grid.GetBackgroundColor().GetOddColor(), VColor(0xFF, 0xEE, 0x00));
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_FillTransparent, "true");
    EXPECT_TRUE(grid.IsTransparentBack());
    EXPECT_EQ(KeyText(*box, "fill"), R"("transparent")");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_FALSE(grid.IsTransparentBack());
    EXPECT_EQ(KeyText(*box, "fill"), R"("#102030")");

    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_VerticalLineStroke, R"("transparent")");
    EXPECT_FALSE(grid.IsVGridVisible());
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_TRUE(grid.IsVGridVisible());
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_HorizontalLineStroke, R"("#FF0000")");
    EXPECT_EQ(grid.GetHGridColor().GetStaticValue(), VColor(0xFF, 0, 0));

    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ShowFooters, "false");
    EXPECT_FALSE(grid.IsColFootersShown());
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_LockedColumnCount, "1");
    EXPECT_EQ(grid.GetLockedColumnCount(), 1);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_StaticColumnCount, "2");
    EXPECT_EQ(grid.GetFixedColumnCount(), 2);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ScrollbarHorizontal, R"("visible")");
    EXPECT_EQ(grid.GetHScrollBarMode(), kGridScrollBar_Shown);

    // Heights: the number keeps its unit; a unit change converts the number
    // through the grid rather than carrying it over.
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_RowHeight, "40");
    EXPECT_EQ(KeyText(*box, "rowHeight"), R"("40em")");
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_RowHeight, "2");
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_RowHeightUnit, "1");
    EXPECT_EQ(Shown(*box, LB::kProp_RowHeightUnit), "1");
    EXPECT_NE(Shown(*box, LB::kProp_RowHeight), "2");
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_RowHeight, "36");
    EXPECT_EQ(KeyText(*box, "rowHeight"), R"("36px")");
    EXPECT_EQ(grid.GetRowsDynamicHeightUnit(), kGridHeight_Pixels);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(grid.GetRowsDynamicHeightUnit(), kGridHeight_Pixels);
    EXPECT_NE(KeyText(*box, "rowHeight"), R"("36px")");

    // The font, colour and alignments become the grid's font.
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_Stroke, R"("#0000FF")");
    VColor text;
    grid.GetGridFont().GetColor(text);
    EXPECT_EQ(text, VColor(0, 0, 0xFF));
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_TextAlign, R"("right")");
    EXPECT_EQ(grid.GetGridFont().GetHAlignment(), 2);
}

TEST(ListBoxWidget, AutomaticRowHeightBoundsStayOrderedInOneUnit)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","rowHeightAutoMin":"10px","rowHeightAutoMax":"30px"})");
    ASSERT_NE(box, nullptr);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_RowHeightAutoMin, "50");
    EXPECT_EQ(KeyText(*box, "rowHeightAutoMin"), R"("50px")");
    EXPECT_EQ(KeyText(*box, "rowHeightAutoMax"), R"("50px")");
    ASSERT_TRUE(doc.fDocument.Undo());   // both bounds come back
    EXPECT_EQ(KeyText(*box, "rowHeightAutoMax"), R"("30px")");
    EXPECT_EQ(KeyText(*box, "rowHeightAutoMin"), R"("10px")");
    auto* mixed =
        Load<LB>(doc.fDocument, R"({"type":"listbox","rowHeightAutoMin":"1em","rowHeightAutoMax":"30px"})", "LB2");
    (void)SetWithUndo(doc.fDocument, *mixed, LB::kProp_RowHeightAutoMin, "40");
    EXPECT_EQ(KeyText(*mixed, "rowHeightAutoMin"), R"("40em")");
    EXPECT_EQ(KeyText(*mixed, "rowHeightAutoMax"), R"("30px")");   // other units: both as set
}

TEST(ListBoxWidget, TheColumnCountPropertyAddsAndRemovesWithUndo)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, LbThreeColumns("array"));
    ASSERT_NE(box, nullptr);
    const std::string three = ObjectText(*box);
    EXPECT_EQ(Shown(*box, LB::kProp_ColumnCount), "3");
    EXPECT_EQ(box->CreateUndoCommand(LB::kProp_ColumnCount), nullptr);
    doc.fDocument.StartUndoCommand(LB::kProp_ColumnCount);
    bool refresh = false, redraw = false;
    VJSONLayoutCommand five(LB::kProp_ColumnCount);
    five.SetLong(5, true);
    ASSERT_TRUE(box->SetProperty(LB::kProp_ColumnCount, &five, refresh, redraw));
    EXPECT_EQ(box->CountColumns(), 5);
    LbExpectConsistent(*box);
    // The new columns have unique names and headers titled with them.
    const std::vector<std::string> names = LbColumnNames(*box);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"Column1", "Column2", "Column3"}));
    EXPECT_NE(names[3], names[4]);
    for (int pos = 4; pos <= 5; ++pos) {
        EXPECT_EQ(std::find(names.begin(), names.begin() + 3, names[size_t(pos - 1)]), names.begin() + 3);
        auto* header = static_cast<VJsonGridSubObjectHeader*>(box->GetHeader(pos));
        EXPECT_EQ(header->GetTitle(), header->GetName());
        EXPECT_EQ(box->GetGridView()->GetColumn(pos)->GetWidth(), 128);
    }
    const std::string fiveText = ObjectText(*box);

    doc.fDocument.StartUndoCommand(LB::kProp_ColumnCount);
    VJSONLayoutCommand two(LB::kProp_ColumnCount);
    two.SetLong(2, true);
    ASSERT_TRUE(box->SetProperty(LB::kProp_ColumnCount, &two, refresh, redraw));
    EXPECT_EQ(LbColumnNames(*box), (std::vector<std::string>{"Column1", "Column2"}));
    LbExpectConsistent(*box);

    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*box), fiveText);
    LbExpectConsistent(*box);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*box), three);
    LbExpectConsistent(*box);
    ASSERT_TRUE(doc.fDocument.Redo());
    EXPECT_EQ(ObjectText(*box), fiveText);

    // A negative count is refused: the list shows the count again.
    VJSONLayoutCommand negative(LB::kProp_ColumnCount);
    negative.SetLong(-1, true);
    ASSERT_TRUE(box->SetProperty(LB::kProp_ColumnCount, &negative, refresh, redraw));
    EXPECT_EQ(negative.GetLong(), 5);
    EXPECT_EQ(box->CountColumns(), 5);
}

TEST(ListBoxWidget, InsertRemoveMoveAndDuplicateKeepTheTriplesInStep)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, LbThreeColumns("array"));
    ASSERT_NE(box, nullptr);
    const std::string three = ObjectText(*box);

    // Past the end appends.
    doc.fDocument.StartUndoCommand(200);
    box->InsertColumns_Silent(7, 2, true);
    EXPECT_EQ(box->CountColumns(), 5);
    EXPECT_EQ(LbColumnNames(*box)[0], "Column1");
    EXPECT_EQ(LbColumnNames(*box)[2], "Column3");
    LbExpectConsistent(*box);
    // Removal is cut at the last column.
    doc.fDocument.StartUndoCommand(200);
    box->RemoveColumns_Silent(4, 3, true);
    EXPECT_EQ(LbColumnNames(*box), (std::vector<std::string>{"Column1", "Column2", "Column3"}));
    LbExpectConsistent(*box);
    // A position beyond the columns removes nothing.
    box->RemoveColumns_Silent(9, 1, false);
    EXPECT_EQ(box->CountColumns(), 3);

    // Inserting in the middle shifts the columns after it, their selection
    // with them.
    box->SetSubObjectSelected(2, 2, true);
    doc.fDocument.StartUndoCommand(200);
    box->InsertColumns_Silent(2, 1, true);
    EXPECT_EQ(LbColumnNames(*box)[2], "Column2");
    EXPECT_TRUE(box->IsSubObjectSelected(3, 2));
    EXPECT_FALSE(box->IsSubObjectSelected(2, 2));
    LbExpectConsistent(*box);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_TRUE(box->IsSubObjectSelected(2, 2));
    box->SetSubObjectSelected(2, 2, false);

    // Moving column 1 to 3: the old 2 and 3 become 1 and 2.
    box->_MoveColumn(1, 3);
    EXPECT_EQ(LbColumnNames(*box), (std::vector<std::string>{"Column2", "Column3", "Column1"}));
    EXPECT_EQ(box->GetGridView()->GetColumn(3)->GetWidth(), 90);
    LbExpectConsistent(*box);
    box->_MoveColumn(3, 3);   // onto itself: nothing
    box->_MoveColumn(3, 1);
    EXPECT_EQ(ObjectText(*box), three);

    // Duplicating column 2 puts the copy at 2 and the source at 3, with
    // its header and footer copied and every name unique.
    doc.fDocument.StartUndoCommand(105);
    box->DuplicateColumn_Silent(2, true);
    ASSERT_EQ(box->CountColumns(), 4);
    EXPECT_EQ(LbColumnNames(*box)[2], "Column2");
    EXPECT_NE(LbColumnNames(*box)[1], "Column2");
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(2), "width"), "70");
    EXPECT_EQ(static_cast<VJsonGridSubObjectHeader*>(box->GetHeader(2))->GetTitle().ToStdString(), "City");
    EXPECT_NE(box->GetHeader(2)->GetName(), box->GetHeader(3)->GetName());
    LbExpectConsistent(*box);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*box), three);
    LbExpectConsistent(*box);
}

TEST(ListBoxWidget, TheGridsOwnColumnChangesMoveTheParts)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, LbThreeColumns("array"));
    ASSERT_NE(box, nullptr);
    VGridView& grid = *box->GetGridView();
    grid.InsertColumns(2, 1);
    EXPECT_EQ(box->CountColumns(), 4);
    EXPECT_EQ(LbColumnNames(*box)[2], "Column2");
    LbExpectConsistent(*box);
    box->SetSubObjectSelected(1, 1, true);
    grid.MoveColumn(1, 4);
    EXPECT_EQ(LbColumnNames(*box)[3], "Column1");
    EXPECT_TRUE(box->IsSubObjectSelected(4, 1));
    EXPECT_FALSE(box->IsSubObjectSelected(1, 1));
    LbExpectConsistent(*box);
    grid.RemoveColumns(1, 2);
    EXPECT_EQ(LbColumnNames(*box), (std::vector<std::string>{"Column3", "Column1"}));
    LbExpectConsistent(*box);
}

TEST(ListBoxWidget, ColumnWidthsStayWithinTheirLimits)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[)"
                                        R"({"name":"c1","width":200,"minWidth":50,"maxWidth":400}]})");
    ASSERT_NE(box, nullptr);
    VJsonGridSubObjectColumn* column = box->GetSubObjectColumn(1);
    struct Step {
        ::LayoutObject::ObjectProperty id;
        const char* value;
        int width, min, max;
    } steps[] = {
        {451, "40", 50, 50, 400},      // below the minimum: the minimum
        {451, "900", 400, 50, 400},    // above the maximum: the maximum
        {452, "300", 400, 300, 400},   // a minimum under the width leaves it
        {452, "500", 400, 300, 400},   // above the maximum: refused
        {453, "350", 350, 300, 350},   // a maximum under the width takes it down
        {453, "100", 350, 300, 350},   // below the minimum: refused
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + "=" + s.value);
        const std::string before = ObjectText(*column);
        (void)SetWithUndo(doc.fDocument, *column, s.id, s.value);
        EXPECT_EQ(column->GetColumnWidth(), s.width);
        EXPECT_EQ(column->GetMinWidth(), s.min);
        EXPECT_EQ(column->GetMaxWidth(), s.max);
        EXPECT_EQ(box->GetGridView()->GetColumn(1)->GetWidth(), s.width);
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*column), before);
        ASSERT_TRUE(doc.fDocument.Redo());
    }
    // Raising the minimum above the width raises the width, in one undo.
    auto* other =
        Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[{"name":"c2","width":200,"maxWidth":400}]})", "LB2");
    VJsonGridSubObjectColumn* c2 = other->GetSubObjectColumn(1);
    (void)SetWithUndo(doc.fDocument, *c2, 452, "300");
    EXPECT_EQ(c2->GetColumnWidth(), 300);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(c2->GetColumnWidth(), 200);
    EXPECT_EQ(KeyText(*c2, "minWidth"), "undefined");
}

// A kind change resets what the columns showed under the old kind, and the
// footer calculations the new kind's list does not offer; its undo gives
// the kind, the list box's slots and theirs back.
TEST(ListBoxWidget, AKindChangeResetsThePartsAndUndoesWithThem)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument,
                         R"({"type":"listbox","listboxType":"collection","dataSource":"Form.people",)"
                         R"("metaSource":"This.meta","columns":[{"name":"c1","dataSource":"This.name",)"
                         R"("header":{"name":"h1","text":"Name"},"footer":{"name":"f1","dataSource":"Form.count"}}]})");
    ASSERT_NE(box, nullptr);
    const std::string before = LbDeepText(*box);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ListBoxType, R"("array")");
    EXPECT_EQ(KeyText(*box, "dataSource"), "undefined");
    EXPECT_EQ(KeyText(*box, "metaSource"), "undefined");
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), "undefined");
    EXPECT_EQ(KeyText(*box->GetFooter(1), "dataSource"), R"("Form.count")");   // a footer keeps its variable
    EXPECT_EQ(KeyText(*box->GetHeader(1), "text"), R"("Name")");               // a header keeps its title
    const std::string after = LbDeepText(*box);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(LbDeepText(*box), before);
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), R"("This.name")");
    ASSERT_TRUE(doc.fDocument.Redo());
    EXPECT_EQ(LbDeepText(*box), after);
}

// The kind it already has, chosen again, resets nothing of it or of its
// columns.
TEST(ListBoxWidget, TheKindItHasChosenAgainKeepsEverything)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument,
                         R"({"type":"listbox","listboxType":"collection","dataSource":"Form.people",)"
                         R"("currentItemSource":"Form.person","columns":[{"name":"c1","dataSource":"This.name"}]})");
    ASSERT_NE(box, nullptr);
    const std::string before = LbDeepText(*box);
    const SetResult set = SetWithUndo(doc.fDocument, *box, LB::kProp_ListBoxType, R"("collection")");
    EXPECT_TRUE(set.handled);
    EXPECT_EQ(LbDeepText(*box), before);
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), R"("This.name")");
}

TEST(ListBoxWidget, AKindChangeKeepsOnlyTheCalculationsTheNewKindOffers)
{
    LayoutEditor_Globals_JSONForm& globals = VFormEditorMgr_JSON::Get()->GetGlobals();
    const auto entries = [](std::initializer_list<const char*> inWords) {
        std::vector<VChoiceListEx::Entry> list;
        for (const char* word : inWords)
            list.push_back({VJSONValue(VString(word)), VString(word)});
        return list;
    };
    globals.SetChoiceListEx(VString("Listbox::footer::variableCalculation::array"), entries({"none", "sum", "count"}));
    globals.SetChoiceListEx(VString("Listbox::footer::variableCalculation"), entries({"none", "count"}));
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[)"
                                        R"({"name":"c1","footer":{"name":"f1","variableCalculation":"sum"}},)"
                                        R"({"name":"c2","footer":{"name":"f2","variableCalculation":"count"}}]})");
    ASSERT_NE(box, nullptr);
    auto* sum = static_cast<VJsonGridSubObjectFooter*>(box->GetFooter(1));
    EXPECT_TRUE(sum->HasVariableCalculation());
    const std::string before = LbDeepText(*box);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ListBoxType, R"("currentSelection")");
    EXPECT_EQ(KeyText(*box->GetFooter(1), "variableCalculation"), "undefined");
    EXPECT_FALSE(sum->HasVariableCalculation());
    EXPECT_EQ(KeyText(*box->GetFooter(2), "variableCalculation"), R"("count")");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(LbDeepText(*box), before);
}

// The choice lists of the list box and its parts come from the editor's
// resources, one list for every column of every list box: two columns'
// commands hold the same list, a footer's calculations follow the kind.
TEST(ListBoxWidget, ItsPartsShareTheEditorsChoiceLists)
{
    // The editor's manager reads the application's resources.
    ASSERT_TRUE(VFormEditorMgr_JSON::Init(true));
    struct Release {
        ~Release() { VFormEditorMgr_JSON::DeInit(); }
    } release;
    LayoutEditor_Globals_JSONForm& globals = VFormEditorMgr_JSON::Get()->GetGlobals();
    for (const char* name : {"Listbox::pictureFormat", "Listbox::column::dataSourceTypeHint",
                             "Listbox::footer::dataSourceTypeHint", "OP_DragDrop::listbox", "listbox::action"}) {
        const VChoiceListEx* list = globals.GetChoiceListEx(VString(name));
        ASSERT_NE(list, nullptr) << name;
        EXPECT_FALSE(list->GetEntries().empty()) << name;
    }
    WidgetDocument doc;
    auto* one = Load<LB>(doc.fDocument, LbThreeColumns("array"), "LB1");
    auto* two =
        Load<LB>(doc.fDocument, R"({"type":"listbox","listboxType":"collection","columns":[{"name":"x"}]})", "LB2");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    using C = VJsonGridSubObjectColumn;
    struct Row {
        ::LayoutObject::ObjectProperty id;
        const char* list;
        VJSONLayoutCommand::eChoiceListExMode mode;
    };
    const Row rows[] = {
        {C::kProp_PictureFormat, "Listbox::pictureFormat", VJSONLayoutCommand::eChoiceList_Values},
        {C::kProp_TypeHintArray, "Listbox::column::dataSourceTypeHint", VJSONLayoutCommand::eChoiceList_Positions},
        {C::kProp_TypeHintCollection, "Listbox::column::dataSourceTypeHint",
         VJSONLayoutCommand::eChoiceList_Positions}};
    for (const Row& row : rows) {
        const VChoiceListEx* shared = globals.GetChoiceListEx(VString(row.list));
        for (VJsonGridSubObjectColumn* column :
             {one->GetSubObjectColumn(1), one->GetSubObjectColumn(3), two->GetSubObjectColumn(1)}) {
            VJSONLayoutCommand command(row.id);
            column->UpdateChoiceList(row.id, &command);
            EXPECT_EQ(command.GetChoiceListEx(nullptr), shared) << row.id;
            EXPECT_EQ(command.GetChoiceListMode(), row.mode) << row.id;
        }
    }
    // The calculations of an array's footers and of the other kinds'.
    using F = VJsonGridSubObjectFooter;
    VJSONLayoutCommand arrayCalc(F::kProp_Calculation), collectionCalc(F::kProp_Calculation);
    one->GetFooter(2)->UpdateChoiceList(F::kProp_Calculation, &arrayCalc);
    two->GetFooter(1)->UpdateChoiceList(F::kProp_Calculation, &collectionCalc);
    EXPECT_EQ(arrayCalc.GetChoiceListEx(nullptr),
              globals.GetChoiceListEx(VString("Listbox::footer::variableCalculation::array")));
    EXPECT_EQ(collectionCalc.GetChoiceListEx(nullptr),
              globals.GetChoiceListEx(VString("Listbox::footer::variableCalculation")));
    EXPECT_NE(arrayCalc.GetChoiceListEx(nullptr), nullptr);
    EXPECT_NE(collectionCalc.GetChoiceListEx(nullptr), nullptr);
}

// A footer offers the format of its value's type; a new type resets the
// formats in its undo step, a reset of the type leaves them; a picture
// shows no text properties; truncation only without word wrap; its colour
// is the list box's until it has its own.
TEST(ListBoxWidget, AFootersPropertiesFollowItsType)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","fill":"#ABCDEF","columns":[{"name":"c1","footer":)"
                                        R"({"name":"f1","textFormat":"UPPER","numberFormat":"###"}}]})");
    ASSERT_NE(box, nullptr);
    VJsonGridSubObject* footer = box->GetFooter(1);
    using F = VJsonGridSubObjectFooter;
    EXPECT_EQ(footer->CanHandleProperty(F::kProp_TextFormat), 1);
    EXPECT_EQ(footer->CanHandleProperty(F::kProp_NumberFormat), -1);
    bool isDefault = false;
    EXPECT_EQ(Shown(*footer, F::kProp_Fill, nullptr, &isDefault), R"("#ABCDEF")");
    EXPECT_TRUE(isDefault);
    const std::string before = LbDeepText(*footer);
    (void)SetWithUndo(doc.fDocument, *footer, F::kProp_TypeHint, R"("number")");
    EXPECT_EQ(footer->CanHandleProperty(F::kProp_NumberFormat), 1);
    EXPECT_EQ(KeyText(*footer, "textFormat"), "undefined");
    EXPECT_EQ(KeyText(*footer, "numberFormat"), "undefined");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(LbDeepText(*footer), before);
    (void)SetWithUndo(doc.fDocument, *footer, F::kProp_TypeHint, R"("picture")");
    for (::LayoutObject::ObjectProperty id : {231, 236, 237, 580})
        EXPECT_EQ(footer->CanHandleProperty(id), 0) << id;
    EXPECT_EQ(footer->CanHandleProperty(F::kProp_PictureFormat), 1);
    (void)SetWithUndo(doc.fDocument, *footer, F::kProp_PictureFormat, R"("scaled")");
    EXPECT_TRUE(footer->ResetProperty(F::kProp_TypeHint));
    EXPECT_EQ(KeyText(*footer, "pictureFormat"), R"("scaled")");   // a reset leaves the formats
    (void)SetWithUndo(doc.fDocument, *footer, F::kProp_WordWrap, R"("normal")");
    EXPECT_EQ(footer->CanHandleProperty(F::kProp_Truncate), -1);
    (void)SetWithUndo(doc.fDocument, *footer, F::kProp_Fill, R"("#010203")");
    EXPECT_EQ(Shown(*footer, F::kProp_Fill, nullptr, &isDefault), R"("#010203")");
    EXPECT_FALSE(isDefault);
}

// A header shows its title, or its variable's name in the display mode of
// variables, refreshed when it is renamed; its icon placement reads as a
// location; its help tip follows the tips' rules.
TEST(ListBoxWidget, AHeadersTitleFollowsTheDisplayMode)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[{"name":"c1","header":)"
                                        R"({"name":"h1","text":"Price","dataSource":"vPrice","iconPlacement":"left"}},)"
                                        R"({"name":"c2","header":{"name":"h2","iconPlacement":"middle"}}]})");
    ASSERT_NE(box, nullptr);
    auto* header = static_cast<VJsonGridSubObjectHeader*>(box->GetHeader(1));
    EXPECT_EQ(header->GetTitleForDisplay().ToStdString(), "Price");
    EXPECT_EQ(header->GetIconLocation(), 1);
    EXPECT_EQ(static_cast<VJsonGridSubObjectHeader*>(box->GetHeader(2))->GetIconLocation(), 0);
    doc.fDocument.SetVarDrawingMode(2);
    // Cached until the document is activated again.
    EXPECT_EQ(header->GetTitleForDisplay().ToStdString(), "Price");
    doc.fDocument.Activate();
    EXPECT_EQ(header->GetTitleForDisplay().ToStdString(), "vPrice");
    (void)SetWithUndo(doc.fDocument, *header, VJsonGridSubObjectHeader::kProp_DataSource, R"("")");
    EXPECT_EQ(header->GetTitleForDisplay().ToStdString(), "\"h1\"");
    header->SetName(VString("hPrice"));
    EXPECT_EQ(header->GetTitleForDisplay().ToStdString(), "\"hPrice\"");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(header->GetTitleForDisplay().ToStdString(), "vPrice");
    // The title in the grid follows a change of it.
    doc.fDocument.SetVarDrawingMode(0);
    doc.fDocument.Activate();
    (void)SetWithUndo(doc.fDocument, *header, VJsonGridSubObjectHeader::kProp_Title, R"("Cost")");
    EXPECT_EQ(box->GetGridView()->GetColumn(1)->GetHeader()->GetTitle().ToStdString(), "Cost");
    SetResult tip = SetWithUndo(doc.fDocument, *header, VJsonGridSubObjectHeader::kProp_Tooltip, "5");
    EXPECT_FALSE(tip.handled);   // a tip is a text or a reference
}

// The row height is offered while no column has an automatic height, and
// the automatic height bounds of an array list box while every column has
// one; the grid column takes the column's settings.
TEST(ListBoxWidget, AutomaticRowHeightsDecideWhichHeightsAreOffered)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[{"name":"c1","resizable":false},)"
                                        R"({"name":"c2","rowHeightAuto":false}]})");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CountAutoRowHeightColumns(), 1);   // a column's own default is on
    EXPECT_EQ(box->CanHandleProperty(LB::kProp_RowHeight), -1);
    EXPECT_EQ(box->CanHandleProperty(LB::kProp_RowHeightAutoMin), -1);
    EXPECT_FALSE(box->GetGridView()->GetColumn(1)->IsResizable());
    VJsonGridSubObjectColumn* c2 = box->GetSubObjectColumn(2);
    (void)SetWithUndo(doc.fDocument, *c2, VJsonGridSubObjectColumn::kProp_RowHeightAuto, "true");
    EXPECT_EQ(box->CountAutoRowHeightColumns(), 2);
    EXPECT_EQ(box->CanHandleProperty(LB::kProp_RowHeightAutoMin), 1);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(box->CountAutoRowHeightColumns(), 1);
    (void)SetWithUndo(doc.fDocument, *box->GetSubObjectColumn(1), VJsonGridSubObjectColumn::kProp_RowHeightAuto,
                      "false");
    EXPECT_EQ(box->CountAutoRowHeightColumns(), 0);
    EXPECT_EQ(box->CanHandleProperty(LB::kProp_RowHeight), 1);
    // A new column has an automatic height.
    box->InsertColumns_Silent(3, 1, false);
    EXPECT_EQ(box->CountAutoRowHeightColumns(), 1);
}

// A column offers the formats and controls of its value's type and its
// type under the id of the list box's kind; a kind change resets its type,
// formats and display settings, and its undo gives them back.
TEST(ListBoxWidget, AColumnsPropertiesFollowItsTypeAndTheKind)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[{"name":"c1","dataSourceTypeHint":"number",)"
                                        R"("numberFormat":"###","wordwrap":"normal","controlType":"checkbox"}]})");
    ASSERT_NE(box, nullptr);
    VJsonGridSubObjectColumn* column = box->GetSubObjectColumn(1);
    using C = VJsonGridSubObjectColumn;
    struct Row {
        ::LayoutObject::ObjectProperty id;
        int status;
    } rows[] = {
        {C::kProp_NumberFormat, -1},   // a check box shows no number
        {C::kProp_NumberControl, 1},       {C::kProp_ControlTitle, 1},    {C::kProp_TextFormat, -1},
        {C::kProp_DateFormat, -1},         {C::kProp_BooleanControl, -1}, {C::kProp_TypeHintArray, 1},
        {C::kProp_TypeHintCollection, -1}, {C::kProp_Truncate, -1},       {241, 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(column->CanHandleProperty(r.id), r.status) << r.id;
    (void)SetWithUndo(doc.fDocument, *column, C::kProp_NumberControl, R"("automatic")");
    EXPECT_EQ(column->CanHandleProperty(C::kProp_NumberFormat), 1);
    ASSERT_TRUE(doc.fDocument.Undo());
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_FillTransparent, "true");
    EXPECT_EQ(column->CanHandleProperty(C::kProp_Fill), -1);
    ASSERT_TRUE(doc.fDocument.Undo());

    const std::string before = LbDeepText(*box);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ListBoxType, R"("collection")");
    EXPECT_EQ(column->CanHandleProperty(C::kProp_TypeHintCollection), 1);
    EXPECT_EQ(column->CanHandleProperty(241), -1);
    for (const char* key : {"dataSourceTypeHint", "numberFormat", "wordwrap", "controlType"})
        EXPECT_EQ(KeyText(*column, key), "undefined") << key;
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(LbDeepText(*box), before);
    EXPECT_EQ(column->GetEffectiveType(), 1);
}

// Every property a column, header or footer shows, reset and then undone,
// gives its JSON and its shown value back exactly; the redo resets it
// again; the grid column keeps the column's width throughout.
TEST(ListBoxWidget, EveryPartPropertyResetIsUndoneExactly)
{
    WidgetDocument doc;
    auto* box = Load<LB>(
        doc.fDocument,
        R"({"type":"listbox","columns":[{"name":"c1","width":90,"minWidth":20,"maxWidth":300,"resizable":false,)"
        R"("enterable":false,"rowHeightAuto":false,"dataSourceTypeHint":"text","dataSource":"vText",)"
        R"("textFormat":"UPPER","wordwrap":"normal","styledText":true,"fill":"#FF0000","alternateFill":"#00FF00",)"
        R"("controlTitle":"T","stroke":"#0000FF","textAlign":"right","verticalAlign":"bottom","fontSize":15,)"
        R"("method":"ObjectMethods/c1.8zm","header":{"name":"h1","text":"Head","tooltip":"Tip","icon":"/RESOURCES/a.png",)"
        R"("iconPlacement":"left","dataSource":"vHead","stroke":"#00FF00"},"footer":{"name":"f1",)"
        R"("variableCalculation":"sum","dataSourceTypeHint":"number","numberFormat":"###","fill":"#CCCCCC",)"
        R"("wordwrap":"normal","tooltip":"Foot","dataSource":"vFoot"}}]})");
    ASSERT_NE(box, nullptr);
    int checked = 0;
    for (VJsonLayoutObject* part : {(VJsonLayoutObject*)box->GetSubObjectColumn(1),
                                    (VJsonLayoutObject*)box->GetHeader(1), (VJsonLayoutObject*)box->GetFooter(1)}) {
        for (::LayoutObject::ObjectProperty id = 0; id < 700; ++id) {
            if (part->CanHandleProperty(id) != 1)
                continue;
            SCOPED_TRACE(part->GetName().ToStdString() + " property " + std::to_string(id));
            const std::string json = LbDeepText(*box);
            const std::string shown = Shown(*part, id);
            std::unique_ptr<VUndoCmd> undo(part->CreateUndoCommand(id));
            if (undo == nullptr || !part->ResetProperty(id))
                continue;
            ++checked;
            const std::string resetJson = LbDeepText(*box);
            std::unique_ptr<VUndoCmd> redo(undo->Run());
            EXPECT_EQ(LbDeepText(*box), json);
            EXPECT_EQ(Shown(*part, id), shown);
            EXPECT_EQ(box->GetGridView()->GetColumn(1)->GetWidth(), box->GetSubObjectColumn(1)->GetColumnWidth());
            ASSERT_NE(redo, nullptr);
            std::unique_ptr<VUndoCmd> again(redo->Run());
            EXPECT_EQ(LbDeepText(*box), resetJson);
            ASSERT_NE(again, nullptr);
            std::unique_ptr<VUndoCmd>(again->Run()).reset();
            EXPECT_EQ(LbDeepText(*box), json);
        }
    }
    EXPECT_GT(checked, 40);   // the parts' own properties, their style and their events
}

// A column's lists, entry filter and row sources are offered by the type,
// the lists it has, the list box's focus and its kind.
TEST(ListBoxWidget, AColumnsListsAndSourcesApplyByTypeAndKind)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","focusable":false,"columns":[)"
                                        R"({"name":"c1","dataSourceTypeHint":"text"},)"
                                        R"({"name":"c2","dataSourceTypeHint":"picture","choiceList":["a"]}]})");
    ASSERT_NE(box, nullptr);
    using C = VJsonGridSubObjectColumn;
    VJsonGridSubObjectColumn* text = box->GetSubObjectColumn(1);
    VJsonGridSubObjectColumn* picture = box->GetSubObjectColumn(2);
    EXPECT_EQ(text->CanHandleProperty(C::kProp_EntryFilter), -1);   // the list box takes no focus
    EXPECT_EQ(text->CanHandleProperty(C::kProp_Enterable), -1);
    EXPECT_EQ(text->CanHandleProperty(C::kProp_AutomaticInsertion), -1);   // no choice list
    EXPECT_EQ(picture->CanHandleProperty(C::kProp_ChoiceList), -1);        // a picture takes no list
    EXPECT_EQ(picture->CanHandleProperty(C::kProp_RowStyleSource), -1);
    EXPECT_EQ(text->CanHandleProperty(C::kProp_RowStyleSource), 1);
    EXPECT_EQ(text->CanHandleProperty(C::kProp_RowStyleFormula), -1);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_Focusable, "true");
    EXPECT_EQ(text->CanHandleProperty(C::kProp_EntryFilter), 1);
    EXPECT_EQ(text->CanHandleProperty(C::kProp_Enterable), 1);
    (void)SetWithUndo(doc.fDocument, *text, C::kProp_ChoiceList, R"(["x","y"])");
    EXPECT_EQ(text->CanHandleProperty(C::kProp_AutomaticInsertion), 1);
    (void)SetWithUndo(doc.fDocument, *text, C::kProp_RequiredList, R"(["x"])");
    EXPECT_EQ(text->CanHandleProperty(C::kProp_EntryFilter), -1);   // a required list is the filter
    EXPECT_EQ(text->CanHandleProperty(C::kProp_SaveAs), 1);
    (void)SetWithUndo(doc.fDocument, *box, LB::kProp_ListBoxType, R"("namedSelection")");
    EXPECT_EQ(KeyText(*text, "choiceList"), "undefined");   // a kind change resets the lists
    EXPECT_EQ(text->CanHandleProperty(C::kProp_RowStyleFormula), 1);
    EXPECT_EQ(text->CanHandleProperty(C::kProp_DataSourceOther), 1);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(KeyText(*text, "requiredList"), R"(["x"])");
}

// A list box the user creates in the form is this widget, at its best size,
// with no column yet, and one undo step takes it away.
TEST(ListBoxWidget, TheDocumentCreatesListBoxes)
{
    WidgetDocument doc;
    VJsonLayoutObject* made = doc.fDocument.CreateNewObject(LB::kObjectKind, Point{20, 10}, true, true);
    auto* box = dynamic_cast<LB*>(made);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetObjectType(), 22);
    // A new list box comes with the column of the object templates.
    EXPECT_EQ(box->CountColumns(), 1);
    EXPECT_EQ(box->GetBounds().left, 10);
    EXPECT_GT(box->GetWidth(), 0);
    EXPECT_GT(box->GetHeight(), 0);
    LbExpectConsistent(*box);
    // Columns added to it get names of their own in the form.
    box->AppendColumns(true);
    box->AppendColumns(true);
    EXPECT_EQ(LbColumnNames(*box), (std::vector<std::string>{"Column1", "Column2", "Column3"}));
    ASSERT_TRUE(doc.fDocument.Undo());
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(box->CountColumns(), 1);
}

// Columns appended one at a time take the names the form leaves free (an
// object of the form has "Column3", a part of the list box "Header4"),
// keep the chain, the counts, the grid and its header strip in step, and
// each is undone and redone on its own to the same JSON.
TEST(ListBoxWidget, AppendedColumnsTakeFreeNamesAndUndoOneByOne)
{
    WidgetDocument doc;
    (void)Load(doc.fDocument, R"({"type":"button","left":0,"top":0,"width":10,"height":10})", "Column3");
    auto* box = Load<LB>(doc.fDocument,
                         R"({"type":"listbox","columns":[{"name":"Column1","header":{"name":"Header4"}},)"
                         R"({"name":"Column2","width":70,"header":{"name":"Header2"},"footer":{"name":"Footer2"}}]})",
                         "List");
    ASSERT_NE(box, nullptr);
    std::vector<std::string> states{LbDeepText(*box)};
    for (int i = 0; i < 3; ++i) {
        box->AppendColumns(true);
        LbExpectConsistent(*box);
        states.push_back(LbDeepText(*box));
    }
    EXPECT_EQ(LbColumnNames(*box), (std::vector<std::string>{"Column1", "Column2", "Column4", "Column5", "Column6"}));
    std::vector<std::string> headers, footers;
    for (int pos = 3; pos <= 5; ++pos) {
        headers.push_back(box->GetHeader(pos)->GetName().ToStdString());
        footers.push_back(box->GetFooter(pos)->GetName().ToStdString());
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"Header3", "Header1", "Header5"}));
    EXPECT_EQ(footers, (std::vector<std::string>{"Footer3", "Footer4", "Footer5"}));
    // The grid's header strip has an item per column and the filler.
    if (VColHeaderScrolledView* strip = box->GetGridView()->GetColHeaderStrip(1))
        if (strip->GetListHeader() != nullptr)
            EXPECT_EQ(strip->GetListHeader()->GetItemCount(), 6u);
    for (int i = 3; i > 0; --i) {
        ASSERT_TRUE(doc.fDocument.Undo());
        LbExpectConsistent(*box);
        EXPECT_EQ(LbDeepText(*box), states[size_t(i - 1)]);
    }
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(doc.fDocument.Redo());
        LbExpectConsistent(*box);
        EXPECT_EQ(LbDeepText(*box), states[size_t(i)]);
    }
}

// A column's data source of no level is written back as "" and, until the
// list box is read again, takes only a variable; a column holding levels
// takes no single data source; a plain column takes any expression.
TEST(ListBoxWidget, AnEmptyArrayDataSourceBecomesEmptyAndTakesOnlyVariables)
{
    WidgetDocument doc;
    auto* box = Load<LB>(doc.fDocument, R"({"type":"listbox","columns":[{"name":"c1","dataSource":[]},)"
                                        R"({"name":"c2","dataSource":"vPlain"}]})");
    ASSERT_NE(box, nullptr);
    VJsonGridSubObjectColumn* emptied = box->GetSubObjectColumn(1);
    VJsonGridSubObjectColumn* plain = box->GetSubObjectColumn(2);
    EXPECT_EQ(KeyText(*emptied, "dataSource"), R"("")");
    EXPECT_FALSE(emptied->IsHierarchical());

    struct Case {
        VJsonGridSubObjectColumn* column;
        const char* typed;
        bool taken;
        const char* stored;
    } cases[] = {
        {emptied, R"("1+2")", false, R"("")"},
        {emptied, R"("vTop")", true, R"("vTop")"},
        {plain, R"("1+2")", true, R"("1+2")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SetWithUndo(doc.fDocument, *c.column, 241, c.typed).handled, c.taken);
        EXPECT_EQ(KeyText(*c.column, "dataSource"), c.stored);
    }

    // Levels: no single data source while they last; off again, any kind.
    emptied->SetHierarchical(true);
    ASSERT_TRUE(emptied->IsHierarchical());
    EXPECT_FALSE(SetWithUndo(doc.fDocument, *emptied, 241, R"("vOther")").handled);
    EXPECT_EQ(KeyText(*emptied, "dataSource"), R"(["vTop"])");
    emptied->SetHierarchical(false);
    EXPECT_TRUE(SetWithUndo(doc.fDocument, *emptied, 241, R"("1+2")").handled);
    EXPECT_EQ(KeyText(*emptied, "dataSource"), R"("1+2")");
}
