// The cell view's frames: the nine frames by type, group and band laid out
// around the bands, the locked group and the scroll bars; row records;
// column hit tests by group; scrolling by the bars (snapped to rows); the
// cell painting order and steps; skip-reset sections; the fore view; and
// automatic scrolling near an edge driven by ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/IScrollable.h"
#include "platform/gui/VCellView.h"
#include "platform/gui/VLookHandler.h"

using namespace ovak;

namespace {

// A cell view that notes each painting step it is asked for.
class StepCells : public VCellView {
public:
    using VCellView::VCellView;
    // Entries are "step" for the prepare and restore steps and "step:row,column" for the others,
    // so a test can pick out one step by its prefix.
    std::vector<std::string> fSteps;
    void PaintCellStep(int32_t inStep, VGraphicContext&, int32_t inRow, int32_t inColumn, const VRect&) override
    {
        if (inStep == kCellPaint_Prepare || inStep == kCellPaint_Restore)
            fSteps.push_back(std::to_string(inStep));
        else
            fSteps.push_back(std::to_string(inStep) + ":" + std::to_string(inRow) + "," + std::to_string(inColumn));
    }
};

// Three columns (the first locked), four rows, both bars, headers 20 and
// footers 18, 300 x 200.
void Build(VCellView& ioView)
{
    // The widths 50, 60 and 80 all differ, so a frame or column found under the wrong group shows
    // up in the expected numbers.
    ioView.AddColumn(VCellColumn(50, VString("a")));
    ioView.AddColumn(VCellColumn(60, VString("b")));
    ioView.AddColumn(VCellColumn(80, VString("c")));
    for (int i = 0; i < 4; ++i)
        (void)ioView.AddRow();
    ioView.SetCVLockedColumnCount(1);
    ioView.SetColHeadersHeight(20);
    ioView.SetHasColFooters(true);
    ioView.SetColFootersHeight(18);
    ioView.SetPendingFlag(VCellView::kCellPending_ShowVScrollBar, true);
    ioView.SetPendingFlag(VCellView::kCellPending_ShowHScrollBar, true);
    // This comes last because the tests fetch frames and read their bounds straight after Build,
    // with no layout call of their own.
    ioView.FinalizeFrames();
}

}   // namespace

TEST(CellViewFrames, FramesByTypeGroupAndBandAreLaidOutAroundTheBandsAndBars)
{
    VCellView view(VRect{0, 0, 300, 200}, 20);
    Build(view);
    // Width 300 - 15 (bar) = 285; locked 50; cells 200 - 20 - 18 - 15 = 147.
    struct Case {
        int32_t type, group, band;
        VRect bounds;
    };
    // From top to bottom the bands are 0 to 20 (headers), 20 to 167 (cells), 167 to 185 (footers)
    // and 185 to 200 (horizontal bar). The two End frames fill the 15 wide strip above and below
    // the vertical bar, and the row footer fills the corner left of the horizontal bar, under the
    // locked column.
    const Case cases[] = {
        {kCellFrame_ForeColHeader, 0, kCellBand_Header, {0, 0, 50, 20}},
        {kCellFrame_ColHeader, 1, kCellBand_Header, {50, 0, 235, 20}},
        {kCellFrame_ColHeaderEnd, 1, kCellBand_Header, {285, 0, 15, 20}},
        {kCellFrame_RowHeader, 0, kCellBand_Cells, {0, 20, 50, 147}},
        {kCellFrame_User, 1, kCellBand_Cells, {50, 20, 235, 147}},
        {kCellFrame_ForeColFooter, 0, kCellBand_Footer, {0, 167, 50, 18}},
        {kCellFrame_ColFooter, 1, kCellBand_Footer, {50, 167, 235, 18}},
        {kCellFrame_ColFooterEnd, 1, kCellBand_Footer, {285, 167, 15, 18}},
        {kCellFrame_RowFooter, 0, kCellBand_Footer, {0, 185, 50, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        VCellScrolledView* frame = view.GetFrame(c.type);
        // A missing frame has to end the test here, since the checks below go through the pointer.
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetFrameType(), c.type);
        EXPECT_EQ(frame->GetGroup(), c.group);
        EXPECT_EQ(frame->GetBand(), c.band);
        EXPECT_EQ(frame->GetBounds(), c.bounds);
        EXPECT_EQ(frame->GetCellView(), &view);
    }
    // With two arguments GetFrame looks up by group and band instead of by type. The cells band
    // gives the user frames, and group 2 gives null, as the columns fall into group 0 (locked) and
    // group 1 (scrolling).
    EXPECT_EQ(view.GetFrame(1, kCellBand_Cells), view.GetUserFrame(1));
    EXPECT_EQ(view.GetFrame(0, kCellBand_Cells), view.GetUserFrame(0));
    EXPECT_EQ(view.GetFrame(2, 0), nullptr);
    EXPECT_EQ(view.GetVScrollBar()->GetBounds(), (VRect{285, 20, 15, 147}));
    EXPECT_EQ(view.GetHScrollBar()->GetBounds(), (VRect{50, 185, 235, 15}));
    // The virtual sizes: the group's columns by the rows.
    EXPECT_EQ(view.GetUserFrame(1)->GetVirtualSize().x, 140);
    // Four rows of 20 make 80, less than the 147 of visible height: the virtual size is that of
    // the content and is not stretched to the frame.
    EXPECT_EQ(view.GetUserFrame(1)->GetVirtualSize().y, 80);

    // Hidden headers and bars give their room to the cells; a wider locked
    // column widens the locked frames.
    view.ShowColHeaders(false);
    view.SetPendingFlag(VCellView::kCellPending_ShowVScrollBar, false);
    view.GetColumn(0)->SetWidth(70);
    // The width was set on the column itself, so the view has to be told before the new bounds are
    // read.
    view.DoColsWidthChanged(1);
    // Left is the new locked width 70, and the width is 300 - 70 = 230 with no bar to subtract.
    // The height is 200 - 18 - 15 = 167, as the footers and the horizontal bar stay.
    EXPECT_EQ(view.GetUserFrame(1)->GetBounds(), (VRect{70, 0, 230, 167}));
    EXPECT_EQ(view.GetFrame(kCellFrame_ColHeader)->GetBounds().height, 0);
    EXPECT_FALSE(view.GetVScrollBar()->IsVisible());
    // A new size of the view lays the frames out again.
    view.ResizeBy(100, 0);
    // 400 - 70 = 330; the locked width is kept and the scrolling group takes all of the gain.
    EXPECT_EQ(view.GetUserFrame(1)->GetBounds().width, 330);
}

TEST(CellViewFrames, RowRecordsAndHitTestsByGroup)
{
    VCellView view(VRect{0, 0, 300, 200}, 20);
    Build(view);
    view.SetRowOwnHeight(1, 35);
    view.SetRowHidden(2, true);
    EXPECT_EQ(view.GetRowOwnHeight(1), 35);
    // -1 marks a row with no height of its own; such a row uses the view's 20.
    EXPECT_EQ(view.GetRowOwnHeight(0), -1);
    EXPECT_TRUE(view.IsRowHidden(2));
    // Tops 0, 20, 55, 55; the hidden row takes no room.
    const std::pair<double, int32_t> rows[] = {{0, 0},  {19.5, 0}, {20, 1},  {54, 1},
                                               {55, 3}, {74, 3},   {75, -1}, {-1, -1}};
    // A row owns its top but not its bottom: 20 is already row 1. At 55 the hidden row 2 and row 3
    // share a top, and the visible one must win. 75 is the end of the last row, so it finds
    // nothing.
    for (const auto& [y, row] : rows)
        EXPECT_EQ(view.FindRow(y), row) << y;
    EXPECT_EQ(view.GetCVRowTop(3), 55);
    EXPECT_EQ(view.GetCVRowHeight(2), 0);
    // The left edge counts the locked column too, 50 + 60 = 110, and the top is the row's own 20
    // without the header height added.
    EXPECT_EQ(view.GetCellRect(1, 2), (VRect{110, 20, 80, 35}));
    // 20 + 35 + 0 + 20 = 75, with the hidden row adding nothing.
    EXPECT_EQ(view.GetUserFrame(1)->GetVirtualSize().y, 75);

    // Columns are found within their group; a hidden one takes no room.
    view.GetColumn(1)->SetVisible(false);
    view.DoColsWidthChanged(1);
    // Each x is measured from the left edge of its group. With column 1 hidden, column 2 starts at
    // 0 in group 1 and ends before 80, while 55 in group 0 is past the locked 50 and does not run
    // on into group 1.
    const std::tuple<double, int32_t, int32_t> cols[] = {{10, 0, 0}, {55, 0, -1}, {10, 1, 2},
                                                         {79, 1, 2}, {80, 1, -1}, {-2, 1, -1}};
    for (const auto& [x, group, column] : cols)
        EXPECT_EQ(view.FindCol(x, group), column) << x << " in " << group;
    EXPECT_EQ(view.GetGroupWidth(0), 50);
    EXPECT_EQ(view.GetGroupWidth(1), 80);
    EXPECT_EQ(view.GetColumnLeftInGroup(2), 0);
}

TEST(CellViewFrames, ScrollBarsScrollTheCellsSnappedToRowTops)
{
    VCellView view(VRect{0, 0, 120, 100}, 20);
    view.AddColumn(VCellColumn(40, VString("a")));
    view.AddColumn(VCellColumn(200, VString("b")));
    for (int i = 0; i < 10; ++i)
        (void)view.AddRow();
    view.SetCVLockedColumnCount(1);
    view.SetColHeadersHeight(20);
    view.SetPendingFlag(VCellView::kCellPending_ShowVScrollBar, true);
    view.FinalizeFrames();
    // Cells 80 high over 200 of rows: the bar goes to 120.
    EXPECT_EQ(view.GetVScrollBar()->GetMaximum(), 120);
    // Row 2 spans 40 to 60, so 47 goes back to 40.
    view.GetVScrollBar()->SetValue(47);   // inside row 2: snapped to its top
    EXPECT_EQ(view.GetCellsScrollPos().y, 40);
    EXPECT_EQ(view.GetUserFrame(0)->GetVirtualPos().y, 40);                 // the locked cells follow
    EXPECT_EQ(view.GetFrame(kCellFrame_ColHeader)->GetVirtualPos().y, 0);   // headers do not
    view.SetScrollAdjustedToRows(false);
    view.GetVScrollBar()->SetValue(47);
    EXPECT_EQ(view.GetCellsScrollPos().y, 47);
    // Horizontally only the scrolling group moves; positions stay inside.
    view.ScrollCellsTo(500, 500);
    // The visible width is 120 - 40 (locked) - 15 (bar) = 65, out of a column 200 wide.
    EXPECT_EQ(view.GetCellsScrollPos().x, 200 - 65);
    EXPECT_EQ(view.GetCellsScrollPos().y, 120);
    EXPECT_EQ(view.GetFrame(kCellFrame_ColHeader)->GetVirtualPos().x, 135);
    EXPECT_EQ(view.GetUserFrame(0)->GetVirtualPos().x, 0);
    // The bar follows a scroll made by code, and it takes the clamped position, not the 500 asked
    // for.
    EXPECT_EQ(view.GetHScrollBar()->GetValue(), 135);
}

TEST(CellViewFrames, CellsArePaintedInThePaintOrderByFourSteps)
{
    for (int32_t order : {0, 1}) {
        // A new view for each order starts with an empty step list, so the indexes checked below
        // belong to this pass alone.
        StepCells view(VRect{0, 0, 200, 80}, 20);
        view.AddColumn(VCellColumn(50, VString("a")));
        view.AddColumn(VCellColumn(50, VString("b")));
        (void)view.AddRow();
        (void)view.AddRow();
        view.SetHasColHeaders(false);
        view.SetPaintOrder(order);
        view.FinalizeFrames();
        VRecordingGraphicContext context;
        // No column is locked, so both columns are in group 1 and this one frame paints all four
        // cells.
        VCellScrolledView* user = view.GetUserFrame(1);
        user->DoDraw(context, VRegion(user->GetLocalBounds()));
        std::vector<std::string> contents;
        // Searching backwards from position 0 can match only at the start, so this keeps the
        // entries of step 2 alone.
        for (size_t i = 0; i < view.fSteps.size(); ++i)
            if (view.fSteps[i].rfind("2:", 0) == 0)
                contents.push_back(view.fSteps[i]);
        const std::vector<std::string> byRows{"2:0,0", "2:0,1", "2:1,0", "2:1,1"};
        const std::vector<std::string> byColumns{"2:0,0", "2:1,0", "2:0,1", "2:1,1"};
        EXPECT_EQ(contents, order == 0 ? byRows : byColumns);
        // The first four entries are read by index below, so a shorter list must stop the test.
        ASSERT_GE(view.fSteps.size(), 4u);
        EXPECT_EQ(view.fSteps[0], "0");
        EXPECT_EQ(view.fSteps[1].substr(0, 2), "1:");
        // The fourth entry is already the restore, so the first cell runs through its steps 0, 1,
        // 2 and 3 before the next cell begins, rather than one step running over all cells.
        EXPECT_EQ(view.fSteps[3], "3");
    }
}

TEST(CellViewFrames, SkipResetSectionsHoldTheLayoutAndTheForeViewSitsAboveTheBar)
{
    VCellView view(VRect{0, 0, 300, 200}, 20);
    Build(view);
    view.BeginSkipReset();
    // The sections nest: after two begins, a single end still leaves the layout held, which the
    // unchanged top of 20 shows below.
    view.BeginSkipReset();
    view.SetColHeadersHeight(40);
    view.EndSkipReset();
    EXPECT_TRUE(view.IsInSkipReset());
    EXPECT_EQ(view.GetUserFrame(1)->GetBounds().y, 20);
    view.EndSkipReset();
    view.EndSkipReset();   // one too many changes nothing
    EXPECT_FALSE(view.IsInSkipReset());
    // The layout is asked for explicitly, so the check on the new top holds whether or not closing
    // the last section lays out by itself.
    view.LayoutFrames();
    EXPECT_EQ(view.GetUserFrame(1)->GetBounds().y, 40);

    view.SetVScrollBarForeView(std::make_unique<VView>());
    ASSERT_NE(view.GetVScrollBarForeView(), nullptr);
    // It takes the bar's column, 285 and 15 wide, and the full header height, now 40.
    EXPECT_EQ(view.GetVScrollBarForeView()->GetBounds(), (VRect{285, 0, 15, 40}));
    view.SetVScrollBarForeView(nullptr);
    EXPECT_EQ(view.GetVScrollBarForeView(), nullptr);
}

TEST(CellViewFrames, ACopyFindsItsOwnFrames)
{
    VCellView view(VRect{0, 0, 300, 200}, 20);
    Build(view);
    auto copy = view.Clone();
    auto* cells = dynamic_cast<VCellView*>(copy.get());
    ASSERT_NE(cells, nullptr);
    ASSERT_TRUE(cells->AreFramesMade());
    // A copy that kept the source's frame pointers would scroll and lay out the source; the frames
    // must differ, hang under the copy and still have equal bounds.
    EXPECT_NE(cells->GetUserFrame(1), view.GetUserFrame(1));
    EXPECT_EQ(cells->GetUserFrame(1)->GetParent(), cells);
    EXPECT_EQ(cells->GetUserFrame(1)->GetBounds(), view.GetUserFrame(1)->GetBounds());
}

TEST(CellViewFrames, ColumnsKeepLimitsVisibilityAndCellsThroughCopies)
{
    VCellColumn column(40, VString("a"));
    column.SetMinWidth(-3);
    column.SetMaxWidth(-1);
    // The negative limits set above do not count as real ones: widths are still held between 0 and
    // 32000.
    EXPECT_EQ(column.ClampWidth(-5), 0);
    EXPECT_EQ(column.ClampWidth(32500), 32000);
    column.SetMinWidth(20);
    column.SetMaxWidth(60);
    EXPECT_EQ(column.ClampWidth(10), 20);
    EXPECT_EQ(column.ClampWidth(70), 60);
    EXPECT_EQ(column.GetRefWidth(), 40);
    (void)column.GetHeaderCell()->AddFrame(std::make_unique<VFrame>(VRect{0, 0, 5, 5}));
    // The header cell is copied with its frames rather than shared, which is why emptying the
    // source's cell below leaves the copy with its one frame.
    VCellColumn copy = column;
    EXPECT_EQ(copy.GetHeaderCell()->GetFrameCount(), 1);
    EXPECT_NE(copy.GetHeaderCell(), column.GetHeaderCell());
    column.ForgetCellFrames();
    EXPECT_EQ(column.GetHeaderCell()->GetFrameCount(), 0);
    EXPECT_EQ(copy.GetHeaderCell()->GetFrameCount(), 1);
    // After this the column has no header cell any more, so GetHeaderCell should not be relied on
    // from here.
    copy.PrepareDispose();
    EXPECT_FALSE(copy.HasHeaderCell());
}

namespace {

// A scrollable area 100 x 100 whose content moves by what it is asked.
class Area : public IScrollable {
public:
    VPoint fScrolled;
    // Limits only the vertical position; horizontal moves are taken in full.
    double fLimit = 1000;
    VRect GetAutoScrollBounds() const override { return {0, 0, 100, 100}; }
    // Returns the distance really moved, which may be less than asked. At the limit the vertical
    // part is 0, and AutoScroll then reports that nothing scrolled.
    VPoint DoAutoScrollBy(double inDx, double inDy) override
    {
        const double dy = std::min(inDy, fLimit - fScrolled.y);
        fScrolled.x += inDx;
        fScrolled.y += dy;
        return {inDx, dy};
    }
};

}   // namespace

TEST(CellViewFrames, AutomaticScrollingWaitsForTheDelayThenStepsByDistance)
{
    struct Case {
        const char* what;
        VPoint mouse;
        VPoint step;
    };
    // The edge itself counts as outside, since y 100 already scrolls by 4. The two axes are worked
    // out separately, so a corner position moves both ways at once, and the sign follows the side
    // that was left.
    const Case cases[] = {
        {"just below", {50, 100}, {0, 4}},
        {"far below", {50, 130}, {0, 32}},
        {"left", {-10, 50}, {-12, 0}},
        {"above and right", {105, -3}, {4, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Area area;
        area.SetAutoScrollDelay(10);
        area.SetAutoScrollInterval(3);
        EXPECT_FALSE(area.AutoScroll(c.mouse, 100));   // arms the delay
        EXPECT_FALSE(area.AutoScroll(c.mouse, 109));
        // Armed at 100 with a delay of 10, the first scroll is due at 110 exactly; the next is due
        // 3 later, at 113.
        EXPECT_TRUE(area.AutoScroll(c.mouse, 110));
        EXPECT_EQ(area.fScrolled.x, c.step.x);
        EXPECT_EQ(area.fScrolled.y, c.step.y);
        EXPECT_FALSE(area.AutoScroll(c.mouse, 112));   // within the interval
        EXPECT_TRUE(area.AutoScroll(c.mouse, 113));
        EXPECT_EQ(area.fScrolled.y, 2 * c.step.y);
    }
    Area area;
    EXPECT_FALSE(area.AutoScroll({50, 50}, 0));   // inside: nothing armed
    EXPECT_FALSE(area.IsAutoScrollArmed());
    (void)area.AutoScroll({50, 120}, 0);
    (void)area.AutoScroll({50, 50}, 5);   // back inside restarts
    // Without the restart the delay armed at 0 would have ended at 10 and this call would scroll.
    // Instead it arms anew at 12, and the scroll comes at 22.
    EXPECT_FALSE(area.AutoScroll({50, 120}, 12));
    EXPECT_TRUE(area.AutoScroll({50, 120}, 22));
    area.fLimit = area.fScrolled.y;   // at the end: nothing moves
    // Time 40 is well past the interval, so the refusal comes from the limit and not from waiting.
    EXPECT_FALSE(area.AutoScroll({50, 120}, 40));
    // The pairs are distance and step, given out of order on purpose here: up to 10 the step is 1,
    // beyond it 7, and past the largest distance the last step still holds. Distance 0 gives no
    // step.
    area.SetAutoScrollSteps({{50, 7}, {10, 1}});
    EXPECT_EQ(area.GetAutoScrollStep(5), 1);
    EXPECT_EQ(area.GetAutoScrollStep(30), 7);
    EXPECT_EQ(area.GetAutoScrollStep(90), 7);
    EXPECT_EQ(area.GetAutoScrollStep(0), 0);
}

// Steps by speed: the first scroll takes speed 1, each acceleration delay
// one more, up to the maximum speed; the distance past the edge only gives
// the direction. Coming back inside starts again from speed 1.
TEST(CellViewFrames, AutomaticScrollingBySpeedAccelerates)
{
    Area area;
    area.SetAutoScrollDelay(0);
    area.SetAutoScrollInterval(1);
    // The step list is indexed by speed, followed by the maximum speed 2 and the acceleration
    // delay 5. The 8 at speed 3 is there to show that the maximum keeps it from being reached.
    area.SetAutoScrollSpeedSteps({0, 2, 4, 8}, 2, 5);
    std::vector<double> moves;
    // With no delay and an interval of 1, every tick scrolls. The mouse swings between 1 and 80
    // past the edge, so any influence of distance would show in the moves.
    for (uint32_t t = 0; t <= 12; ++t) {
        const double before = area.fScrolled.y;
        (void)area.AutoScroll({50, t % 2 == 0 ? 101.0 : 180.0}, t);
        moves.push_back(area.fScrolled.y - before);
    }
    // Ticks 0 to 4 run at speed 1 and move 2 each; from tick 5 on speed 2 moves 4. Tick 10 would
    // bring speed 3 but for the maximum.
    EXPECT_EQ(moves, (std::vector<double>{2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4})) << "the maximum speed is 2";
    (void)area.AutoScroll({50, 50}, 13);
    (void)area.AutoScroll({50, -20}, 14);
    // Five moves of 2 and eight of 4 give 42; the last scroll goes up by 2, at speed 1 again,
    // leaving 40.
    EXPECT_EQ(area.fScrolled.y, 2 * 5 + 4 * 8 - 2);
    EXPECT_EQ(area.GetAutoScrollSpeed(), 1);
    // A speed past the end of the list gives 0 instead of the last step.
    EXPECT_EQ(area.GetAutoScrollSpeedStep(9), 0);
}

TEST(CellViewFrames, TheCellViewScrollsItselfNearTheEdgeOfItsCells)
{
    VCellView view(VRect{0, 0, 120, 100}, 20);
    view.AddColumn(VCellColumn(100, VString("a")));
    for (int i = 0; i < 10; ++i)
        (void)view.AddRow();
    view.SetHasColHeaders(false);
    view.FinalizeFrames();
    view.SetAutoScrollDelay(0);
    EXPECT_EQ(view.GetAutoScrollBounds(), view.GetUserFrame(1)->GetBounds());
    // With no delay the first call already scrolls, and y 110 lies 10 below the cells, which gives
    // a step of 12.
    EXPECT_TRUE(view.AutoScroll({10, 110}, 1));
    // The position stays at 12, inside row 0; it is not snapped to a row top as a value set on the
    // bar is.
    EXPECT_EQ(view.GetCellsScrollPos().y, 12);
    EXPECT_EQ(view.GetVScrollBar()->GetValue(), 12);
}

namespace {

class ListColours : public VLookHandler {
public:
    bool GetSystemColor(int32_t inNumber, VColor& outColor) const override
    {
        // For other numbers the result is false and outColor is left as the caller had it.
        if (inNumber != kLookColor_ListEvenRow)
            return false;
        outColor = VColor(221, 221, 221);
        return true;
    }
};

}   // namespace

TEST(CellViewFrames, TheDefaultLookHandlerTakesTheInstalledColoursAndDrawsHeaderFaces)
{
    // A recognisable starting colour shows that a lookup that fails does not write to it.
    VColor color(1, 2, 3);
    EXPECT_FALSE(VLookHandler::GetDefaultLookHandler()->GetSystemColor(kLookColor_ListEvenRow, color));
    EXPECT_EQ(color, VColor(1, 2, 3));
    ListColours installed;
    // The handler is installed by address and lives on this test's stack, so it has to be taken
    // out again before the test ends. The checks in between are EXPECTs, which carry on after a
    // failure and so still reach the reset.
    VLookHandler::SetDefaultLookHandler(&installed);
    EXPECT_TRUE(VLookHandler::GetDefaultLookHandler()->GetSystemColor(kLookColor_ListEvenRow, color));
    EXPECT_EQ(color, VColor(221, 221, 221));
    VLookHandler::SetDefaultLookHandler(nullptr);
    // After the reset to null there is still a default handler to ask, and its bar thickness
    // agrees with the constant the scroll bars use.
    EXPECT_EQ(VLookHandler::GetDefaultLookHandler()->GetControlSize(ELookControlSize::kScrollBarThickness),
              VScrollBar::kThickness);

    VRecordingGraphicContext context;
    VLookHandler::GetDefaultLookHandler()->DrawHeaderFace(context, {0, 0, 40, 17}, VString("Name"), true, true, true);
    const std::string log = context.GetLog();
    EXPECT_NE(log.find("Name"), std::string::npos) << log;
    // Clears the first header's entries, or the search for "text" below would look through them as
    // well.
    context.ClearLog();
    VLookHandler::GetDefaultLookHandler()->DrawHeaderFace(context, {0, 0, 15, 17}, VString(), true, true, true);
    // An empty title must draw the face without any text call.
    EXPECT_EQ(context.GetLog().find("text"), std::string::npos) << context.GetLog();
}
