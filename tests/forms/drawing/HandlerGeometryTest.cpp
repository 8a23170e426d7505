// The geometry the handlers share: click parts of steppers, booleans and
// other controls, button grid cells and their relief, slider axes and the
// content rectangle of bevel buttons.
#include <gtest/gtest.h>

#include "DrawingTestHandler.h"
#include "forms/drawing/VI_InfoBlocks.h"
#include "platform/graphics/VRecordingGraphicContext.h"

using ovak::VRect;

namespace {

// Feeds fixed rectangles and points to the handlers' geometry functions and compares the part
// numbers, cell numbers and rectangles that come back. Click parts, cell rectangles and bevel
// content go through a RecordingHandler, while the cell under a point and the slider axis are
// static calls on GCVI_Handler. Output rectangles are reused between calls, so a check on one also
// depends on the call just before it.
TEST(HandlerGeometry, ClickParts)
{
    drawtest::RecordingHandler handler;
    VIObj button;
    button.fKind = kVI_PushButton;
    button.SetVRect(VRect{10, 10, 80, 20});
    VRect part{1, 1, 1, 1};
    EXPECT_EQ(handler.GetClickPart(button, ovak::VPointOf<double>{20, 15}, &part), 1);
    EXPECT_EQ(part, (VRect{10, 10, 80, 20}));
    EXPECT_EQ(handler.GetClickPart(button, ovak::VPointOf<double>{5, 15}, &part), 0);
    // The hit before left 10,10,80,20 in part, so this shows that a miss clears the rectangle.
    EXPECT_EQ(part, VRect{});
    Rect legacy{};
    EXPECT_EQ(button.VIGetClickPart(Point{15, 20}, &legacy, &handler), 1);   // v, h
    EXPECT_EQ(legacy.left, 10);
    EXPECT_EQ(legacy.bottom, 30);

    VIObj stepper;
    stepper.fKind = kVI_Stepper;
    stepper.SetVRect(VRect{0, 0, 15, 21});
    // The height 21 splits at 10: rows 0 to 9 are part 3 and row 10 starts part 4.
    EXPECT_EQ(handler.GetClickPart(stepper, ovak::VPointOf<double>{5, 9}, &part), 3);
    EXPECT_EQ(part, (VRect{0, 0, 15, 10}));
    EXPECT_EQ(handler.GetClickPart(stepper, ovak::VPointOf<double>{5, 10}, &part), 4);
    EXPECT_EQ(handler.GetClickPart(stepper, ovak::VPointOf<double>{5, 30}, &part), 0);

    // A boolean: the first button up to 40 pixels after its label.
    VIObj boolean;
    boolean.fKind = kVI_Bool;
    boolean.fTitle = "Yes;No";
    boolean.SetVRect(VRect{0, 0, 200, 20});
    double width = 0, height = 0;
    {
        ovak::VRecordingGraphicContext gc;
        GCVI_Handler::MeasureText(gc, "Yes", width, height, kVI_TextSingleLine);
    }
    // The boundary lies at the measured label width plus 40, so 39 is still the first button and
    // 41 the second. Measuring keeps the test independent of the font.
    EXPECT_EQ(handler.GetClickPart(boolean, ovak::VPointOf<double>{width + 39, 5}, &part), 8);
    EXPECT_EQ(handler.GetClickPart(boolean, ovak::VPointOf<double>{width + 41, 5}, &part), 9);
    EXPECT_EQ(part.x, width + 40);
    boolean.fTitle = "Alone";
    EXPECT_EQ(handler.GetClickPart(boolean, ovak::VPointOf<double>{150, 5}, &part), 1);
}

TEST(HandlerGeometry, GridCells)
{
    const VRect grid{0, 0, 100, 60};
    // Columns are 100 / 3 = 33.3 wide, so x 33 and 34 fall into different cells, and rows are 30
    // high. The point at x 150 misses the grid and gives back the 42 that was passed in.
    struct Case {
        double x, y;
        short cell;
    } cases[] = {{33, 5, 1}, {34, 5, 2}, {66, 5, 2}, {67, 5, 3}, {5, 31, 4}, {99, 59, 6}, {150, 5, 42}};
    for (const Case& c : cases)
        EXPECT_EQ(GCVI_Handler::FindValueInGrid(grid, 3, 2, 42, ovak::VPointOf<double>{c.x, c.y}), c.cell)
            << c.x << "," << c.y;

    drawtest::RecordingHandler handler;
    VRect g{0, 0, 100, 90}, cell;
    // Items count from 1, row by row: (5 - 1) / 2 is row 2 and the remainder 0 is column 0, so the
    // cell starts at 0,60.
    EXPECT_TRUE(handler.FindRect4ItemInGrid(&g, 5, 2, 3, &cell));   // first column of the third row
    EXPECT_EQ(cell, (VRect{0, 60, 50, 30}));
    EXPECT_TRUE(handler.FindRect4ItemInGrid(&g, 2, 2, 3, &cell));
    EXPECT_EQ(cell, (VRect{50, 0, 50, 30}));
    EXPECT_FALSE(handler.FindRect4ItemInGrid(&g, 0, 2, 3, &cell));
    EXPECT_FALSE(handler.FindRect4ItemInGrid(&g, 7, 2, 3, &cell));

    ovak::VRecordingGraphicContext gc;
    handler.HiliteInGridStruct(&gc, &g, 7, 2, 3, true);   // no such cell: nothing
    EXPECT_TRUE(gc.GetLines().empty());
    handler.HiliteInGridStruct(&gc, &g, 1, 2, 3, true);
    std::vector<std::string> lines;
    // rfind with position 0 matches at the start of the entry alone, which drops the other kinds
    // of log entry.
    for (const std::string& l : gc.GetLines())
        if (l.rfind("line ", 0) == 0)
            lines.push_back(l);
    ASSERT_EQ(lines.size(), 6u) << gc.GetLog();
    EXPECT_EQ(lines[0].rfind("line 0,29 0,0 color=#000000FF", 0), 0u) << lines[0];   // pressed: dark top left
    EXPECT_EQ(lines[4].rfind("line 1,28 1,1 color=#FFFFFFFF", 0), 0u) << lines[4];
}

TEST(HandlerGeometry, SlidersAndBevelContent)
{
    VIObj wide, square;
    wide.SetVRect(VRect{0, 0, 100, 20});
    square.SetVRect(VRect{0, 0, 20, 20});
    // The shorter side collapses to 0; a square loses its width, so a tie counts as vertical.
    GCVI_Handler::AdjustSliderRect(wide);
    GCVI_Handler::AdjustSliderRect(square);
    EXPECT_EQ(wide.fVRect, (VRect{0, 0, 100, 0}));
    EXPECT_EQ(wide.fHeight, 0);
    EXPECT_EQ(square.fVRect, (VRect{0, 0, 0, 20}));

    drawtest::RecordingHandler handler;
    struct Case {
        const char* parameters;
        // With an arrow, the strip is 11 wide at the right edge: 10 + 100 - 11 = 99. The content
        // is inset by 2 and ends 2 before it: 99 - 2 - 12 = 85.
        VRect content, arrow;
    } cases[] = {
        {"A;;;4;1;0;7;0;0;0;2", VRect{12, 12, 85, 26}, VRect{99, 10, 11, 30}},
        {"A;;;4;1;0;5;0;0;0;2", VRect{10, 10, 100, 30}, VRect{}},   // pop-up, other style
        {"A;;;4;1;0;5", VRect{12, 12, 96, 26}, VRect{}},
        {"A;;;4;1;0;0", VRect{10, 10, 100, 30}, VRect{}},
    };
    for (const Case& c : cases) {
        VIObj obj;
        obj.fKind = kVI_Bevel;
        obj.fFormat = c.parameters;
        obj.SetVRect(VRect{10, 10, 100, 30});
        VI_BevelInfoBlock block(obj);
        handler._BevelGetContentVRect(obj, block);
        EXPECT_EQ(block.fContentRect, c.content) << c.parameters;
        EXPECT_EQ(block.fPopupArrowRect, c.arrow) << c.parameters;
    }
}

}  // namespace
