// Row drags of a list box with movable rows: the pasteboard data of the
// drag, and drops whose data came from elsewhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VScrap.h"
#include "listbox/VGridView.h"
#include "platform/gui/VTickClock.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/context/V8ZPointer.h"

using namespace ovak;

namespace {

const char* kListBoxDragDropForm = R"({"width":300,"height":200,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel","rowHeight":"20px",
       "headerHeight":"22px","movableRows":true,
       "columns":[{"name":"cName","dataSource":"aNames","width":120,"header":{"name":"hName","text":"Name"}}]}
}}]})";

constexpr char kKindRow[] = "dev.8i.rudadir.listbox.row";

// The lower half of a row (from 1): a drop there lands after it.
VPoint LowerHalf(int inRow) { return VPoint{20, 10 + 22 + (inRow - 1) * 20.0 + 15}; }

class ListBoxDragDrop : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("Declare text array(aNames;3)\naNames{1}:=\"a\"\naNames{2}:=\"b\"\naNames{3}:=\"c\"\n"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListBoxDragDropForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
        fGrid->ClearTrace();
    }
    std::string Order()
    {
        std::string out;
        const champvar_template<256>* cell = h.Cell("aNames");
        for (int i = 1; cell != nullptr && i <= 3; ++i) {
            VString s;
            (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
            out += s.ToStdString();
        }
        return out;
    }
    bool RowMoveSent()
    {
        bool sent = false;
        for (const std::string& step : fGrid->GetTrace())
            sent = sent || step == "event 34";
        fGrid->ClearTrace();
        return sent;
    }
    // The drag passes over the lower half of the row and drops there; true
    // when the list box took it as a row of its own.
    bool DropOn(const VScrap& inScrap, int inRow)
    {
        fGrid->DragEnterRows(inScrap);
        uint32_t action = 3;
        fGrid->DragOverRows(LowerHalf(inRow), action);
        return fGrid->ReceiveRowDrop(LowerHalf(inRow), inScrap, action);
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

}   // namespace

TEST_F(ListBoxDragDrop, ARowOfItsOwnDragMovesAndTheDragPositionFollowsTheRows)
{
    ASSERT_TRUE(fGrid->CanStartRowDrag());
    VScrap scrap;
    fGrid->StartRowDrag(scrap, 1, 1);
    EXPECT_TRUE(fGrid->IsOwnRowDrag(scrap));
    fGrid->DragEnterRows(scrap);
    EXPECT_EQ(fGrid->GetDragKind(), 1);
    uint32_t action = 3;
    fGrid->DragOverRows(LowerHalf(2), action);
    EXPECT_EQ(action, 1u) << "a row moved inside its list box keeps the move alone";
    int32_t row = 0, column = 0;
    fGrid->GetDropPosition(row, column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 1);
    {
        // A navy bar 1 point above row 3 (rows of 20 under the 22-point header).
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        EXPECT_NE(log.GetLog().find("fill-rect 10,71,260,2 color=#000080FF"), std::string::npos) << log.GetLog();
    }
    EXPECT_TRUE(fGrid->ReceiveRowDrop(LowerHalf(2), scrap, action));
    EXPECT_EQ(Order(), "bac");
    {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        EXPECT_EQ(log.GetLog().find("#000080FF"), std::string::npos) << "no drop place once dropped";
    }
    EXPECT_TRUE(RowMoveSent());
    EXPECT_TRUE(fGrid->IsRowSelected(2));
    EXPECT_FALSE(fGrid->IsRowSelected(1));
    fGrid->GetDropPosition(row, column);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(fGrid->GetDragKind(), 0);
    // Once the drag ended, its data are nobody's rows any more.
    fGrid->EndRowDrag();
    EXPECT_FALSE(fGrid->IsOwnRowDrag(scrap));
}

TEST_F(ListBoxDragDrop, RowDataFromElsewhereChangeNothing)
{
    VScrap own;
    fGrid->StartRowDrag(own, 1, 1);
    VValueBag ownBag;
    ASSERT_TRUE(own.GetBag(VString(kKindRow), ownBag));
    const auto* id = dynamic_cast<const VUUID*>(ownBag.GetAttribute(VValueBag::StKey("listbox_uuid")));
    ASSERT_NE(id, nullptr);
    const VUUID ownID = *id;

    struct Case {
        const char* fName;
        std::function<void(VValueBag&)> fFill;
        bool fOwn;   // taken as a row of its own (then refused inside)
    };
    const std::vector<Case> kCases = {
        {"identifier as a text",
         [&](VValueBag& b) {
             (void)b.SetString(VValueBag::StKey("listbox_uuid"), VString("00000000000000000000000000000000"));
             (void)b.SetLong(VValueBag::StKey("listbox_moved_row"), 1);
         },
         false},
        {"unknown identifier",
         [&](VValueBag& b) {
             (void)b.SetAttribute(VValueBag::StKey("listbox_uuid"), VUUID(true));
             (void)b.SetLong(VValueBag::StKey("listbox_moved_row"), 1);
         },
         false},
        {"no identifier", [&](VValueBag& b) { (void)b.SetLong(VValueBag::StKey("listbox_moved_row"), 1); }, false},
        {"row 0",
         [&](VValueBag& b) {
             (void)b.SetAttribute(VValueBag::StKey("listbox_uuid"), ownID);
             (void)b.SetLong(VValueBag::StKey("listbox_moved_row"), 0);
         },
         true},
        {"row past the count",
         [&](VValueBag& b) {
             (void)b.SetAttribute(VValueBag::StKey("listbox_uuid"), ownID);
             (void)b.SetLong(VValueBag::StKey("listbox_moved_row"), 4);
         },
         true},
        {"negative row",
         [&](VValueBag& b) {
             (void)b.SetAttribute(VValueBag::StKey("listbox_uuid"), ownID);
             (void)b.SetLong(VValueBag::StKey("listbox_moved_row"), -2147483647 - 1);
         },
         true},
        {"row as a text",
         [&](VValueBag& b) {
             (void)b.SetAttribute(VValueBag::StKey("listbox_uuid"), ownID);
             (void)b.SetString(VValueBag::StKey("listbox_moved_row"), VString("1"));
         },
         true},
        {"row as a 64-bit number",
         [&](VValueBag& b) {
             (void)b.SetAttribute(VValueBag::StKey("listbox_uuid"), ownID);
             (void)b.SetLong8(VValueBag::StKey("listbox_moved_row"), int64_t(1) << 32 | 1);
         },
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        VValueBag bag;
        c.fFill(bag);
        VScrap scrap;
        ASSERT_TRUE(scrap.PutBag(VString(kKindRow), bag));
        EXPECT_EQ(fGrid->IsOwnRowDrag(scrap), c.fOwn);
        EXPECT_EQ(DropOn(scrap, 3), c.fOwn);
        EXPECT_EQ(Order(), "abc");
        EXPECT_FALSE(RowMoveSent());
        EXPECT_EQ(fGrid->GetDragKind(), 0);
    }
    // Bytes under the row kind that are no bag at all.
    VScrap garbage;
    const uint8_t bytes[] = {0xff, 0x00, 0x13, 0x37};
    ASSERT_TRUE(garbage.PutData(VString(kKindRow), bytes, sizeof(bytes)));
    EXPECT_FALSE(DropOn(garbage, 3));
    EXPECT_EQ(Order(), "abc");
    // A drop past the rows or in the header moves nothing either.
    uint32_t action = 1;
    fGrid->DragEnterRows(own);
    fGrid->DragOverRows(VPoint{20, 150}, action);
    EXPECT_EQ(action, 0u);
    EXPECT_TRUE(fGrid->ReceiveRowDrop(VPoint{20, 150}, own, action));
    EXPECT_EQ(Order(), "abc");
    fGrid->EndRowDrag();
}

// With the drag-column setting, the drag's extra information names the
// column the drag started in, and the drop's methods get that column's
// variable; information from elsewhere that names no column gives none.
TEST_F(ListBoxDragDrop, TheDraggedColumnIsReadBackOnlyWhenItNamesAColumn)
{
    constexpr char kKindExtra[] = "dev.8i.rudadir.listbox.extra_info";
    auto nameOf = [&](const VScrap& inScrap) {
        VRefPtr<V8ZPointer> pointer = AdoptRef(fGrid->RetainSelfPointerForDragDrop(inScrap));
        VString text;
        if (pointer)
            V8ZPointer::ToString(pointer.Get(), &h.Context(), text);
        return text.ToStdString();
    };
    VScrap plain;
    fGrid->StartRowDrag(plain, 1, 1);
    EXPECT_EQ(nameOf(plain), "") << "without the setting";
    fGrid->EndRowDrag();
    fGrid->SetDragColumn(true);
    VScrap own;
    fGrid->StartRowDrag(own, 2, 1);
    EXPECT_EQ(nameOf(own), "->aNames");
    fGrid->EndRowDrag();
    struct Case {
        const char* fName;
        std::function<void(VValueBag&)> fFill;
    };
    const Case kCases[] = {
        {"column 0", [](VValueBag& b) { (void)b.SetLong(VValueBag::StKey("listbox_dragged_column"), 0); }},
        {"past the columns", [](VValueBag& b) { (void)b.SetLong(VValueBag::StKey("listbox_dragged_column"), 2); }},
        {"negative", [](VValueBag& b) { (void)b.SetLong(VValueBag::StKey("listbox_dragged_column"), -1); }},
        {"a text", [](VValueBag& b) { (void)b.SetString(VValueBag::StKey("listbox_dragged_column"), VString("1")); }},
        {"none", [](VValueBag&) {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fName);
        VValueBag bag;
        c.fFill(bag);
        VScrap scrap;
        ASSERT_TRUE(scrap.PutBag(VString(kKindExtra), bag));
        EXPECT_EQ(nameOf(scrap), "");
    }
    VScrap garbage;
    const uint8_t bytes[] = {0xff, 0x00, 0x13, 0x37};
    ASSERT_TRUE(garbage.PutData(VString(kKindExtra), bytes, sizeof(bytes)));
    EXPECT_EQ(nameOf(garbage), "");
}

TEST_F(ListBoxDragDrop, ADragHeldNearAnEdgeOfTheRowsScrollsThemAfterTheDelay)
{
    std::string fill = "Declare text array(aNames;12)\n";
    for (int i = 1; i <= 12; ++i)
        fill += "aNames{" + std::to_string(i) + "}:=\"r" + std::to_string(i) + "\"\n";
    ASSERT_EQ(h.Run(fill.c_str()), 0);
    fContext.Synchronize();
    ovak::VManualTickClock clock(1000);
    VScrap scrap;
    fGrid->StartRowDrag(scrap, 1, 1);
    fGrid->DragEnterRows(scrap);
    // Rows from y 32 to 160; the lowest 8 pixels count as the edge.
    const VPoint nearBottom{20, 157}, farBelowTop{20, 12}, middle{20, 90};
    auto over = [&](const VPoint& inWhere) {
        uint32_t action = 3;
        fGrid->DragOverRows(inWhere, action);
        return fGrid->GetTopRow();
    };
    // The grid's automatic scrolling: a delay of 100 ms (6 ticks), then a
    // step every 3 ticks at a speed that rises every 15 ticks (2, 4, 8...
    // pixels); the rows scroll whole once the pixels make a row.
    EXPECT_EQ(over(nearBottom), 1);   // the delay starts
    clock.Advance(5);
    EXPECT_EQ(over(nearBottom), 1);
    std::vector<int32_t> tops;
    for (int tick = 6; tick <= 57; ++tick) {
        clock.Set(1000 + uint32_t(tick));
        tops.push_back(over(nearBottom));
    }
    // 2 pixels a step up to tick 18, then 4 a step: the first row at tick
    // 27 (22 pixels), the next ones faster.
    auto topAt = [&](int inTick) { return tops[size_t(inTick - 6)]; };
    EXPECT_EQ(topAt(26), 1);
    EXPECT_EQ(topAt(27), 2);
    EXPECT_EQ(topAt(38), 2);
    EXPECT_EQ(topAt(39), 3);
    EXPECT_EQ(topAt(57), 6);
    EXPECT_EQ(fGrid->GetGridView()->GetAutoScrollSpeed(), 4);
    // The drop position follows the scrolled rows.
    int32_t row = 0, column = 0;
    fGrid->GetDropPosition(row, column);
    EXPECT_EQ(row, 6 + 6);
    // Back in the middle nothing scrolls; far into the header it goes up
    // from the first speed again, not above the first row.
    clock.Advance(30);
    EXPECT_EQ(over(middle), 6);
    EXPECT_EQ(over(farBelowTop), 6);
    for (int tick = 0; tick < 300; ++tick) {
        clock.Advance(1);
        (void)over(farBelowTop);
    }
    EXPECT_EQ(over(farBelowTop), 1);
    // Leaving ends it: coming back waits for the delay again.
    fGrid->DragLeaveRows();
    fGrid->DragEnterRows(scrap);
    EXPECT_EQ(over(nearBottom), 1);
    clock.Advance(3);
    EXPECT_EQ(over(nearBottom), 1);
    fGrid->DragLeaveRows();
    fGrid->EndRowDrag();
}
