// The list box in the editor: its grid drawn into an image compared with a
// golden PNG and into the recording context (titles, the preview row's
// texts, alternate rows, the selection colours), in-object editing started
// at a point, clicks in cells, headers and footers with the toggle, range
// and method modifiers and the secondary button, the column context menu
// with its states and scripted choices, the column commands sent as frame
// messages with their undo, and the colour command through the colour
// panel. OVAK_UPDATE_GOLDEN=1 rewrites the golden image.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formeditor/widgets/detail/VJsonGridSubObject.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/drawing/GCVI_Handler_Screen.h"
#include "forms/model/V8ZColor.h"
#include "listbox/VGridView.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VWindow.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ApplicationStrings.h"
#include "tests/support/VGuiDriver.h"
#include "values/VLocalizedStrings.h"

using namespace ovak;
using namespace widgettests;

namespace {

using LBE = VJsonWidgetListBox;
namespace fs = std::filesystem;

constexpr const char* kEditorListBox =
    R"({"type":"listbox","left":0,"top":0,"width":300,"height":120,"showHeaders":true,"showFooters":true,)"
    R"("fill":"#FFFFFF","alternateFill":"#E8F0FF","stroke":"#202020","columns":[)"
    R"({"name":"Column1","width":90,"dataSource":"Form.name","header":{"name":"Header1","text":"Name"},)"
    R"("footer":{"name":"Footer1"}},)"
    R"({"name":"Column2","width":80,"header":{"name":"Header2","text":"City"},"footer":{"name":"Footer2",)"
    R"("dataSource":"Form.total"}},)"
    R"({"name":"Column3","width":70,"header":{"name":"Header3","text":"Age"},"footer":{"name":"Footer3"}}]})";

// An editor that notes what the list box asks of it.
struct LbeEditor : ILayoutEditor {
    void InvalObject(::LayoutObject*, int) override { ++fRedraws; }
    void EditScript(::LayoutObject* inObject) override { fScripts.push_back(inObject); }
    void UpdatePropertyList(bool) override { ++fListUpdates; }
    void ShowPropertyList() override { ++fListShown; }
    double ZoomFactor() const override { return fZoom; }
    int fRedraws = 0, fListUpdates = 0, fListShown = 0;
    double fZoom = 1.0;
    std::vector<::LayoutObject*> fScripts;
};

VMouseEvent LbeClick(uint32_t inModifiers = 0, uint16_t inButton = 1, int inClicks = 1)
{
    VMouseEvent event(kEventSub_MouseDown, VWindow(), 0, VPoint{0, 0}, inModifiers);
    event.SetButton(inButton);
    event.SetClickCount(inClicks);
    return event;
}

// The selection of a kind as "1 2 ..." positions.
std::string LbeSelected(const LBE& inBox, int inKind)
{
    std::string text;
    for (int pos = 1; pos <= inBox.CountColumns(); ++pos)
        if (inBox.IsSubObjectSelected(pos, inKind))
            text += (text.empty() ? "" : " ") + std::to_string(pos);
    return text;
}

std::vector<std::string> LbeTexts(const VRecordingGraphicContext& inLog)
{
    std::vector<std::string> texts;
    for (const std::string& line : inLog.GetLines())
        if (line.rfind("text-box ", 0) == 0) {
            // The quoted text after the colour, without the clip that follows.
            const size_t start = line.find(' ', line.find(" color=") + 1) + 1;
            texts.push_back(line.substr(start, line.find(" clip=") - start));
        }
    return texts;
}

class ListBoxEditor : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VFontMgr::IsConfigured()) << VFontMgr::GetConfigurationError().ToStdString();
        GCVI_Handler_Screen::SetRequestedAppearance(VString("light"));
        fBox = Load<LBE>(fDoc.fDocument, kEditorListBox, "List");
        ASSERT_NE(fBox, nullptr);
    }
    // Opens in-object editing without a part selected.
    void Open() { fBox->BeginBuildingAt(&fEditor, nullptr); }

    WidgetDocument fDoc;
    LbeEditor fEditor;
    VGuiDriver fDriver;
    LBE* fBox = nullptr;
};

}   // namespace

TEST_F(ListBoxEditor, TheGridIsDrawnLikeItsGoldenImage)
{
    Open();
    fBox->_SelectSubObjects(2, 1, kCellSel_Replace, 1);   // column 2 in the selection colours
    constexpr int kWidth = 320, kHeight = 140;
    VImageGraphicContext gc(kWidth, kHeight);
    ASSERT_TRUE(gc.IsValid());
    gc.SetFillColor(VColor(255, 255, 255));
    gc.FillRect(VRect{0, 0, double(kWidth), double(kHeight)});
    fBox->Move(10, 10);
    fBox->DrawObject(gc, nullptr, 0, 0);
    const fs::path golden = fs::path(OVAK_TEST_DATA_DIR) / "listbox-grid.png";
    if (ovak_test::UpdatingGoldenImages())
        ASSERT_TRUE(gc.SaveAsPNG(golden));
    const fs::path actualPath = fs::path(testing::TempDir()) / ("listbox-grid-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(gc.SaveAsPNG(actualPath));
    ovak_test::GoldenImage expected(ovak_test::ReadGoldenPNG(golden));
    ASSERT_TRUE(expected.Valid()) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    ovak_test::GoldenImage actual(ovak_test::ReadGoldenPNG(actualPath));
    ASSERT_TRUE(actual.Valid());
    const long differing = ovak_test::CountDifferingPixels(expected, actual, 24);
    EXPECT_LE(differing, long(0.002 * kWidth * kHeight)) << "see " << actualPath;
    if (differing <= long(0.002 * kWidth * kHeight))
        fs::remove(actualPath);
}

TEST_F(ListBoxEditor, TheGridDrawsTitlesPreviewTextsAndTheSelection)
{
    Open();
    fBox->_SelectSubObjects(2, 1, kCellSel_Replace, 1);
    VRecordingGraphicContext log;
    fBox->DrawObject(log, nullptr, 0, 0);
    EXPECT_EQ(log.GetStateDepth(), 0);
    const std::vector<std::string> texts = LbeTexts(log);
    // Titles; row 1 shows the data source, else the name in quotation
    // marks; the footers likewise; no other row shows a text.
    EXPECT_EQ(texts, (std::vector<std::string>{R"("Name")", R"("Form.name")", R"("\"Footer1\"")", R"("City")",
                                               R"("\"Column2\"")", R"("Form.total")", R"("Age")", R"("\"Column3\"")",
                                               R"("\"Footer3\"")"}));
    const std::string all = log.GetLog();
    // The alternate rows and the selection's background.
    EXPECT_NE(all.find("fill-color #E8F0FFFF"), std::string::npos) << all;
    VColor selection = V8ZColor::ResolveAutomaticColor(-13, nullptr);
    const std::string selectionText = "fill-color #" + [&] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", selection.GetRed(), selection.GetGreen(),
                      selection.GetBlue(), selection.GetAlpha());
        return std::string(hex);
    }();
    EXPECT_NE(all.find(selectionText), std::string::npos) << all;
    // Without the strips only the cells are drawn.
    (void)SetWithUndo(fDoc.fDocument, *fBox, LBE::kProp_ShowHeaders, "false");
    (void)SetWithUndo(fDoc.fDocument, *fBox, LBE::kProp_ShowFooters, "false");
    VRecordingGraphicContext bare;
    fBox->DrawObject(bare, nullptr, 0, 0);
    EXPECT_EQ(LbeTexts(bare), (std::vector<std::string>{R"("Form.name")", R"("\"Column2\"")", R"("\"Column3\"")"}));
}

TEST_F(ListBoxEditor, InObjectEditingStartsWithThePartUnderThePoint)
{
    LbeEditor zoomed;
    zoomed.fZoom = 2.0;
    EXPECT_FALSE(fBox->IsLayoutBuildable(&zoomed));
    EXPECT_FALSE(fBox->IsLayoutBuildable(nullptr));
    // The footer strip under column 2.
    const VPoint footer{100, 110};
    fBox->BeginBuildingAt(&fEditor, &footer);
    EXPECT_TRUE(fBox->IsBuildingLayout());
    EXPECT_EQ(LbeSelected(*fBox, 3), "2");
    EXPECT_EQ(LbeSelected(*fBox, 1), "");
    EXPECT_EQ(fBox->GetCurrentColumn(), 2);
    EXPECT_TRUE(fBox->GetFooter(2)->IsSelected());
    fBox->DoFinishLayoutBuilding(&fEditor);
    EXPECT_EQ(LbeSelected(*fBox, 3), "");
    EXPECT_FALSE(fBox->GetFooter(2)->IsSelected());
    // Without a point nothing is selected; deselecting resets the anchor.
    Open();
    EXPECT_EQ(LbeSelected(*fBox, 1) + LbeSelected(*fBox, 2) + LbeSelected(*fBox, 3), "");
    fBox->DoSelectSubObject(fBox->GetSubObjectColumn(3));
    EXPECT_EQ(fBox->GetCurrentColumn(), 3);
    fBox->DoDeselectSubObject(fBox->GetSubObjectColumn(3));
    EXPECT_EQ(fBox->GetCurrentColumn(), 1);
    EXPECT_EQ(LbeSelected(*fBox, 1), "");
}

TEST_F(ListBoxEditor, ClicksSelectPartsByTheirModifiers)
{
    Open();
    (void)SetWithUndo(fDoc.fDocument, *fBox, LBE::kProp_ColumnCount, "5");
    for (int pos = 4; pos <= 5; ++pos)
        (void)SetWithUndo(fDoc.fDocument, *fBox->GetSubObjectColumn(pos), 451, "20");   // 240 to 280
    struct Step {
        VPoint where;
        uint32_t modifiers;
        const char* columns;
        const char* headers;
        const char* footers;
        int current;
    } steps[] = {
        {{300 - 1, 50}, 0, "", "", "", 1},                 // past the columns: nothing
        {{100, 50}, 0, "2", "", "", 2},                    // a cell: its column alone
        {{10, 50}, kModifier_Command, "1 2", "", "", 1},   // toggled on
        {{100, 50}, kModifier_Command, "1", "", "", 2},    // toggled off
        {{100, 5}, 0, "", "2", "", 2},                     // a header: the columns go
        {{10, 5}, kModifier_Shift, "", "1 2", "", 2},      // a range from the anchor
        {{180, 110}, 0, "", "", "3", 3},                   // a footer
        {{100, 110}, kModifier_Shift, "", "", "2 3", 3},   // its range
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(int(s.where.x)) + "," + std::to_string(int(s.where.y)));
        EXPECT_TRUE(fBox->HandleClick(LbeClick(s.modifiers), s.where));
        EXPECT_EQ(LbeSelected(*fBox, 1), s.columns);
        EXPECT_EQ(LbeSelected(*fBox, 2), s.headers);
        EXPECT_EQ(LbeSelected(*fBox, 3), s.footers);
        EXPECT_EQ(fBox->GetCurrentColumn(), s.current);
    }
    // A range from column 5 to a click on column 2 keeps the anchor at 5.
    (void)fBox->HandleClick(LbeClick(), VPoint{270, 50});   // column 5
    ASSERT_EQ(fBox->GetCurrentColumn(), 5);
    (void)fBox->HandleClick(LbeClick(kModifier_Shift), VPoint{100, 50});
    EXPECT_EQ(LbeSelected(*fBox, 1), "2 3 4 5");
    EXPECT_EQ(fBox->GetCurrentColumn(), 5);
    // The method modifier opens the column's method; a double click shows
    // the property list.
    (void)fBox->HandleClick(LbeClick(kModifier_Option), VPoint{10, 50});
    ASSERT_EQ(fEditor.fScripts.size(), 1u);
    EXPECT_EQ(fEditor.fScripts[0], fBox->GetSubObjectColumn(1));
    (void)fBox->HandleClick(LbeClick(0, 1, 2), VPoint{10, 50});
    EXPECT_EQ(fEditor.fListShown, 1);
    EXPECT_GT(fEditor.fRedraws, 0);
    EXPECT_GT(fEditor.fListUpdates, 0);
    // Outside in-object editing clicks are not the list box's.
    fBox->DoFinishLayoutBuilding(&fEditor);
    EXPECT_FALSE(fBox->HandleClick(LbeClick(), VPoint{10, 50}));
}

TEST_F(ListBoxEditor, TheSecondaryButtonOpensTheColumnMenu)
{
    Open();
    // On a header: the header alone is selected, then the menu's choice is
    // sent to the grid as its frame message.
    fDriver.AnswerNextMenuItem(VString("Add Column After"));
    const std::string before = ObjectText(*fBox);
    fDoc.fDocument.StartUndoCommand(0);
    EXPECT_TRUE(fBox->HandleClick(LbeClick(0, 2), VPoint{100, 5}));
    EXPECT_EQ(fBox->CountColumns(), 4);
    EXPECT_EQ(LbeSelected(*fBox, 1), "3");   // the new column, alone
    EXPECT_EQ(LbeSelected(*fBox, 2), "");
    EXPECT_EQ(fBox->GetSubObjectColumn(2)->GetName().ToStdString(), "Column2");
    ASSERT_TRUE(fDoc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*fBox), before);
    // A cancelled menu changes nothing; on a footer with none selected the
    // clicked footer is selected first.
    EXPECT_TRUE(fBox->HandleClick(LbeClick(0, 2), VPoint{100, 110}));
    EXPECT_EQ(LbeSelected(*fBox, 3), "2");
    EXPECT_EQ(fBox->CountColumns(), 3);
}

TEST_F(ListBoxEditor, TheMenuStatesFollowTheSelectionAndTheKind)
{
    Open();
    const auto state = [this](const char* inID) {
        for (const auto& [id, value] : fBox->GetColumnMenuStates())
            if (id.ToStdString() == inID)
                return value;
        return 0;
    };
    EXPECT_EQ(state("gridShowInvisibleCols"), 2);
    EXPECT_EQ(state("gridSetHierarchy"), 1);   // the first column is not selected
    EXPECT_EQ(state("gridEnableQr"), 1);
    fBox->_SelectSubObjects(1, 1, kCellSel_Replace, 1);
    EXPECT_EQ(state("gridSetHierarchy"), 0);
    EXPECT_EQ(state("gridCancelHierarchy"), 1);   // not hierarchical
    EXPECT_EQ(state("gridAddColumn"), 0);
    EXPECT_EQ(state("gridMultiChooseCol"), 0);
    EXPECT_EQ(state("gridSingleChooseForeCol"), 1);
    fBox->_SelectSubObjects(2, 1, kCellSel_Replace, 2);
    EXPECT_EQ(state("gridMultiChooseCol"), 1);
    EXPECT_EQ(state("gridSingleChooseForeCol"), 0);
    fBox->_DeselectAllSubObject(2);
    fBox->_SelectSubObjects(2, 1, kCellSel_Replace, 3);
    EXPECT_EQ(state("gridChooseAltBackCol"), 1);
    (void)SetWithUndo(fDoc.fDocument, *fBox, LBE::kProp_ListBoxType, R"("collection")");
    EXPECT_EQ(state("gridSetHierarchy"), 1);
    fBox->_ToggleColumnVisibility(nullptr);
    EXPECT_EQ(state("gridShowInvisibleCols"), 0);
}

TEST_F(ListBoxEditor, FrameMessagesRunTheColumnCommandsWithUndo)
{
    ApplicationStrings strings;
    Open();
    const std::string three = ObjectText(*fBox);
    VGridView& grid = *fBox->GetGridView();
    struct Case {
        uint32_t message;
        int current;
        int columns;
        const char* names;   // of the old columns, by position, "-" for a new one
        int selected;
    } cases[] = {
        {101, 2, 4, "Column1 - Column2 Column3", 2}, {107, 2, 4, "Column1 Column2 - Column3", 3},
        {108, 3, 4, "- Column1 Column2 Column3", 1}, {109, 1, 4, "Column1 Column2 Column3 -", 4},
        {102, 3, 4, "Column1 Column2 - Column3", 3}, {103, 2, 2, "Column1 Column3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fBox->DoSelectSubObject(fBox->GetSubObjectColumn(c.current));
        grid.ListenToFrameMessage(nullptr, VFrameMessage(c.message));
        ASSERT_EQ(fBox->CountColumns(), c.columns);
        std::string names;
        for (int pos = 1; pos <= fBox->CountColumns(); ++pos) {
            const std::string name = fBox->GetSubObjectColumn(pos)->GetName().ToStdString();
            const bool old = name == "Column1" || name == "Column2" || name == "Column3";
            names += (pos > 1 ? " " : "") + (old && !(c.message == 102 && pos == 3) ? name : std::string("-"));
        }
        if (c.message == 102)   // the copy sits before its source, which keeps its name
            EXPECT_EQ(fBox->GetSubObjectColumn(4)->GetName().ToStdString(), "Column3");
        else
            EXPECT_EQ(names, c.names);
        if (c.selected > 0)
            EXPECT_EQ(LbeSelected(*fBox, 1), std::to_string(c.selected));
        EXPECT_TRUE(fDoc.fDocument.IsDirty());
        // The step is the column commands', not the object-type property's.
        VString title, columns;
        fDoc.fDocument.GetUndoLayout().GetUndoString(title);
        gs(columns, 672, 163);
        EXPECT_FALSE(columns.IsEmpty());
        EXPECT_EQ(title.ToStdString(), columns.ToStdString());
        ASSERT_TRUE(fDoc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*fBox), three);
        EXPECT_EQ(grid.GetColumnCount(), 3);
        fBox->_DeselectAllSubObject(1);
    }
    // 104 shows or hides the run-time-invisible columns; 113 and unknown
    // numbers change nothing.
    const bool shown = fBox->GetShowInvisibleColumns();
    EXPECT_EQ(fBox->DoFrameMessage(VFrameMessage(104)), kGridCtl_Done);
    EXPECT_NE(fBox->GetShowInvisibleColumns(), shown);
    EXPECT_EQ(fBox->DoFrameMessage(VFrameMessage(113)), kGridCtl_Done);
    EXPECT_EQ(fBox->DoFrameMessage(VFrameMessage(999)), kGridCtl_NotHandled);
    EXPECT_EQ(ObjectText(*fBox), three);
}

TEST_F(ListBoxEditor, TheColourCommandColoursTheSelectedPartsInOneStep)
{
    Open();
    fBox->_SelectSubObjects(1, 2, kCellSel_Replace, 2);
    const std::string before = ObjectText(*fBox);
    fDriver.AnswerNextColor(VColor(0xFF, 0x00, 0x00, 0xFF));
    EXPECT_EQ(fBox->CMD_GridColor(LBE::kProp_Stroke), 1);
    EXPECT_EQ(KeyText(*fBox->GetHeader(1), "stroke"), R"("#FF0000")");
    EXPECT_EQ(KeyText(*fBox->GetHeader(2), "stroke"), R"("#FF0000")");
    EXPECT_EQ(KeyText(*fBox->GetHeader(3), "stroke"), "undefined");
    ASSERT_TRUE(fDoc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*fBox), before);
    // Cancelled, nothing changes; another property is not the command's.
    fDriver.CancelNext(EQuestionKind::kColor);
    EXPECT_EQ(fBox->CMD_GridColor(LBE::kProp_Stroke), 1);
    EXPECT_EQ(ObjectText(*fBox), before);
    EXPECT_EQ(fBox->CMD_GridColor(231), 3);
}

// A hierarchy made from columns 1, 3 and 4 is one column as wide as they
// were with a level per data source (a column without one adds its width
// only); cancelled, a column per level shares the width; each is one undo
// step. The property list offers the levels in use and one more.
TEST(ListBoxHierarchy, CreatedFromSelectedColumnsAndCancelled)
{
    WidgetDocument doc;
    auto* box = Load<LBE>(
        doc.fDocument, R"({"type":"listbox","columns":[{"name":"c1","width":100,"dataSource":"vCountry"},)"
                       R"({"name":"c2","width":50,"dataSource":"vKept"},{"name":"c3","width":80,"dataSource":"vCity"},)"
                       R"({"name":"c4","width":60,"dataSource":"vStreet-Name"},{"name":"c5","width":40}]})");
    ASSERT_NE(box, nullptr);
    LbeEditor editor;
    box->BeginBuildingAt(&editor, nullptr);
    const std::string before = ObjectText(*box);
    box->_SelectSubObjects(1, 1, kCellSel_Add, 1);
    box->_SelectSubObjects(3, 3, kCellSel_Add, 1);
    box->GetGridView()->ListenToFrameMessage(nullptr, VFrameMessage(105));
    ASSERT_TRUE(box->_IsHierarchical());
    ASSERT_EQ(box->CountColumns(), 2);
    EXPECT_EQ(box->GetSubObjectColumn(1)->GetColumnWidth(), 100 + 80 + 60 + 40);
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), R"(["vCountry","vCity","vStreet_Name"])");
    EXPECT_EQ(box->GetSubObjectColumn(2)->GetName().ToStdString(), "c2");
    EXPECT_EQ(KeyText(*box, "staticColumnCount"), "1");
    EXPECT_EQ(LbeSelected(*box, 1), "1");
    EXPECT_TRUE(box->GetGridView()->IsHierarchical());
    EXPECT_EQ(Shown(*box, LBE::kProp_Hierarchical), "true");
    // Levels 1 to 3 and one more are offered.
    for (::LayoutObject::ObjectProperty id = 546; id <= 555; ++id)
        EXPECT_EQ(box->CanHandleProperty(id), id <= 549 ? 1 : 0) << id;
    EXPECT_EQ(Shown(*box, 547), R"("vCity")");
    EXPECT_EQ(box->CanHandleProperty(LBE::kProp_MovableRows), -1);
    // A static column count below 1 is stored as 1.
    (void)SetWithUndo(doc.fDocument, *box, LBE::kProp_StaticColumnCount, "0");
    EXPECT_EQ(KeyText(*box, "staticColumnCount"), "1");
    ASSERT_TRUE(doc.fDocument.Undo());
    const std::string hierarchical = ObjectText(*box);

    // Cancelled: three columns of 280 / 3.
    box->GetGridView()->ListenToFrameMessage(nullptr, VFrameMessage(106));
    ASSERT_FALSE(box->_IsHierarchical());
    ASSERT_EQ(box->CountColumns(), 4);
    for (int pos = 1; pos <= 3; ++pos)
        EXPECT_EQ(box->GetSubObjectColumn(pos)->GetColumnWidth(), 280 / 3) << pos;
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(2), "dataSource"), R"("vCity")");
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(3), "dataSource"), R"("vStreet_Name")");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*box), hierarchical);
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*box), before);
    EXPECT_FALSE(box->GetGridView()->IsHierarchical());
    ASSERT_TRUE(doc.fDocument.Redo());
    EXPECT_EQ(ObjectText(*box), hierarchical);
}

TEST(ListBoxHierarchy, ThePropertyTurnsItOnAndOffWithUndo)
{
    WidgetDocument doc;
    auto* box =
        Load<LBE>(doc.fDocument, R"({"type":"listbox","columns":[{"name":"c1","width":100,"dataSource":"v1"}]})");
    ASSERT_NE(box, nullptr);
    const std::string before = ObjectText(*box);
    EXPECT_EQ(Shown(*box, LBE::kProp_Hierarchical), "false");
    (void)SetWithUndo(doc.fDocument, *box, LBE::kProp_Hierarchical, "true");
    EXPECT_TRUE(box->_IsHierarchical());
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), R"(["v1"])");
    (void)SetWithUndo(doc.fDocument, *box, 547, R"("v2")");
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), R"(["v1","v2"])");
    (void)SetWithUndo(doc.fDocument, *box, 546, R"("")");   // an empty level goes
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), R"(["v2"])");
    ASSERT_TRUE(doc.fDocument.Undo());
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(KeyText(*box->GetSubObjectColumn(1), "dataSource"), R"(["v1"])");
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*box), before);
    EXPECT_FALSE(box->_IsHierarchical());
    // Cancelling a hierarchy whose levels were all removed leaves an empty
    // data source and the width as it was.
    auto* empty = Load<LBE>(doc.fDocument,
                            R"({"type":"listbox","columns":[{"name":"e1","width":90,"dataSource":["v1"]}]})", "LB2");
    ASSERT_TRUE(empty->GetSubObjectColumn(1)->SetHierarchicalVar(0, VString()));
    EXPECT_EQ(KeyText(*empty->GetSubObjectColumn(1), "dataSource"), "[]");
    ASSERT_TRUE(empty->_IsHierarchical());
    empty->CMD_CancelHierarchy();
    EXPECT_FALSE(empty->_IsHierarchical());
    EXPECT_EQ(KeyText(*empty->GetSubObjectColumn(1), "dataSource"), R"("")");
    EXPECT_EQ(empty->GetSubObjectColumn(1)->GetColumnWidth(), 90);
    // In a collection list box the hierarchy cannot be turned on.
    auto* records =
        Load<LBE>(doc.fDocument, R"({"type":"listbox","listboxType":"collection","columns":[{"name":"r1"}]})", "LB3");
    (void)SetWithUndo(doc.fDocument, *records, LBE::kProp_Hierarchical, "true");
    EXPECT_FALSE(records->_IsHierarchical());
}

// A header dragged onto the next column moves its column there in one undo
// step; dragged onto itself, nothing is recorded.
TEST_F(ListBoxEditor, DraggingAHeaderMovesItsColumn)
{
    Open();
    const std::string before = ObjectText(*fBox);
    // From the header of column 1 (0 to 90) to column 2 (90 to 170).
    EXPECT_TRUE(fBox->HandleHeaderDrag(LbeClick(), VPoint{40, 5}, VPoint{120, 5}));
    EXPECT_EQ(fBox->GetSubObjectColumn(1)->GetName().ToStdString(), "Column2");
    EXPECT_EQ(fBox->GetSubObjectColumn(2)->GetName().ToStdString(), "Column1");
    EXPECT_EQ(fBox->GetGridView()->GetColumn(2)->GetWidth(), 90);
    const std::string moved = ObjectText(*fBox);
    EXPECT_NE(moved, before);
    ASSERT_TRUE(fDoc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*fBox), before);
    ASSERT_TRUE(fDoc.fDocument.Redo());
    EXPECT_EQ(ObjectText(*fBox), moved);
    ASSERT_TRUE(fDoc.fDocument.Undo());
    // By zero positions: the header is selected, no step is made.
    const size_t now = fDoc.fDocument.CountUndoSteps();
    EXPECT_TRUE(fBox->HandleHeaderDrag(LbeClick(), VPoint{40, 5}, VPoint{60, 5}));
    EXPECT_EQ(fDoc.fDocument.CountUndoSteps(), now);
    EXPECT_EQ(ObjectText(*fBox), before);
    EXPECT_EQ(LbeSelected(*fBox, 2), "1");
    // A drag that starts outside the headers is not a header's.
    EXPECT_FALSE(fBox->HandleHeaderDrag(LbeClick(), VPoint{40, 50}, VPoint{120, 50}));
}

// The header strips' notices: a width the user gave is the column's, in
// one undo step (while resizing, without one); a press selects the header
// alone and a double click shows the property list; a move by an offset
// moves the column.
TEST_F(ListBoxEditor, HeaderStripNoticesChangeTheColumns)
{
    Open();
    const std::string before = ObjectText(*fBox);
    EXPECT_EQ(fBox->DoHeaderStripMessage(667, 2, 150), kGridCtl_Done);
    EXPECT_EQ(fBox->GetSubObjectColumn(2)->GetColumnWidth(), 150);
    EXPECT_EQ(fBox->GetGridView()->GetColumn(2)->GetWidth(), 150);
    ASSERT_TRUE(fDoc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*fBox), before);
    (void)fBox->DoHeaderStripMessage(676, 3, 0);
    EXPECT_EQ(LbeSelected(*fBox, 2), "3");
    EXPECT_EQ(fBox->GetCurrentColumn(), 3);
    (void)fBox->DoHeaderStripMessage(682, 1, 0);
    EXPECT_EQ(LbeSelected(*fBox, 2), "1");
    EXPECT_EQ(fEditor.fListShown, 1);
    (void)fBox->DoHeaderStripMessage(668, 1, 2);
    EXPECT_EQ(fBox->GetSubObjectColumn(3)->GetName().ToStdString(), "Column1");
    ASSERT_TRUE(fDoc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*fBox), before);
    EXPECT_EQ(fBox->DoHeaderStripMessage(667, 9, 10), kGridCtl_NotHandled);   // no such column
}

// A column with colours of its own paints its rows in them; the others
// take the list box's, and follow a change of it.
TEST_F(ListBoxEditor, AColumnsOwnColoursPaintItsRows)
{
    (void)SetWithUndo(fDoc.fDocument, *fBox->GetSubObjectColumn(3), VJsonGridSubObjectColumn::kProp_Fill,
                      R"("#112233")");
    (void)SetWithUndo(fDoc.fDocument, *fBox, LBE::kProp_AlternateFill, R"("#445566")");
    VRecordingGraphicContext log;
    fBox->DrawObject(log, nullptr, 0, 0);
    const std::string all = log.GetLog();
    EXPECT_NE(all.find("fill-color #112233FF"), std::string::npos);
    EXPECT_NE(all.find("fill-color #445566FF"), std::string::npos);
    EXPECT_EQ(all.find("fill-color #E8F0FFFF"), std::string::npos);   // the old alternate colour is gone
    VGridColor back;
    fBox->GetGridView()->GetColumn(3)->GetBackColor(back, 0);
    EXPECT_EQ(back.GetEvenColor(), VColor(0x11, 0x22, 0x33));
    EXPECT_EQ(back.GetOddColor(), VColor(0x11, 0x22, 0x33));   // its own colour for every row
    fBox->GetGridView()->GetColumn(1)->GetBackColor(back, 0);
    EXPECT_EQ(back.GetOddColor(), VColor(0x44, 0x55, 0x66));
}
